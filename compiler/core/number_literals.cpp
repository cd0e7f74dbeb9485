/*
 * Reads number literals into 32-bit and 64-bit values and folds pairs of constants while
 * compiling. ParseNumberLiteral and ParseInt64Literal choose the form of a literal from the
 * characters in it and hand it to the reader for that form, while the Fold functions take values
 * already read and one operator character. Bad input ends in RaiseCompileError, and the code after
 * such a call relies on it not returning. The functions share no state, so they can be called in
 * any order.
 */
#include "number_literals.h"

#include <cmath>

#include "asm_text.h"
#include "compile_error.h"
#include "port.h"
#include "text_utils.h"

uint32_t ReadHexLiteral(const std::string& literal, bool upperCaseForSign) {
    if (literal.find('H') != literal.size() - 1) RaiseCompileError(8);
    if (literal.find_first_of("GIJKLMNOPQRSTUVWXYZ") != std::string::npos) RaiseCompileError(8);
    // With a sign, the text from the first nonzero digit on is passed on with its H still
    // attached: "-0FFH" becomes "-0xFFH". Without a sign the H is cut off first.
    if (literal.find('-') != std::string::npos) {
        std::string text = upperCaseForSign ? port::ToUpperAscii(literal) : literal;
        size_t first = text.find_first_of("123456789ABCDEF");
        return ParseHexUnsigned("-0x" + (first == std::string::npos ? text : text.substr(first)));
    }
    return ParseHexUnsigned("0x" + literal.substr(0, literal.size() - 1));
}

uint32_t ReadBinaryLiteral(const std::string& literal) {
    if (literal.find('B') != literal.size() - 1) RaiseCompileError(8);
    if (literal.find_first_of("23456789ACDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) RaiseCompileError(8);
    // "101B" loses its B and is read in base 2, which gives 5.
    return port::StrToUL32(literal.substr(0, literal.size() - 1), 2);
}

bool ReadShortDecimal(std::string_view literal, uint32_t& value) {
    // Nine digits reach at most 999999999, which fits 32 bits, so the loop needs no overflow
    // check. The sum is built in a local, so a bad character leaves `value` as it was.
    if (literal.empty() || literal.size() > 9) return false;
    uint32_t v = 0;
    for (char c : literal) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    value = v;
    return true;
}

void CheckDecimalLiteral(const std::string& literal) {
    if (literal.find_first_of("ABCDFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) RaiseCompileError(8);
}

int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    // Values from 2^31 up to just below 2^32 keep their bit pattern, so 4294967295 gives -1. From
    // 2^32 on the result is INT32_MAX.
    if (value >= 2147483648.0)
        return value >= 4294967296.0 ? INT32_MAX : static_cast<int32_t>(static_cast<uint32_t>(value));
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int ParseNumberLiteral(const std::string& literal) {
    if (literal.find('.') != std::string::npos) return TruncateToInt32(port::StrToDouble(literal));
    // H has to be tested before B, because B is also a hexadecimal digit: "0BH" is 11, not a
    // binary literal.
    if (literal.find('H') != std::string::npos) return static_cast<int32_t>(ReadHexLiteral(literal, true));
    if (literal.find('B') != std::string::npos) return static_cast<int32_t>(ReadBinaryLiteral(literal));
    CheckDecimalLiteral(literal);
    return TruncateToInt32(port::StrToDouble(literal));
}

int IsNumericConstant(std::string_view text) {
    // Read as if without its blanks: one "-", a digit, then none of the
    // letters and operators.
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && text[i] == ' ')
            ++i;
    };
    skipBlanks();
    if (i < text.size() && text[i] == '-') {
        ++i;
        skipBlanks();
    }
    if (i == text.size() || text[i] < '0' || text[i] > '9') return 0;
    // The letters A to H stay allowed for hexadecimal digits, the suffixes and the exponent.
    // "0FFH" therefore counts as a number, while "1E-3" does not because of its minus.
    static constexpr CharSet kNotInNumber("IJKLMNOPQRSTUVWXYZ+-*/()&|^%");
    return kNotInNumber.FindIn(text, i + 1) == std::string_view::npos ? 1 : 0;
}

int32_t FoldInt32Constants(int32_t a, int32_t b, char op, Int32FoldRules rules) {
    switch (op) {
    case '+':
        return port::WrapAdd(a, b);
    case '-':
        return port::WrapSub(a, b);
    case '*':
        return port::WrapMul(a, b);
    case '/':
        if (b == 0) RaiseCompileError(99);
        return port::WrapDiv(a, b);
    case '^': {
        const double p = std::pow(static_cast<double>(a), static_cast<double>(b));
        // Zero to a negative power comes out of pow as infinity and is refused here too. A
        // fraction is cut later, so 2^-1 folds to 0.
        if (std::isnan(p) || p >= 2147483648.0) RaiseCompileError(99);
        if (p < -2147483648.0) {
            if (rules.powerBelowRangeSaturates) return INT32_MIN;
            // The limit lies just above -2^63, so the cast to int64_t below stays defined. (-3)^21
            // is -10460353203, whose low 32 bits give -1870418611.
            if (p <= -9.2e18) RaiseCompileError(99);
        }
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(p)));
    }
    case '&':
        return a & b;
    case '|':
        return a | b;
    case '%':
        return a ^ b;
    default:
        RaiseCompileError(1);
    }
}

