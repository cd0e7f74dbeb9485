/*
 * Holds a reset hook with an empty body, so calling it changes nothing.
 */
#include "builtins_state.h"

void ResetBuiltinsState_adsp() {}
