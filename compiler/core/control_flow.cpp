#include "control_flow.h"

#include "compile_error.h"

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

void CSprung_tiger::ShiftPositions(int point, int delta) {
    if (point < m_Position) m_Position += delta;
    if (point < m_Target) m_Target += delta;
}

int CCallauswerten_tiger::ShiftPosition(int point, int delta) {
    if (point < m_Position) m_Position += delta;
    return 1;
}
