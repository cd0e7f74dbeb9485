// SELECT CASE: always a jump table of the values 0 to 255. ENDSELECT clamps
// the selector into the table and calls through CJMP; every case is an
// out-of-line block that returns through CJMP behind the SELECT.
#include "tiger/stmt/statements.h"

#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/front_ends.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "compile_error.h"
#include "control_flow.h"
#include "number_literals.h"
#include "port.h"
#include "text_utils.h"

namespace {

// One open SELECT with the register states its cases start from and end in.
class OpenSelect_tiger : public CSelectCase_tiger {
public:
    using CSelectCase_tiger::CSelectCase_tiger;
    // Registers as they stand when the jump is taken. Each case starts from a copy, whatever the
    // case before it did; null until SELECT has been generated.
    std::unique_ptr<CRegisterBelegung_tiger> atSelect;
    std::vector<std::unique_ptr<CRegisterBelegung_tiger>> caseEnds; // newest first
    // Mirrored in the global stack's inCase, so change it through SetCaseOpen.
    int caseOpen = 0;
    // Entries of the block-index stack while the case is open and no IF
    // inside it is.
    size_t caseDepth = 0;
};

// Two stacks describe the open SELECTs in parallel. Error 59 means no SELECT is open, error 1 that
// the stacks or the entry's type do not fit.
OpenSelect_tiger& Innermost() {
    if (g_SelectCaseStack.empty()) RaiseCompileError(59);
    auto* open = dynamic_cast<OpenSelect_tiger*>(g_SelectCaseStack.front().get());
    if (!open || g_SelectCaseStack_tiger.empty()) RaiseCompileError(1);
    return *open;
}

void SetCaseOpen(OpenSelect_tiger& select, int open) {
    select.caseOpen = open;
    g_SelectCaseStack_tiger.front().inCase = open;
}

std::unique_ptr<CRegisterBelegung_tiger> CopyOfLive() {
    return std::make_unique<CRegisterBelegung_tiger>(LiveAllocator_tiger());
}

// Installs a copy, because the saved state is needed again by later cases and by ENDSELECT.
void StartFromDispatchPoint(const OpenSelect_tiger& select) {
    if (select.atSelect) InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(*select.atSelect));
}

// Ends the case that is open, as BREAK does.
void CloseOpenCase(OpenSelect_tiger& select, int processorCode) {
    // Goes through the real BREAK statement, so its checks apply here too: an IF still open inside
    // the case raises error 8.
    if (!select.caseOpen) return;
    CBreak_tiger close(processorCode);
    ArgumentList_tiger none;
    close.EvaluateArguments("BREAK", none);
    close.Generate("BREAK", none);
}

void OpenCaseBlock(OpenSelect_tiger& select, const std::string& label) {
    // The depth is taken after the push and so includes the case's own block. BREAK compares
    // against it to notice an open IF.
    g_IfBlockIndexStack_tiger.push_back(OpenBranchBlock_tiger(label + ":\n"));
    g_InsideBranchBlock_tiger = 1;
    select.caseDepth = g_IfBlockIndexStack_tiger.size();
    SetCaseOpen(select, 1);
}

// An IALU register of `file`; error 8 when none is free.
std::string IaluRegister(int file, const char* key, int* reused) {
    if (LiveAllocator_tiger().CountFreeRegisters(0, file) == 0) RaiseCompileError(8);
    std::string r;
    LiveAllocator_tiger().AllocRegister(&r, 0, file, 3, key, reused);
    return r;
}

