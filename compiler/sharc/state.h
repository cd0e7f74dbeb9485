// Per-build globals of the SHARC compiler. Each stage keeps its own in its
// folder's *_state.h; ResetCompilerState_adsp empties all of them after a build.
#pragma once

#include "asm/asm_state.h"
#include "builtins/builtins_state.h"
#include "expr/expr_state.h"
#include "front/front_state.h"
#include "image/image_state.h"
#include "opt/opt_state.h"
#include "stmt/stmt_state.h"

// Empties g_AsmLines first, then the rest of every stage's state.
void ResetCompilerState_adsp();
