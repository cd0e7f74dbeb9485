// DIGIN family, SHIFT_LEFT, SHIFT_RIGHT, NOT and the absolute values.
#include "sharc/builtins/builtins_adsp.h"

#include "compile_error.h"
#include "port.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/register_pool.h"

// Without an argument, or with 16, the whole word is read. Any other constant reads one bit as 0
// or 1: for an input word of 28 hex, bit 3 gives 1 and bit 4 gives 0. An expression as bit number
// raises compile error 4.
std::string CDigitalRead_adsp::Generate(const std::string& callText, const std::string& d) {
    ParseArguments(callText);
    if (m_ArgumentCount == 0) return d + " = DM( " + m_Address + " );\n";
    if (m_ArgumentKind1 == 1) RaiseCompileError(4);
    if (ParseNumberLiteral(m_Argument1) == 16) return d + " = DM( " + m_Address + " );\n";
    std::string a = AllocRRegister_adsp(1);
    std::string b = AllocRRegister_adsp(1);
    std::string bit = FormatIntegerConstant_adsp(m_Argument1);
    std::string text;
    text += b + " = DM( " + m_Address + " );\n";
    // d must be 0 before the conditional increment, which then yields exactly 1 for a set bit and
    // leaves 0 for a clear one.
    text += d + " = " + d + " - " + d + " ;\n";
    text += "BTST " + b + " BY " + bit + ";\n";
    text += "IF NOT SZ " + d + " = " + d + " + 1;\n";
    FreeRegister_adsp(a);
    FreeRegister_adsp(b);
    return text;
}

namespace {
// SHIFT_LEFT/SHIFT_RIGHT; constant counts outside 0..31 fold as the run-time
// LSHIFT does: every bit moves out, giving 0.
std::string ShiftGenerate(Cftocken_adsp& f, const std::string& callText, const std::string& d, bool left) {
    // A right shift is a left shift by the negated count, so a negative count turns the direction
    // round. The value is built in t and the count in d; t stays allocated until the end, and d
    // takes first the count and then the result.
    f.ParseArguments(callText);
    std::string t = AllocRRegister_adsp(1);
    std::string value, count;
    IntegerArgument_adsp valueArgument(f.m_Argument1, t, f.m_ProcessorType);
    IntegerArgument_adsp countArgument(f.m_Argument2, d, f.m_ProcessorType);
    bool valueConstant = valueArgument.Constant(value);
    bool countConstant = countArgument.Constant(count);
    // Two constants fold into one load. SHIFT_RIGHT of 50 hex by 4 gives c = -4 and the result 5;
    // the value is unsigned, so zeros move in from the left.
    if (valueConstant && countConstant) {
        FreeRegister_adsp(t);
        uint32_t v = ConstantBits_adsp(value);
        int32_t c = static_cast<int32_t>(ConstantBits_adsp(count));
        if (!left) c = port::WrapNeg(c);
        uint32_t result = 0;
        // The range is tested before shifting, because C++ leaves a shift of a 32-bit value by 32
        // or more undefined.
        if (c >= 0 && c < 32)
            result = v << c;
        else if (c < 0 && c > -32)
            result = v >> -c;
        return d + " = " + port::HexZero(result) + ";\n";
    }
    std::string countCode = countArgument.Code();
    std::string valueCode = valueArgument.Code();
    std::string text = valueCode + countCode;
    if (!left) text += d + " = -" + d + ";\n";
    text += d + " = LSHIFT " + t + " BY " + d + ";\n";
    FreeRegister_adsp(t);
    return text;
}
} // namespace

std::string CShift_Left_adsp::Generate(const std::string& c, const std::string& d) {
    return ShiftGenerate(*this, c, d, true);
}
std::string CShift_Right_adsp::Generate(const std::string& c, const std::string& d) {
    return ShiftGenerate(*this, c, d, false);
}

