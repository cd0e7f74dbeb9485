// SELECTCASE blocks: a jump table in the local workspace, filled once when
// INIT starts, a dispatch through it at ENDSELECT, and one out-of-line block
// per case that jumps back to the end label.
#include "sharc/stmt/stmt_common.h"

#include "build_settings.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// An open SELECTCASE and the IF, FOR and DO nesting it stands in: its CASE,
// CASEELSE and ENDSELECT lines stand at that nesting too.
class OpenSelect_adsp : public CSelectCase {
public:
    using CSelectCase::CSelectCase;
    // Depths of the IF, FOR and DO stacks when SELECTCASE was read, in that order.
    std::array<size_t, 3> nesting{};
};

// The order IF, FOR, DO is relied on twice: where the depths are unpacked again and where a block
// kind is used as an index.
std::array<size_t, 3> Nesting() {
    return {g_IfLabelStack.size(), g_ForNextStack.size(), g_DoLabelStack.size()};
}

// New selects are pushed at the front, so the front is the innermost one. Error 59 means that none
// is open.
CSelectCase& OpenSelect() {
    if (g_SelectCaseStack.empty()) RaiseCompileError(59);
    return *g_SelectCaseStack.front();
}

// A CASE, CASEELSE or ENDSELECT inside an IF, FOR or DO of its SELECTCASE
// ends those blocks unfinished: they are dropped, so that the case closes
// its own block, and the error (35, 34 or 36) is given once the line's work
// is done.
int DropBlocksOpenInSelect(CSelectCase& select) {
    // The stack holds base class pointers. An entry without recorded depths gives nothing to
    // compare, so nothing is dropped.
    const auto* open = dynamic_cast<const OpenSelect_adsp*>(&select);
    if (!open) return 0;
    const auto [ifs, fors, dos] = open->nesting;
    // Only one error is kept. The checks run DO, FOR, IF, so an open IF outranks a FOR and a FOR
    // outranks a DO.
    int error = 0;
    if (g_DoLabelStack.size() > dos) {
        g_DoLabelStack.resize(dos);
        error = 36;
    }
    if (g_ForNextStack.size() > fors) {
        g_ForNextStack.resize(fors);
        error = 34;
    }
    if (g_IfLabelStack.size() > ifs) {
        const size_t dropped = g_IfLabelStack.size() - ifs;
        g_IfLabelStack.resize(ifs);
        // The minimum keeps the unsigned subtraction from wrapping if this stack is shorter than
        // the label stack.
        g_IfElseSeenStack.resize(g_IfElseSeenStack.size() - std::min(dropped, g_IfElseSeenStack.size()));
        // The same number of entries must go here. After that the top is the running case's own
        // block again, which is the one BREAK closes.
        g_IfBlockIndexStack.resize(g_IfBlockIndexStack.size() -
                                   std::min(dropped, g_IfBlockIndexStack.size()));
        error = 35;
    }
    if (error) {
        ReturnToEnclosingDestination_adsp();
        if (g_CurrentBlockIndex >= 0) g_InsideBranchBlock = 1;
    }
    return error;
}

void RaiseIfSet(int error) {
    if (error) RaiseCompileError(error);
}

// Starts a block with the label as its first line. m_CaseSeen means that a case block is open now;
// BREAK sets it back to 0.
void OpenCaseBlock(CSelectCase& select, const std::string& label) {
    BlockLines_adsp(OpenOutOfLineBlock_adsp()).push_back(label + ": ;\n");
    g_InsideBranchBlock = 1;
    select.m_CaseSeen = 1;
}

// Uses the BREAK generator itself, so a case ended by the next CASE gets the same jump as one
// ended by hand.
std::string CloseRunningCase(int processorType) {
    CBreak_adsp closer(processorType);
    return closer.Generate("BREAK");
}

