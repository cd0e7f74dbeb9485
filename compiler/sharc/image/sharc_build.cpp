#include "image/sharc_build.h"

#include "compiler_registry.h"
#include "compiler_state.h"
#include "front/front.h"
#include "ide_globals.h"
#include "image/back_end.h"
#include "image/image_state.h"
#include "main_frame.h"
#include "opt/optimizer.h"
#include "progress_dialog.h"
#include "state.h"
#include "v21065/v21065.h"

namespace {

std::map<std::string, std::string> g_LocalSymbols;

BuildResult BuildSharcProcess(const BuildRequest& request) {
    const ProcessSettings& process = request.process;
    const int processNumber = process.processNumber & 0xFF;
    const int noEvent = process.noEvent;
    const int errorsBefore = MainFrame().ErrorCount();

    CompileSource_adsp(request.basePath, static_cast<uint8_t>(processNumber), noEvent, process.loopsSet,
                       process.eventSource, request.processorCode, 0, g_BoardMemorySize, process.fastStop,
                       g_TarvoSorelFlag, process.optLevel, g_TimingAnalyser, process.level, request.trace, 0,
                       request.sourcePath);
    BuildResult result;
    // Statement errors are reported without leaving the front end.
    if (MainFrame().ErrorCount() > errorsBefore) return result;

    if (g_OptimizeEnabled)
        OptimizeAssembly_adsp(request.processorCode, process.priority, process.eventSource, process.optLevel);

    const bool makeBinFile = request.kind == BuildKind::MakeBinFile;
    g_LocalSymbols.clear();
    RunBackEnd_adsp(request.basePath, static_cast<uint8_t>(processNumber), request.autostart, noEvent,
                    process.delay, process.loops, process.priority, request.processorCode,
                    makeBinFile ? 1 : 0, process.version, 0, process.eventSource, process.atsram,
                    makeBinFile ? 0 : request.localVariables, makeBinFile ? nullptr : &g_LocalSymbols,
                    request.trace, makeBinFile ? 0 : request.deviceNumber);
    if (MainFrame().ErrorCount() > errorsBefore) return result;
    result.ok = true;
    if (makeBinFile) result.outputFile = request.basePath + ".BIN";
    result.codeSize = g_ReportCodeSize;
    result.workspaceSize = g_ReportWorkspaceSize;
    result.stackSize = g_ReportStackSize;
    return result;
}

} // namespace

void RegisterSharcCompiler() {
    // The back end reports its stages to the window's progress dialog, when one is open.
    g_BackEndProgressHook_adsp = SetBuildProgress;
    RegisterCompiler(CompilerFamily::Sharc, BuildKind::Compile, BuildSharcProcess);
    RegisterCompiler(CompilerFamily::Sharc, BuildKind::MakeBinFile, BuildSharcProcess);
    // After every build: the SHARC state (g_AsmLines first), then the core's
    // line tables, literals and control-flow stacks.
    RegisterCompilerStateReset(ResetCompilerState_adsp);
    RegisterCompilerReset(CompilerFamily::Sharc, ResetCompilerState);
    // The 21065L: its Make Bin File has a road of its own; Compile goes to
    // this driver, which refuses the processor.
    RegisterCompiler(CompilerFamily::Sharc21065, BuildKind::Compile, BuildSharcProcess);
    RegisterSharc21065Compiler();
    RegisterCompilerReset(CompilerFamily::Sharc21065, ResetCompilerState);
}

const std::map<std::string, std::string>& SharcLocalSymbols() {
    return g_LocalSymbols;
}
