#include "opt_state.h"

void ResetOptState_adsp() {}
