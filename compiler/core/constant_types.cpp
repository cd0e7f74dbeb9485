/*
 * Turns source literals into the text that generated code carries, and that text back into
 * numbers. FormatConstant picks the formatter by type code, while ParseConstantText,
 * SingleFloatValue and Int64ConstantValue decode. ConvertConstantType joins both directions: it
 * decodes by the source type, writes a decimal literal and formats that for the target. Two-word
 * constants are split by a tab, and both directions must agree on the layout of the words.
 */
#include "constant_types.h"

#include "compile_error.h"
#include "number_literals.h"
#include "port.h"
#include "text_utils.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool HasAnyOf(const std::string& text, std::string_view set) {
    return text.find_first_of(set) != std::string::npos;
}

uint32_t ReadHexWord(const std::string& text) {
    return port::StrToUL32("0x" + text, 16);
}

double FloatOfBits(uint32_t bits) {
    return static_cast<double>(std::bit_cast<float>(bits));
}

std::string DecimalText(double value) {
    // 17 significant digits already bring a double back exactly, so 90 lose nothing on the way
    // through text.
    return port::FormatPrintfG(value, 90);
}

// The first word holds the exponent where a single float has it, the second the sign in bit 31 and
// 31 fraction bits. 1.5 gives 3F800000h and 40000000h; -1 gives 3F800000h and 80000000h.
std::string FormatExtendedFloat(std::string literal) {
    const size_t h = literal.find('H');
    if (h != std::string::npos && h + 1 == literal.size()) {
        if (Contains(literal, ".")) RaiseCompileError(1);
        // A hex literal is taken as a signed 32-bit integer, so FFFFFFFFh stands for -1.
        literal = std::to_string(static_cast<int32_t>(ReadHexLiteral(literal, false)));
    }
    const double d = port::StrToDouble(literal);
    // Also catches -0.0, which compares equal to 0.0, so a zero carries no sign.
    if (d == 0.0) return "00\t00";
    const uint64_t bits = std::bit_cast<uint64_t>(d);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint32_t exponentWord = 0;
    if (biased != 0) {
        const int e = biased - 1023;
        if (e > 127 || e < -127) RaiseCompileError(99);
        exponentWord = static_cast<uint32_t>(e + 127) << 23;
    }
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    // Round to nearest on the 21 bits that do not fit (half away from zero).
    uint64_t word = fraction >> 21;
    if ((fraction >> 20) & 1) ++word;
    // A fraction of all ones rounds up to 2^31, one bit too many: it becomes 0 and the exponent
    // goes up one step. This also keeps bit 31 free for the sign.
    if (word >> 31) {
        word = 0;
        if (exponentWord != 0) exponentWord += uint32_t{1} << 23;
    }
    uint32_t fractionWord = static_cast<uint32_t>(word);
    if (d < 0) fractionWord |= 0x80000000u;
    return port::HexZero(exponentWord) + "\t" + port::HexZero(fractionWord);
}

std::string FormatInt64(const std::string& literal) {
    return Int64ConstantText(ParseInt64Literal(literal));
}

std::string FormatInteger(const std::string& literal) {
    // Most literals are a few plain digits: read them without the float
    // parse, which gives the same value for up to nine digits.
    uint32_t value = 0;
    if (ReadShortDecimal(literal, value)) return port::HexZero(value);
    // A literal with a decimal point is passed on unchanged, not turned into hex.
    if (Contains(literal, ".")) return literal;
    // H is tested before B because B is also a hex digit: "0BH" must be read as hex.
    if (Contains(literal, "H")) {
        value = ReadHexLiteral(literal, false);
    } else if (Contains(literal, "B")) {
        value = ReadBinaryLiteral(literal);
    } else {
        CheckDecimalLiteral(literal);
        const double d = port::StrToDouble(literal);
        // Written as a negated range so that a NaN fails too. The upper end is included:
        // 2147483648 gives 80000000h, the same word as -2147483648.
        if (!(d >= -2147483648.0 && d <= 2147483648.0)) RaiseCompileError(6);
        // The step through int64_t is needed because converting a negative double straight to an
        // unsigned type is undefined.
        value = static_cast<uint32_t>(static_cast<int64_t>(d));
    }
    return port::HexZero(value);
}

} // namespace

std::string Int64ConstantText(int64_t value) {
    const uint64_t u = static_cast<uint64_t>(value);
    // Negative values must not come this way, as their high word is not zero: -1 gives FFFFFFFFh
    // twice, and 4294967296 gives 1 and 0.
    if (value >= 0 && value <= 0xFFFFFFFFll) return "0\t00" + port::HexDigits(static_cast<uint32_t>(u));
    return port::HexZero(static_cast<uint32_t>(u >> 32)) + "\t" + port::HexZero(static_cast<uint32_t>(u));
}

