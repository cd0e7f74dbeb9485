#include "transputer/asm/operand_text.h"

#include "compile_error.h"

namespace transputer {

uint32_t ReadHexPrefix(std::string_view text) {
    uint32_t value = 0;
    for (char c : text) {
        if (!IsHexDigit(c)) break;
        const uint32_t digit = IsDecimalDigit(c) ? uint32_t(c - '0') : uint32_t((c | 0x20) - 'a' + 10);
        value = value * 16 + digit;
    }
    return value;
}

int32_t ReadDecimalPrefix(std::string_view text) {
    uint32_t value = 0;
    for (char c : text) {
        if (!IsDecimalDigit(c)) break;
        value = value * 10 + uint32_t(c - '0');
    }
    return static_cast<int32_t>(value);
}

int32_t ReadAutoBase(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    uint32_t value = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        value = ReadHexPrefix(text.substr(2));
    else
        value = static_cast<uint32_t>(ReadDecimalPrefix(text));
    return static_cast<int32_t>(negative ? 0u - value : value);
}

const std::string& LookupText(const std::unordered_map<std::string, std::string>& map,
                              const std::string& name, int error) {
    auto it = map.find(name);
    if (it == map.end()) RaiseCompileError(error);
    return it->second;
}

int32_t LookupNumber(const std::unordered_map<std::string, std::string>& map, const std::string& name,
                     int error) {
    return ReadAutoBase(LookupText(map, name, error));
}

} // namespace transputer
