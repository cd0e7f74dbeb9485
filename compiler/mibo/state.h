// Per-build state of the Mibo co-processor compiler: one struct per stage,
// each with default member initialisers, so that the target's reset is the
// assignment of fresh structs.
#pragma once

#include "mibo/asm/asm_state.h"
#include "mibo/builtins/builtins_state.h"
#include "mibo/emit/emit_state.h"
#include "mibo/expr/expr_state.h"
#include "mibo/front/front_state.h"
#include "mibo/image/image_state.h"
#include "mibo/lib/lib_state.h"
#include "mibo/program.h"
#include "mibo/stmt/stmt_state.h"

// Every stage's state, fresh (the library state last: the registries borrow
// its routines).
void ResetCompilerState_mibo();