int64_t Int64ConstantValue(const std::string& text) {
    const size_t tab = text.find('\t');
    if (tab == std::string::npos) RaiseCompileError(1);
    const uint64_t high = ReadHexWord(text.substr(0, tab)), low = ReadHexWord(text.substr(tab + 1));
    return static_cast<int64_t>(high << 32 | low);
}

double SingleFloatValue(const std::string& text) {
    return FloatOfBits(ReadHexWord(text));
}

// Equal codes return before the check for known ones, so two equal unknown codes pass. Otherwise 1
// gives way to the other type, and the rest rank 6, 7, 5, 8, 3: 5 with 8 gives 5. Strings depend
// on the order: 10 with 3 gives 10, 3 with 10 raises error 1.
int CombineDataTypes(int first, int second) {
    if (first == second) return first;
    auto known = [](int t) { return t == 1 || t == 3 || t == 5 || t == 6 || t == 7 || t == 8 || t == 10; };
    if (!known(first) || !known(second)) RaiseCompileError(1);
    if (first == 10) {
        if (second == 1 || second == 3) return 10;
        RaiseCompileError(1);
    }
    if (second == 10) RaiseCompileError(1);
    if (first == 1) return second;
    if (second == 1) return first;
    if (first == 6 || second == 6) return 6;
    if (first == 7 || second == 7) return 7;
    if (first == 5 || second == 5) return 5;
    return 8; // 3 with 8
}

bool IsPlainNumericConstant(const std::string& textIn) {
    const std::string text = TrimLeadingBlanks(textIn);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    // H is left out of the set so that hex literals pass. "1E5" passes as well, but "1E+5" fails
    // on its sign.
    return !HasAnyOf(text, "()GIJKLMNOPQRSTUVWXYZ+-*/^&|%");
}

std::string FormatConstant(std::string literal, int type) {
    switch (type) {
    case 5: {
        const float f = static_cast<float>(port::StrToDouble(literal));
        return port::HexZero(std::bit_cast<uint32_t>(f));
    }
    case 7:
        return FormatExtendedFloat(std::move(literal));
    case 8:
        return FormatInt64(literal);
    // Types without a case of their own, 1, 6 and 10 among them, take the integer path.
    default:
        return FormatInteger(literal);
    }
}

double ParseConstantText(const std::string& text) {
    // Tested as text because the formula below has no zero: two zero words would give 2^-127.
    if (text == "00\t00" || text == "00\t00H") return 0.0;
    const size_t tab = text.find('\t');
    const uint32_t first = ReadHexWord(text.substr(0, tab));
    uint32_t second = tab == std::string::npos ? 0 : ReadHexWord(text.substr(tab + 1));
    const uint64_t sign = second >> 31;
    second &= 0x7FFFFFFFu;
    // Moves the exponent from the single-float bias 127 to the double bias 1023. For 1.5 the first
    // word gives 127, and 127 + 896 = 1023, which is exponent 0.
    const uint64_t exponent = (first >> 23) + 896;
    const uint64_t bits = (sign << 63) | ((exponent & 0x7FF) << 52) | (uint64_t{second} << 21);
    return std::bit_cast<double>(bits);
}

std::string ConvertConstantType(const std::string& text, int targetType, int sourceType) {
    // Comes before the check of the source type, so any code converted to itself returns its text
    // unchanged.
    if (targetType == sourceType) return text;
    switch (sourceType) {
    case 3:
        // The word is read as signed, so FFFFFFFFh reaches the formatter as "-1".
        return FormatConstant(std::to_string(static_cast<int32_t>(ReadHexWord(text))), targetType);
    case 5:
        return FormatConstant(DecimalText(SingleFloatValue(text)), targetType);
    case 7:
        return FormatConstant(DecimalText(ParseConstantText(text)), targetType);
    case 8:
        // An INTEGER target takes only a value in its range (error 6 else).
        return FormatConstant(std::to_string(Int64ConstantValue(text)), targetType);
    default:
        RaiseCompileError(9);
    }
}

int32_t ConstantTextToInteger(const std::string& text, int type) {
    switch (type) {
    case 3:
        return static_cast<int32_t>(ReadHexWord(text));
    case 5:
        return TruncateToInt32(SingleFloatValue(text));
    case 7:
        return TruncateToInt32(ParseConstantText(text));
    default:
        RaiseCompileError(9);
    }
}

// Both pointers are used unchecked and must be valid. "[X]" gives "X" and sets *isRegister to 1
// only if the test accepts "X"; otherwise the brackets stay and the flag is 0.
std::string GetArrayBaseName(const std::string& operand, int* isRegister, ArrayReferenceTest isReference) {
    *isRegister = 0;
    if (operand.size() >= 2 && operand.front() == '[' && operand.rfind(']') == operand.size() - 1) {
        const std::string inner = operand.substr(1, operand.size() - 2);
        if (isReference(inner)) {
            *isRegister = 1;
            return inner;
        }
    }
    return operand;
}