int64_t ParseInt64Literal(const std::string& literalIn) {
    const bool negative = !literalIn.empty() && literalIn[0] == '-';
    const std::string literal = negative ? literalIn.substr(1) : literalIn;
    if (literal.empty()) RaiseCompileError(8);
    uint64_t magnitude = 0;
    // Does no check of its own on the characters, so each branch has to refuse foreign ones before
    // calling it.
    const auto digits = [&](const std::string& text, unsigned base) {
        uint64_t v = 0;
        for (const char c : text) {
            const unsigned d =
                c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10);
            // Tests before multiplying whether v * base + d would still fit 64 bits.
            if (v > (UINT64_MAX - d) / base) RaiseCompileError(6);
            v = v * base + d;
        }
        return v;
    };
    // The test of the last character keeps a hexadecimal literal with the digit E, such as "1EH",
    // out of the float branch.
    if (literal.find('.') != std::string::npos ||
        (literal.back() != 'H' && literal.find_first_of("Ee") != std::string::npos)) {
        CheckDecimalLiteral(literal);
        const double d = std::trunc(port::StrToDouble(literal));
        // Written as a negated range test so that a NaN is refused as well.
        if (!(d < 9223372036854775808.0 && d > -9223372036854775808.0)) RaiseCompileError(6);
        magnitude = static_cast<uint64_t>(d);
    } else if (literal.find('H') != std::string::npos) {
        if (literal.find('H') != literal.size() - 1 ||
            literal.find_first_not_of("0123456789ABCDEFH") != std::string::npos)
            RaiseCompileError(8);
        magnitude = digits(literal.substr(0, literal.size() - 1), 16);
        // All 64 bits are the value's, as all 32 are in the 32-bit form.
        return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
    } else if (literal.find('B') != std::string::npos) {
        if (literal.find('B') != literal.size() - 1 || literal.find_first_not_of("01B") != std::string::npos)
            RaiseCompileError(8);
        magnitude = digits(literal.substr(0, literal.size() - 1), 2);
        return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
    } else {
        if (literal.find_first_not_of("0123456789") != std::string::npos) RaiseCompileError(8);
        magnitude = digits(literal, 10);
        if (magnitude > uint64_t{1} << 63) RaiseCompileError(6);
    }
    return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

int64_t FoldInt64Constants(int64_t a, int64_t b, char op) {
    // In unsigned arithmetic, which wraps without undefined behaviour.
    const uint64_t x = static_cast<uint64_t>(a), y = static_cast<uint64_t>(b);
    switch (op) {
    case '+':
        return static_cast<int64_t>(x + y);
    case '-':
        return static_cast<int64_t>(x - y);
    case '*':
        return static_cast<int64_t>(x * y);
    case '/':
        if (b == 0) RaiseCompileError(99);
        // The quotient 2^63 does not fit, and the plain division would be undefined behaviour.
        if (a == INT64_MIN && b == -1) return INT64_MIN;
        return a / b;
    case '^': {
        if (b < 0) {
            if (a == 0) RaiseCompileError(99);
            // 1 / a^n truncated toward zero.
            return a == 1 ? 1 : a == -1 ? ((y & 1) ? -1 : 1) : 0;
        }
        uint64_t result = 1, base = x;
        // Square and multiply: for 3^5 the bits 101 take the factors 3 and 81, giving 243.
        // Overflow wraps modulo 2^64.
        for (uint64_t n = y; n; n >>= 1) {
            if (n & 1) result *= base;
            base *= base;
        }
        return static_cast<int64_t>(result);
    }
    case '&':
        return a & b;
    case '|':
        return a | b;
    case '%':
        return a ^ b;
    default:
        RaiseCompileError(1);
    }
}

std::string Int32ConstantText(int32_t value, bool& negative) {
    negative = false;
    // The magnitude 2147483648 does not fit a positive 32-bit value, so the bit pattern is written
    // in hexadecimal and `negative` stays false.
    if (value == INT32_MIN) return "80000000H";
    negative = value < 0;
    return std::to_string(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
}

bool SameLevelAllowsFold(const std::string& p, const std::string& op) {
    // A + 3 - 2 equals A + (3 - 2), but A - 3 - 2 is not A - (3 - 2), so nothing folds behind a
    // minus. Behind "*" a "/" is excluded because integer division truncates: 2 * 7 / 2 is 7, 2 *
    // (7 / 2) is 6.
    if (p == "+") return op == "+" || op == "-";
    return p == op && (op == "*" || op == "&" || op == "|" || op == "%");
}

double FoldFloatConstants(double a, double b, char op) {
    double v = 0;
    switch (op) {
    case '+':
        v = a + b;
        break;
    case '-':
        v = a - b;
        break;
    case '*':
        v = a * b;
        break;
    case '/':
        if (b == 0) RaiseCompileError(99);
        v = a / b;
        break;
    case '^':
        if (a == 0 && b < 0) RaiseCompileError(99);
        v = std::pow(a, b);
        break;
    case '&':
    case '|':
    case '%':
        RaiseCompileError(54);
    default:
        RaiseCompileError(1);
    }
    // Catches overflow to infinity and powers without a real result, such as -1 to the power 0.5.
    if (std::isnan(v) || std::isinf(v)) RaiseCompileError(99);
    return v;
}

int OperatorPrecedence(const std::string& op) {
    if (op == "^") return 1000;
    if (op == "*" || op == "/") return 100;
    if (op.find_first_of("+-&|%") != std::string::npos) return 10;
    RaiseCompileError(1);
}
