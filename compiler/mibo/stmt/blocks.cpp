// The block statements that need no expression: ELSE, ENDIF and DO. The IF
// line pushes one entry on the constant stack per IF (-3 constantly true,
// -2 constantly false, -10 met in a suppressed branch, 0 an ordinary IF);
// an ordinary IF also pushes its end label, its return buffer and its ELSE
// flag.
#include "stmt/statements.h"
#include "stmt/stmt_state.h"

#include "emit/emit_state.h"
#include "expr/symbols.h"

#include "compile_error.h"

namespace {

void AddLabel(const std::string& label) {
    g_InstructionStack->AddInstruction("", label, 1, 0, "", 0, 0, 0);
}

void AddJump(const std::string& label) {
    g_InstructionStack->AddInstruction("JMP", label, 0, 0, "", 0, 0, 0);
}

// The skip flag must say what the constant IF entry says.
void ExpectSkipping(bool skipping) {
    if ((g_SkipCodeGeneration_mibo != 0) != skipping) RaiseCompileError(1);
}

} // namespace

void CElse_mibo::Generate(std::string) {
    if (g_IfConstantStack_mibo.empty()) RaiseCompileError(24);
    int& entry = g_IfConstantStack_mibo.back();
    switch (entry) {
    case -10:
        ExpectSkipping(true);
        return;
    case -3:
        ExpectSkipping(false);
        entry = -2;
        g_SkipCodeGeneration_mibo = 1;
        return;
    case -2:
        ExpectSkipping(true);
        entry = -3;
        g_SkipCodeGeneration_mibo = 0;
        return;
    default:
        if (entry < -1) RaiseCompileError(1);
    }
    ExpectSkipping(false);
    if (g_IfLabelStack_mibo.empty()) RaiseCompileError(25);
    if (g_IfReturnBufferStack_mibo.empty() || g_IfElseSeenStack_mibo.empty()) RaiseCompileError(24);
    const int buffer = g_IfReturnBufferStack_mibo.back();
    g_IfReturnBufferStack_mibo.pop_back();
    const int elseSeen = g_IfElseSeenStack_mibo.back();
    g_IfElseSeenStack_mibo.back() = 1;
    if (elseSeen == 1) RaiseCompileError(25);
    AddJump(g_IfLabelStack_mibo.back());
    g_InstructionStack->SelectOutputBuffer(buffer);
    g_IfReturnBufferStack_mibo.push_back(-1);
}

void CEndIf_mibo::Generate(std::string) {
    if (g_IfConstantStack_mibo.empty()) RaiseCompileError(24);
    const int entry = g_IfConstantStack_mibo.back();
    g_IfConstantStack_mibo.pop_back();
    switch (entry) {
    case -10:
        ExpectSkipping(true);
        return;
    case -3:
        ExpectSkipping(false);
        return;
    case -2:
        ExpectSkipping(true);
        g_SkipCodeGeneration_mibo = 0;
        return;
    default:
        if (entry < -1) RaiseCompileError(1);
    }
    ExpectSkipping(false);
    if (g_IfLabelStack_mibo.empty() || g_IfReturnBufferStack_mibo.empty() || g_IfElseSeenStack_mibo.empty())
        RaiseCompileError(24);
    const int buffer = g_IfReturnBufferStack_mibo.back();
    g_IfReturnBufferStack_mibo.pop_back();
    const int elseSeen = g_IfElseSeenStack_mibo.back();
    g_IfElseSeenStack_mibo.pop_back();
    if (elseSeen == 0) {
        AddJump(g_IfLabelStack_mibo.back());
        g_InstructionStack->SelectOutputBuffer(buffer);
    }
    AddLabel(g_IfLabelStack_mibo.back());
    g_IfLabelStack_mibo.pop_back();
}

void CDo_mibo::Generate(std::string) {
    if (g_SkipCodeGeneration_mibo) return;
    g_DoLabelStack_mibo.push_back(NewInternalJumpLabel_mibo());
    AddLabel(g_DoLabelStack_mibo.back());
}
