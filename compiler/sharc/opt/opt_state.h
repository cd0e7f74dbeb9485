// Per-build globals of the assembly optimiser: the section arrays, empty
// whenever no optimiser entry point runs, and the library being built.
#pragma once

#include <string>
#include <vector>

class CLibrary;

struct OptState_adsp {
    // INIT: every line before the EVENT marker.
    std::vector<std::string> initLines;
    // EVENT: from "@EVENTPOINTER;" up to the FINISH marker; also the routine
    // lines of the library variant.
    std::vector<std::string> eventLines;
    // FINISH: from "@FINISHPOINTER;" up to the context marker.
    std::vector<std::string> finishLines;
    // The context routines from "@SAVECONTEXTPOINTER;" on; no pass touches them.
    std::vector<std::string> tailLines;
    // The library that Make Lib File builds for a SHARC target; set by the
    // library builder before the optimiser runs.
    CLibrary* currentLibrary = nullptr;
    bool operator==(const OptState_adsp&) const = default;
};
extern OptState_adsp g_OptState_adsp;

inline auto& g_OptInitLines = g_OptState_adsp.initLines;
inline auto& g_OptEventLines = g_OptState_adsp.eventLines;
inline auto& g_OptFinishLines = g_OptState_adsp.finishLines;
inline auto& g_OptTailLines = g_OptState_adsp.tailLines;
inline auto& g_CurrentLibrary = g_OptState_adsp.currentLibrary;
