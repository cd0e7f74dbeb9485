/*
 * Keeps jumps, labels and run-time call fixups at their code positions while words are inserted,
 * names the labels of SELECT blocks, and settles whether a jump takes its short or its long form.
 * An undecided jump has a smallest and a largest possible distance. JumpRecordView supplies the
 * sums over the other records in its span, from a binary indexed tree when the records are in
 * order and by a plain scan otherwise. Code that changes a record's counts must call Refresh, or
 * the tree goes on answering with the old ones.
 */
#include "control_flow.h"

#include "compile_error.h"

#include <algorithm>

#include <istream>
#include <ostream>

int CSprung::ShiftPosition(int point, int delta) {
    if (m_Position >= point) m_Position += delta;
    return 1;
}

int CMarke::ShiftPosition(int point, int delta) {
    if (m_Position >= point) m_Position += delta;
    return 1;
}

// The two ends treat the insertion point differently: a source at the point stays, a target there
// moves. With source 10 and target 20, two words inserted at 10 give 10 and 22.
int CEndSprung::ShiftPositions(int point, int delta) {
    if (point < m_Source) m_Source += delta;
    if (m_Target >= point) m_Target += delta;
    return 1;
}

// The source itself is never inside, the target is. A jump from 10 to 20 spans 11 to 20, one from
// 20 to 10 spans 10 to 19, and a jump to its own position spans nothing.
int CEndSprung::Spans(int p) const {
    if (m_Source <= m_Target) return m_Source < p && p <= m_Target ? 1 : 0;
    return m_Target <= p && p < m_Source ? 1 : 0;
}

int CCallauswerten::ShiftPosition(int point, int delta) {
    if (m_Position >= point) m_Position += delta;
    return 1;
}

// Writes the bytes one by one, so the file is the same on any host: 258 becomes 02 01 00 00.
static void PutLE32(std::ostream& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    out.write(bytes, 4);
}

static bool GetLE32(std::istream& in, int32_t& v) {
    // Unsigned, so that a byte above 7Fh is not sign-extended into the higher bytes when widened.
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
    v = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                             (static_cast<uint32_t>(bytes[2]) << 16) |
                             (static_cast<uint32_t>(bytes[3]) << 24));
    return true;
}

// The record is eight bytes, position first; Read relies on this order.
bool CCallauswerten::Write(std::ostream& file) const {
    PutLE32(file, m_Position);
    PutLE32(file, m_Routine);
    return static_cast<bool>(file);
}

bool CCallauswerten::Read(std::istream& file) {
    // Both numbers go into locals first, so a file that ends early leaves the object as it was,
    // though the stream has moved on.
    int32_t position = 0, routine = 0;
    if (!GetLE32(file, position) || !GetLE32(file, routine)) return false;
    m_Position = position;
    m_Routine = routine;
    return true;
}

bool CCallauswerten::ReadWrite(std::iostream& file, int flag) {
    return flag ? Write(file) : Read(file);
}

CSelectCase::CSelectCase(int selectNumber) : m_SelectNumber(selectNumber) {
    m_TableName = "@ILA@LD@CALL" + std::to_string(selectNumber);
    m_EndLabel = "MASELECT" + std::to_string(selectNumber) + "ENDE";
    // Each entry starts at the end label, which also marks it as not yet taken by a CASE;
    // SetCaseElse looks for that mark.
    m_CaseLabels.fill(m_EndLabel);
}

std::string CSelectCase::NewCaseLabel() {
    ++m_CaseCount;
    return "MASELECT" + std::to_string(m_SelectNumber) + "CASE" + std::to_string(m_CaseCount);
}

// Sends the entries no CASE has taken to the CASE ELSE label. That label is numbered with the
// others: after two cases of SELECT 3 it is "MASELECT3CASE3". A second CASE ELSE raises error 59.
std::string CSelectCase::SetCaseElse() {
    if (m_CaseElseSeen) RaiseCompileError(59);
    m_CaseElseSeen = 1;
    m_CaseElseLabel = NewCaseLabel();
    for (std::string& label : m_CaseLabels)
        if (label == m_EndLabel) label = m_CaseElseLabel;
    return m_CaseElseLabel;
}

