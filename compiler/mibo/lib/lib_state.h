// Per-build state of the Mibo lib stage; the target's reset assigns a fresh one.
#pragma once

struct MiboLibState {
    // The first library call of an ordinary program sets up the stack pointer.
    int stackPointerLoaded = 0;
};

extern MiboLibState g_LibState_mibo;

inline auto& g_StackPointerLoaded_mibo = g_LibState_mibo.stackPointerLoaded;
