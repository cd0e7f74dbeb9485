#include "back/jumps.h"

#include "compile_error.h"
#include "control_flow.h"
#include "state.h"
#include "text_utils.h"

#include <cstdlib>

namespace {

constexpr uint32_t kLineEnd = 0x80000000;
constexpr uint32_t kNop = 0x33C00000;

int DecimalValue(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

void ShiftAll(JumpRecords_tiger& records, int point, int delta) {
    ShiftCodePositions_tiger(point, delta);
    for (auto& r : records)
        if (r) r->ShiftPositions(point, delta);
}

// pad NOP words in front of the record at p; they complete the line before
// when it has room, else they form a line of their own.
void InsertAlignment(std::vector<uint32_t>& code, JumpRecords_tiger& records, int p, int pad) {
    if (p < 1 || static_cast<size_t>(p) > code.size() || !(code[p - 1] & kLineEnd)) RaiseCompileError(1);
    int k = 1, i = p - 2;
    while (i >= 0 && !(code[i] & kLineEnd)) {
        ++k;
        --i;
    }
    if (i >= 1) {
        int room = 4 - k;
        if (room < 0 || room > 3) RaiseCompileError(1);
        if (room >= pad) code[p - 1] &= ~kLineEnd;
    }
    uint32_t words[3] = {kNop, kNop, kNop};
    words[pad - 1] |= kLineEnd;
    code.insert(code.begin() + p, words, words + pad);
    ShiftAll(records, p - 1, pad);
}

// One record of the work pass; true when it is finished.
bool Settle(CSprung_tiger& j, std::vector<uint32_t>& code, JumpRecords_tiger& records, int libraryMode,
            std::vector<std::string>* callNames, std::vector<uint32_t>* callPositions, bool* changed) {
    int pending = 0;
    if (j.IsAlignmentReady(records, &pending)) {
        int pad = (4 - (j.m_Position + pending) % 4) % 4;
        if (pad > 0) InsertAlignment(code, records, j.m_Position, pad);
        j.AlignmentDone();
        *changed = true;
    }
    if (!j.m_Labelled) {
        if (j.m_Align) return false;
        if (StartsWith(j.m_TargetLabel, "@CALL_ADDRESS@"))
            g_RuntimeCallFixups.push_back(std::make_unique<CCallauswerten_tiger>(
                j.m_Position, DecimalValue(j.m_TargetLabel.substr(14))));
        return true;
    }
    if (j.m_SizeState == 2) j.TryDecideSize(records);
    if (!j.IsReadyToPatch(records)) return false;
    if (j.m_Fixed) {
        auto& table = g_ImageState_tiger.ConstTableWords;
        if (j.m_TableIndex < 0 || static_cast<size_t>(j.m_TableIndex) >= table.size()) RaiseCompileError(1);
        table[j.m_TableIndex] = static_cast<uint32_t>(j.GetDistance(records));
        return true;
    }
    const int p = j.m_Position;
    if (p < 0 || static_cast<size_t>(p) >= code.size()) RaiseCompileError(1);
    const int words = j.m_SizeState == 1 ? 2 : 1;
    const int distance = j.GetDistance(records);
    uint32_t buffer[2] = {code[p], 0};
    if (libraryMode && StartsWith(j.m_TargetLabel, "@CALL@")) {
        if (callNames) callNames->push_back(j.m_TargetLabel);
        if (callPositions) callPositions->push_back(static_cast<uint32_t>(p));
    } else {
        if (!j.m_Token->PatchImmediate(distance, buffer, words)) RaiseCompileError(1);
        code[p] = buffer[0];
    }
    if (words == 2) {
        code.insert(code.begin() + p + 1, buffer[1]);
        ShiftAll(records, p, 1);
    }
    return true;
}

} // namespace

int ResolveJumpLabels_tiger() {
    const auto& labels = g_AsmState_tiger.LabelAddressMap;
    for (auto& r : g_AsmState_tiger.JumpRecords) {
        if (!r->m_Labelled) continue;
        auto it = labels.find(r->m_TargetLabel);
        if (it == labels.end() || it->second.empty()) RaiseCompileError(44);
        r->m_Target = DecimalValue(it->second);
    }
    return 1;
}

void ShiftCodePositions_tiger(int point, int delta) {
    auto& s = g_ImageState_tiger;
    for (int* address : {&s.FinishPointerAddress, &s.EventPointerAddress, &s.SaveContextPointerAddress,
                         &s.RestoreContextPointerAddress, &s.InitHighAddress})
        if (point < *address) *address += delta;
    for (auto& fixup : g_RuntimeCallFixups)
        fixup->ShiftPosition(point, delta);
}

int ResolveJumps_tiger(std::vector<uint32_t>& code, int libraryMode, std::vector<std::string>* callNames,
                       std::vector<uint32_t>* callPositions) {
    auto& records = g_AsmState_tiger.JumpRecords;
    ResolveJumpLabels_tiger();
    for (;;) {
        for (bool sized = true; sized;) {
            sized = false;
            for (auto& r : records)
                if (r->m_Labelled && r->TryDecideSize(records)) sized = true;
        }
        bool changed = false;
        // Finished records become empty slots, dropped after the pass.
        for (auto& r : records) {
            if (Settle(*r, code, records, libraryMode, callNames, callPositions, &changed)) {
                r.reset();
                changed = true;
            }
        }
        std::erase(records, nullptr);
        if (changed) continue;
        if (records.empty()) return 1;
        bool forced = false;
        for (auto& r : records)
            if (r->m_Labelled && r->ForceLongForm(records)) {
                forced = true;
                break;
            }
        if (!forced) RaiseCompileError(1);
    }
}
