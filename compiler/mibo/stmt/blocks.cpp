// The block statements that need no expression: DO.
#include "stmt/statements.h"
#include "stmt/stmt_state.h"

#include "emit/emit_state.h"
#include "expr/symbols.h"

namespace {

void AddLabel(const std::string& label) {
    g_InstructionStack->AddInstruction("", label, 1, 0, "", 0, 0, 0);
}

} // namespace

void CDo_mibo::Generate(std::string) {
    if (g_SkipCodeGeneration_mibo) return;
    g_DoLabelStack_mibo.push_back(NewInternalJumpLabel_mibo());
    AddLabel(g_DoLabelStack_mibo.back());
}
