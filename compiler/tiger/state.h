// The resets of the TigerSHARC's per-build state. Each stage keeps its state
// in a header of its own (front/front_state.h, regs/regs_state.h,
// expr/expr_state.h, stmt/bus.h, lib/section_routines.h, asm/asm_state.h,
// image/image_state.h): one struct each, with default member initialisers,
// all defined in state.cpp, so that ResetCompilerState_tiger is the
// assignment of fresh structs.
#pragma once

// Every stage's state fresh: the target's reset after each build.
void ResetCompilerState_tiger();
// The assembler's and the image's state fresh.
void ResetAsmState_tiger();
