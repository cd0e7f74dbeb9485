/*
 * Rewrites an instruction line with addresses from the global and local maps; the two-argument
 * form first looks for two "@" and so spares other lines the string copy.
 */
#include "sharc/asm/symbol_subst.h"

#include "encoded_symbols.h"
#include "sharc/program.h"

std::string SubstituteSymbolAddresses_adsp(const std::string& line) {
    return SubstituteSymbolAddresses(line, g_GlobalAddressMap, g_LocalAddressMap);
}

bool SubstituteSymbolAddresses_adsp(std::string_view line, std::string& out) {
    // A symbol holds two "@" at least.
    const size_t at = line.find('@');
    if (at == std::string_view::npos || line.find('@', at + 1) == std::string_view::npos) return false;
    out = SubstituteSymbolAddresses_adsp(std::string(line));
    return true;
}
