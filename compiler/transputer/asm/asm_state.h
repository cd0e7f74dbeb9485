// Per-build state of the transputer assembler: the mnemonic registry, the
// workspace slots of the locals, labels and pending jumps.
#pragma once

#include "control_flow.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace transputer {

class CBtocken;

// Where a label, call or FINISH entry stands among the jumps: the number of
// jumps recorded before it in line order, so that a jump inserted at the
// same body offset moves exactly what follows it.
struct LinePlace {
    int position = 0;
    int jumpsBefore = 0;
};

struct AsmState {
    std::map<std::string, std::unique_ptr<CBtocken>> StatementMap;
    // Encoded local name -> workspace slot (decimal text).
    std::unordered_map<std::string, std::string> LocalAddressMap;
    std::vector<std::unique_ptr<CMarke>> LabelRecords;
    std::vector<LinePlace> LabelPlaces; // parallel to LabelRecords
    // Label -> its latest definition (body offset, and the jumps recorded
    // before it: backward jumps test them) and the index of its first
    // record (jumps resolve to it). One table, one lookup per label line
    // and per jump.
    struct LabelEntry {
        int position = 0;
        int jumpsBefore = 0;
        size_t firstRecord = 0;
    };
    std::unordered_map<std::string, LabelEntry> Labels;
    std::vector<std::unique_ptr<CSprung>> JumpRecords;
    std::vector<int> CallJumpsBefore; // parallel to g_RuntimeCallFixups
    int FinishCodeOffset = 0;
    int FinishJumpsBefore = 0;
};

extern AsmState g_AsmState;

inline std::map<std::string, std::unique_ptr<CBtocken>>& g_StatementMap = g_AsmState.StatementMap;
inline std::unordered_map<std::string, std::string>& g_LocalAddressMap = g_AsmState.LocalAddressMap;
inline std::vector<std::unique_ptr<CMarke>>& g_LabelRecords = g_AsmState.LabelRecords;
inline std::vector<std::unique_ptr<CSprung>>& g_JumpRecords = g_AsmState.JumpRecords;
inline int& g_FinishCodeOffset = g_AsmState.FinishCodeOffset;

// Records a label line at the current body offset.
void DefineLabel(const std::string& label, int position);
// Marks the FINISH entry at the current body offset.
void SetFinishEntry(int position);

// Empties the registry, maps and records, and the core's call fix-ups.
void ResetAsmState();

} // namespace transputer
