// The block statements IF, ELSE, ENDIF, DO and UNTIL. An ordinary IF keeps
// its THEN branch in a side buffer of its own, so the line's buffer holds
// only the condition jump, the ELSE branch and the end label. A constant
// IF emits nothing and suppresses the branch that can never run. Each IF
// pushes one entry on the constant stack (-3 constantly true, -2 constantly
// false, -10 met in a suppressed branch, 0 an ordinary IF); an ordinary IF
// also pushes its end label, its return buffer and its ELSE flag.
#include "mibo/stmt/statements.h"
#include "mibo/stmt/stmt_state.h"

#include "mibo/emit/emit_state.h"
#include "mibo/expr/expression.h"
#include "mibo/expr/symbols.h"
#include "mibo/front/front_state.h"

#include "compile_error.h"
#include "text_utils.h"

namespace {

// The skip flag must say what the constant IF entry says.
void ExpectSkipping(bool skipping) {
    if ((g_SkipCodeGeneration_mibo != 0) != skipping) RaiseCompileError(1);
}

// A constant IF's entry at its ELSE or ENDIF: the skip flag must say what
// the entry says; ELSE swaps the branches. False for an ordinary IF.
bool CloseConstantBranch(int& entry, bool atElse) {
    if (entry >= -1) return false;
    if (entry != -10 && entry != -3 && entry != -2) RaiseCompileError(1);
    ExpectSkipping(entry != -3);
    if (entry == -3 && atElse) {
        entry = -2;
        g_SkipCodeGeneration_mibo = 1;
    } else if (entry == -2) {
        if (atElse) entry = -3;
        g_SkipCodeGeneration_mibo = 0;
    }
    return true;
}

// An ordinary IF's entries, its THEN buffer opened with `branch`.
void OpenOrdinaryIf(const std::string& branch, const std::string& end) {
    g_IfConstantStack_mibo.push_back(0);
    g_IfElseSeenStack_mibo.push_back(0);
    g_IfReturnBufferStack_mibo.push_back(g_CurrentSideBuffer);
    g_InstructionStack->SelectOutputBuffer(g_LastSideBuffer + 1);
    EmitLabel_mibo(branch);
    g_IfLabelStack.push_back(end);
}

// A faulty IF still opens a block, so its ELSE and ENDIF find their entries.
void OpenFailedIf(const std::string& branch) {
    OpenOrdinaryIf(branch, NewInternalJumpLabel_mibo());
}

// The text from behind the first "(" to before the last ")"; error 11
// without a ")" there.
std::string Condition(const std::string& line, size_t& close) {
    const size_t open = line.find('(');
    const size_t begin = open == std::string::npos ? 0 : open + 1;
    close = line.rfind(')');
    if (close == std::string::npos || close < begin) RaiseCompileError(11);
    return TrimLeadingBlanks(line.substr(begin, close - begin));
}

} // namespace

void CIf_mibo::Generate(std::string line) {
    if (g_IfWithoutThen_mibo) {
        OpenFailedIf(NewInternalJumpLabel_mibo());
        RaiseCompileError(8);
    }
    if (g_SkipCodeGeneration_mibo) {
        g_IfConstantStack_mibo.push_back(-10);
        return;
    }
    size_t close = 0;
    const std::string condition = Condition(line, close);
    if (RemoveBlanks(line.substr(close + 1)) != "THEN") {
        OpenFailedIf(NewInternalJumpLabel_mibo());
        RaiseCompileError(8);
    }
    const std::string branch = NewInternalJumpLabel_mibo();
    int constant = 0, holds = 0;
    try {
        CompileCondition_mibo(condition, m_RegistryValue, 0, branch, &constant, &holds);
    } catch (const CCompilerexception&) {
        OpenFailedIf(branch);
        throw;
    }
    if (constant) {
        g_IfConstantStack_mibo.push_back(holds ? -3 : -2);
        if (!holds) g_SkipCodeGeneration_mibo = 1;
        return;
    }
    OpenOrdinaryIf(branch, NewInternalJumpLabel_mibo());
}

void CElse_mibo::Generate(std::string) {
    if (g_IfConstantStack_mibo.empty()) RaiseCompileError(24);
    if (CloseConstantBranch(g_IfConstantStack_mibo.back(), true)) return;
    ExpectSkipping(false);
    if (g_IfLabelStack.empty()) RaiseCompileError(25);
    if (g_IfReturnBufferStack_mibo.empty() || g_IfElseSeenStack_mibo.empty()) RaiseCompileError(24);
    const int buffer = g_IfReturnBufferStack_mibo.back();
    g_IfReturnBufferStack_mibo.pop_back();
    const int elseSeen = g_IfElseSeenStack_mibo.back();
    g_IfElseSeenStack_mibo.back() = 1;
    if (elseSeen == 1) RaiseCompileError(25);
    Emit_mibo("JMP", g_IfLabelStack.back());
    g_InstructionStack->SelectOutputBuffer(buffer);
    g_IfReturnBufferStack_mibo.push_back(-1);
}

void CEndIf_mibo::Generate(std::string) {
    if (g_IfConstantStack_mibo.empty()) RaiseCompileError(24);
    int entry = g_IfConstantStack_mibo.back();
    g_IfConstantStack_mibo.pop_back();
    if (CloseConstantBranch(entry, false)) return;
    ExpectSkipping(false);
    if (g_IfLabelStack.empty() || g_IfReturnBufferStack_mibo.empty() || g_IfElseSeenStack_mibo.empty())
        RaiseCompileError(24);
    const int buffer = g_IfReturnBufferStack_mibo.back();
    g_IfReturnBufferStack_mibo.pop_back();
    const int elseSeen = g_IfElseSeenStack_mibo.back();
    g_IfElseSeenStack_mibo.pop_back();
    if (elseSeen == 0) {
        Emit_mibo("JMP", g_IfLabelStack.back());
        g_InstructionStack->SelectOutputBuffer(buffer);
    }
    EmitLabel_mibo(g_IfLabelStack.back());
    g_IfLabelStack.pop_back();
}

void CDo_mibo::Generate(std::string) {
    if (g_SkipCodeGeneration_mibo) return;
    g_DoLabelStack.push_back(NewInternalJumpLabel_mibo());
    EmitLabel_mibo(g_DoLabelStack.back());
}

// The loop jumps back while the condition does not hold.
void CUntil_mibo::Generate(std::string line) {
    if (g_SkipCodeGeneration_mibo) return;
    if (line.find('(') == std::string::npos) RaiseCompileError(39);
    size_t close = 0;
    const std::string condition = Condition(line, close);
    if (g_DoLabelStack.empty()) RaiseCompileError(89);
    const std::string head = g_DoLabelStack.back();
    int constant = 0, jumps = 0;
    CompileCondition_mibo(condition, m_RegistryValue, 1, head, &constant, &jumps);
    if (constant && jumps) Emit_mibo("JMP", head);
    g_DoLabelStack.pop_back();
}
