/*
 * Keeps one AsmState_adsp, built on first use; resetting assigns a fresh one.
 */
#include "asm/asm_state.h"

#include "asm/compute_encoders.h"

AsmState_adsp& AsmState() {
    static AsmState_adsp state;
    return state;
}

void ResetAsmState_adsp() {
    AsmState() = AsmState_adsp{};
}
