// SIN, COS, TAN, EXP, LOG, ARCSIN, ARCCOS, ARCTAN and SQRT: calls of the
// board's run-time routines with the argument's bit pattern in Breg.
#include "transputer/builtins/builtins.h"

#include "transputer/expr/expression.h"

#include "build_settings.h"
#include "compile_error.h"
#include "text_utils.h"

namespace transputer {

namespace {

const char kPassFloat[] = "\nldlp 0\nfpstnlsn\nldl 0";
const char kSqrtError[] = "ldc 2\nldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\n";

std::string CallRoutine(int routine) {
    return "\nldl ILNLOCALHEAP\ncall " + std::to_string(routine) + "\n";
}

} // namespace

std::string CFloatRoutine::Generate(const std::string& call) {
    if (m_ProcessorCode != 800 && m_ProcessorCode != 450) RaiseCompileError(17);
    ParseArguments(call);
    return CompileFloatExpression(m_ArgumentTexts[0], m_ProcessorCode) + kPassFloat + CallRoutine(m_Routine);
}

std::string Csqrt::Generate(const std::string& call) {
    if (m_ProcessorCode == 200) RaiseCompileError(17);
    ParseArguments(call);
    const bool debug = g_DebugChecks != 0;
    const std::string& a = m_ArgumentTexts[0];
    // The labels follow those the argument draws.
    std::string text = m_ProcessorCode == 400 ? CompileIntegerExpression(a, m_ProcessorCode)
                                              : CompileFloatExpression(a, m_ProcessorCode);
    std::string l1, l2;
    if (debug) {
        l1 = NewInternalJumpLabel();
        l2 = NewInternalJumpLabel();
    }
    if (m_ProcessorCode == 400) {
        if (debug)
            text += "\ndup\nstl 0\nldc 0\nrev\ngt\ncj " + l1 + "\nldc 0\n" + kSqrtError + "ldc 0\ncj " + l2 +
                    "\n" + l1 + "\nldl 0";
        text += CallRoutine(7);
    } else if (m_ProcessorCode == 450 && debug) {
        // The T5's emulated floating-point stack holds two values: test the
        // argument's bit pattern in workspace word 0 with integer code. A
        // negative value other than -0.0 and the negative NaNs lies between
        // 80000001 and FF800000.
        text += "\nldlp 0\nfpstnlsn\nldc -7FFFFF\nldl 0\ngt\ncj " + l1 + "\nldl 0\nmint\ngt\ncj " + l1 +
                "\n" + kSqrtError + "ldc 0\ncj " + l2 + "\n" + l1 + "\nldl 0" + CallRoutine(7);
    } else {
        if (debug)
            text += "\nfpdup\nldc 0\nstl 0\nldlp 0\nfpi32tor32\nfprev\nfpgt\ncj " + l1 +
                    "\nldc 0\nstl 0\nldlp 0\nfpi32tor32\n" + kSqrtError + "ldc 0\ncj " + l2 + "\n" + l1;
        text += kPassFloat + CallRoutine(7);
    }
    if (debug) text += l2 + "\n";
    return text;
}

} // namespace transputer
