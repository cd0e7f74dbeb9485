#include "state.h"

void ResetCompilerState_adsp() {
    ResetFrontState_adsp(); // holds g_AsmLines, emptied first
    ResetExprState_adsp();
    ResetStmtState_adsp();
    ResetBuiltinsState_adsp();
    ResetAsmState_adsp();
    ResetOptState_adsp();
    ResetImageState_adsp();
}
