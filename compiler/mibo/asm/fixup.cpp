#include "mibo/asm/fixup.h"

#include "compile_error.h"
#include "mibo/asm/asm_state.h"
#include "mibo/asm/encoder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

CSprung_mibo::CSprung_mibo(int position, CMIBOBtocken* token, std::string targetLabel,
                           const std::string& sourceText, int isRelative, int tableIndex)
    : CJumpRecord(position, token != nullptr, std::move(targetLabel), sourceText, tableIndex), token(token),
      isRelative(isRelative) {
    m_Labelled = m_Fixed ? 1 : (token->IsLabelTarget(sourceText) ? 1 : 0);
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

// Puts a record's value into its code word (or constant-table word).
void Write(CSprung_mibo& r, std::vector<uint32_t>& code, int value) {
    if (r.m_Fixed) {
        auto& table = g_AsmState_mibo.ConstTableWords;
        if (r.m_TableIndex < 0 || static_cast<size_t>(r.m_TableIndex) >= table.size()) RaiseCompileError(1);
        table[static_cast<size_t>(r.m_TableIndex)] = value;
        return;
    }
    if (r.m_Position < 0 || static_cast<size_t>(r.m_Position) >= code.size()) RaiseCompileError(1);
    uint32_t words[2] = {code[static_cast<size_t>(r.m_Position)], 0};
    if (!r.token->PatchImmediate(value, words, r.m_SizeState == 1 ? 2 : 1)) RaiseCompileError(1);
    code[static_cast<size_t>(r.m_Position)] = words[0];
}

// One record of the resolve pass; true when it is done.
bool Patch(CSprung_mibo& r, std::vector<uint32_t>& code, const JumpRecordView& view) {
    if (!r.m_Labelled) return true;
    if (r.m_SizeState == 2) r.TryDecideSize(view);
    if (!r.IsReadyToPatch(view)) return false;
    Write(r, code, r.ComputeValue(view));
    return true;
}

// Every labelled record's target, its label's address (error 44 for a label
// never placed); and whether no code record can need a wide word: their
// positions rise, so fewer records than words lie within a distance, and
// every distance fits even were each of those records given its wide word.
// Then every record is short and its value is its plain distance (or
// address). One walk: a long list does not stay in the caches.
bool FillTargetsAllShort(std::vector<std::unique_ptr<CSprung_mibo>>& records) {
    const auto& labels = g_AsmState_mibo.LabelAddressMap;
    bool allShort = true;
    int64_t last = INT64_MIN;
    for (const auto& r : records) {
        if (r->m_Labelled) {
            auto it = labels.find(r->m_TargetLabel);
            if (it == labels.end() || it->second.empty()) RaiseCompileError(44);
            r->m_Target = port::StrToL32(it->second, 10);
        }
        if (r->m_Fixed || !allShort) continue;
        if (r->m_Position <= last) allShort = false;
        last = r->m_Position;
        const int64_t distance = std::abs(int64_t{r->m_Target} - r->m_Position);
        if (r->m_Labelled && 2 * distance + 1 > r->MaxShortImmediate()) allShort = false;
    }
    return allShort;
}

} // namespace

int ResolveJumps_mibo(std::vector<uint32_t>& code) {
    auto& records = g_AsmState_mibo.JumpRecords;
    if (FillTargetsAllShort(records)) {
        for (auto& r : records) {
            if (!r->m_Labelled) continue;
            r->m_SizeState = 0;
            r->m_Extra = 0;
            Write(*r, code, r->isRelative ? r->m_Target - r->m_Position : r->m_Target);
        }
        records.clear();
        return 1;
    }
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