std::string CSelectCase::GetCaseElseLabel() const {
    return m_CaseElseSeen ? m_CaseElseLabel : std::string();
}

void CSelectCase::SetMaxValue(int v) {
    // The maximum can only grow, and a value outside 0 to 256 is ignored rather than reported.
    if (v >= 0 && v <= 256 && v > m_MaxValue) m_MaxValue = v;
}

void ClearControlFlowStacks() {
    g_ForNextStack.clear();
    g_SelectCaseStack.clear();
    g_IfLabelStack.clear();
    g_DoLabelStack.clear();
    g_RuntimeCallFixups.clear();
}

// With withSelect false, an open SELECT is reported as closed.
OpenBlocks OpenCoreBlocks(bool withSelect) {
    return {withSelect && !g_SelectCaseStack.empty(), !g_ForNextStack.empty(), !g_IfLabelStack.empty(),
            !g_DoLabelStack.empty()};
}

// The first error ends the check, so the order decides what the user sees: with a FOR and an IF
// both open, only error 34 is raised.
void CheckOpenBlocks(const OpenBlocks& open) {
    if (open.selectCase) RaiseCompileError(62);
    if (open.forNext) RaiseCompileError(34);
    if (open.ifBlock) RaiseCompileError(35);
    if (open.doLoop) RaiseCompileError(36);
}

CSprung_tiger::CSprung_tiger(int position, CJumpEncoder_tiger* token, std::string targetLabel,
                             const std::string& text, int tableIndex)
    : CJumpRecord(position, token != nullptr, std::move(targetLabel), text, tableIndex), m_Token(token) {
    // m_Token is used only for a record that is not fixed, because it may be null for a fixed one.
    m_Align = m_Fixed ? 0 : (m_Token->CreatesJumpRecord(text) ? 1 : 0);
    m_Labelled = m_Fixed ? 1 : (m_Token->HasLabelTarget(text) ? 1 : 0);
    // A constant-table entry holds a distance but adds no code words; counting
    // one for it would leave a jump across a SELECT table undecidable.
    m_Extra = m_Align ? 3 : 0;
    StartUndecided();
}

// Takes align and labelled from the caller instead of asking the token, so the body never uses the
// token.
CSprung_tiger::CSprung_tiger(int position, CJumpEncoder_tiger* token, std::string targetLabel,
                             std::string_view text, int align, int labelled)
    : CJumpRecord(position, true, std::move(targetLabel), text, 0), m_Token(token) {
    m_Align = m_Fixed ? 0 : align;
    m_Labelled = m_Fixed ? 1 : labelled;
    m_Extra = m_Align ? 3 : 0;
    StartUndecided();
}

// Both ends move only when they lie strictly behind the point, unlike CEndSprung, whose target
// also moves when it is at the point.
void CJumpRecord::ShiftPositions(int point, int delta) {
    if (point < m_Position) m_Position += delta;
    if (point < m_Target) m_Target += delta;
}

int CJumpRecord::LiesInSpan(int source, int target) const {
    if (source <= target) return source < m_Position && m_Position <= target ? 1 : 0;
    return target <= m_Position && m_Position < source ? 1 : 0;
}

// The span leaves the jump itself out, so its own possible words are added by hand: the extension
// word of a forward jump, up to three alignment words of a backward one. A jump from 100 to 130
// with grown 2 and extra 4 in its span lies between 32 and 35.
void CJumpRecord::Bounds(const JumpRecordView& all, int* smallest, int* largest) const {
    const JumpSums span = all.InSpan(*this);
    int a;
    if (IsForward()) {
        a = m_Target - m_Position;
        *largest = a + 1 + span.extra; // its own extension word
    } else {
        a = m_Position - m_Target;
        *largest = a + (m_Align ? 3 : 0) + span.extra;
    }
    *smallest = a + span.grown;
}

