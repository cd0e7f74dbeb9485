// Per-build state of the transputer assembler: the mnemonic registry, the
// workspace slots of the locals, labels and pending jumps.
#pragma once

#include "name_table.h"

#include "control_flow.h"
#include "transputer/asm/local_slots.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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
    bool operator==(const LinePlace&) const = default;
};

// Labels by name, each with its first definition (jumps resolve to it) and
// its latest (a backward jump tests it). A jump names its label by index,
// so that resolution looks nothing up again.
class LabelTable {
public:
    struct Label {
        LinePlace first, latest;
        bool defined = false;
    };
    // The index of `name`, added undefined when new.
    uint32_t Intern(std::string_view name) {
        const uint32_t index = names_.Intern(name);
        if (index == labels_.size()) labels_.emplace_back();
        return index;
    }
    Label& operator[](uint32_t index) { return labels_[index]; }
    const Label& operator[](uint32_t index) const { return labels_[index]; }
    size_t size() const { return labels_.size(); }
    void Reserve(size_t labels) {
        names_.Reserve(labels);
        labels_.reserve(labels);
    }
    void clear() { *this = LabelTable{}; }

private:
    NameTable names_;
    std::vector<Label> labels_;
};

// A jump whose distance waits for the whole body.
struct PendingJumpRecord {
    int position = 0;
    uint8_t function = 0;
    uint32_t label = 0;
    bool operator==(const PendingJumpRecord&) const = default;
};

struct AsmState {
    std::map<std::string, std::unique_ptr<CBtocken>> StatementMap;
    // Encoded local name -> workspace slot (decimal text).
    std::unordered_map<std::string, std::string> LocalAddressMap;
    // Its slots as numbers while AssembleListing runs, the one writer of the
    // map then; off otherwise, so that the map alone answers.
    LocalSlotCache LocalSlots;
    bool LocalSlotsOn = false;
    LabelTable Labels;
    std::vector<PendingJumpRecord> JumpRecords;
    std::vector<int> CallJumpsBefore; // parallel to g_RuntimeCallFixups
    int FinishCodeOffset = 0;
    int FinishJumpsBefore = 0;
};

extern AsmState g_AsmState;

inline std::map<std::string, std::unique_ptr<CBtocken>>& g_StatementMap = g_AsmState.StatementMap;
inline std::unordered_map<std::string, std::string>& g_LocalAddressMap = g_AsmState.LocalAddressMap;
inline std::vector<PendingJumpRecord>& g_JumpRecords = g_AsmState.JumpRecords;
inline int& g_FinishCodeOffset = g_AsmState.FinishCodeOffset;

// Records a label line at the current body offset.
void DefineLabel(std::string_view label, int position);
// Marks the FINISH entry at the current body offset.
void SetFinishEntry(int position);

// Empties the registry, maps and records, and the core's call fix-ups.
void ResetAsmState();

} // namespace transputer
