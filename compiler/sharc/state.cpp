#include "state.h"

#include "chip_tables.h"
#include "compiler_state.h"
#include "v21065/v21065.h"

void ResetCompilerState_adsp() {
    ResetFrontState_adsp();
    ResetExprState_adsp();
    ResetStmtState_adsp();
    ResetAsmState_adsp();
    ResetOptState_adsp();
    ResetImageState_adsp();
    ResetState_21065();
    ResetHardwareAddresses_adsp();
}

void ResetSharcTarget() {
    ResetCompilerState_adsp();
    ResetCoreState();
}
