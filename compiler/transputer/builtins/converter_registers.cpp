// READADC, READADCX and READADCY: the converter result registers, read
// without starting a conversion.
#include "transputer/builtins/builtins.h"

#include "transputer/stmt/statements.h"

#include "transputer/expr/expression.h"

#include "compile_error.h"

namespace transputer {

std::string CConverterRead::Generate(const std::string& call) {
    ParseArguments(call);
    if (m_ArgumentFlags[0]) {
        if (m_ProcessorCode == 200) RaiseCompileError(4);
        // Converter n's register lies n * 10 (hexadecimal) bytes above EOC.
        return CompileIntegerExpression(m_ArgumentTexts[0], m_ProcessorCode) + "\nldc 4\n\nshl\n\nldc " +
               BoardRegisterAddress(m_Eoc, m_ProcessorCode) + "\n\nadd\n\nldnl 0\n";
    }
    const bool first = m_ArgumentTexts[0] == "1";
    // The T2 prologue keeps the basic module's two result addresses in locals.
    if (m_ProcessorCode == 200 && m_Keyword == "READADC")
        return std::string(first ? "ldl ILN@ADC1\n" : "ldl ILN@ADC2\n") + "\nldnl 0\n";
    return "ldc " + BoardRegisterAddress(m_Eoc + (first ? 4 : 8), m_ProcessorCode) + "\n\nldnl 0\n";
}

} // namespace transputer
