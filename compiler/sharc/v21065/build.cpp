// The 21065 Make Bin File as the IDE's build commands call it.
#include "sharc/v21065/v21065.h"

#include "build_settings.h"
#include "diagnostics.h"
#include "sharc/image/image_state.h"
#include "sharc/opt/optimizer.h"
#include "sharc/target.h"

BuildResult Build21065(const BuildContext& context) {
    StartCoreBuildState(context);
    const BuildRequest& request = context.request;
    const ProcessSettings& process = request.process;
    CDiagnostics& diagnostics = DiagnosticsOf(context);
    const int errorsBefore = diagnostics.ErrorCount();
    BuildResult result;
    FrontArgs_adsp front = FrontArgsOf(request);
    front.timingAnalyser = 0;
    CompileSource_21065(context, front);
    // Statement errors are reported without leaving the front end.
    if (diagnostics.ErrorCount() > errorsBefore) return result;
    if (request.optimize)
        OptimizeAssembly_adsp(context, request.processorCode, process.priority, process.eventSource,
                              process.optLevel);
    BackEndArgs_adsp back = BackEndArgsOf(request);
    back.writeFile = 1;
    back.imageFile = OutputFileOf(request, ".BIN");
    RunBackEnd_21065(context, back);
    if (diagnostics.ErrorCount() > errorsBefore) return result;
    result.ok = true;
    result.outputFile = OutputFileOf(request, ".BIN");
    result.codeSize = g_ReportCodeSize;
    // The 21065's message counts bytes: four per data word.
    result.workspaceSize = 4 * g_ReportWorkspaceSize;
    result.stackSize = 4 * g_ReportStackSize;
    return result;
}

void RegisterSharc21065Compiler() {
    RegisterTarget(Sharc21065Target());
}
