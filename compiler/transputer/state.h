// Per-build state of the transputer compiler: one struct per stage, each
// with default member initialisers, so that the target's reset is the
// assignment of fresh structs.
#pragma once

#include "transputer/asm/asm_state.h"
#include "transputer/front/fpu_t5.h"
#include "transputer/front/front_state.h"
#include "transputer/front/registry.h"
#include "transputer/image/image_state.h"
#include "transputer/image/post_normalise_t5.h"
#include "transputer/opt/optimizer.h"
#include "transputer/program.h"

namespace transputer {

// Every stage's state, fresh (g_AsmLines emptied first); the image report
// and the T5's priority marker outlive the build.
void ResetTransputerState();

} // namespace transputer
