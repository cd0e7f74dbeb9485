// Per-build state of the SHARC compiler: one struct per stage, each with
// default member initialisers, declared in its folder's *_state.h (the
// built-in generators keep none; the 21065 back end's is in v21065/v21065.h;
// the program's symbol tables are in program.h) and defined in state.cpp,
// so that the target's reset is the assignment of fresh structs. The target
// and the tests include this aggregate; a stage includes its own header.
#pragma once

#include "sharc/asm/asm_state.h"
#include "sharc/expr/expr_state.h"
#include "sharc/front/front_state.h"
#include "sharc/image/image_state.h"
#include "sharc/opt/opt_state.h"
#include "sharc/program.h"
#include "sharc/stmt/stmt_state.h"

// Every stage's state, fresh (g_AsmLines first).
void ResetCompilerState_adsp();
// The SHARC targets' one reset, after every build: every stage's state, then
// the core's tables; safe to call twice. No stage resets in a build.
void ResetSharcTarget();
