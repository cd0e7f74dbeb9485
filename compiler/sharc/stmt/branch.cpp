// IF, ELSE, ENDIF, DO, UNTIL, GOTO, LABEL and JUMP_IF_FALSE. A block-form IF
// moves its THEN part into an out-of-line block that jumps back behind the IF;
// JUMP_IF_FALSE on the line before selects the inline form, a jump over it.
#include "sharc/stmt/stmt_common.h"

namespace {

// The mnemonic comes from CompileCondition_adsp: with 1 as its last argument the jump is taken
// when the condition is false, with 0 when it is true.
std::string ConditionalJump(const std::string& mnemonic, const std::string& label) {
    return "IF " + mnemonic + " JUMP (PC, " + label + ");\n";
}

std::string Jump(const std::string& label) {
    return "JUMP (PC, " + label + ");\n";
}

std::string LabelLine(const std::string& label) {
    return label + ": ;\n";
}

// An IF that failed after its head was read: it still opens its block, so
// that its ELSE and ENDIF find their entries.
void OpenFailedIf() {
    g_IfElseSeenStack.push_back(0);
    OpenOutOfLineBlock_adsp();
    g_IfLabelStack.push_back(NewInternalJumpLabel());
    g_InsideBranchBlock = 1;
}

} // namespace

// Three stacks grow together, one entry per open IF: the ELSE flag, the block index and the end
// label. An index of -1 marks the inline form. ELSE and ENDIF work on the top entries, so a
// condition that fails to compile still gets its entries before the error is passed on.
std::string CIft_adsp::Generate(std::string line) {
    if (g_IfWithoutThen) {
        OpenFailedIf();
        RaiseCompileError(8);
    }
    const size_t open = line.find('(');
    const size_t areaStart = open == std::string::npos ? 0 : open + 1;
    // The last closing parenthesis ends the condition, so inner pairs stay in it: ((A=1) OR (B=2))
    // THEN gives (A=1) OR (B=2).
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close < areaStart) RaiseCompileError(11);
    if (RemoveBlanks(line.substr(close + 1)) != "THEN") {
        OpenFailedIf();
        RaiseCompileError(8);
    }
    const std::string condition = TrimLeadingBlanks(line.substr(areaStart, close - areaStart));
    g_IfElseSeenStack.push_back(0);
    std::string mnemonic;
    std::string code;
    if (g_JumpIfFalseFlag) {
        try {
            code = CompileCondition_adsp(condition, m_ProcessorType, mnemonic, 1);
        } catch (CCompilerexception&) {
            g_IfLabelStack.push_back(NewInternalJumpLabel());
            g_IfBlockIndexStack.push_back(-1);
            throw;
        }
        const std::string end = NewInternalJumpLabel();
        g_IfLabelStack.push_back(end);
        g_IfBlockIndexStack.push_back(-1);
        return code + ConditionalJump(mnemonic, end);
    }
    const int block = OpenOutOfLineBlock_adsp();
    try {
        code = CompileCondition_adsp(condition, m_ProcessorType, mnemonic, 0);
    } catch (CCompilerexception&) {
        g_IfLabelStack.push_back(NewInternalJumpLabel());
        g_InsideBranchBlock = 1;
        throw;
    }
    // The label in end marks where the program goes on behind the IF, and blockLabel is the entry
    // of the out-of-line block. The jump returned here enters the block when the condition holds;
    // ELSE or ENDIF later adds the jump back.
    const std::string end = NewInternalJumpLabel();
    const std::string blockLabel = NewInternalJumpLabel();
    BlockLines_adsp(block).push_back(LabelLine(blockLabel));
    g_InsideBranchBlock = 1;
    g_IfLabelStack.push_back(end);
    return code + ConditionalJump(mnemonic, blockLabel);
}

