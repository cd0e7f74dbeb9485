// Per-build state of the Mibo lib stage; the target's reset assigns a fresh one.
#pragma once

#include "mibo/front/library_use.h"

#include "statement_walk.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct MiboLibState {
    // The first library call of an ordinary program sets up the stack pointer.
    int stackPointerLoaded = 0;
    // Make Lib File: the library being built and the routines of each reading.
    std::unique_ptr<CLibrary_mibo> currentLibrary;
    std::vector<LineSet> routineTableHigh, routineTableLow;
    // The routines of the library being built by name, for the call trees.
    std::unordered_map<std::string, const LibRoutineRecord_mibo*> builtFunctions, builtProcedures;
};

extern MiboLibState g_LibState_mibo;

inline auto& g_StackPointerLoaded_mibo = g_LibState_mibo.stackPointerLoaded;
inline auto& g_CurrentLibrary_mibo = g_LibState_mibo.currentLibrary;
inline auto& g_LibraryRoutineTableHigh_mibo = g_LibState_mibo.routineTableHigh;
inline auto& g_LibraryRoutineTableLow_mibo = g_LibState_mibo.routineTableLow;
