#include "data_types.h"

#include "front/front_state.h"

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
    return port::FormatPrintfG(value, 90);
}

std::string FormatExtendedFloat(std::string literal) {
    const size_t h = literal.find('H');
    if (h != std::string::npos && h + 1 == literal.size()) {
        if (Contains(literal, ".")) RaiseCompileError(1);
        literal = std::to_string(static_cast<int32_t>(ReadHexLiteral(literal, false)));
    }
    const double d = port::StrToDouble(literal);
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
    if (word >> 31) {
        word = 0;
        if (exponentWord != 0) exponentWord += uint32_t{1} << 23;
    }
    uint32_t fractionWord = static_cast<uint32_t>(word);
    if (d < 0) fractionWord |= 0x80000000u;
    return port::HexZero(exponentWord) + "\t" + port::HexZero(fractionWord);
}

std::string FormatInt64(const std::string& literal) {
    size_t used = 0;
    int64_t value = 0;
    try {
        value = std::stoll(literal, &used, 10);
    } catch (const std::exception&) {
        value = 0;
    }
    const uint64_t u = static_cast<uint64_t>(value);
    if (value >= 0 && value <= 0xFFFFFFFFll) return "0\t00" + port::HexDigits(static_cast<uint32_t>(u));
    return port::HexZero(static_cast<uint32_t>(u >> 32)) + "\t" + port::HexZero(static_cast<uint32_t>(u));
}

std::string FormatInteger(const std::string& literal) {
    if (Contains(literal, ".")) return literal;
    uint32_t value = 0;
    if (Contains(literal, "H")) {
        value = ReadHexLiteral(literal, false);
    } else if (Contains(literal, "B")) {
        value = ReadBinaryLiteral(literal);
    } else {
        CheckDecimalLiteral(literal);
        const double d = port::StrToDouble(literal);
        if (!(d >= -2147483648.0 && d <= 2147483648.0)) RaiseCompileError(6);
        value = static_cast<uint32_t>(static_cast<int64_t>(d));
    }
    return port::HexZero(value);
}

} // namespace

double SingleFloatValue_tiger(const std::string& text) {
    return FloatOfBits(ReadHexWord(text));
}

int GetSymbolDataType_tiger(const std::string& symbolIn) {
    int isRegister = 0;
    std::string symbol = GetArrayBaseName_tiger(symbolIn, &isRegister, IsRegisterVariable_tiger);
    std::string structure;
    if (StartsWith(symbol, "@JGD") || StartsWith(symbol, "@JGB")) {
        std::string key = symbol.size() > 7 ? symbol.substr(7) : std::string();
        const size_t close = key.find(']');
        if (close != std::string::npos) key.resize(close + 1);
        auto it = g_VariableMap_tiger.find(key);
        if (it == g_VariableMap_tiger.end()) RaiseCompileError(16);
        structure = symbol;
        symbol = it->second;
    }
    if (symbol.size() < 2) RaiseCompileError(9);
    switch (symbol[1]) {
    case 'D':
        return 6;
    case 'F':
        return 7;
    case 'H':
        return 8;
    case 'I':
    case 'J':
    case 'L':
        return 3;
    case 'K':
        return 5;
    case 'S': {
        if (!structure.empty()) {
            const size_t at = structure.find("][");
            return at != std::string::npos && at > 0 ? 3 : 10;
        }
        const size_t at = symbol.find('[');
        return at != std::string::npos && at > 0 ? 3 : 10;
    }
    default:
        RaiseCompileError(9);
    }
}

int GetVariableDataType_tiger(const std::string& name) {
    std::string base = name, index;
    const size_t at = name.find('[');
    if (at != std::string::npos && at > 0) {
        base = name.substr(0, at);
        index = name.substr(at);
    }
    auto it = g_VariableMap_tiger.find(base);
    if (it == g_VariableMap_tiger.end()) RaiseCompileError(10);
    return GetSymbolDataType_tiger(it->second + index);
}

