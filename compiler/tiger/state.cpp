#include "state.h"

#include "asm/encoder.h"

TigerAsmState g_AsmState_tiger;

void ResetAsmState_tiger() {
    g_AsmState_tiger = TigerAsmState{};
}
