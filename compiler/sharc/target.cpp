// The SHARC targets (ADSP-21062/21160 and ADSP-21065L) in the core's target table.
#include "target.h"
#include "image/sharc_build.h"
#include "state.h"
#include "v21065/v21065.h"

CompilerTarget SharcTarget() {
    CompilerTarget target;
    target.name = "SHARC";
    target.family = CompilerFamily::Sharc;
    target.processorCodes = {21062, 21160};
    target.build = BuildSharcProcess;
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
    target.build = [](const BuildRequest& request) {
        return request.kind == BuildKind::MakeBinFile ? Build21065(request) : BuildSharcProcess(request);
    };
    target.reset = ResetSharcTarget;
    return target;
}

void RegisterSharcCompiler() {
    RegisterTarget(SharcTarget());
    RegisterSharc21065Compiler();
}
