#include "asm/symbol_subst.h"
#include "port.h"

#include "front/front_state.h"
#include "text_utils.h"

#include <cctype>
#include <cstdio>

namespace {

bool IsSymbolEnd(char c) {
    return c == ')' || c == ' ' || c == ',' || c == '+';
}
bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Folds a "+offset" (hexadecimal) behind a symbol into its address. On success
// `tail` loses the offset and `address` becomes "0" + the sum.
bool FoldOffset(std::string& address, std::string& tail) {
    size_t p = tail.find_first_not_of(' ');
    if (p == std::string::npos || tail[p] != '+') return false;
    size_t start = tail.find_first_not_of(' ', p + 1);
    if (start == std::string::npos || !std::isdigit(static_cast<unsigned char>(tail[start]))) return false;
    size_t end = start;
    while (end < tail.size() && IsHexDigit(tail[end]))
        ++end;
    // "+3X" or "+2R" is no constant offset.
    if (end < tail.size() && std::isalnum(static_cast<unsigned char>(tail[end]))) return false;
    unsigned long base = std::strtoul(address.c_str(), nullptr, 16);
    unsigned long offset = std::strtoul(tail.substr(start, end - start).c_str(), nullptr, 16);
    address = port::HexZero(static_cast<uint32_t>(base + offset));
    tail.erase(0, end);
    return true;
}

} // namespace

std::string SubstituteSymbolAddresses_adsp(const std::string& input) {
    std::string line = input;
    size_t search = 0;
    while (true) {
        size_t at = line.find('@', search);
        if (at == std::string::npos || line.find('@', at + 1) == std::string::npos) break;
        size_t end = at + 1;
        while (end < line.size() && !IsSymbolEnd(line[end]))
            ++end;
        std::string symbol = line.substr(at, end - at);
        search = end;
        if (symbol.size() < 4) continue;
        char scope = symbol[2];
        char kind = symbol[3];
        if (kind != 'N' && kind != 'A') continue;
        const SymbolMap_adsp* map = nullptr;
        if (scope == 'G')
            map = &g_GlobalAddressMap;
        else if (scope == 'L' || scope == 'R')
            map = &g_LocalAddressMap;
        if (!map) continue;
        auto it = map->find(symbol);
        if (it == map->end()) continue;
        std::string address = it->second;
        std::string tail = line.substr(end);
        FoldOffset(address, tail);
        line = line.substr(0, at) + address + tail;
        search = at + address.size();
    }
    return line;
}