// The value lists of CASE and CCASE: "CASE 1, 2, 3" names three values that
// share one label.
std::string NameCaseValues(Ctocken_adsp& statement, const std::string& line, bool closesRunningCase) {
    CSelectCase& select = OpenSelect();
    const int unfinished = DropBlocksOpenInSelect(select);
    std::string result;
    if (closesRunningCase && select.m_CaseSeen) result = CloseRunningCase(statement.ProcessorType());
    // A point anywhere in the line is taken as a float value and refused.
    if (line.find('.') != std::string::npos) RaiseCompileError(61);
    const std::string prefix = statement.Keyword() + " ";
    std::string rest = TrimLeadingBlanks(line.substr(std::min(line.size(), statement.Keyword().size())));
    std::string current;
    // Cuts the next value off rest and puts the keyword back in front, so that each one can be
    // parsed as a statement of its own. "CASE 1, 2, 3" yields 1, 2 and 3 in three calls; the
    // fourth leaves current empty, which ends the loop. A trailing comma ends it the same way.
    auto nextValue = [&](bool first) {
        const size_t comma = rest.find(',');
        if (comma != std::string::npos && comma >= 1) {
            current = prefix + rest.substr(0, comma);
            rest = rest.substr(comma + 1);
        } else if (first) {
            current = line;
            rest.clear();
        } else {
            rest = TrimLeadingBlanks(rest);
            current = rest.empty() ? std::string() : prefix + rest;
            rest.clear();
        }
    };
    nextValue(true);
    std::string label;
    bool labelPlaced = false;
    while (!current.empty()) {
        statement.ParseArguments(current);
        if (statement.ArgumentKind(1) != 0) RaiseCompileError(61);
        if (label.empty()) label = select.NewCaseLabel();
        const int value = ParseNumberLiteral(statement.Argument(1));
        // ENDSELECT uses the slot after the largest value, so with 255 the highest index in use is
        // 256.
        if (value < 0 || value > 255) RaiseCompileError(61);
        select.SetMaxValue(value);
        // Catches a value repeated in another case as well as one repeated within the same list.
        if (select.m_ValueUsed[value]) RaiseCompileError(63);
        select.m_CaseLabels[value] = label;
        select.m_ValueUsed[value] = 1;
        // With no block open, the label starts a new one. With one open, as CCASE allows, the
        // label is returned as text instead. labelPlaced keeps further values of the list from
        // placing it again.
        if (!select.m_CaseSeen) {
            OpenCaseBlock(select, label);
            labelPlaced = true;
        } else if (!labelPlaced) {
            result += label + ": ;\n";
            labelPlaced = true;
        }
        nextValue(false);
    }
    RaiseIfSet(unfinished);
    return result;
}

// Code that fills the jump table with the code addresses of its labels; runs
// where the INIT section's statements begin.
std::vector<std::string> TableFillLines(CSelectCase& select) {
    // Entries run from 0 to m + 1, the last being the slot for values without a case. The table
    // must therefore be complete, including that slot, before the call.
    const int m = select.GetMaxValue();
    std::vector<std::string> fill;
    fill.reserve(static_cast<size_t>(m) * 3 + 16);
    fill.push_back(select.m_TableName + "[" + std::to_string(m + 1) + "];\n");
    fill.push_back("I5 = DM(@IGN@LD@@PROCESSSTRUKT);\n");
    fill.push_back("R0 = " + select.m_TableName + ";\n");
    fill.push_back("R1 = I0;\n");
    fill.push_back("R1 = R1 + R0;\n");
    // R0 changes its meaning here, from the table's offset to the code base added to each label.
    // It may be reloaded only after R1 has the table address, and I5 may be overwritten only after
    // this read.
    fill.push_back("R0 = DM(0,I5);\n");
    fill.push_back("I5 = R1;\n");
    fill.push_back("M2 = 1;\n");
    // With I5 written first, the store steps I5 by M2 afterwards. Entries must thus be stored in
    // order and without gaps.
    const std::string store = "dm(I5,m2) = r1;\n";
    std::string previous;
    for (int i = 0; i <= m + 1;) {
        const std::string& entry = select.m_CaseLabels[i];
        // R1 keeps the last address, so a repeated label needs just another store.
        if (entry != previous) {
            fill.push_back("R1 = " + entry + " ;\n");
            fill.push_back("R1 = R1 + R0;\n");
            fill.push_back(store);
            previous = entry;
            ++i;
            continue;
        }
        // Counts the equal entries from i on; the first of the group has already been stored.
        int run = 0;
        while (i + run <= m + 1 && select.m_CaseLabels[i + run] == previous)
            ++run;
        if (!g_HighPriorityProcess) {
            // Short runs are written out one store at a time. From 10 on, five lines of loop
            // replace them: a run of 12 loads r2 with 12 and stores until it reaches 0.
            if (run < 10) {
                fill.push_back(store);
                ++i;
                continue;
            }
            const std::string loop = NewInternalJumpLabel();
            fill.push_back("r2 = " + port::HexZero(static_cast<uint32_t>(run)) + " ;\n");
            fill.push_back(loop + ": ;\n");
            fill.push_back(store);
            fill.push_back("r2 = r2 - 1;\n");
            fill.push_back("IF NE JUMPR(PC , " + loop + ") ;\n");
        } else {
            if (run < 4) {
                fill.push_back(store);
                ++i;
                continue;
            }
            // The store of the entry before the run joins the hardware loop.
            fill.pop_back();
            const std::string loop = NewInternalJumpLabel();
            // A run of 4 gives a count of 5: the store just removed plus the four of the run.
            fill.push_back("LCNTR = " + port::HexZero(static_cast<uint32_t>(run + 1)) + ", DO " + loop +
                           " UNTIL LCE;\n");
            fill.push_back(store);
            fill.push_back(loop + ": ;\n");
        }
        i += run;
    }
    return fill;
}

