#include "image/sharc_build.h"

#include "build_settings.h"
#include "diagnostics.h"
#include "front/front.h"
#include "front/front_state.h"
#include "image/back_end.h"
#include "image/image_state.h"
#include "opt/optimizer.h"
#include "preprocessor.h"

#include <utility>

BuildResult BuildSharcProcess(const BuildRequest& request) {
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

    if (g_OptimizeEnabled)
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
        result.defineNames = g_GlobalDefineNames;
        result.defineValues = g_GlobalDefineValues;
    }
    if (!makeBinFile && request.localVariables) result.localSymbols = std::move(localSymbols);
    if (makeBinFile) result.outputFile = OutputFileOf(request, ".BIN");
    result.codeSize = g_ReportCodeSize;
    result.workspaceSize = g_ReportWorkspaceSize;
    result.stackSize = g_ReportStackSize;
    return result;
}
