#include "expr_state.h"

void ResetExprState_adsp() {}
