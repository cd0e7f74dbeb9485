// The core's own per-build state: line tables, string literals, counters,
// routine tables, control-flow stacks, #C_DEFINE table. A target's reset (its
// descriptor in target.h) empties its own state first, then calls this.
// Safe to call twice.
#pragma once

void ResetCoreState();
// The preprocessor's own tables (line tables, literals, #C_DEFINE table,
// function temporaries, declaration insert line): the part of the core's
// reset that every preprocessing run starts with. A library build
// preprocesses twice in one build, so this is not the whole reset.
void ResetPreprocessorTables();
