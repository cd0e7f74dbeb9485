// PEEK, NOT, the shifts, ABS and ABSF (the timer reads are in the header).
#include "transputer/builtins/builtins.h"

#include "transputer/builtins/builtin_text.h"

#include "transputer/asm/stack_need.h"
#include "transputer/expr/expression.h"
#include "transputer/program.h"

#include "compile_error.h"
#include "text_utils.h"

namespace transputer {

std::string CIntegerTemplate::Generate(const std::string& call) {
    ParseArguments(call);
    // A nested call of the same built-in parses into the same fields.
    const std::string second = m_ArgumentTexts[1];
    // The arguments are INTEGERs: a LONG one is refused, not cut to its low word.
    std::string text = CompileIntegerArgument(m_ArgumentTexts[0], m_ProcessorCode);
    if (m_Arguments == 2 && CallsBuiltin(second)) {
        // The call may need every register: the first value waits in a temporary.
        const std::string t = NewTempIntVariable(g_VariableMap);
        text = t + "\n" + text + "\nstl " + t + "\n" + CompileIntegerArgument(second, m_ProcessorCode) +
               "\nldl " + t + "\nrev";
    } else if (m_Arguments == 2) {
        text = LoadAbove(text, CompileIntegerArgument(second, m_ProcessorCode));
    }
    return text + m_Tail;
}

std::string CLongShift::Generate(const std::string& call) {
    ParseArguments(call);
    const std::string value = m_ArgumentTexts[0], count = m_ArgumentTexts[1];
    // The LONG value holds Breg and Creg while the count is loaded: a count
    // that needs two registers is computed into a temporary first.
    std::string first, load;
    if (count.find_first_of("+-*/&|%^()[]") == std::string::npos) {
        load = CompileIntegerExpression(count, m_ProcessorCode);
    } else {
        const std::string t = NewTempIntVariable(g_VariableMap);
        first = t + "\n" + CompileIntegerExpression(count, m_ProcessorCode) + "\nstl " + t + "\n";
        load = "ldl " + t;
    }
    // A right shift is logical on every chip: the T2's LONG is two words, a
    // 32-bit chip's one word shifts in zeros, not its sign.
    const bool logical = m_ProcessorCode != 200 && std::string_view(m_Instruction) == "lshr";
    return first + CompileLongExpression(value, m_ProcessorCode) +
           (logical ? "ldc 0\nldl ILN@MATEMP2\n" : "ldl ILN@MATEMP1\nldl ILN@MATEMP2\n") + load + "\n" +
           m_Instruction + "\n";
}

CAbs::CAbs(int code) : Cftocken("ABS", 1, 3, code) {
    if (code == 800 || code == 450) m_ResultType = 5;
    if (code == 200) m_ResultType = 4;
}

std::string CAbs::Generate(const std::string& call) {
    ParseArguments(call);
    const std::string& a = m_ArgumentTexts[0];
    if (m_ProcessorCode == 800 || m_ProcessorCode == 450)
        return CompileFloatExpression(a, m_ProcessorCode) + "\nfpuabs\n";
    if (m_ProcessorCode == 200) {
        std::string text = CompileLongExpression(a, m_ProcessorCode);
        const std::string l = NewInternalJumpLabel();
        return text + "ldl ILN@MATEMP1\nldc 0\nrev\ngt\ncj " + l +
               "\nldc 0\nldl ILN@MATEMP2\nnot\nldc 1\nlsum\nstl ILN@MATEMP2\n"
               "\nldl ILN@MATEMP1\nnot\nldc 0\nladd\nstl ILN@MATEMP1\n" +
               l + "\nldl ILN@MATEMP1\nldl ILN@MATEMP2\n";
    }
    std::string text = CompileIntegerExpression(a, m_ProcessorCode);
    const std::string l = NewInternalJumpLabel();
    return text + "\ndup\nldc 0\nrev\ngt\ncj " + l + "\nldc -1\nprod\ndup\n" + l + "\nrev\n";
}

std::string CAbsf::Generate(const std::string& call) {
    if (m_ProcessorCode != 800 && m_ProcessorCode != 450) RaiseCompileError(17);
    ParseArguments(call);
    return CompileFloatExpression(m_ArgumentTexts[0], m_ProcessorCode) + "\nfpuabs\n";
}

} // namespace transputer
