// The DIGIN bit tests and the whole-register reads (digital inputs and the
// digital output words read back).
#include "transputer/builtins/builtins.h"

#include "transputer/stmt/statements.h"

#include "transputer/builtins/builtin_text.h"

#include "compile_error.h"
#include "text_utils.h"

#include <cstdio>

namespace transputer {

std::string CDigitalInputBit::Generate(const std::string& call) {
    ParseArguments(call);
    if (m_ArgumentFlags[0]) RaiseCompileError(4);
    const int bit = LeadingDecimal(m_ArgumentTexts[0]);
    if (bit < 0 || bit > 16) RaiseCompileError(6);
    char mask[8];
    std::snprintf(mask, sizeof mask, "%X", bit == 16 ? 0xFFFF : 1 << bit);
    std::string text = std::string("ldc ") + mask + "\nldc " + BoardRegisterAddress(m_Word, m_ProcessorCode) +
                       "\nldnl 0\nand\n";
    if (bit == 16) return text;
    const std::string label = NewInternalJumpLabel();
    return text + "cj " + label + "\nldc 1\n" + label + "\n";
}

std::string CRegisterRead::Generate(const std::string& call) {
    ParseArguments(call);
    return (m_Input ? "\nldc " : "ldc ") + BoardRegisterAddress(m_Word, m_ProcessorCode) + "\nldnl 0\n";
}

} // namespace transputer
