#include "front_state.h"

void ResetFrontState_adsp() {}
