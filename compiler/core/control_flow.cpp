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

int CEndSprung::ShiftPositions(int point, int delta) {
    if (point < m_Source) m_Source += delta;
    if (m_Target >= point) m_Target += delta;
    return 1;
}

int CEndSprung::Spans(int p) const {
    if (m_Source <= m_Target) return m_Source < p && p <= m_Target ? 1 : 0;
    return m_Target <= p && p < m_Source ? 1 : 0;
}

int CCallauswerten::ShiftPosition(int point, int delta) {
    if (m_Position >= point) m_Position += delta;
    return 1;
}

static void PutLE32(std::ostream& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    out.write(bytes, 4);
}

static bool GetLE32(std::istream& in, int32_t& v) {
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
    v = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                             (static_cast<uint32_t>(bytes[2]) << 16) |
                             (static_cast<uint32_t>(bytes[3]) << 24));
    return true;
}

bool CCallauswerten::Write(std::ostream& file) const {
    PutLE32(file, m_Position);
    PutLE32(file, m_Routine);
    return static_cast<bool>(file);
}

bool CCallauswerten::Read(std::istream& file) {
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
    m_CaseLabels.fill(m_EndLabel);
}

std::string CSelectCase::NewCaseLabel() {
    ++m_CaseCount;
    return "MASELECT" + std::to_string(m_SelectNumber) + "CASE" + std::to_string(m_CaseCount);
}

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
    if (v >= 0 && v <= 256 && v > m_MaxValue) m_MaxValue = v;
}

std::vector<std::unique_ptr<CForNext>> g_ForNextStack;
std::deque<std::unique_ptr<CSelectCase>> g_SelectCaseStack;
std::vector<std::string> g_IfLabelStack;
std::vector<std::string> g_DoLabelStack;
std::vector<std::unique_ptr<CCallauswerten>> g_RuntimeCallFixups;

void ClearControlFlowStacks() {
    g_ForNextStack.clear();
    g_SelectCaseStack.clear();
    g_IfLabelStack.clear();
    g_DoLabelStack.clear();
    g_RuntimeCallFixups.clear();
}

CSprung_tiger::CSprung_tiger(int position, CJumpEncoder_tiger* token, std::string targetLabel,
                             std::string text, int tableIndex)
    : m_Token(token), m_Position(position), m_TargetLabel(std::move(targetLabel)), m_Text(std::move(text)),
      m_TableIndex(tableIndex), m_Fixed(token == nullptr || m_Text == "CONST_TABELLE" ? 1 : 0) {
    m_Align = m_Fixed ? 0 : (m_Token->CreatesJumpRecord(m_Text) ? 1 : 0);
    m_Labelled = m_Fixed ? 1 : (m_Token->HasLabelTarget(m_Text) ? 1 : 0);
    m_Extra = (m_Align ? 3 : 0) + (m_Labelled ? 1 : 0);
    m_SizeState = m_Labelled && !m_Fixed ? 2 : 0;
}

void CSprung_tiger::ShiftPositions(int point, int delta) {
    if (point < m_Position) m_Position += delta;
    if (point < m_Target) m_Target += delta;
}

int CSprung_tiger::LiesInSpan(int source, int target) const {
    if (source <= target) return source < m_Position && m_Position <= target ? 1 : 0;
    return target <= m_Position && m_Position < source ? 1 : 0;
}

void CSprung_tiger::Bounds(const JumpRecordView_tiger& all, int* smallest, int* largest) const {
    int a, c;
    if (IsForward()) {
        a = m_Target - m_Position;
        c = a + 1; // its own extension word
    } else {
        a = m_Position - m_Target;
        c = a + (m_Align ? 3 : 0);
    }
    all.ForEachInSpan(*this, [&](const CSprung_tiger& q) {
        c += q.m_Extra;
        a += q.m_Grown;
    });
    *smallest = a;
    *largest = c;
}

int CSprung_tiger::TryDecideSize(const JumpRecordView_tiger& all) {
    if (m_SizeState != 2) return 0;
    int a, c;
    Bounds(all, &a, &c);
    const int d = m_Token ? m_Token->MaxShortImmediate() : 0;
    if (c > d && a > d) {
        m_SizeState = 1;
        ++m_Grown;
        return 1;
    }
    // One word of the largest distance may be its own extension word.
    if (c <= d || (IsForward() && c == d + 1)) {
        m_SizeState = 0;
        --m_Extra;
        return 1;
    }
    return 0;
}

