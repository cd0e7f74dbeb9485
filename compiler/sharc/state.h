// Per-build state of the SHARC compiler: one struct per stage, each with
// default member initialisers, declared in its folder's *_state.h (the
// built-in generators keep none; the 21065 back end's is in v21065/v21065.h)
// and defined in state.cpp, so that the target's reset is the assignment of
// fresh structs.
#pragma once

#include "sharc/asm/asm_state.h"
#include "sharc/expr/expr_state.h"
#include "sharc/front/front_state.h"
#include "sharc/image/image_state.h"
#include "sharc/opt/opt_state.h"
#include "sharc/stmt/stmt_state.h"

// Every stage's state, fresh (g_AsmLines first), and the hardware-address
// table back to its values before the first build.
void ResetCompilerState_adsp();
// The SHARC targets' one reset: every stage's state, then the core's tables.
// Every place that empties the state calls it, after releasing what it owns
// (keyword prototypes, libraries); safe to call twice.
void ResetSharcTarget();
// The same reset in the middle of a build: the build's inputs that the
// core's state holds (its language, its priority) come back from the build's
// context, so that no message after it changes language.
void ResetSharcTargetInBuild();