std::string Cnotf_adsp::Generate(const std::string& callText, const std::string& d) {
    ParseArguments(callText);
    std::string constant;
    IntegerArgument_adsp argument(m_Argument1, d, m_ProcessorType);
    // A constant is inverted over all 32 bits: 0F becomes FFFFFFF0.
    if (argument.Constant(constant)) return d + " = " + port::HexZero(~ConstantBits_adsp(constant)) + ";\n";
    return argument.Code() + d + "= NOT " + d + ";\n";
}

namespace {
std::string FloatAbsGenerate(Cftocken_adsp& f, const std::string& d) {
    std::string reg = AllocFRegister_adsp(1);
    std::string constant;
    FloatArgument_adsp argument(f.m_Argument1, reg, f.m_ProcessorType);
    // Clearing bit 31 removes the sign of a single-precision number without touching its
    // magnitude: C0200000 (-2.5) becomes 40200000 (2.5).
    if (argument.Constant(constant)) {
        FreeRegister_adsp(reg);
        return d + " = " + port::HexZero(ConstantBits_adsp(constant) & 0x7FFFFFFFu) + ";\n";
    }
    std::string text = argument.Code(reg);
    text += d + " = ABS " + reg + ";\n";
    FreeRegister_adsp(reg);
    return text;
}
} // namespace

// ABS works on floating-point arguments; one of integer type raises compile error 58. The type is
// known only after compiling, hence the trial run before the real one in FloatAbsGenerate.
std::string CAbs_adsp::Generate(const std::string& callText, const std::string& d) {
    ParseArguments(callText);
    // Type probe: compiled on trial and thrown away.
    TempCounters_adsp saved = SaveTempCounters_adsp();
    int type = kTypeInteger_adsp;
    // The counters are put back on failure as well as on success, so the trial leaves no gap in
    // the numbering of temporaries.
    try {
        CompileExpression_adsp(m_Argument1, "R0", m_ProcessorType, type);
    } catch (...) {
        RestoreTempCounters_adsp(saved);
        throw;
    }
    RestoreTempCounters_adsp(saved);
    if (type == kTypeInteger_adsp) RaiseCompileError(58);
    return FloatAbsGenerate(*this, d);
}

std::string CAbsf_adsp::Generate(const std::string& callText, const std::string& d) {
    ParseArguments(callText);
    return FloatAbsGenerate(*this, d);
}

std::string CAbsi_adsp::Generate(const std::string& callText, const std::string& d) {
    ParseArguments(callText);
    std::string reg = AllocRRegister_adsp(1);
    std::string constant;
    IntegerArgument_adsp argument(m_Argument1, reg, m_ProcessorType);
    if (argument.Constant(constant)) {
        FreeRegister_adsp(reg);
        int32_t v = static_cast<int32_t>(ConstantBits_adsp(constant));
        // FFFFFFFB (-5) folds to 5. The most negative value has no positive counterpart; a plain
        // minus would overflow, while the wrapping one leaves 80000000.
        if (v < 0) v = port::WrapNeg(v);
        return d + " = " + port::HexZero(static_cast<uint32_t>(v)) + ";\n";
    }
    std::string text = argument.Code();
    text += d + " = ABS " + reg + ";\n";
    FreeRegister_adsp(reg);
    return text;
}

// d holds the address of the double, not its value. The sign, bit 1F of the word at offset 0, is
// cleared in memory, so the stored operand itself changes and d still points to it.
std::string CAbsd_adsp::Generate(const std::string& callText, const std::string& d) {
    ParseArguments(callText);
    std::string index = AllocIRegister_adsp(1);
    std::string text = CompileDoubleExpression_adsp(m_Argument1, d, m_ProcessorType);
    std::string r = AllocRRegister_adsp(1);
    text += r + " = DM( 0 , " + d + " );\n";
    text += r + " = BCLR " + r + " BY 1F;\n";
    text += "DM( 0 , " + d + " ) = " + r + " ;\n";
    FreeRegister_adsp(r);
    FreeRegister_adsp(index);
    return text;
}
