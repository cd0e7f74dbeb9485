#include "tiger/back/jumps.h"
#include "tiger/asm/asm_state.h"
#include "tiger/image/image_state.h"

#include "compile_error.h"
#include "control_flow.h"
#include "text_utils.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>

namespace {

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

// The section addresses that insertions move.
std::array<int*, 5> SectionAddresses() {
    auto& s = g_ImageState_tiger;
    return {&s.FinishPointerAddress, &s.EventPointerAddress, &s.SaveContextPointerAddress,
            &s.RestoreContextPointerAddress, &s.InitHighAddress};
}

// What moves when words are inserted during a work pass. Every record is
// moved by every insertion behind its position; in a list in code order the
// pass inserts in code order too, so the code records not reached yet all lag
// by the words inserted so far and are moved when reached, and the targets
// and the constant-table entries (which lie anywhere) are moved when reached
// from a log of the insertions, as are the section addresses and the earlier
// run-time call fix-ups at the end. Otherwise every insertion moves every
// record at once.
class PassShifts {
public:
    PassShifts(JumpRecords_tiger& records, const JumpRecordView_tiger& view)
        : m_Records(records), m_View(view), m_Lazy(view.IsOrdered()) {
        if (!m_Lazy) return;
        m_OldTargets.reserve(records.size());
        m_OldPositions.reserve(records.size());
        for (const auto& r : records) {
            m_OldTargets.push_back(r->m_Target);
            m_OldPositions.push_back(r->m_Position);
        }
        while (m_FirstFixed > 0 && records[m_FirstFixed - 1]->m_Fixed)
            --m_FirstFixed;
        for (const auto& f : g_RuntimeCallFixups)
            m_OldFixups.push_back(f->m_Position);
        const auto addresses = SectionAddresses();
        for (size_t k = 0; k < addresses.size(); ++k)
            m_OldAddresses[k] = *addresses[k];
    }
    // Before records[i] is handled.
    void Reach(size_t i) {
        m_Current = i;
        if (!m_Lazy) return;
        Catch(i);
        m_View.SetLag(i + 1, m_Total);
    }
    void Insert(int point, int delta) {
        if (m_Lazy) {
            const int oldPoint = point - m_Total;
            const bool inOrder = m_Log.empty() || oldPoint >= m_Log.back().first;
            const bool after =
                m_Current + 1 >= m_FirstFixed || m_Records[m_Current + 1]->m_Position + m_Total > point;
            if (!inOrder || !after || m_Current >= m_FirstFixed) Settle();
        }
        if (!m_Lazy) {
            ShiftCodePositions_tiger(point, delta);
            for (auto& r : m_Records)
                r->ShiftPositions(point, delta);
            return;
        }
        for (size_t k = m_Current + 1; k-- > 0 && m_Records[k]->m_Position > point;)
            m_Records[k]->m_Position += delta;
        CSprung_tiger& current = *m_Records[m_Current];
        if (point < current.m_Target) current.m_Target += delta;
        // The fix-ups of this pass come in code order.
        for (size_t k = g_RuntimeCallFixups.size(); k-- > m_OldFixups.size();)
            if (g_RuntimeCallFixups[k]->m_Position <= point)
                break;
            else
                g_RuntimeCallFixups[k]->ShiftPosition(point, delta);
        m_Total += delta;
        m_Log.emplace_back(point - (m_Total - delta), m_Total);
        m_View.SetLag(m_Current + 1, m_Total);
    }
    // Every record where it belongs; from here on insertions move them at once.
    void Settle() {
        if (!m_Lazy) return;
        for (size_t k = 0; k < m_Records.size(); ++k)
            if (k > m_Current || m_Records[k]->m_Fixed) {
                Catch(k);
            } else {
                m_Records[k]->m_Target = Now(m_OldTargets[k]);
            }
        for (size_t k = 0; k < m_OldFixups.size(); ++k)
            g_RuntimeCallFixups[k]->m_Position = Now(m_OldFixups[k]);
        const auto addresses = SectionAddresses();
        for (size_t k = 0; k < addresses.size(); ++k)
            *addresses[k] = Now(m_OldAddresses[k]);
        m_Lazy = false;
        m_View.SetLag(0, 0);
    }

private:
    // Where an old position or target lies now: it moved with every insertion
    // before it.
    int Now(int old) const {
        auto it = std::lower_bound(m_Log.begin(), m_Log.end(), old,
                                   [](const std::pair<int, int>& e, int x) { return e.first < x; });
        return it == m_Log.begin() ? old : old + std::prev(it)->second;
    }
    // Brings a record not reached yet up to date.
    void Catch(size_t k) {
        CSprung_tiger& r = *m_Records[k];
        r.m_Position = r.m_Fixed ? Now(m_OldPositions[k]) : m_OldPositions[k] + m_Total;
        r.m_Target = Now(m_OldTargets[k]);
    }