int CSprung_tiger::ForceLongForm(const JumpRecordView_tiger& all) {
    if (m_SizeState != 2) return 0;
    int a, c;
    Bounds(all, &a, &c);
    const int d = m_Token ? m_Token->MaxShortImmediate() : 0;
    if (!(a <= d && d < c)) return 0;
    m_SizeState = 1;
    ++m_Grown;
    return 1;
}

int CSprung_tiger::GetDistance(const JumpRecordView_tiger& all) {
    if (m_SizeState == 2) TryDecideSize(all);
    if (m_SizeState == 2) RaiseCompileError(1);
    const bool forward = IsForward();
    int distance = m_Target - m_Position + (forward && m_SizeState == 1 ? 1 : 0);
    all.ForEachInSpan(*this, [&](const CSprung_tiger& q) {
        if (q.IsUnsettled()) RaiseCompileError(1);
        if (q.m_SizeState == 1) distance += forward ? 1 : -1;
    });
    return distance;
}

int CSprung_tiger::IsAlignmentReady(const JumpRecordView_tiger& all, int* pending) const {
    *pending = 0;
    if (m_Align != 1) return 0;
    return all.SettledBefore(m_Position, pending) ? 1 : 0;
}

int CSprung_tiger::IsReadyToPatch(const JumpRecordView_tiger& all) const {
    if (IsForward()) {
        bool ready = true;
        all.ForEachInSpan(*this, [&](const CSprung_tiger& q) { ready = ready && !q.IsUnsettled(); });
        return ready ? 1 : 0;
    }
    if (m_Align) return 0;
    int longCount = 0;
    return all.SettledBefore(m_Position, &longCount) ? 1 : 0;
}

void CSprung_tiger::Finish() {
    m_Finished = true;
    m_Extra = m_Grown = m_Align = m_SizeState = 0;
}

void JumpRecordView_tiger::Rebuild() {
    m_Code.clear();
    m_Fixed.clear();
    m_Ordered = true;
    for (const auto& q : m_Records) {
        if (q->m_Fixed) {
            m_Fixed.push_back(q.get());
            continue;
        }
        if (!m_Fixed.empty() || (!m_Code.empty() && m_Code.back()->m_Position > q->m_Position))
            m_Ordered = false;
        m_Code.push_back(q.get());
    }
    // Insertions move every position behind a point alike, so this order holds.
    std::stable_sort(m_Fixed.begin(), m_Fixed.end(), [](const CSprung_tiger* x, const CSprung_tiger* y) {
        return x->m_Position < y->m_Position;
    });
}

void JumpRecordView_tiger::EndWorkPass() const {
    m_InWorkPass = false;
    SetLag(0, 0, false);
}

void JumpRecordView_tiger::BeginWorkPass() const {
    SetLag(0, 0, false);
    m_InWorkPass = m_Ordered;
    m_Cursor = 0;
    m_UnsettledBefore = m_LongBefore = 0;
    m_LastX = 0;
}

bool JumpRecordView_tiger::SettledBefore(int x, int* longCount) const {
    if (m_InWorkPass && x >= m_LastX) {
        m_LastX = x;
        for (; m_Cursor < m_Code.size() && PositionAt(false, m_Cursor) < x; ++m_Cursor) {
            m_UnsettledBefore += m_Code[m_Cursor]->IsUnsettled() ? 1 : 0;
            m_LongBefore += m_Code[m_Cursor]->m_SizeState == 1 ? 1 : 0;
        }
        *longCount = m_LongBefore;
        return m_UnsettledBefore == 0;
    }
    *longCount = 0;
    auto before = [&](const CSprung_tiger& q, int position) {
        if (position >= x) return true;
        if (q.IsUnsettled()) return false;
        if (q.m_SizeState == 1) ++*longCount;
        return true;
    };
    if (!m_Ordered) {
        for (const auto& q : m_Records)
            if (!before(*q, q->m_Position)) return false;
        return true;
    }
    for (bool fixed : {false, true}) {
        const auto& v = fixed ? m_Fixed : m_Code;
        for (size_t k = 0; k < v.size(); ++k)
            if (!before(*v[k], PositionAt(fixed, k))) return false;
    }
    return true;
}

void CSprung_tiger::AlignmentDone() {
    if (m_Align == 0) RaiseCompileError(1);
    m_Align = 0;
    m_Extra -= 3;
}

int CCallauswerten_tiger::ShiftPosition(int point, int delta) {
    if (point < m_Position) m_Position += delta;
    return 1;
}

CSelectCase_tiger::CSelectCase_tiger(int selectNumber) : CSelectCase(selectNumber) {
    m_TableName = "@ILA@C@CALL" + std::to_string(selectNumber);
    m_StartLabel = "MASELECT" + std::to_string(selectNumber) + "START";
}
