// Parking one value outside the four stack registers while another side is
// computed (conditions, deep operands).
#include "compile_error.h"
#include "emit/emit_state.h"
#include "expr/expression.h"
#include "expr/symbols.h"

namespace {

CAnweisungStack_mibo& List() {
    if (!g_InstructionStack) RaiseCompileError(1);
    return *g_InstructionStack;
}

} // namespace

std::string SaveStackTopToTemp_mibo(int dataType) {
    if (dataType != 3) RaiseCompileError(8);
    CAnweisungStack_mibo& list = List();
    std::string temp = NewTempIntVariable_mibo();
    // The store may keep its value on the stack when the reload follows.
    list.AddInstruction("STI", temp, 0, 0, "", 1);
    return temp;
}

void LoadIntVariable_mibo(const std::string& name, int dataType) {
    if (dataType != 3) RaiseCompileError(8);
    List().AddInstruction("LDI", name);
}
