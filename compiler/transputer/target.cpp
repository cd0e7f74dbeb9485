// The transputer target (T2, T4, T5, T8) in the core's target table. It has
// no library build.
#include "transputer/target.h"

#include "build_settings.h"
#include "compiler_state.h"
#include "transputer/front/driver.h"
#include "transputer/image/back_end.h"
#include "transputer/opt/optimizer.h"
#include "transputer/state.h"
#include "transputer/stmt/statements.h"

namespace {

// Returns the target to its state before a first build, after a failed build as well as a good
// one. The three steps cover separate globals, so a new module-level variable has to be reached by
// one of them or its value carries over into the next build.
void ResetTransputerTarget() {
    transputer::ResetTransputerState();
    ResetCoreState();
    transputer::g_BuildSwitches = transputer::BuildSwitches{};
}

// Front end, optimiser while optimisation is on, back end.
BuildResult BuildTransputerProcess(const BuildContext& context) {
    StartCoreBuildState(context);
    const BuildRequest& request = context.request;
    transputer::CompileArguments compile;
    compile.base = request.basePath;
    compile.sourcePath = request.sourcePath;
    compile.processNumber = request.process.processNumber;
    // An event source of 2 becomes the flag here, while the number itself is handed over as well:
    // source 1 gives eventNone 0 and eventSource 1.
    compile.eventNone = request.process.eventSource == 2 ? 1 : 0;
    compile.loopsSet = request.process.loops > 0 ? 1 : 0;
    compile.eventSource = request.process.eventSource;
    compile.processorCode = request.processorCode;
    compile.boardMemorySize = request.boardMemorySize;
    compile.fastStop = request.process.fastStop;
    transputer::CompileSource(context, compile);
    // No stage returns the program to this function, so the order is the contract: the optimiser
    // runs on what CompileSource has left behind and before RunBackEnd consumes it.
    if (request.optimize) transputer::OptimizeAssembly(context, request.processorCode);
    transputer::BackEndArguments args;
    args.baseName = request.basePath;
    args.imageFile = OutputFileOf(request, ".BIN");
    args.processNumber = request.process.processNumber;
    args.autostart = request.autostart;
    args.eventSource2 = request.process.eventSource == 2 ? 1 : 0;
    args.delay = request.process.delay;
    args.loops = request.process.loops;
    args.priority = request.process.priority;
    args.processorCode = request.processorCode;
    // A bin-file build writes the image and passes device number 0; another kind passes writeFile
    // 0 and the request's own device number.
    args.writeFile = request.kind == BuildKind::MakeBinFile ? 1 : 0;
    args.version = request.process.version;
    args.eventSource = request.process.eventSource;
    args.deviceNumber = request.kind == BuildKind::MakeBinFile ? 0 : request.deviceNumber;
    const transputer::BackEndResult back = transputer::RunBackEnd(context, args);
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

void RegisterTransputerCompiler() {
    // The makers go in first, so that the target is not in the table before its generators are
    // registered.
    transputer::InstallStatementGenerators();
    RegisterTarget(TransputerTarget());
}
