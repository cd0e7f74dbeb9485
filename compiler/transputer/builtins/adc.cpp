// ADC, ADCX and ADCY: select, wait, start, wait and read one conversion; a
// low-priority sequence repeats while a high-priority one used the module.
#include "transputer/builtins/builtins.h"

#include "transputer/stmt/statements.h"

#include "transputer/builtins/builtin_text.h"
#include "transputer/expr/expression.h"

#include "build_settings.h"
#include "compile_error.h"
#include "text_utils.h"

#include <cstdio>

namespace transputer {

namespace {

const char kClearInterlock[] = "\nldc 0\nldl ILNGLOBALHEAP\nstnl IGNMZ_WAR_DA\n";
const char kSetInterlock[] = "ldc 1\nldl ILNGLOBALHEAP\nstnl IGNMZ_WAR_DA\n";

std::string RepeatWhileInterlocked(const std::string& w) {
    return "ldl ILNGLOBALHEAP\nldnl IGNMZ_WAR_DA\neqc 0\ncj " + w + "\n";
}

// The factor code of converter k, error 6 for a factor outside 1, 2, 4, 8.
std::string FactorCode(const std::string& factor, const char* const (&codes)[4]) {
    switch (LeadingDecimal(factor)) {
    case 1:
        return codes[0];
    case 2:
        return codes[1];
    case 4:
        return codes[2];
    case 8:
        return codes[3];
    default:
        RaiseCompileError(6);
    }
}

} // namespace

std::string CAdcBase::Wait(int converter) const {
    const std::string l = NewInternalJumpLabel();
    return l + "\nldc " + BoardRegisterAddress(m_Module.eoc, m_ProcessorCode) + "\nldnl 0\nnot 0\nldc " +
           std::to_string(converter) + "\nand 0\ncj " + l + "\n";
}

std::string CAdcBase::Delay() const {
    if (m_ProcessorCode == 450)
        return "\nldc 5\nldc 3\ndiv\nstl 0\nldc 5\nldc 3\ndiv\nstl 0\n"
               "\nldc 5\nldc 3\ndiv\nstl 0\nldc 5\nldc 3\ndiv\nstl 0\n";
    return "\nldc 2\nldc 1\ndiv\nstl 0\nldc 4\nldc 12\nshl\nstl 0\n";
}

std::string CAdcBase::DelayTest(const std::string& label) {
    return "\nldl ILNGLOBALHEAP\nldnl IGNGLOBALDELAY\nldc 1E\ngt\ncj " + label + "\n";
}

std::string CAdcBase::Conversion(int converter, const char* mark) const {
    const bool high = g_HighPriorityProcess != 0;
    std::string text, v;
    // At high priority the idle wait and the delay are skipped while
    // GLOBALDELAY is at most 1E.
    if (high) {
        v = NewInternalJumpLabel();
        text = DelayTest(v) + mark;
    }
    text += Wait(converter) + Delay();
    if (high) text += v + "\n";
    text +=
        "ldc 4\nldc " + BoardRegisterAddress(m_Module.stc, m_ProcessorCode) + "\nstnl 0\n" + Wait(converter);
    return text + "ldc " +
           BoardRegisterAddress(converter == 1 ? m_Module.adc1 : m_Module.adc2, m_ProcessorCode) +
           "\nldnl 0\n";
}

std::string CAdcBase::Generate(const std::string& call) {
    // One or two arguments, by a comma directly inside the call's parentheses.
    int depth = 0;
    m_Arguments = 1;
    for (char c : call) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 1) m_Arguments = 2;
    }
    ParseArguments(call);
    return m_ArgumentFlags[0] ? ExpressionChannel() : ConstantChannel();
}

std::string CAdcBase::ExpressionChannel() {
    const bool high = g_HighPriorityProcess != 0;
    const std::string mux = BoardRegisterAddress(m_Module.mux, m_ProcessorCode);
    std::string text, w;
    if (high) {
        text = kSetInterlock;
    } else {
        w = NewInternalJumpLabel();
        text = "ldc 0\n" + w + kClearInterlock;
    }
    // A nested call of the same built-in parses into the same fields.
    const bool factor = m_Arguments == 2;
    const std::string factorText = m_ArgumentTexts[1];
    const int factorFlag = m_ArgumentFlags[1];
    text += "\n" + CompileIntegerExpression(m_ArgumentTexts[0], m_ProcessorCode);
    if (factor && factorFlag) RaiseCompileError(4);
    const std::string q = NewInternalJumpLabel();
    text += "\ndup\nldc 1\nand\ncj " + q;
    // Odd channel: converter 1.
    if (factor) text += "\nldc " + FactorCode(factorText, {"0", "80", "100", "180"}) + "\nsum\n";
    text += "\nldc 1\nshr\nldc " + mux + "\nstnl 0\n";
    text += Conversion(1, "");
    const std::string p = NewInternalJumpLabel();
    text += "\nldc 0\ncj " + p + "\nldc 0\n" + q;
    // Even channel: converter 2.
    text += "\nstl 0\nldc 2\ndiff\nldc 2\nshl\n";
    if (factor) text += "\nldc " + FactorCode(factorText, {"0", "100", "200", "300"}) + "\nsum\n";
    text += "ldc " + mux + "\nstnl 0\n" + Conversion(2, "") + "rev\n" + p + "\nrev\n";
    if (!high) text += RepeatWhileInterlocked(w);
    return text;
}

std::string CAdcBase::ConstantChannel() {
    const bool high = g_HighPriorityProcess != 0;
    const int channel = LeadingDecimal(m_ArgumentTexts[0]);
    if (channel < 1 || channel > 16) RaiseCompileError(6);
    const int k = channel % 2 ? 1 : 2;
    char muxText[8];
    std::snprintf(muxText, sizeof muxText, "%x", k == 1 ? (channel - 1) / 2 : (channel / 2 - 1) * 8);
    m_ArgumentTexts[0] = muxText;
    std::string text, w;
    if (!high) {
        w = NewInternalJumpLabel();
        text = "\nldc 0\n" + w + kClearInterlock;
    }
    text += "ldc " + m_ArgumentTexts[0];
    if (m_Arguments == 2) {
        if (m_ArgumentFlags[1]) RaiseCompileError(4);
        text += "\nldc " +
                (k == 1 ? FactorCode(m_ArgumentTexts[1], {"0", "40", "80", "C0"})
                        : FactorCode(m_ArgumentTexts[1], {"0", "100", "200", "300"})) +
                "\nsum\n";
    }
    text += "\nldc " + BoardRegisterAddress(m_Module.mux, m_ProcessorCode) + "\nstnl 0\n";
    // A high-priority process marks the module only when it waits.
    text += Conversion(k, kSetInterlock);
    if (!high) text += RepeatWhileInterlocked(w);
    return text;
}

} // namespace transputer
