// The Mibo co-processor target in the core's target table.
#include "mibo_target.h"

#include "compile_error.h"
#include "compiler_state.h"
#include "state.h"

namespace {

// The compile driver replaces this once the front end is built.
BuildResult BuildMiboProcess(const BuildRequest&) {
    RaiseCompileError(1);
}

} // namespace

CompilerTarget MiboTarget() {
    CompilerTarget target;
    target.name = "Mibo";
    target.family = CompilerFamily::Mibo;
    target.processorCodes = {0x9001};
    target.build = BuildMiboProcess;
    target.reset = [] {
        ResetCompilerState_mibo();
        ResetCoreState();
    };
    return target;
}

void RegisterMiboCompiler() {
    RegisterTarget(MiboTarget());
}