// Loads the table base, the selector and a working copy of it. All three registers come from one
// file, because ENDSELECT adds and compares them directly.
std::string SelectCode(OpenSelect_tiger& select, int processorCode) {
    CRegisterBelegung_tiger& allocator = LiveAllocator_tiger();
    std::string code;
    // If CJMP is already in use, as by an enclosing SELECT, its value is saved first. ENDSELECT
    // restores it under the matching condition.
    if (allocator.IsCjmpReserved()) code += EmitPush_tiger("CJMP", 1, 2);
    allocator.ReserveCjmp();
    std::string& table = select.m_Registers[0];
    std::string& selector = select.m_Registers[1];
    std::string& jump = select.m_Registers[2];
    std::string piece;
    const int held = allocator.FindCachedVariable("CONST_TABELLE", 3);
    int file = 0, reused = 0;
    // The table base may still be in a register from earlier. Its file then decides the file for
    // the selector, and the allocation must hit that register, or error 8 follows.
    if (held & 0x300) {
        file = held == 0x100 ? 1 : 0;
        table = IaluRegister(file, "CONST_TABELLE", &reused);
        if (!reused) RaiseCompileError(8);
        code +=
            CompileExpressionToRegister_tiger(piece, select.m_Selector, selector, processorCode, 0, file, 1);
    } else {
        file = PickRegisterFile_tiger(0);
        const std::string structure = IaluRegister(file, "PROCESS_STRUKTUR", &reused);
        if (!reused) {
            code += structure + " = [j31 + @IGN@2@@PROCESSSTRUKT];;\n";
            allocator.SetRegisterValue("PROCESS_STRUKTUR", structure, 3);
        }
        code +=
            CompileExpressionToRegister_tiger(piece, select.m_Selector, selector, processorCode, 0, file, 1);
        // The flag may still be set from the structure pointer and has to be cleared. Here the
        // base is expected in a new register, so a reused one raises error 8.
        reused = 0;
        table = IaluRegister(file, "CONST_TABELLE", &reused);
        if (reused) RaiseCompileError(8);
        code += table + " = [" + structure + " + 14];;//@INTERN@LESEN@INTERNE_BANK\n";
        // The structure pointer has served its purpose once the base is loaded; only the base is
        // recorded for later use.
        allocator.ReleaseRegister(structure);
        allocator.SetRegisterValue("CONST_TABELLE", table, 3);
    }
    jump = IaluRegister(file, nullptr, nullptr);
    // ENDSELECT clamps and offsets this register, so it works on a copy and leaves the selector's
    // register unchanged.
    code += jump + " = " + selector + ";;\n";
    return code;
}

} // namespace

std::string CSelect_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    if (!IsAllowedInSelect()) RaiseCompileError(8);
    return "";
}

std::string CSelect_tiger::Generate(std::string line, ArgumentList_tiger&) {
    if (g_BuildingLibrary_tiger) RaiseCompileError(95);
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    // Both stacks grow together here and shrink together in ENDSELECT; Innermost relies on that.
    g_SelectCaseStack.push_front(std::make_unique<OpenSelect_tiger>(++g_SelectCounter_tiger));
    g_SelectCaseStack_tiger.push_front({});
    OpenSelect_tiger& select = Innermost();
    select.m_Selector = m_ArgumentText[0];
    std::string code;
    try {
        code = SelectCode(select, m_ProcessorCode);
    } catch (const CCompilerexception&) {
        if (!select.m_Registers[1].empty()) LiveAllocator_tiger().ReleaseRegister(select.m_Registers[1]);
        select.atSelect = CopyOfLive();
        throw;
    }
    // Released, although ENDSELECT still reads the base and the copy. That works because the cases
    // are emitted outside the normal path, so ENDSELECT's code follows this code directly.
    for (const std::string& r : select.m_Registers)
        LiveAllocator_tiger().ReleaseRegister(r);
    select.atSelect = CopyOfLive();
    return code;
}

std::string CBreak_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    return "";
}

