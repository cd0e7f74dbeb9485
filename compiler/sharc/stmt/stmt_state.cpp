/*
 * Holds one state object, and resets it by assigning a fresh one.
 */
#include "stmt_state.h"

StmtState_adsp& StmtState() {
    static StmtState_adsp state;
    return state;
}

void ResetStmtState_adsp() {
    StmtState() = StmtState_adsp{};
}
