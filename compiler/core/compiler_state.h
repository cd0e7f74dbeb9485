// The core's own per-build state: line tables, string literals, counters,
// routine tables, control-flow stacks, #C_DEFINE table. A target's reset (its
// descriptor in target.h) empties its own state first, then calls this.
// Safe to call twice.
#pragma once

void ResetCoreState();