// Ends the open case and appends its return jump. Error 1 if no case is open.
std::string CBreak_tiger::Generate(std::string line, ArgumentList_tiger&) {
    OpenSelect_tiger& select = Innermost();
    if (!select.caseOpen || ParseArguments(line) != 1) RaiseCompileError(1);
    // Inside an IF of the case the innermost block is the IF's: ending the
    // case there would leave the IF and the case without their blocks.
    if (g_IfBlockIndexStack_tiger.size() != select.caseDepth) RaiseCompileError(8);
    // The state is captured before the enclosing block comes back, while it still shows the
    // registers at the end of the case.
    select.caseEnds.insert(select.caseEnds.begin(), CopyOfLive());
    SetCaseOpen(select, 0);
    const int block = g_IfBlockIndexStack_tiger.back();
    g_IfBlockIndexStack_tiger.pop_back();
    ReturnToEnclosingBlock_tiger();
    // Appended to the finished block itself; returned text would land in the enclosing block. The
    // jump is absolute, because CJMP holds the return address left by CJMP_CALL.
    BranchBlock_tiger(block).push_back("CJMP(NP)(ABS);;\n");
    return "";
}

namespace {

// Shared by CASE and CCASE. CASE ends the open case first, while CCASE leaves it open so that
// control runs on into the new label.
std::string CaseValues(Ctocken_tiger& statement, const std::string& line, bool continues) {
    OpenSelect_tiger& select = Innermost();
    if (continues) {
        // The new label can be reached from the case above or from the jump table, so only
        // register contents valid on both ways may be kept. With no case open, the table is the
        // one way in.
        if (select.caseOpen && select.atSelect)
            LiveAllocator_tiger().MergeState(select.atSelect.get());
        else
            StartFromDispatchPoint(select);
    } else {
        CloseOpenCase(select, statement.m_ProcessorCode);
        StartFromDispatchPoint(select);
    }
    if (line.find('.', 1) != std::string::npos) RaiseCompileError(61);
    // Length of the keyword, 5 for CCASE and 4 for CASE; the value list starts behind it.
    const size_t keyword = continues ? 5 : 4;
    const std::string list = TrimLeadingBlanks(line.size() > keyword ? line.substr(keyword) : "");
    std::string code, label;
    size_t from = 0;
    for (bool first = true;; first = false) {
        const size_t comma = list.find(',', from);
        const std::string value =
            list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        // Each value is parsed as if it were the statement's single argument, so the usual number
        // syntax applies.
        if (statement.ParseArguments(statement.m_Keyword + " " + TrimLeadingBlanks(value)) != 1)
            RaiseCompileError(1);
        if (statement.m_ArgumentIsExpression[0]) RaiseCompileError(61);
        const std::string& text = statement.m_ArgumentText[0];
        // More than four characters count as 1000 without being parsed, which the range check then
        // turns into error 61.
        const int v = text.size() > 4 ? 1000 : ParseNumberLiteral(text);
        if (v < 0 || v > 255) RaiseCompileError(61);
        select.SetMaxValue(v);
        // One label serves the whole list: for 1, 2, 5 three table entries lead to the same block.
        if (first) label = select.NewCaseLabel();
        // Error 63 for a value used twice, be it in an earlier case or in the same list.
        if (select.m_ValueUsed[static_cast<size_t>(v)]) RaiseCompileError(63);
        select.m_CaseLabels[static_cast<size_t>(v)] = label;
        select.m_ValueUsed[static_cast<size_t>(v)] = 1;
        // The block is opened after the first value has passed its checks. When CCASE continues an
        // open case, the label goes into the current block as ordinary text.
        if (first && !select.caseOpen)
            OpenCaseBlock(select, label);
        else if (first)
            code += label + ":\n";
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return code;
}

} // namespace

std::string CCase_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    return "";
}
std::string CCase_tiger::Generate(std::string line, ArgumentList_tiger&) {
    return CaseValues(*this, line, false);
}

std::string CCcase_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    return "";
}
std::string CCcase_tiger::Generate(std::string line, ArgumentList_tiger&) {
    return CaseValues(*this, line, true);
}

std::string CCaseElse_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    return "";
}

