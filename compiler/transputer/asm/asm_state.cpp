#include "transputer/asm/asm_state.h"

#include "transputer/asm/btocken.h"

namespace transputer {

void DefineLabel(std::string_view label, int position) {
    const LinePlace place{position, static_cast<int>(g_JumpRecords.size())};
    LabelTable::Label& entry = g_AsmState.Labels[g_AsmState.Labels.Intern(label)];
    if (!entry.defined) entry.first = place;
    entry.latest = place;
    entry.defined = true;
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
