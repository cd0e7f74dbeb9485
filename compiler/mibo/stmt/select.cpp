// SELECT CASE, CASE, CCASE, CASEELSE, BREAK and ENDSELECT: the selector is
// clamped to the table, one table word is loaded and the jump goes by the
// distance it holds; ENDSELECT writes the table as text rows.
#include "mibo/stmt/expression_services.h"
#include "mibo/stmt/statements.h"
#include "mibo/stmt/stmt_state.h"

#include "mibo/emit/emit_state.h"
#include "mibo/front/front_state.h"

#include "compile_error.h"
#include "number_literals.h"
#include "port.h"
#include "text_utils.h"

#include <algorithm>
#include <memory>

namespace {

std::string BlockName(const CSelectCase_mibo& s, const std::string& tail) {
    return std::string("MA_") + s.m_ProcessDigit + "_SELECT" + std::to_string(s.m_SelectNumber) + tail;
}

CSelectCase_mibo& OpenBlock() {
    if (g_SelectCaseStack.empty()) RaiseCompileError(59);
    // Only the Mibo's SELECT pushes on it in a Mibo build.
    return static_cast<CSelectCase_mibo&>(*g_SelectCaseStack.front());
}

// The IF and loop blocks open now (constant IFs too: their branch may be suppressed).
size_t OpenBlockDepth() {
    return g_IfConstantStack_mibo.size() + g_DoLabelStack.size() + g_ForNextStack.size();
}

void OpenCase(CSelectCase_mibo& s) {
    s.m_CaseSeen = 1;
    s.m_CaseBlockDepth = OpenBlockDepth();
}

// The jump to the end that closes an open case.
void CloseOpenCase(const CSelectCase_mibo& s, int processorCode) {
    if (!s.m_CaseSeen) return;
    CBreak_mibo(std::string("BREAK"), processorCode, 0).Generate("BREAK");
}

// CASE and CCASE: every value of the list gets the statement's one label.
void CaseValues(Ctocken_mibo& t, const std::string& line, bool closeOpenCase) {
    CSelectCase_mibo& s = OpenBlock();
    if (s.m_Suppressed) return;
    if (closeOpenCase) CloseOpenCase(s, t.m_RegistryValue);
    if (line.find('.', 1) != std::string::npos) RaiseCompileError(61);

    const std::string keywordText = t.m_Keyword + " ";
    const std::string values = TrimLeadingBlanks(line.substr(std::min(line.size(), t.m_Keyword.size())));
    std::string item = line;
    std::string rest;
    bool more = false;
    if (size_t comma = values.find(',', 1); comma != std::string::npos) {
        item = keywordText + values.substr(0, comma);
        rest = values.substr(comma + 1);
        more = true;
    }
    std::string label;
    for (bool first = true;; first = false) {
        t.ParseArguments(item);
        if (t.m_ArgumentKind[0] == 1) RaiseCompileError(61);
        if (first) label = s.NewCaseLabel();
        const int32_t v = ParseNumberLiteral(t.m_Argument[0]);
        if (v < 0 || v > 255) RaiseCompileError(61);
        s.SetMaxValue(v);
        if (s.m_ValueUsed[v]) RaiseCompileError(63);
        s.m_CaseLabels[v] = label;
        s.m_ValueUsed[v] = 1;
        if (first) {
            EmitLabel_mibo(label);
            OpenCase(s);
        }
        if (!more) break;
        if (size_t comma = rest.find(',', 1); comma != std::string::npos) {
            item = keywordText + rest.substr(0, comma);
            rest = rest.substr(comma + 1);
        } else {
            rest = TrimLeadingBlanks(rest);
            if (rest.empty()) break;
            item = keywordText + rest;
            more = false;
        }
    }
}

} // namespace

CSelectCase_mibo::CSelectCase_mibo(int selectNumber, char processDigit)
    : CSelectCase(selectNumber), m_ProcessDigit(processDigit) {
    m_EndLabel = BlockName(*this, "ENDE");
    m_StartLabel = BlockName(*this, "START");
    m_TableName = "@ILA@C@CALL" + std::to_string(selectNumber);
    m_CaseLabels.fill(m_EndLabel);
}

