#include "asm/asm_state.h"

#include "asm/btocken.h"

namespace transputer {

AsmState g_AsmState;

void DefineLabel(const std::string& label, int position) {
    const int jumpsBefore = static_cast<int>(g_JumpRecords.size());
    const auto [entry, fresh] = g_AsmState.Labels.try_emplace(label);
    if (fresh) entry->second.firstRecord = g_LabelRecords.size();
    entry->second.position = position;
    entry->second.jumpsBefore = jumpsBefore;
    g_LabelRecords.push_back(std::make_unique<CMarke>(label, position));
    g_AsmState.LabelPlaces.push_back({position, jumpsBefore});
}

void SetFinishEntry(int position) {
    g_FinishCodeOffset = position;
    g_AsmState.FinishJumpsBefore = static_cast<int>(g_JumpRecords.size());
}

void ResetAsmState() {
    g_AsmState = AsmState{};
    g_RuntimeCallFixups.clear();
}

} // namespace transputer
