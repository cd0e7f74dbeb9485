// Encoded symbols, the names the code generators give variables:
// "@" type letter, scope (G global, L local, R register), kind, "@", class
// pair, ["@"] name; and their replacement by addresses in finished lines.
#pragma once

#include <map>
#include <string>

using SymbolAddressMap = std::map<std::string, std::string>;

// LocalSymbol('I', 'N', "LD", "COUNT") gives "@ILN@LDCOUNT".
std::string LocalSymbol(char typeLetter, char kindLetter, const std::string& classPair,
                        const std::string& name);
// GlobalSymbol('K', 'D', "ED", "DATA[3]") gives "@KGD@ED@DATA[3]".
std::string GlobalSymbol(char typeLetter, char kindLetter, const std::string& classPair,
                         const std::string& name);
// True for a text of at least eight characters with "@" at positions 0 and 4.
bool IsEncodedSymbol(const std::string& text);
// The kind letter of an encoded symbol (position 3) as its number: N 0,
// A 1, D 2, B 3, T 4; -1 for any other letter or a shorter text.
int SymbolKindOf(const std::string& symbol);

// Replaces every encoded scalar or array symbol (kind N or A) of scope G by
// its address from `globals`, of scope L or R from `locals`; a hexadecimal
// "+offset" behind it is folded into the address. Unknown symbols stay.
std::string SubstituteSymbolAddresses(const std::string& line, const SymbolAddressMap& globals,
                                      const SymbolAddressMap& locals);
