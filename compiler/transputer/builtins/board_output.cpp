// DAC, DACX and DACY: the value limited to 0..FFF, written to the channel
// register, the conversion started and the written value yielded. The
// DIGOUT_WORD reads are register reads (digital_input.cpp).
#include "transputer/builtins/builtins.h"

#include "transputer/builtins/builtin_text.h"

#include "transputer/stmt/statements.h"

#include "transputer/asm/stack_need.h"
#include "transputer/expr/expression.h"
#include "transputer/program.h"

#include "compile_error.h"
#include "text_utils.h"

namespace transputer {

std::string CDacBase::Generate(const std::string& call) {
    ParseArguments(call);
    // A nested call of the same built-in parses into the same fields.
    const std::string channel = m_ArgumentTexts[0];
    const int channelFlag = m_ArgumentFlags[0];
    std::string text = CompileIntegerExpression(m_ArgumentTexts[1], m_ProcessorCode);
    const std::string l1 = NewInternalJumpLabel();
    const std::string l2 = NewInternalJumpLabel();
    const std::string t = NewTempIntVariable(g_VariableMap);
    const std::string l3 = NewInternalJumpLabel();
    // Every path reaches L2 with 0 in A over the limited value.
    text += "\n" + t + "\ndup\nldc FFF\ngt\ncj " + l1 + "\nldc FFF\nldc 0\ncj " + l2 + "\nldc 0\n" + l1 +
            "\nrev\ndup\nldc 0\nrev\ngt\ncj " + l3 + "\nldc 0\nldc 0\ncj " + l2 + "\nldc 0\n" + l3 +
            "\nrev\nldc 0\n" + l2 + "\nstl " + t + "\n";
    // A call in the channel takes the registers and workspace word 0: the
    // value waits in a temporary of its own.
    const std::string kept = channelFlag && CallsBuiltin(channel) ? NewTempIntVariable(g_VariableMap) : "0";
    text += kept == "0" ? "dup\nstl 0\n" : kept + "\nstl " + kept + "\n";
    const bool t2 = m_ProcessorCode == 200;
    if (channelFlag) {
        // Channel c at base + 4c words, unchecked.
        const std::string address = CompileIntegerExpression(channel, m_ProcessorCode) +
                                    (t2 ? "\nldc 3\nshl\nadc " : "\nldc 4\nshl\nadc ") +
                                    BoardRegisterAddress(m_Block.channelBase, m_ProcessorCode) + "\n";
        if (kept != "0")
            text += address + "ldl " + kept + "\nrev\n";
        else
            text = LoadAbove(text, address); // the value waits above word 0's copy
    } else {
        // Only the first character counts: 12 is channel 1.
        const char c = channel[0];
        if (c < '1' || c > '6') RaiseCompileError(6);
        text += "ldc " + BoardRegisterAddress(m_Block.channelBase + 4 * (c - '0'), m_ProcessorCode) + "\n";
    }
    return text + "stnl 0\nldc 3\nldc " + BoardRegisterAddress(m_Block.start, m_ProcessorCode) +
           "\nstnl 0\nldl " + kept + "\n";
}

} // namespace transputer
