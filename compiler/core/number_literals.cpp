#include "number_literals.h"

#include <cmath>

#include "compile_error.h"
#include "port.h"
#include "text_utils.h"

namespace {

// Digits of `text` in `base` as the 32-bit strtoul reads them: stops at the
// first foreign character, saturates at 0xFFFFFFFF; a leading "-" negates
// modulo 2^32 unless the value saturated.
uint32_t ReadUnsigned(const std::string& text, int base) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (base == 16 && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    uint64_t value = 0;
    bool saturated = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'z' ? c - 'a' + 10
                    : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                           : 99;
        if (digit >= base) break;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull) {
            saturated = true;
            value = 0xFFFFFFFFull;
        }
    }
    uint32_t result = static_cast<uint32_t>(value);
    if (negative && !saturated) result = 0u - result;
    return result;
}

} // namespace

uint32_t ReadHexLiteral(const std::string& literal, bool upperCaseForSign) {
    if (literal.find('H') != literal.size() - 1) RaiseCompileError(8);
    if (literal.find_first_of("GIJKLMNOPQRSTUVWXYZ") != std::string::npos) RaiseCompileError(8);
    if (literal.find('-') != std::string::npos) {
        std::string text = upperCaseForSign ? port::ToUpperAscii(literal) : literal;
        size_t first = text.find_first_of("123456789ABCDEF");
        return ReadUnsigned("-0x" + (first == std::string::npos ? text : text.substr(first)), 16);
    }
    return ReadUnsigned("0x" + literal.substr(0, literal.size() - 1), 16);
}

uint32_t ReadBinaryLiteral(const std::string& literal) {
    if (literal.find('B') != literal.size() - 1) RaiseCompileError(8);
    if (literal.find_first_of("23456789ACDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) RaiseCompileError(8);
    return ReadUnsigned(literal.substr(0, literal.size() - 1), 2);
}

void CheckDecimalLiteral(const std::string& literal) {
    if (literal.find_first_of("ABCDFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) RaiseCompileError(8);
}

int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0)
        return value >= 4294967296.0 ? INT32_MAX : static_cast<int32_t>(static_cast<uint32_t>(value));
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int ParseNumberLiteral(const std::string& literal) {
    if (literal.find('.') != std::string::npos) return TruncateToInt32(port::StrToDouble(literal));
    if (literal.find('H') != std::string::npos) return static_cast<int32_t>(ReadHexLiteral(literal, true));
    if (literal.find('B') != std::string::npos) return static_cast<int32_t>(ReadBinaryLiteral(literal));
    CheckDecimalLiteral(literal);
    return TruncateToInt32(port::StrToDouble(literal));
}

int IsNumericConstant(const std::string& text) {
    if (text.empty()) return 0;
    std::string t = RemoveBlanks(text);
    if (t.empty()) return 0;
    if (t[0] == '-') t.erase(0, 1);
    if (t.empty() || t[0] < '0' || t[0] > '9') return 0;
    return t.find_first_of("IJKLMNOPQRSTUVWXYZ+-*/()&|^%") == std::string::npos ? 1 : 0;
}
