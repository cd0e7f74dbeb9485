// Symbol address substitution of one instruction line.
#pragma once

#include <string>

// Replaces every encoded scalar or array symbol (scope G, L or R) by its
// address from g_GlobalAddressMap or g_LocalAddressMap; a "+offset" behind it
// is folded into the address.
std::string SubstituteSymbolAddresses_adsp(const std::string& line);