// State 2 is undecided, 1 long, 0 short; the result is 1 only when this call decides. If the limit
// were 100, bounds 101 and 105 would give long, 90 and 100 short, while 95 and 105 stay open until
// other jumps settle.
int CJumpRecord::TryDecideSize(const JumpRecordView& all) {
    if (m_SizeState != 2) return 0;
    int a, c;
    Bounds(all, &a, &c);
    const int d = MaxShortImmediate();
    if (c > d && a > d) {
        m_SizeState = 1;
        // m_Extra keeps counting this word, since it belongs to the upper bound of the jumps
        // across it as well as to the lower one.
        ++m_Grown;
    } else if (c <= d || (IsForward() && c == d + 1)) {
        // One word of the largest distance may be its own extension word.
        m_SizeState = 0;
        --m_Extra;
    } else {
        return 0;
    }
    all.Refresh(*this);
    return 1;
}

// Settles a jump whose bounds lie on both sides of the limit, so that jumps waiting for one
// another can go on. Try TryDecideSize first: a forward jump whose largest distance is one above
// the limit passes this test too, although it fits the short form.
int CJumpRecord::ForceLongForm(const JumpRecordView& all) {
    if (m_SizeState != 2) return 0;
    int a, c;
    Bounds(all, &a, &c);
    const int d = MaxShortImmediate();
    if (!(a <= d && d < c)) return 0;
    m_SizeState = 1;
    ++m_Grown;
    all.Refresh(*this);
    return 1;
}

// Adds the long forms in the span to the plain difference of positions. From 100 to 130, itself
// long and with two long forms between, gives 30 + 1 + 2 = 33; from 130 back to 100 with two gives
// -32. An undecided size here or an unsettled record in the span raises error 1.
int CJumpRecord::GetDistance(const JumpRecordView& all) {
    if (m_SizeState == 2) TryDecideSize(all);
    if (m_SizeState == 2) RaiseCompileError(1);
    const bool forward = IsForward();
    const JumpSums span = all.InSpan(*this);
    if (span.unsettled) RaiseCompileError(1);
    return m_Target - m_Position + (forward && m_SizeState == 1 ? 1 : 0) +
           (forward ? span.longForm : -span.longForm);
}

// Alignment depends on the address, so nothing before the jump may be unsettled. On success
// *pending is the count of long-form words before it; in the other cases it is 0.
int CJumpRecord::IsAlignmentReady(const JumpRecordView& all, int* pending) const {
    *pending = 0;
    if (m_Align != 1) return 0;
    const JumpSums before = all.BeforeOf(*this);
    if (before.unsettled) return 0;
    *pending = before.longForm;
    return 1;
}

// A forward jump waits only for its span. A backward one needs its own alignment done and
// everything before it settled, not just the part back to its target.
int CJumpRecord::IsReadyToPatch(const JumpRecordView& all) const {
    if (IsForward()) return all.InSpan(*this).unsettled ? 0 : 1;
    if (m_Align) return 0;
    return all.BeforeOf(*this).unsettled ? 0 : 1;
}

// From here on the record adds nothing to the sums of other jumps, so its words have to be part of
// the positions by then.
void CJumpRecord::Finish(const JumpRecordView& all) {
    m_Finished = true;
    m_Extra = m_Grown = m_Align = m_SizeState = 0;
    all.Refresh(*this);
}

void CJumpRecord::AlignmentDone(const JumpRecordView& all) {
    if (m_Align == 0) RaiseCompileError(1);
    m_Align = 0;
    // Takes back exactly the three words the constructor put in for alignment.
    m_Extra -= 3;
    all.Refresh(*this);
}