std::string CSelectCase_mibo::NewCaseLabel() {
    ++m_CaseCount;
    return BlockName(*this, "CASE" + std::to_string(m_CaseCount));
}

// A block in a branch whose code is suppressed would otherwise run there:
// it is recorded, so that its statements pair up, and emits nothing.
void CSelect_mibo::Generate(std::string line) {
    if (g_StackLocalsMode_mibo) RaiseCompileError(95);
    if (g_SkipCodeGeneration_mibo) {
        auto dead = std::make_unique<CSelectCase_mibo>(0, static_cast<char>('0' + g_CurrentProcessDigit));
        dead->m_Suppressed = true;
        g_SelectCaseStack.push_front(std::move(dead));
        return;
    }
    ParseArguments(line);
    g_SelectCaseStack.push_front(std::make_unique<CSelectCase_mibo>(
        ++g_SelectCaseCounter_mibo, static_cast<char>('0' + g_CurrentProcessDigit)));
    CSelectCase_mibo& s = static_cast<CSelectCase_mibo&>(*g_SelectCaseStack.front());
    s.m_Selector = m_Argument[0];
    CompileStatementValue_mibo(s.m_Selector, m_RegistryValue);
    s.m_MaxIndexSymbol = "@ILN@?@@KONST@SELECTCASE" + std::to_string(s.m_SelectNumber) + "MAXINDEX";
    Emit_mibo("LDC", "0");
    Emit_mibo("MAX");
    Emit_mibo("LDC", s.m_MaxIndexSymbol);
    Emit_mibo("MIN");
    Emit_mibo("ADD", s.m_TableName);
    Emit_mibo("LDI");
    // The table distances count from this label: nothing may stand between
    // it and the jump.
    EmitLabel_mibo(s.m_StartLabel, 1);
    Emit_mibo("JMP");
    Emit_mibo("NOP");
}

void CCase_mibo::Generate(std::string line) {
    CaseValues(*this, line, true);
}

// Falls through: the previous case runs on into this one.
void CCcase_mibo::Generate(std::string line) {
    CaseValues(*this, line, false);
}

void CCaseElse_mibo::Generate(std::string line) {
    CSelectCase_mibo& s = OpenBlock();
    if (s.m_Suppressed) return;
    CloseOpenCase(s, m_RegistryValue);
    ParseArguments(line);
    OpenCase(s);
    EmitLabel_mibo(s.SetCaseElse());
}

void CBreak_mibo::Generate(std::string line) {
    CSelectCase_mibo& s = OpenBlock();
    if (s.m_Suppressed) return;
    if (!s.m_CaseSeen) RaiseCompileError(1);
    ParseArguments(line);
    // A BREAK in a branch that can never run jumps nowhere.
    if (g_SkipCodeGeneration_mibo) return;
    // Only a BREAK at the case's own level surely ends the branch.
    if (OpenBlockDepth() <= s.m_CaseBlockDepth) s.m_CaseSeen = 0;
    Emit_mibo("JMP", s.m_EndLabel);
}

void CEndSelect_mibo::Generate(std::string line) {
    CSelectCase_mibo& s = OpenBlock();
    if (!s.m_Suppressed) {
        CloseOpenCase(s, m_RegistryValue);
        ParseArguments(line);
        const int m = s.GetMaxValue();
        s.m_CaseLabels[m + 1] = s.m_CaseElseSeen ? s.m_CaseElseLabel : s.m_EndLabel;
        g_InstructionStack->AppendTextLine(s.m_TableName + "[" + std::to_string(m + 2) + "];\n");
        g_SymbolExportMap_mibo[s.m_MaxIndexSymbol] = port::HexZero(static_cast<uint32_t>(m + 1));
        for (int i = 0; i <= m + 1; ++i)
            g_InstructionStack->AppendTextLine("CONST_TABELLE(" + s.m_TableName + "[" + std::to_string(i) +
                                               "]," + s.m_CaseLabels[i] + " - " + s.m_StartLabel + ")");
        Emit_mibo("NOP");
        EmitLabel_mibo(s.m_EndLabel);
        Emit_mibo("NOP");
    }
    g_SelectCaseStack.pop_front();
}
