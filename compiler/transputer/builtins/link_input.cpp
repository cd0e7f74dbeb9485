// LINKINDBL: a double-length real received from a link of the T8.
#include "transputer/builtins/builtins.h"

#include "transputer/program.h"

#include "compile_error.h"
#include "text_utils.h"

#include <cstdint>
#include <cstdio>

namespace transputer {

std::string Clinkindbl::Generate(const std::string& call) {
    if (m_ProcessorCode != 800) RaiseCompileError(17);
    ParseArguments(call);
    const char link = m_ArgumentTexts[0][0];
    if (link < '0' || link > '3') RaiseCompileError(6);
    // The input channel address, loaded as its negative.
    const uint32_t channel = 0x80000010u + 4u * static_cast<uint32_t>(link - '0');
    char negated[16];
    std::snprintf(negated, sizeof negated, "%x", static_cast<unsigned>(0u - channel));
    // Two adjacent words receive the 8 bytes: they are declared one after the other.
    const std::string t1 = NewTempIntVariable(g_VariableMap);
    const std::string t2 = NewTempIntVariable(g_VariableMap);
    return t1 + "\n" + t2 + "\nldl " + t1 + "\nldl " + t2 + "\nstl " + t1 + "\nldlp " + t1 + "\nldc -" +
           negated + "\nldc 8\n\nin\n\nldlp " + t1 + "\nfpldnldb\nfpur64tor32\n";
}

} // namespace transputer
