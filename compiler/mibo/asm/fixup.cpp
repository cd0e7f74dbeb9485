#include "mibo/asm/fixup.h"

#include "compile_error.h"
#include "mibo/asm/asm_state.h"
#include "mibo/asm/encoder.h"

#include <cstdlib>
#include <vector>

CSprung_mibo::CSprung_mibo(int position, CMIBOBtocken* token, std::string targetLabel, std::string sourceText,
                           int isRelative, int tableIndex)
    : CJumpRecord(position, token != nullptr, std::move(targetLabel), std::move(sourceText), tableIndex),
      token(token), isRelative(isRelative) {
    m_Labelled = m_Fixed ? 1 : (token->IsLabelTarget(m_Text) ? 1 : 0);
    StartUndecided();
}

int CSprung_mibo::MaxShortImmediate() const {
    return token ? token->MaxShortImmediate() : 0x7FFF;
}

int CSprung_mibo::ComputeValue(const JumpRecordView& all) {
    if (isRelative) return GetDistance(all);
    if (m_SizeState == 2) TryDecideSize(all);
    if (m_SizeState == 2 || all.InSpan(*this).unsettled) RaiseCompileError(1);
    // No wide word is ever inserted, so a label has one address wherever it is referenced from.
    return m_Target;
}

namespace {

// One record of the resolve pass; true when it is done.
bool Patch(CSprung_mibo& r, std::vector<uint32_t>& code, const JumpRecordView& view) {
    if (!r.m_Labelled) return true;
    if (r.m_SizeState == 2) r.TryDecideSize(view);
    if (!r.IsReadyToPatch(view)) return false;
    const int value = r.ComputeValue(view);
    if (r.m_Fixed) {
        auto& table = g_AsmState_mibo.ConstTableWords;
        if (r.m_TableIndex < 0 || static_cast<size_t>(r.m_TableIndex) >= table.size()) RaiseCompileError(1);
        table[static_cast<size_t>(r.m_TableIndex)] = value;
        return true;
    }
    if (r.m_Position < 0 || static_cast<size_t>(r.m_Position) >= code.size()) RaiseCompileError(1);
    uint32_t words[2] = {code[static_cast<size_t>(r.m_Position)], 0};
    if (!r.token->PatchImmediate(value, words, r.m_SizeState == 1 ? 2 : 1)) RaiseCompileError(1);
    code[static_cast<size_t>(r.m_Position)] = words[0];
    return true;
}

} // namespace

int ResolveJumps_mibo(std::vector<uint32_t>& code) {
    auto& records = g_AsmState_mibo.JumpRecords;
    FillJumpTargets(records, g_AsmState_mibo.LabelAddressMap);
    JumpRecordView view(records);
    for (;;) {
        DecideJumpSizes(records, view);
        // Done records stay in the list, inert, until the pass is over.
        bool done = false;
        for (auto& r : records)
            if (Patch(*r, code, view)) {
                r->Finish(view);
                done = true;
            }
        std::erase_if(records, [](const auto& r) { return r->m_Finished; });
        view.Rebuild();
        if (done) continue;
        if (records.empty()) return 1;
        if (!ForceOneLongForm(records, view)) RaiseCompileError(1);
    }
}
