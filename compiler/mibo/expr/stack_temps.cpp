// Parking one value outside the four stack registers while another side is
// computed (conditions, deep operands).
#include "compile_error.h"
#include "mibo/emit/emit_state.h"
#include "mibo/expr/expression.h"
#include "mibo/expr/symbols.h"
#include "mibo/front/front_state.h"

#include <algorithm>

namespace {

bool OnStack(const std::string& name) {
    return name.size() > 2 && name[0] == '@' && name[2] == 'S';
}

} // namespace

void EmitTempStore_mibo(const std::string& name, const std::string& mode, int temporary) {
    CAnweisungStack_mibo& list = Instructions_mibo();
    if (!OnStack(name)) {
        list.AddInstruction("STI", name, 0, 0, mode, temporary);
        return;
    }
    // A routine's temporary lives in its frame: the address comes from the
    // stack pointer, one register above the value.
    list.AddInstruction("ADDS", name);
    list.AddInstruction("STI");
    // A store that keeps its value gets it back from the frame.
    if (mode == "NOP") EmitTempLoad_mibo(name);
}

void EmitTempLoad_mibo(const std::string& name) {
    CAnweisungStack_mibo& list = Instructions_mibo();
    if (!OnStack(name)) {
        list.AddInstruction("LDI", name);
        return;
    }
    list.AddInstruction("ADDS", name);
    list.AddInstruction("LDI");
}

std::string SaveStackTopToTemp_mibo(int dataType) {
    if (dataType != 3) RaiseCompileError(8);
    Instructions_mibo();
    std::string temp = NewTempIntVariable_mibo();
    // The store may keep its value on the stack when the reload follows.
    EmitTempStore_mibo(temp, "", 1);
    return temp;
}

int ParkedPeak_mibo(int peak) {
    return std::max(peak, g_StackLocalsMode ? 2 : 1);
}

void LoadIntVariable_mibo(const std::string& name, int dataType) {
    if (dataType != 3) RaiseCompileError(8);
    EmitTempLoad_mibo(name);
}