bool BoundAtInitStart(const std::string& reg) {
    // Slots are compared instead of names, so different names of one slot count as the same
    // register.
    const int slot = RegisterSlot_adsp(reg);
    for (const std::string& bound : g_InitBoundRegisters_adsp)
        if (RegisterSlot_adsp(bound) == slot) return true;
    return false;
}

// The fill runs ahead of the INIT statements, so a register that LOWINIT left
// holding a bound variable would lose its value to it: such a register waits in
// a word of the workspace (I0 is its base here) until the fill is done.
void KeepBoundRegisters(const CSelectCase& select, std::vector<std::string>& fill) {
    if (g_InitBoundRegisters_adsp.empty()) return;
    // R2 is overwritten only by the counting loop. The search needs the exact text that
    // TableFillLines pushes, so both strings must change together.
    const bool countsInR2 = std::find(fill.begin(), fill.end(), "r2 = r2 - 1;\n") != fill.end();
    std::vector<std::string> kept;
    for (const char* reg : {"R0", "R1", "R2", "I5", "M2"})
        if ((countsInR2 || std::string(reg) != "R2") && BoundAtInitStart(reg)) kept.emplace_back(reg);
    if (kept.empty()) return;
    // "@ILA@LD@CALL1" keeps R0 in "@ILN@LD@CALL1R0".
    const std::string base = "@ILN" + select.m_TableName.substr(4);
    std::vector<std::string> save;
    for (const std::string& reg : kept)
        save.push_back(base + reg + ";\n");
    for (const std::string& reg : kept)
        save.push_back("DM(" + base + reg + ",I0) = " + reg + ";\n");
    fill.insert(fill.begin() + 1, save.begin(), save.end()); // behind the table's declaration
    for (const std::string& reg : kept)
        fill.push_back(reg + " = DM(" + base + reg + ",I0);\n");
}

} // namespace

// Ends the open case block with a jump to the end label and sends further output back to the
// enclosing destination.
std::string CBreak_adsp::Generate(std::string line) {
    CSelectCase& select = OpenSelect();
    if (!select.m_CaseSeen) RaiseCompileError(1);
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    select.m_CaseSeen = 0;
    if (g_IfBlockIndexStack.empty()) RaiseCompileError(1);
    const int blockIndex = g_IfBlockIndexStack.back();
    g_IfBlockIndexStack.pop_back();
    std::vector<std::string>& block = BlockLines_adsp(blockIndex);
    ReturnToEnclosingDestination_adsp();
    // Splits the last entry into single lines without newlines: "a;\nb;\n" becomes "a;" and "b;".
    // The reference is taken anew on each pass because push_back may move the entries.
    while (!block.empty()) {
        std::string& last = block.back();
        const size_t newline = last.find('\n');
        if (newline == std::string::npos) break;
        std::string after = last.substr(newline + 1);
        last.erase(newline);
        if (after.empty()) break;
        block.push_back(std::move(after));
    }
    block.push_back("JUMP (PC, " + select.m_EndLabel + ");\n");
    // The jump already stands in the case's block, so there is no text for the enclosing code.
    return {};
}

// Raises error 62 if a block end would close a block that was opened before the SELECTCASE. If the
// select stands inside one IF, the recorded depth is 1: an IF end at depth 1 is refused, at depth
// 2 it closes an IF of the case.
void RefuseEndOutsideSelect_adsp(int kind) {
    if (g_SelectCaseStack.empty()) return;
    const auto* open = dynamic_cast<const OpenSelect_adsp*>(g_SelectCaseStack.front().get());
    if (open && Nesting()[static_cast<size_t>(kind)] <= open->nesting[static_cast<size_t>(kind)])
        RaiseCompileError(62);
}

