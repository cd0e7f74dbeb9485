// The TigerSHARC target in the core's target table.
#include "build.h"

#include "compiler_state.h"
#include "expr/expr_state.h"
#include "front/front.h"
#include "front/front_state.h"
#include "lib/builder.h"
#include "lib/section_routines.h"
#include "regs/regs_state.h"
#include "state.h"

CompilerTarget TigerTarget() {
    CompilerTarget target;
    target.name = "TigerSHARC";
    target.family = CompilerFamily::Tiger;
    target.processorCodes = {0x6000};
    target.build = BuildTigerProcess;
    target.buildLibrary = BuildTigerLibrary;
    target.reset = [] {
        ResetCompilerState_tiger();
        ResetCoreState();
    };
    return target;
}

void RegisterTigerCompiler() {
    RegisterTarget(TigerTarget());
}
