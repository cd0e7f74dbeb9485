// The value of one operation as the language defines it, for the tests that
// compare generated code with a C++ evaluation: 32-bit wrap, division toward
// zero (a quotient without a 32-bit result counts as 0).
#pragma once

#include <cstdint>

inline int32_t ApplyOperator_mibo(char op, int32_t a, int32_t b) {
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
    case '+':
        return static_cast<int32_t>(ua + ub);
    case '-':
        return static_cast<int32_t>(ua - ub);
    case '*':
        return static_cast<int32_t>(ua * ub);
    case '/':
        return b == 0 || (a == INT32_MIN && b == -1) ? 0 : a / b;
    case '&':
        return a & b;
    case '|':
        return a | b;
    default:
        return a ^ b;
    }
}
