// The SHARC targets (ADSP-21062/21160 and ADSP-21065L) in the core's target
// table, and the SHARC build: front end, optimiser, back end.
#include "target.h"
#include "build_settings.h"
#include "diagnostics.h"
#include "preprocessor.h"
#include "sharc/front/front.h"
#include "sharc/front/front_state.h"
#include "sharc/image/back_end.h"
#include "sharc/image/image_state.h"
#include "sharc/image/sharc_build.h"
#include "sharc/opt/optimizer.h"
#include "sharc/state.h"
#include "sharc/v21065/v21065.h"

#include <utility>

CompilerTarget SharcTarget() {
    CompilerTarget target;
    target.name = "SHARC";
    target.family = CompilerFamily::Sharc;
    target.processorCodes = {21062, 21160};
    target.build = BuildSharcProcess;
    target.reset = [] {
        ResetSharcTarget();
        g_BuildContext_adsp = BuildContext{};
    };
    return target;
}

// The 21065L: its Make Bin File has a road of its own; Compile goes to the
// SHARC driver, which refuses the processor. Its libraries are SHARC ones.
CompilerTarget Sharc21065Target() {
    CompilerTarget target;
    target.name = "ADSP-21065L";
    target.family = CompilerFamily::Sharc21065;
    target.processorCodes = {21065};
    target.build = [](const BuildContext& context) {
        return context.request.kind == BuildKind::MakeBinFile ? Build21065(context)
                                                              : BuildSharcProcess(context);
    };
    target.reset = [] {
        ResetSharcTarget();
        g_BuildContext_adsp = BuildContext{};
    };
    return target;
}

void RegisterSharcCompiler() {
    RegisterTarget(SharcTarget());
    RegisterSharc21065Compiler();
}

BuildResult BuildSharcProcess(const BuildContext& context) {
    g_BuildContext_adsp = context;
    StartCoreBuildState(context);
    const BuildRequest& request = context.request;
    const ProcessSettings& process = request.process;
    const int processNumber = process.processNumber & 0xFF;
    const int noEvent = process.noEvent;
    const int errorsBefore = MainFrame().ErrorCount();

    CompileSource_adsp(request.basePath, static_cast<uint8_t>(processNumber), noEvent, process.loopsSet,
                       process.eventSource, request.processorCode, 0, request.boardMemorySize,
                       process.fastStop, request.tarvoSorelFlag, process.optLevel, request.timingAnalyser,
                       process.level, request.trace, 0, request.sourcePath);
    BuildResult result;
    // Statement errors are reported without leaving the front end.
    if (MainFrame().ErrorCount() > errorsBefore) return result;

    if (g_BuildContext_adsp.request.optimize)
        OptimizeAssembly_adsp(request.processorCode, process.priority, process.eventSource, process.optLevel);

    const bool makeBinFile = request.kind == BuildKind::MakeBinFile;
    std::map<std::string, std::string> localSymbols;
    RunBackEnd_adsp(request.basePath, static_cast<uint8_t>(processNumber), request.autostart, noEvent,
                    process.delay, process.loops, process.priority, request.processorCode,
                    makeBinFile ? 1 : 0, process.version, 0, process.eventSource, process.atsram,
                    makeBinFile ? 0 : request.localVariables, makeBinFile ? nullptr : &localSymbols,
                    request.trace, makeBinFile ? 0 : request.deviceNumber, nullptr,
                    OutputFileOf(request, ".BIN"));
    if (MainFrame().ErrorCount() > errorsBefore) return result;
    result.ok = true;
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
