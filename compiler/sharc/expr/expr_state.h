// Per-build globals of the expression stage: the register pool, the
// temporaries counters and the flags of dry runs and conditions.
#pragma once

#include "data_types.h"
#include "register_pool.h"

extern int g_WarningsEnabled;   // 0 while a dry run compiles
extern int g_DoubleOperandSeen; // set by the token constructor for a DOUBLE variable

// Empties every global of this stage.
void ResetExprState_adsp();
