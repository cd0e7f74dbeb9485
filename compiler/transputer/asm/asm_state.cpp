#include "asm/asm_state.h"

#include "asm/btocken.h"

#include <cstdio>

namespace transputer {

AsmState g_AsmState;

void DefineLabel(const std::string& label, int position) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "0x%x", static_cast<unsigned>(position));
    g_LabelAddressMap[label] = offset;
    const int jumpsBefore = static_cast<int>(g_JumpRecords.size());
    g_AsmState.FirstLabelIndex.try_emplace(label, g_LabelRecords.size());
    g_AsmState.LatestLabelJumpsBefore[label] = jumpsBefore;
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
