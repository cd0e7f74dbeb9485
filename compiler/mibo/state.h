// Per-build state of the Mibo co-processor compiler: one struct per stage,
// each with default member initialisers, so that the target's reset is the
// assignment of fresh structs.
#pragma once

#include "asm/asm_state.h"
#include "builtins/builtins_state.h"
#include "emit/emit_state.h"
#include "expr/expr_state.h"
#include "front/front_state.h"
#include "image/image_state.h"
#include "lib/lib_state.h"
#include "stmt/stmt_state.h"

// Every stage's state, fresh (the library state last: the registries borrow
// its routines).
void ResetCompilerState_mibo();
