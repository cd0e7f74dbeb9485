// CO4_READ, VR6_READ and VR6_READLATCH: the counter modules.
#include "transputer/builtins/builtins.h"

#include "transputer/stmt/statements.h"

#include "transputer/expr/expression.h"

namespace transputer {

std::string CCo4_Read::Generate(const std::string& call) {
    ParseArguments(call);
    return CompileIntegerExpression(m_ArgumentTexts[0], m_ProcessorCode) + "\nldc 1\ndiff\nldc " +
           BoardRegisterAddress(0x3C, m_ProcessorCode) + "\nstnl 0\n" + "ldc " +
           BoardRegisterAddress(0x34, m_ProcessorCode) + "\nldnl 0\n";
}

std::string CVr6Read::Generate(const std::string& call) {
    ParseArguments(call);
    const bool t2 = m_ProcessorCode == 200;
    const std::string latch = BoardRegisterAddress(0x9, m_ProcessorCode);
    std::string text = CompileIntegerExpression(m_ArgumentTexts[0], m_ProcessorCode);
    // Counter n: 1 shifted left by n - 1 into the latch register.
    if (m_Latch) text += "\nstl 0\nldc 1\nldl 0\nldc 1\ndiff\nshl\nldc " + latch + "\nstnl 0\nldl 0";
    // Its lower half at latch + n * 8 words, the upper half 4 words higher.
    text += std::string(t2 ? "\nldc 10" : "\nldc 20") + "\nmul\nldc " + latch + "\nadd\ndup\nldnl 0\nstl 0\n";
    if (t2) return text + "ldc 8\nadd\nldnl 0\nldl 0\n"; // a LONG: lower half in Areg, upper in Breg
    return text + "ldc 10\nadd\nldnl 0\nldc 10\nshl\nldl 0\nadd\n";
}

} // namespace transputer
