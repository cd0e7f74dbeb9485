// The transputer target (T2, T4, T5, T8) in the core's target table. It has
// no library build.
#include "transputer_target.h"

#include "compiler_state.h"
#include "image/back_end.h"
#include "state.h"

namespace {

void ResetTransputerTarget() {
    transputer::ResetTransputerState();
    ResetCoreState();
}

// Until the compile driver goes in front of it, a build assembles what
// g_AsmLines holds.
BuildResult BuildTransputerProcess(const BuildRequest& request) {
    transputer::BackEndArguments args;
    args.baseName = request.basePath;
    args.processNumber = request.process.processNumber;
    args.autostart = request.autostart;
    args.eventSource2 = request.process.eventSource == 2 ? 1 : 0;
    args.delay = request.process.delay;
    args.loops = request.process.loops;
    args.priority = request.process.priority;
    args.processorCode = request.processorCode;
    args.writeFile = request.kind == BuildKind::MakeBinFile ? 1 : 0;
    args.version = request.process.version;
    args.eventSource = request.process.eventSource;
    args.deviceNumber = request.kind == BuildKind::MakeBinFile ? 0 : request.deviceNumber;
    const transputer::BackEndResult back = transputer::RunBackEnd(args);
    BuildResult result;
    result.ok = back.ok;
    result.outputFile = back.processFile;
    result.codeSize = back.codeSize;
    result.workspaceSize = 4 * back.workspaceSize;
    return result;
}

} // namespace

CompilerTarget TransputerTarget() {
    CompilerTarget target;
    target.name = "Transputer";
    target.family = CompilerFamily::Transputer;
    target.processorCodes = {200, 400, 450, 800};
    target.build = BuildTransputerProcess;
    target.reset = ResetTransputerTarget;
    return target;
}
