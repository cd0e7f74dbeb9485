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

// The code while a work pass inserts words. The pass inserts in code order,
// so the words up to each insertion are copied once into a new array and the
// rest are still read from the old one.
class SplicedCode {
public:
    explicit SplicedCode(std::vector<uint32_t>& code) : m_Code(code) {}
    SplicedCode(const SplicedCode&) = delete;
    SplicedCode& operator=(const SplicedCode&) = delete;
    // Also when an error leaves the pass: the code keeps what was inserted.
    ~SplicedCode() {
        if (m_Out.empty() && m_In == 0) return;
        m_Out.insert(m_Out.end(), m_Code.begin() + static_cast<std::ptrdiff_t>(m_In), m_Code.end());
        m_Code.swap(m_Out);
    }
    size_t size() const { return m_Out.size() + m_Code.size() - m_In; }
    uint32_t& operator[](size_t x) { return x < m_Out.size() ? m_Out[x] : m_Code[m_In + x - m_Out.size()]; }
    void Insert(size_t x, const uint32_t* words, size_t n) {
        if (m_Out.empty() && m_In == 0) m_Out.reserve(m_Code.size() + m_Code.size() / 4 + 16);
        if (x < m_Out.size()) {
            m_Out.insert(m_Out.begin() + static_cast<std::ptrdiff_t>(x), words, words + n);
            return;
        }
        const size_t take = x - m_Out.size();
        const auto from = m_Code.begin() + static_cast<std::ptrdiff_t>(m_In);
        m_Out.insert(m_Out.end(), from, from + static_cast<std::ptrdiff_t>(take));
        m_In += take;
        m_Out.insert(m_Out.end(), words, words + n);
    }

private:
    std::vector<uint32_t>& m_Code;
    std::vector<uint32_t> m_Out;
    size_t m_In = 0;
};

void ShiftAll(JumpRecords_tiger& records, int point, int delta) {
    ShiftCodePositions_tiger(point, delta);
    for (auto& r : records)
        r->ShiftPositions(point, delta);
}

// pad NOP words in front of the record at p; they complete the line before
// when it has room, else they form a line of their own.
void InsertAlignment(SplicedCode& code, JumpRecords_tiger& records, int p, int pad) {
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
    code.Insert(static_cast<size_t>(p), words, static_cast<size_t>(pad));
    ShiftAll(records, p - 1, pad);
}

// One record of the work pass; true when it is finished.
bool Settle(CSprung_tiger& j, SplicedCode& code, JumpRecords_tiger& records, const JumpRecordView_tiger& view,
            int libraryMode, std::vector<std::string>* callNames, std::vector<uint32_t>* callPositions,
            bool* changed) {
    int pending = 0;
    if (j.IsAlignmentReady(view, &pending)) {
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
    if (j.m_SizeState == 2) j.TryDecideSize(view);
    if (!j.IsReadyToPatch(view)) return false;
    if (j.m_Fixed) {
        auto& table = g_ImageState_tiger.ConstTableWords;
        if (j.m_TableIndex < 0 || static_cast<size_t>(j.m_TableIndex) >= table.size()) RaiseCompileError(1);
        table[j.m_TableIndex] = static_cast<uint32_t>(j.GetDistance(view));
        return true;
    }
    const int p = j.m_Position;
    if (p < 0 || static_cast<size_t>(p) >= code.size()) RaiseCompileError(1);
    const int words = j.m_SizeState == 1 ? 2 : 1;
    const int distance = j.GetDistance(view);
    uint32_t buffer[2] = {code[p], 0};
    if (libraryMode && StartsWith(j.m_TargetLabel, "@CALL@")) {
        if (callNames) callNames->push_back(j.m_TargetLabel);
        if (callPositions) callPositions->push_back(static_cast<uint32_t>(p));
    } else {
        if (!j.m_Token->PatchImmediate(distance, buffer, words)) RaiseCompileError(1);
        code[p] = buffer[0];
    }
    if (words == 2) {
        code.Insert(static_cast<size_t>(p) + 1, &buffer[1], 1);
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
    JumpRecordView_tiger view(records);
    for (;;) {
        for (bool sized = true; sized;) {
            sized = false;
            for (auto& r : records)
                if (r->m_Labelled && r->TryDecideSize(view)) sized = true;
        }
        bool changed = false;
        // Finished records stay in the list, inert, until the pass is over.
        view.BeginWorkPass();
        {
            SplicedCode spliced(code);
            for (auto& r : records) {
                if (Settle(*r, spliced, records, view, libraryMode, callNames, callPositions, &changed)) {
                    r->Finish();
                    changed = true;
                }
            }
        }
        view.EndWorkPass();
        std::erase_if(records, [](const auto& r) { return r->m_Finished; });
        view.Rebuild();
        if (changed) continue;
        if (records.empty()) return 1;
        bool forced = false;
        for (auto& r : records)
            if (r->m_Labelled && r->ForceLongForm(view)) {
                forced = true;
                break;
            }
        if (!forced) RaiseCompileError(1);
    }
}
