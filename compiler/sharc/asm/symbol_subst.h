// Symbol address substitution of one instruction line.
#pragma once

#include <string>
#include <string_view>

// Replaces every encoded scalar or array symbol (scope G, L or R) by its
// address from g_GlobalAddressMap or g_LocalAddressMap; a "+offset" behind it
// is folded into the address.
std::string SubstituteSymbolAddresses_adsp(const std::string& line);
// The same for the assembler's per-line road: true when the line may have
// changed, its new text then in out; false (out untouched) for a line that
// names no symbol.
bool SubstituteSymbolAddresses_adsp(std::string_view line, std::string& out);
