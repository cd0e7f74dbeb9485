// Small helpers the built-in generators share.
#pragma once

#include <string>

namespace transputer {

// The value of the leading decimal digits (0 when there are none), held at
// 1000000000 so that a long digit run never wraps into the accepted range.
inline int LeadingDecimal(const std::string& text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value >= 100000000 ? 1000000000 : value * 10 + (c - '0');
    }
    return value;
}

// True when `text` calls a built-in: its code may take every register of
// the evaluation stack and workspace word 0.
bool CallsBuiltin(const std::string& text);

} // namespace transputer
