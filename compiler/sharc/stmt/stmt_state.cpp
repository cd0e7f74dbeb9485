#include "stmt_state.h"

void ResetStmtState_adsp() {}
