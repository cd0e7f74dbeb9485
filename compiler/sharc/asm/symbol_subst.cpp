#include "asm/symbol_subst.h"

#include "encoded_symbols.h"
#include "front/front_state.h"

std::string SubstituteSymbolAddresses_adsp(const std::string& line) {
    return SubstituteSymbolAddresses(line, g_GlobalAddressMap, g_LocalAddressMap);
}
