// The SHARC targets (ADSP-21062/21160 and ADSP-21065L) in the core's target
// table, and the SHARC build: front end, optimiser, back end.
#include "sharc/target.h"

#include "build_settings.h"
#include "diagnostics.h"
#include "preprocessor.h"
#include "sharc/front/front.h"
#include "sharc/front/front_state.h"
#include "sharc/image/back_end.h"
#include "sharc/image/image_state.h"
#include "sharc/lib/builder.h"
#include "sharc/opt/optimizer.h"
#include "sharc/state.h"
#include "sharc/v21065/v21065.h"

#include <utility>

// Both chips are built by the same driver, and BuildSharcProcess takes the chip from the request's
// processorCode. Unlike the 21065L descriptor, this one also sets buildLibrary.
CompilerTarget SharcTarget() {
    CompilerTarget target;
    target.name = "SHARC";
    target.family = CompilerFamily::Sharc;
    target.processorCodes = {21062, 21160};
    target.build = BuildSharcProcess;
    target.buildLibrary = BuildSharcLibrary;
    target.reset = ResetSharcTarget;
    return target;
}

// The 21065L: its Make Bin File has a road of its own; Compile goes to the
// SHARC driver, which refuses the processor. Its libraries are SHARC ones.
CompilerTarget Sharc21065Target() {
    CompilerTarget target;
    target.name = "ADSP-21065L";
    target.family = CompilerFamily::Sharc21065;
    target.processorCodes = {21065};
    // The road is chosen at each call from the request's kind, and the lambda captures nothing.
    target.build = [](const BuildContext& context) {
        return context.request.kind == BuildKind::MakeBinFile ? Build21065(context)
                                                              : BuildSharcProcess(context);
    };
    target.reset = ResetSharcTarget;
    return target;
}

// Registers the 21065L as well, so one call adds both descriptors.
void RegisterSharcCompiler() {
    RegisterTarget(SharcTarget());
    RegisterSharc21065Compiler();
}

BuildResult BuildSharcProcess(const BuildContext& context) {
    StartCoreBuildState(context);
    const BuildRequest& request = context.request;
    const ProcessSettings& process = request.process;
    CDiagnostics& diagnostics = DiagnosticsOf(context);
    // Counted before the front end runs, so that errors already in the diagnostics do not fail
    // this build. With 2 on entry, a count of 3 stops it and a count of 2 lets it go on.
    const int errorsBefore = diagnostics.ErrorCount();

    CompileSource_adsp(context, FrontArgsOf(request));
    BuildResult result;
    // Statement errors are reported without leaving the front end.
    if (diagnostics.ErrorCount() > errorsBefore) return result;

    if (request.optimize)
        OptimizeAssembly_adsp(context, request.processorCode, process.priority, process.eventSource,
                              process.optLevel);

    const bool makeBinFile = request.kind == BuildKind::MakeBinFile;
    // The back end gets a pointer to this map, so the map must outlive RunBackEnd_adsp; it is
    // moved into the result only after that call.
    std::map<std::string, std::string> localSymbols;
    BackEndArgs_adsp back = BackEndArgsOf(request);
    // The image name is set for both kinds of build, but writeFile is set only for Make Bin File.
    back.imageFile = OutputFileOf(request, ".BIN");
    if (makeBinFile) {
        back.writeFile = 1;
        back.deviceNumber = 0;
    } else {
        back.localVariables = request.localVariables;
        back.localSymbols = &localSymbols;
    }
    RunBackEnd_adsp(context, back);
    if (diagnostics.ErrorCount() > errorsBefore) return result;
    // The early returns above leave before this line, so they hand back the result without ok set
    // here.
    result.ok = true;
    // The trace pointer may be null, hence the test before enabled is read.
    if (!makeBinFile && request.trace && request.trace->enabled) {
        result.traceVariables = g_TraceVariableMap;
        result.defineNames = context.globalDefineNames;
        result.defineValues = context.globalDefineValues;
    }
    if (!makeBinFile && request.localVariables) result.localSymbols = std::move(localSymbols);
    if (makeBinFile) result.outputFile = OutputFileOf(request, ".BIN");
    result.codeSize = g_ReportCodeSize;
    result.workspaceSize = g_ReportWorkspaceSize;
    result.stackSize = g_ReportStackSize;
    return result;
}