std::string CElset_adsp::Generate(std::string) {
    if (g_IfLabelStack.empty()) RaiseCompileError(25);
    if (g_IfBlockIndexStack.empty() || g_IfElseSeenStack.empty()) RaiseCompileError(24);
    RefuseEndOutsideSelect_adsp(0);
    const int block = g_IfBlockIndexStack.back();
    g_IfBlockIndexStack.pop_back();
    const int elseSeen = g_IfElseSeenStack.back();
    g_IfElseSeenStack.back() = 1;
    if (elseSeen == 1) RaiseCompileError(25);
    const std::string end = g_IfLabelStack.back();
    g_IfLabelStack.pop_back();
    // The ELSE part needs an end label of its own. Inline, the code becomes: conditional jump to
    // L1, THEN part, jump to L2, L1, ELSE part, L2, where L1 is the old end label and L2 is next.
    const std::string next = NewInternalJumpLabel();
    g_IfLabelStack.push_back(next);
    if (block == -1) {
        g_IfBlockIndexStack.push_back(-1);
        return Jump(next) + LabelLine(end);
    }
    // The ELSE part goes where the code around the IF goes.
    ReturnToEnclosingDestination_adsp();
    // ENDIF will find the enclosing destination here instead of the THEN block. If that index is
    // -1, ENDIF takes its inline branch and returns the end label as text.
    g_IfBlockIndexStack.push_back(g_CurrentBlockIndex);
    BlockLines_adsp(block).push_back(Jump(next));
    return {};
}

std::string CEndift_adsp::Generate(std::string) {
    if (g_IfLabelStack.empty() || g_IfBlockIndexStack.empty() || g_IfElseSeenStack.empty())
        RaiseCompileError(24);
    RefuseEndOutsideSelect_adsp(0);
    const int block = g_IfBlockIndexStack.back();
    g_IfBlockIndexStack.pop_back();
    const int elseSeen = g_IfElseSeenStack.back() != 0;
    g_IfElseSeenStack.pop_back();
    const std::string end = g_IfLabelStack.back();
    std::string result;
    if (block == -1) {
        result = LabelLine(end);
    } else if (!elseSeen) {
        // Without an ELSE the block still lacks its way back, so the jump to the end label becomes
        // its last line.
        BlockLines_adsp(block).push_back(Jump(end));
        // The end label goes straight to the enclosing destination: a
        // returned text would land in the block just closed.
        ReturnToEnclosingDestination_adsp();
        if (g_CurrentBlockIndex < 0)
            SectionLines_adsp().push_back(LabelLine(end));
        else
            BlockLines_adsp(g_CurrentBlockIndex).push_back(LabelLine(end));
    } else {
        BlockLines_adsp(block).push_back(LabelLine(end));
    }
    g_IfLabelStack.pop_back();
    return result;
}

// The label is emitted in front of the loop body and kept on g_DoLabelStack for the matching
// UNTIL, so nested loops close innermost first.
std::string CDot_adsp::Generate(std::string) {
    const std::string head = NewInternalJumpLabel();
    g_DoLabelStack.push_back(head);
    return LabelLine(head);
}

std::string Cuntilt_adsp::Generate(std::string line) {
    const size_t open = line.find('(');
    if (open == std::string::npos) RaiseCompileError(39);
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close < open) RaiseCompileError(11);
    const std::string condition = TrimLeadingBlanks(line.substr(open + 1, close - open - 1));
    std::string mnemonic;
    std::string code;
    try {
        code = CompileCondition_adsp(condition, m_ProcessorType, mnemonic, 1);
    } catch (CCompilerexception&) {
        // A failed UNTIL still ends its DO: its error is the line's only one.
        if (!g_DoLabelStack.empty()) g_DoLabelStack.pop_back();
        throw;
    }
    // An UNTIL with no open DO ends in error 89, checked after the condition, so a faulty
    // condition is reported first.
    if (g_DoLabelStack.empty()) RaiseCompileError(89);
    RefuseEndOutsideSelect_adsp(2);
    const std::string head = g_DoLabelStack.back();
    g_DoLabelStack.pop_back();
    return code + ConditionalJump(mnemonic, head);
}

std::string CGoto_adsp::Generate(std::string line) {
    ParseArguments(line);
    // try_emplace keeps an existing entry, so a label that several GOTOs use remembers the
    // position of the first. The MA prefix must match the one CLabel_adsp writes.
    g_GotoPositions_adsp.try_emplace(
        "MA" + Argument(1), SourcePosition_adsp{g_CurrentFileName, g_CurrentLineNumber, g_CurrentLineText});
    return "JUMP (PC,MA" + Argument(1) + ");\n";
}

std::string CLabel_adsp::Generate(std::string line) {
    ParseArguments(line);
    return "MA" + Argument(1) + ":;\n";
}

std::string CJUMPIFFALSE_adsp::Generate(std::string) {
    // Emits no code; the flag makes CIft_adsp choose the inline form.
    g_JumpIfFalseFlag = 1;
    return {};
}
