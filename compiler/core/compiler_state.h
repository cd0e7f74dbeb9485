// The per-build reset shared by every target. Each target registers the reset
// of its own state (its g_AsmLines first); ResetCompilerState runs those and
// then empties the core's tables. Safe to call twice; called after every build.
#pragma once

#include <functional>

void RegisterCompilerStateReset(void (*reset)());
void ResetCompilerState();
// The core's own per-build state: line tables, string literals, counters,
// routine tables, control-flow stacks, #C_DEFINE table.
void ResetCoreState();