std::string CSelect_adsp::Generate(std::string line) {
    if (g_BuildingLibrary) RaiseCompileError(95);
    if (g_CurrentSection == 1) RaiseCompileError(101);
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    auto select = std::make_unique<OpenSelect_adsp>(++g_SelectCaseCounter);
    // Only the text is kept. The selector is compiled at ENDSELECT, where the dispatch stands.
    select->m_Selector = Argument(1);
    select->nesting = Nesting();
    g_SelectCaseStack.push_front(std::move(select));
    return {};
}

std::string CCase_adsp::Generate(std::string line) {
    return NameCaseValues(*this, line, true);
}

// Leaves the running case open, so its code runs on into the new label.
std::string CCCase_adsp::Generate(std::string line) {
    return NameCaseValues(*this, line, false);
}

std::string CDefault_adsp::Generate(std::string line) {
    CSelectCase& select = OpenSelect();
    const int unfinished = DropBlocksOpenInSelect(select);
    if (select.m_CaseSeen) CloseRunningCase(m_ProcessorType);
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    select.m_CaseSeen = 1;
    // The else label gets into the jump table only at ENDSELECT, when the largest value is known.
    OpenCaseBlock(select, select.SetCaseElse());
    RaiseIfSet(unfinished);
    return {};
}

std::string CEndSelect_adsp::Generate(std::string line) {
    CSelectCase& select = OpenSelect();
    const int unfinished = DropBlocksOpenInSelect(select);
    // The last case must be closed before the dispatch is generated, or output would still be
    // directed into its block.
    if (select.m_CaseSeen) CloseRunningCase(m_ProcessorType);
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    const int m = select.GetMaxValue();
    const std::string caseElse = select.GetCaseElseLabel();
    // Without a CASEELSE, values that match no case go straight to the end label.
    select.m_CaseLabels[m + 1] = caseElse.empty() ? select.m_EndLabel : caseElse;
    select.m_ValueUsed[m + 1] = 1;

    std::vector<std::string> fill = TableFillLines(select);
    KeepBoundRegisters(select, fill);
    // The insert position has to lie within the lines emitted so far; a negative one is refused
    // too.
    if (g_InitCodeStart < 0 || static_cast<size_t>(g_InitCodeStart) > g_AsmLines.size()) RaiseCompileError(1);
    g_AsmLines.insert(g_AsmLines.begin() + g_InitCodeStart, fill.begin(), fill.end());

    const std::string s = AllocRRegister_adsp(1);
    const std::string b = AllocRRegister_adsp(1);
    const std::string z = AllocRRegister_adsp(1);
    std::string text = z + " = 0 ;\n";
    text += CompileIntegerExpression_adsp(select.m_Selector, s, m_ProcessorType);
    text += b + " = " + port::HexZero(static_cast<uint32_t>(m + 1)) + " ;\n";
    text += "comp(" + s + " , " + z + ") ;\n";
    FreeRegister_adsp(z);
    // Brings the selector into the range 0 to m + 1. With m = 5, b is 6: -3 becomes 6 here, 9
    // becomes 6 through MIN, and 4 stays 4. Slot 6 holds the else or end label.
    text += "IF LT " + s + " = " + b + " ;\n";
    text += s + " = MIN(" + s + " , " + b + " ) ;\n";
    // The limit is no longer needed, so b now takes the table's offset from I0, to which the
    // selector is added.
    text += b + " = " + select.m_TableName + " ;\n";
    text += b + " = " + b + " + " + s + " ;\n";
    const std::string mod = AllocMRegister_adsp(1);
    const std::string zeroModify = AllocDag2MRegister_adsp(1);
    const std::string entry = AllocDag2IRegister_adsp(1);
    text += zeroModify + " = 0;\n";
    text += mod + " = " + b + " ;\n";
    text += entry + " = DM( " + mod + " , I0 );\n";
    text += "jumpr( " + zeroModify + " , " + entry + " );\n";
    FreeRegister_adsp(zeroModify);
    FreeRegister_adsp(mod);
    FreeRegister_adsp(entry);
    FreeRegister_adsp(b);
    FreeRegister_adsp(s);
    text += select.m_EndLabel + ": ;\n";
    // Destroys the select that the reference points to, so its labels must not be used after this
    // line.
    g_SelectCaseStack.pop_front();
    RaiseIfSet(unfinished);
    return text;
}
