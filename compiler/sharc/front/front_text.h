// Small text tests of the front end's own passes.
#pragma once

#include "text_utils.h"

#include <string>
#include <string_view>

namespace front {

using ::Contains;
using ::StartsWith;

// Letters, digits, "_" and "@": the characters of a name.
inline bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@';
}

// First occurrence of `word` that is not part of a longer name, or npos.
inline size_t FindWord(std::string_view text, std::string_view word, size_t from = 0) {
    for (size_t p = text.find(word, from); p != text.npos; p = text.find(word, p + 1)) {
        const bool before = p == 0 || !IsNameChar(text[p - 1]);
        const size_t end = p + word.size();
        const bool after = end == text.size() || !IsNameChar(text[end]);
        if (before && after) return p;
    }
    return text.npos;
}

// "0" followed by lower-case hexadecimal digits: line numbers and computed
// numbers in generated code (31 -> 01f).
std::string LineText(long value);

} // namespace front
