// The SHARC (ADSP-21062/21160) target in core's target table.
#include "target.h"
#include "compiler_state.h"
#include "image/sharc_build.h"
#include "state.h"

namespace {

// Every stage's state (g_AsmLines first), then the core's line tables,
// literals and control-flow stacks.
void ResetSharcTarget() {
    ResetCompilerState_adsp();
    ResetCoreState();
}

} // namespace

CompilerTarget SharcTarget() {
    CompilerTarget target;
    target.name = "SHARC";
    target.family = CompilerFamily::Sharc;
    target.processorCodes = {21062, 21160};
    target.build = BuildSharcProcess;
    target.reset = ResetSharcTarget;
    return target;
}

void RegisterSharcCompiler() {
    RegisterTarget(SharcTarget());
}
