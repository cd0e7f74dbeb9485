// Per-build state of the Mibo front stage; the target's reset assigns a fresh one.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// One declared DATA array (its number first, as the binary writer reads it).
struct DataStructRecord_mibo {
    int32_t number = 0;
};

struct MiboFrontState {
    // Source name -> encoded symbol name ("X" -> "@IGN@2@X").
    std::unordered_map<std::string, std::string> variableMap;
    // The process being compiled (its digit goes into local names and labels).
    int currentProcessDigit = 0;
    // Not 0 while a library routine is compiled: its locals live on the stack.
    int stackLocalsMode = 0;
    // The declared DATA arrays, numbered from 1 (element 0 unused).
    std::vector<DataStructRecord_mibo> dataStructTable{1};
};

extern MiboFrontState g_FrontState_mibo;

inline auto& g_VariableMap_mibo = g_FrontState_mibo.variableMap;
inline auto& g_CurrentProcessDigit = g_FrontState_mibo.currentProcessDigit;
inline auto& g_StackLocalsMode = g_FrontState_mibo.stackLocalsMode;
inline auto& g_DataStructTable_mibo = g_FrontState_mibo.dataStructTable;
