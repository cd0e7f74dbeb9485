#include "expr_state.h"

int g_WarningsEnabled = 1;
int g_DoubleOperandSeen = 0;

void ResetExprState_adsp() {
    ResetRegisterPool_adsp();
    ResetTempCounters_adsp();
    g_WarningsEnabled = 1;
    g_DoubleOperandSeen = 0;
}
