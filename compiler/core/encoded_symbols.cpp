/*
 * Builds the encoded names of variables and later replaces them by addresses in finished lines.
 * Both sides rely on fixed positions: scope at 2, kind at 3 and "@" at 0 and 4. The text from the
 * first "@" to the end of a symbol is the key into the address maps, so it must match the built
 * name character for character.
 */
#include "encoded_symbols.h"

#include "asm_text.h"
#include "port.h"

#include <cctype>
#include <string_view>

namespace {

std::string Symbol(char typeLetter, char scope, char kindLetter, const std::string& classPair, bool global,
                   const std::string& name) {
    std::string s;
    // Five characters up to the second "@", two for the class pair and one for the "@" of a global
    // symbol make 8.
    s.reserve(8 + name.size());
    s += '@';
    s += typeLetter;
    s += scope;
    s += kindLetter;
    s += '@';
    s += classPair;
    // Only a global symbol has the second "@" before its name.
    if (global) s += '@';
    s += name;
    return s;
}

} // namespace

std::string LocalSymbol(char typeLetter, char kindLetter, const std::string& classPair,
                        const std::string& name) {
    return Symbol(typeLetter, 'L', kindLetter, classPair, false, name);
}

std::string GlobalSymbol(char typeLetter, char kindLetter, const std::string& classPair,
                         const std::string& name) {
    return Symbol(typeLetter, 'G', kindLetter, classPair, true, name);
}

int SymbolKindOf(const std::string& symbol) {
    // The kind letters in the order of their numbers.
    static constexpr std::string_view kLetters = "NADBT";
    // The length is checked first because position 3 is read directly. The "@" signs are not
    // checked here.
    const size_t kind = symbol.size() > 3 ? kLetters.find(symbol[3]) : std::string_view::npos;
    return kind == std::string_view::npos ? -1 : static_cast<int>(kind);
}

bool IsEncodedSymbol(const std::string& text) {
    // Eight is the shortest local symbol: "@ILN@LD" has seven characters and the name needs at
    // least one.
    return text.size() >= 8 && text[0] == '@' && text[4] == '@';
}

namespace {

bool IsSymbolEnd(char c) {
    return c == ')' || c == ' ' || c == ',' || c == '+';
}
bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Folds a "+offset" (hexadecimal) at the start of the tail behind a symbol
// into its address. On success `address` becomes "0" + the sum and the
// length of the offset text is returned, else 0.
size_t FoldOffset(std::string& address, std::string_view tail) {
    size_t p = tail.find_first_not_of(' ');
    if (p == std::string_view::npos || tail[p] != '+') return 0;
    size_t start = tail.find_first_not_of(' ', p + 1);
    // The offset must begin with a decimal digit, as "+AB" could be a name. Later digits may be A
    // to F.
    if (start == std::string_view::npos || !std::isdigit(static_cast<unsigned char>(tail[start]))) return 0;
    size_t end = start;
    while (end < tail.size() && IsHexDigit(tail[end]))
        ++end;
    // "+3X" or "+2R" is no constant offset.
    if (end < tail.size() && std::isalnum(static_cast<unsigned char>(tail[end]))) return 0;
    // With address "0F0" and tail " + 10)" the sum is F0 + 10 = 100 in hexadecimal, so the address
    // becomes "0100". The returned length is 5 and includes the spaces, so the caller removes them
    // too.
    address = port::HexZero(ParseHexUnsigned(address) + ParseHexUnsigned(tail.substr(start, end - start)));
    return end;
}

} // namespace

std::string SubstituteSymbolAddresses(const std::string& input, const SymbolAddressMap& globals,
                                      const SymbolAddressMap& locals) {
    std::string line = input;
    std::string symbol, address;
    size_t search = 0;
    while (true) {
        size_t at = line.find('@', search);
        // A symbol has at least two "@", so a last single one ends the search.
        if (at == std::string::npos || line.find('@', at + 1) == std::string::npos) break;
        size_t end = at + 1;
        while (end < line.size() && !IsSymbolEnd(line[end]))
            ++end;
        // Set before the checks, so each `continue` below moves past this text and the loop comes
        // to an end.
        search = end;
        // With fewer than four characters, positions 2 and 3 would lie outside the symbol.
        if (end - at < 4) continue;
        char scope = line[at + 2];
        char kind = line[at + 3];
        if (kind != 'N' && kind != 'A') continue;
        const SymbolAddressMap* map = nullptr;
        if (scope == 'G')
            map = &globals;
        else if (scope == 'L' || scope == 'R')
            map = &locals;
        if (!map) continue;
        symbol.assign(line, at, end - at);
        auto it = map->find(symbol);
        if (it == map->end()) continue;
        address = it->second;
        const size_t offset = FoldOffset(address, std::string_view(line).substr(end));
        line.replace(at, end - at + offset, address);
        // Goes on behind the inserted address, so replaced text is not searched again. The line
        // may have become shorter or longer, which is why `end` no longer fits.
        search = at + address.size();
    }
    return line;
}
