#include "asm_state.h"

void ResetAsmState_adsp() {}
