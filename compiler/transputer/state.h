// Per-build state of the transputer compiler: one struct per stage, each
// with default member initialisers, so that the target's reset is the
// assignment of fresh structs.
#pragma once

#include "asm/asm_state.h"
#include "front/fpu_t5.h"
#include "front/front_state.h"
#include "front/registry.h"
#include "image/image_state.h"
#include "image/post_normalise_t5.h"
#include "opt/optimizer.h"

namespace transputer {

// Every stage's state, fresh (g_AsmLines emptied first); the image report
// and the T5's priority marker outlive the build.
void ResetTransputerState();

} // namespace transputer
