// Reading the numbers of operand texts and symbol maps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace transputer {

inline bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// The leading hexadecimal digits as an unsigned 32-bit value (wrapping).
uint32_t ReadHexPrefix(std::string_view text);
// A number with automatic base: decimal, or hexadecimal after "0x"; leading
// digits only, none gives 0; an optional "-".
int32_t ReadAutoBase(std::string_view text);
// The leading decimal digits (none: 0).
int32_t ReadDecimalPrefix(std::string_view text);

// The number stored under `name`; compile error `error` when missing.
int32_t LookupNumber(const std::unordered_map<std::string, std::string>& map, const std::string& name,
                     int error);
// The text stored under `name`; compile error `error` when missing.
const std::string& LookupText(const std::unordered_map<std::string, std::string>& map,
                              const std::string& name, int error);

// Calls f(line) for each line of `text` (cut at "\n"), empty ones included.
template <class F> void ForEachLine(std::string_view text, F&& f) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        f(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace transputer
