// The 21065 Make Bin File as the IDE's build commands call it.
#include "sharc/v21065/v21065.h"

#include "build_settings.h"
#include "diagnostics.h"
#include "sharc/image/image_state.h"
#include "sharc/image/sharc_build.h"
#include "sharc/opt/optimizer.h"

BuildResult Build21065(const BuildContext& context) {
    g_BuildContext_adsp = context;
    StartCoreBuildState(context);
    const BuildRequest& request = context.request;
    const ProcessSettings& process = request.process;
    const auto processNumber = static_cast<uint8_t>(process.processNumber & 0xFF);
    const int errorsBefore = MainFrame().ErrorCount();
    BuildResult result;
    CompileSource_21065(request.basePath, processNumber, process.noEvent, process.loopsSet,
                        process.eventSource, request.processorCode, 0, request.boardMemorySize,
                        process.fastStop, request.tarvoSorelFlag, process.optLevel, 0, process.level,
                        request.trace, process.delay, 0, request.sourcePath);
    // Statement errors are reported without leaving the front end.
    if (MainFrame().ErrorCount() > errorsBefore) return result;
    if (g_BuildContext_adsp.request.optimize)
        OptimizeAssembly_adsp(request.processorCode, process.priority, process.eventSource, process.optLevel);
    RunBackEnd_21065(request.basePath, processNumber, request.autostart, process.noEvent, process.delay,
                     process.loops, process.priority, request.processorCode, 1, process.version, 0,
                     process.eventSource, process.atsram, 0, 0, request.deviceNumber,
                     OutputFileOf(request, ".BIN"));
    if (MainFrame().ErrorCount() > errorsBefore) return result;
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