// The tree needs the code records sorted by position with the fixed ones behind them. If the list
// breaks that order, the tree stays empty and the queries scan m_All. Fixed records are left out
// of the tree, so both ways agree only while their sums are zero.
void JumpRecordView::Rebuild() {
    m_Gather(m_All);
    m_Code.clear();
    m_Ordered = true;
    bool fixedSeen = false;
    for (const CJumpRecord* q : m_All) {
        if (q->m_Fixed) {
            fixedSeen = true;
            continue;
        }
        if (fixedSeen || (!m_Code.empty() && m_Code.back()->m_Position > q->m_Position)) m_Ordered = false;
        m_Code.push_back(q);
    }
    SetLag(0, 0);
    m_Counted.clear();
    m_Tree.clear();
    if (!m_Ordered) {
        m_Code.clear();
        return;
    }
    m_Counted.reserve(m_Code.size());
    m_Tree.assign(m_Code.size() + 1, {});
    for (size_t k = 0; k < m_Code.size(); ++k) {
        m_Code[k]->m_ViewSlot = k;
        m_Counted.push_back(m_Code[k]->Sums());
        // Linear build: each node hands its sum on to its parent.
        m_Tree[k + 1] += m_Counted[k];
        // Adds the lowest set bit: node 5 passes its sum to 6, and node 6 to 8. Nodes count from
        // 1, slots from 0.
        const size_t parent = (k + 1) + ((k + 1) & (~(k + 1) + 1));
        if (parent <= m_Code.size()) m_Tree[parent] += m_Tree[k + 1];
    }
}

// Brings the tree up to date by the difference from what it last counted for this record. Without
// a tree there is nothing to do, since the scans read the records directly.
void JumpRecordView::Refresh(const CJumpRecord& r) const {
    if (!m_Ordered || r.m_Fixed) return;
    const size_t slot = SlotOf(r);
    if (slot == SIZE_MAX) return;
    JumpSums change = r.Sums();
    change -= m_Counted[slot];
    if (change == JumpSums{}) return;
    m_Counted[slot] += change;
    // A change in slot 4 touches nodes 5, 6, 8 and so on, each of which covers that slot.
    for (size_t i = slot + 1; i < m_Tree.size(); i += i & (~i + 1))
        m_Tree[i] += change;
}

// Sum of the first n slots; for n = 7 it adds nodes 7, 6 and 4.
JumpSums JumpRecordView::Prefix(size_t n) const {
    JumpSums sum;
    for (size_t i = n; i > 0; i -= i & (~i + 1))
        sum += m_Tree[i];
    return sum;
}

