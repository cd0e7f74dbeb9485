#include "state.h"

#include "asm/encoder.h"

TigerAsmState g_AsmState_tiger;
TigerImageState g_ImageState_tiger;

void ResetAsmState_tiger() {
    g_AsmState_tiger = TigerAsmState{};
    g_ImageState_tiger = TigerImageState{};
}
