// Per-build state of the transputer compiler: one struct per stage, each
// reset by assigning a fresh one.
#pragma once

#include "asm/asm_state.h"
#include "front/front_state.h"
#include "image/image_state.h"

namespace transputer {

// Empties g_AsmLines first, then the rest of every stage's state.
void ResetTransputerState();

} // namespace transputer
