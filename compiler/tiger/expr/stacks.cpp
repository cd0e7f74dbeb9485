// The two software stacks of generated code: every entry takes 4 words; a
// line's need counts the depth each push reaches.
#include "tiger/expr/expr_state.h"

#include "compile_error.h"
#include "port.h"

namespace {

const char* WidthPrefix(int width) {
    switch (width) {
    case 1:
        return "";
    case 2:
        return "L";
    case 4:
        return "Q";
    default:
        RaiseCompileError(1);
    }
}

struct Stack {
    const std::string& pointer;
    int& depth;
    int& usage;
};

Stack StackOf(int stack) {
    if (stack == 1) return {g_Stack1Pointer_tiger, g_Stack1Depth_tiger, g_Stack1Usage_tiger};
    if (stack == 2) return {g_Stack2Pointer_tiger, g_Stack2Depth_tiger, g_Stack2Usage_tiger};
    RaiseCompileError(1);
}

} // namespace

std::string EmitPush_tiger(const std::string& registerText, int width, int stack) {
    const char* prefix = WidthPrefix(width);
    Stack s = StackOf(stack);
    s.depth += 4;
    s.usage += s.depth;
    return prefix + ("[" + s.pointer + " += 4] = " + registerText + ";;\n");
}

std::string EmitPop_tiger(const std::string& registerText, int width, int stack) {
    const char* prefix = WidthPrefix(width);
    Stack s = StackOf(stack);
    // A pop without its push means a generator lost track of the stack: the
    // code would corrupt the stack at run time.
    if (s.depth < 4) RaiseCompileError(1);
    s.depth -= 4;
    return registerText + " = " + prefix + "[" + s.pointer + "+ -4];;\n" + s.pointer + "=" + s.pointer +
           " + -4;;\n";
}

void ResetStackDepth_tiger() {
    g_Stack1Depth_tiger = g_Stack2Depth_tiger = 0;
}

std::string StackOffsetText_tiger(int offset) {
    return port::HexZero(static_cast<uint32_t>(offset));
}