    JumpRecords_tiger& m_Records;
    const JumpRecordView_tiger& m_View;
    bool m_Lazy;
    size_t m_FirstFixed = m_Records.size();
    size_t m_Current = 0;
    int m_Total = 0;
    std::vector<int> m_OldTargets, m_OldPositions, m_OldFixups;
    std::array<int, 5> m_OldAddresses{};
    std::vector<std::pair<int, int>> m_Log; // (insertion point before the pass, words inserted up to it)
};

// pad NOP words in front of the record at p; they complete the line before
// when it has room, else they form a line of their own.
void InsertAlignment(SplicedCode& code, PassShifts& shifts, int p, int pad) {
    if (p < 1 || static_cast<size_t>(p) > code.size() || !(code[p - 1] & kLineEndBit_tiger))
        RaiseCompileError(1);
    int k = 1, i = p - 2;
    while (i >= 0 && !(code[i] & kLineEndBit_tiger)) {
        ++k;
        --i;
    }
    if (i >= 1) {
        int room = 4 - k;
        if (room < 0 || room > 3) RaiseCompileError(1);
        if (room >= pad) code[p - 1] &= ~kLineEndBit_tiger;
    }
    uint32_t words[3] = {kNop_tiger, kNop_tiger, kNop_tiger};
    words[pad - 1] |= kLineEndBit_tiger;
    code.Insert(static_cast<size_t>(p), words, static_cast<size_t>(pad));
    shifts.Insert(p - 1, pad);
}

// One record of the work pass; true when it is finished.
bool Settle(CSprung_tiger& j, SplicedCode& code, PassShifts& shifts, const JumpRecordView_tiger& view,
            int libraryMode, std::vector<std::string>* callNames, std::vector<uint32_t>* callPositions,
            bool* changed) {
    int pending = 0;
    if (j.IsAlignmentReady(view, &pending)) {
        int pad = (4 - (j.m_Position + pending) % 4) % 4;
        if (pad > 0) InsertAlignment(code, shifts, j.m_Position, pad);
        j.AlignmentDone(view);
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
        shifts.Insert(p, 1);
    }
    return true;
}

} // namespace

int ResolveJumpLabels_tiger() {
    FillJumpTargets(g_AsmState_tiger.JumpRecords, g_AsmState_tiger.LabelAddressMap);
    return 1;
}

void ShiftCodePositions_tiger(int point, int delta) {
    for (int* address : SectionAddresses())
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
        DecideJumpSizes(records, view);
        bool changed = false;
        // Finished records stay in the list, inert, until the pass is over.
        {
            SplicedCode spliced(code);
            PassShifts shifts(records, view);
            for (size_t i = 0; i < records.size(); ++i) {
                shifts.Reach(i);
                if (Settle(*records[i], spliced, shifts, view, libraryMode, callNames, callPositions,
                           &changed)) {
                    records[i]->Finish(view);
                    changed = true;
                }
            }
            shifts.Settle();
        }
        std::erase_if(records, [](const auto& r) { return r->m_Finished; });
        view.Rebuild();
        if (changed) continue;
        if (records.empty()) return 1;
        if (!ForceOneLongForm(records, view)) RaiseCompileError(1);
    }
}