int CombineDataTypes_tiger(int first, int second) {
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

bool IsPlainNumericConstant_tiger(const std::string& textIn) {
    const std::string text = TrimLeadingBlanks(textIn);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    return !HasAnyOf(text, "()GIJKLMNOPQRSTUVWXYZ+-*/^&|%");
}

std::string FormatConstant_tiger(std::string literal, int type) {
    switch (type) {
    case 5: {
        const float f = static_cast<float>(port::StrToDouble(literal));
        return port::HexZero(std::bit_cast<uint32_t>(f));
    }
    case 7:
        return FormatExtendedFloat(std::move(literal));
    case 8:
        return FormatInt64(literal);
    default:
        return FormatInteger(literal);
    }
}

double ParseConstantText_tiger(const std::string& text) {
    if (text == "00\t00" || text == "00\t00H") return 0.0;
    const size_t tab = text.find('\t');
    const uint32_t first = ReadHexWord(text.substr(0, tab));
    uint32_t second = tab == std::string::npos ? 0 : ReadHexWord(text.substr(tab + 1));
    const uint64_t sign = second >> 31;
    second &= 0x7FFFFFFFu;
    const uint64_t exponent = (first >> 23) + 896;
    const uint64_t bits = (sign << 63) | ((exponent & 0x7FF) << 52) | (uint64_t{second} << 21);
    return std::bit_cast<double>(bits);
}

std::string ConvertConstantType_tiger(const std::string& text, int targetType, int sourceType) {
    if (targetType == sourceType) return text;
    switch (sourceType) {
    case 3:
        return FormatConstant_tiger(std::to_string(static_cast<int32_t>(ReadHexWord(text))), targetType);
    case 5:
        return FormatConstant_tiger(DecimalText(SingleFloatValue_tiger(text)), targetType);
    case 7:
        return FormatConstant_tiger(DecimalText(ParseConstantText_tiger(text)), targetType);
    default:
        RaiseCompileError(9);
    }
}

int32_t ConstantTextToInteger_tiger(const std::string& text, int type) {
    switch (type) {
    case 3:
        return static_cast<int32_t>(ReadHexWord(text));
    case 5:
        return TruncateToInt32(SingleFloatValue_tiger(text));
    case 7:
        return TruncateToInt32(ParseConstantText_tiger(text));
    default:
        RaiseCompileError(9);
    }
}

std::string GetArrayBaseName_tiger(const std::string& operand, int* isRegister,
                                   ReferenceTest_tiger isReference) {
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

int GetMemoryClass_tiger(const std::string& line) {
    const size_t at = line.find("AT ");
    if (at == std::string::npos || at == 0) return -1;
    const std::string text = RemoveBlanks(line.substr(at + 3));
    if (StartsWith(text, "PM_LOCAL")) return 0;
    if (StartsWith(text, "EM_LOCAL")) return 1;
    if (StartsWith(text, "DM_LOCAL")) return 2;
    if (StartsWith(text, "DRAM_EXTERN")) return 3;
    return -1;
}

int IsRegisterVariable_tiger(const std::string& nameIn) {
    std::string name = nameIn;
    if (!name.empty() && name[0] == '[') {
        int flag = 0;
        name = GetArrayBaseName_tiger(name, &flag, IsRegisterVariable_tiger);
    }
    if (name.size() > 6 && name[0] == '@' && name[4] == '@') return name[2] == 'R' ? 1 : 0;
    const size_t at = name.find('[');
    if (at != std::string::npos && at > 0) name.resize(at);
    auto it = g_VariableMap_tiger.find(name);
    return it != g_VariableMap_tiger.end() && it->second.size() > 2 && it->second[2] == 'R' ? 1 : 0;
}

int IsDataStructNumberFree_tiger(int number) {
    for (int i = 1; i <= g_DataStructCount_tiger; ++i)
        if (g_DataStructTable_tiger[i].number == number) return 0;
    return 1;
}