// Takes no values. Its label becomes the target of the extra last table entry that ENDSELECT adds,
// which catches selectors outside the table.
std::string CCaseElse_tiger::Generate(std::string line, ArgumentList_tiger&) {
    OpenSelect_tiger& select = Innermost();
    CloseOpenCase(select, m_ProcessorCode);
    StartFromDispatchPoint(select);
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    const std::string label = select.SetCaseElse();
    OpenCaseBlock(select, label);
    return "";
}

std::string CEndSelect_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    return "";
}

// Builds the table and emits the dispatch. The registers go back to the state saved at SELECT,
// merged with the state at the end of each case, since the code behind can be reached from any of
// them.
std::string CEndSelect_tiger::Generate(std::string line, ArgumentList_tiger&) {
    OpenSelect_tiger& select = Innermost();
    CloseOpenCase(select, m_ProcessorCode);
    if (select.atSelect) {
        InstallAllocator_tiger(std::move(select.atSelect));
        for (auto& end : select.caseEnds) {
            try {
                LiveAllocator_tiger().MergeState(end.get());
            } catch (const CCompilerexception&) {
                // The cases may disagree; the dispatch point's state holds.
            }
        }
        select.caseEnds.clear();
    }
    if (ParseArguments(line) != 1) RaiseCompileError(1);

    // One entry beyond the highest value takes all selectors out of range. With 7 as the highest
    // value m is 8 and the table has 9 entries; without a CASE ELSE the last leads to the end
    // label.
    const int m = select.GetMaxValue() + 1;
    select.m_CaseLabels[static_cast<size_t>(m)] =
        select.m_CaseElseSeen ? select.GetCaseElseLabel() : select.m_EndLabel;
    select.m_ValueUsed[static_cast<size_t>(m)] = 1;
    std::string table = ".V_ALLIGN(4,C);;\n" + select.m_TableName + "[" + std::to_string(m + 1) + "];\n";
    // Entries are distances from the start label, not addresses, because the call adds CJMP to its
    // own position.
    for (int i = 0; i <= m; ++i)
        table += "CONST_TABELLE(" + select.m_TableName + "[" + std::to_string(i) + "]," +
                 select.m_CaseLabels[static_cast<size_t>(i)] + " - " + select.m_StartLabel + ");;\n";
    g_SelectTables_tiger.push_back(std::move(table));

    const std::string& jump = select.m_Registers[2];
    const std::string& base = select.m_Registers[0];
    const std::string limit = port::HexZero(static_cast<uint32_t>(m));
    std::string code = "COMP( " + jump + " , 0);;\n";
    // A negative selector is sent to the last entry, and MIN does the same for one that is too
    // large: with limit 8, both -3 and 100 become 8. The register's first letter names the file
    // whose flag was set.
    code += "IF " + jump.substr(0, 1) + "LT; do, " + jump + " = " + limit + ";;\n";
    code += jump + " = MIN( " + jump + " , " + limit + " );;\n";
    code += jump + " = " + base + " + " + jump + ";;\n";
    CRegisterBelegung_tiger& allocator = LiveAllocator_tiger();
    allocator.ReleaseRegister("CJMP");
    code += "CJMP = [" + jump + " + " + select.m_TableName + "];;\n";
    // The label must stand directly before the call, as the table distances are counted from it.
    code += select.m_StartLabel + ":\n";
    code += "CJMP_CALL(NP);;\n";
    // Cases return here after their CJMP, and a table entry for the end label jumps here without
    // entering a case.
    code += select.m_EndLabel + ":\n";
    // Still reserved after the release means that an outer user holds CJMP, so the value pushed at
    // SELECT is restored.
    if (allocator.IsCjmpReserved()) code += EmitPop_tiger("CJMP", 1, 2);
    // Destroys the object behind select, jump and base, so everything read from them has to be
    // used before this.
    g_SelectCaseStack.pop_front();
    g_SelectCaseStack_tiger.pop_front();
    return code;
}