// First slot from start on whose position is above x, or at least x when after is false. For
// positions 10, 20, 20, 30 and x = 20 that is slot 3 or slot 1.
size_t JumpRecordView::FirstFromOn(int x, bool after, size_t start) const {
    size_t lo = start, hi = m_Code.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int p = PositionAt(mid);
        if (after ? p <= x : p < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Gives the same answer as a search of the whole list, but its cost grows with the distance from
// near. With near 5 and answer 13 it probes 5, 6, 8, 12 and 20, then halves the range 13 to 20.
size_t JumpRecordView::FirstFromNear(int x, bool after, size_t near) const {
    const size_t n = m_Code.size();
    auto behind = [&](size_t k) {
        const int p = PositionAt(k);
        return after ? p <= x : p < x;
    };
    // Steps of 1, 2, 4... away from near bracket the answer.
    size_t lo, hi;
    if (near < n && behind(near)) {
        lo = near + 1;
        size_t step = 1;
        while (lo + step - 1 < n && behind(lo + step - 1)) {
            lo += step;
            step *= 2;
        }
        hi = std::min(lo + step - 1, n);
    } else {
        hi = std::min(near, n);
        size_t step = 1;
        // The test hi >= step comes first because the subtraction would wrap around below zero.
        while (hi >= step && !behind(hi - step)) {
            hi -= step;
            step *= 2;
        }
        lo = hi >= step ? hi - step + 1 : 0;
    }
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (behind(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The stored slot is only a hint and is checked against the pointer before use. SIZE_MAX means
// that this view does not hold the record.
size_t JumpRecordView::SlotOf(const CJumpRecord& r) const {
    const size_t slot = r.m_ViewSlot;
    if (slot < m_Code.size() && m_Code[slot] == &r) return slot;
    // Filed by another view since: looked for.
    const auto it = std::find(m_Code.begin(), m_Code.end(), &r);
    return it == m_Code.end() ? SIZE_MAX : static_cast<size_t>(it - m_Code.begin());
}

size_t JumpRecordView::FirstFrom(int x, bool after) const {
    return FirstFromOn(x, after, 0);
}

// For 5 to 7 it adds nodes 7 and 6, takes off node 5, and stops where both walks reach 4; what is
// left is slots 5 and 6.
JumpSums JumpRecordView::Between(size_t from, size_t to) const {
    // Prefix(to) - Prefix(from): the two walks share their ends, and stop
    // where they meet.
    JumpSums sum;
    while (to != from) {
        if (to > from) {
            sum += m_Tree[to];
            to &= to - 1;
        } else {
            sum -= m_Tree[from];
            from &= from - 1;
        }
    }
    return sum;
}

// Finds the slots from `from` up to but not including `to`. With records at 100, 110, 120 and 130,
// a jump from 100 to 120 and one from 130 to 110 both cover slots 1 and 2.
JumpSums JumpRecordView::InSpan(const CJumpRecord& self) const {
    const int source = self.m_Position, target = self.m_Target;
    JumpSums sum;
    if (!m_Ordered) {
        for (const CJumpRecord* q : m_All)
            if (q != &self && q->LiesInSpan(source, target)) sum += q->Sums();
        return sum;
    }
    // Forward source < p <= target, backward target <= p < source: self, at
    // the source, is never inside.
    const bool forward = source <= target;
    // Self's own slot is next to the source end; the far end of a forward
    // jump is searched out from there too (most jumps are short), that of a
    // backward one below the source end.
    const size_t slot = self.m_Fixed ? SIZE_MAX : SlotOf(self);
    size_t from, to;
    if (slot == SIZE_MAX) {
        from = forward ? FirstFrom(source, true) : FirstFrom(target, false);
        // The far end lies at or behind the near one.
        to = forward ? FirstFromOn(target, true, from) : FirstFromOn(source, false, from);
    } else if (forward) {
        from = FirstFromNear(source, true, slot);
        to = FirstFromNear(target, true, from);
    } else {
        to = FirstFromNear(source, false, slot);
        from = FirstFromOn(target, false, 0);
        if (from > to) from = to;
    }
    if (to <= from) return sum;
    return Between(from, to);
}

JumpSums JumpRecordView::Before(int x) const {
    JumpSums sum;
    if (!m_Ordered) {
        for (const CJumpRecord* q : m_All)
            if (q->LiesBefore(x)) sum += q->Sums();
        return sum;
    }
    return Prefix(FirstFrom(x, false));
}

// Gives the same sum as Before for the record's position, but starts from its own slot. Fixed
// records have no slot and take the full search.
JumpSums JumpRecordView::BeforeOf(const CJumpRecord& self) const {
    const size_t slot = !m_Ordered || self.m_Fixed ? SIZE_MAX : SlotOf(self);
    if (slot == SIZE_MAX) return Before(self.m_Position);
    return Prefix(FirstFromNear(self.m_Position, false, slot));
}

int CCallauswerten_tiger::ShiftPosition(int point, int delta) {
    // A call exactly at the point stays where it is, while CCallauswerten's version moves it.
    if (point < m_Position) m_Position += delta;
    return 1;
}

CSelectCase_tiger::CSelectCase_tiger(int selectNumber) : CSelectCase(selectNumber) {
    // Replaces the table name the base constructor has just set; the end label and the filled case
    // labels stay as the base made them.
    m_TableName = "@ILA@C@CALL" + std::to_string(selectNumber);
    m_StartLabel = "MASELECT" + std::to_string(selectNumber) + "START";
}
