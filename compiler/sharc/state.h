// Per-build globals of the SHARC compiler. Each stage keeps its own as one
// struct in its folder's *_state.h (the built-in generators keep none); the
// 21065 back end's is in v21065/v21065.h. ResetCompilerState_adsp assigns a
// fresh struct to every one of them after a build.
#pragma once

#include "asm/asm_state.h"
#include "expr/expr_state.h"
#include "front/front_state.h"
#include "image/image_state.h"
#include "opt/opt_state.h"
#include "stmt/stmt_state.h"

// Every stage's state and the hardware-address table back to their values
// before the first build.
void ResetCompilerState_adsp();
// The SHARC targets' one reset: every stage's state, then the core's tables.
// Every place that empties the state calls it, after releasing what it owns
// (keyword prototypes, libraries); safe to call twice.
void ResetSharcTarget();
