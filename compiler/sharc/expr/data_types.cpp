/*
 * Derives data types from encoded symbols, hands out numbered compiler temporaries and turns
 * integer literals into assembler text. Source names are resolved through g_VariableMap, and the
 * second character of the symbol found there decides the type. Temporaries are entered in the same
 * map, while their counters live in g_ExprState_adsp, where they can be saved and put back as one
 * value.
 */
#include "sharc/expr/data_types.h"

#include <cstdint>

#include "compile_error.h"
#include "number_literals.h"
#include "port.h"
#include "sharc/expr/expr_state.h"
#include "sharc/program.h"

TempCounters_adsp SaveTempCounters_adsp() {
    return g_ExprState_adsp.temps;
}

// Puts back the declared counts along with those in use: when a dry run's text is thrown away its
// declaration lines go too, so the real compile has to declare the same temporaries again.
void RestoreTempCounters_adsp(const TempCounters_adsp& saved) {
    g_ExprState_adsp.temps = saved;
}

void ResetTempCounters_adsp() {
    g_ExprState_adsp.temps = TempCounters_adsp{};
}

int GetSymbolDataType_adsp(const std::string& symbol) {
    // The type letter is read in place: nearly every operand of every
    // expression asks.
    const std::string* resolved = &symbol;
    bool dataReference = symbol.rfind("@JGD", 0) == 0 || symbol.rfind("@JGB", 0) == 0;
    if (dataReference) {
        // The letter of such a symbol would always read J, so the type comes from the DATA entry
        // itself. The key runs from the ninth character through the first "]": "DATA[3][2]" there
        // looks up "DATA[3]".
        std::string key = symbol.size() > 8 ? symbol.substr(8) : std::string();
        size_t close = key.find(']');
        if (close != std::string::npos) key.erase(close + 1);
        auto it = g_VariableMap.find(key);
        if (it == g_VariableMap.end()) RaiseCompileError(16);
        resolved = &it->second;
    }
    char letter = resolved->size() > 1 ? (*resolved)[1] : '\0';
    switch (letter) {
    case 'J':
        return 2;
    case 'I':
        return 3;
    case 'L':
        return 4;
    case 'K':
        return 5;
    case 'D':
        return 6;
    case 'S':
        if (dataReference) return symbol.find("][") != std::string::npos ? 3 : 10;
        // An indexed string counts as INTEGER, a whole one as STRING; for a DATA string it takes a
        // second index.
        return symbol.find('[', 1) != std::string::npos ? 3 : 10;
    default:
        RaiseCompileError(9);
    }
}

int GetVariableDataType_adsp(const std::string& name) {
    size_t open = name.find('[');
    if (open == std::string::npos || open == 0) {
        // A name without an index: its symbol is read in place.
        auto it = g_VariableMap.find(name);
        if (it == g_VariableMap.end()) RaiseCompileError(10);
        return GetSymbolDataType_adsp(it->second);
    }
    std::string key = name, rest;
    if (open != std::string::npos && open > 0) {
        key = name.substr(0, open);
        rest = name.substr(open);
    }
    auto it = g_VariableMap.find(key);
    if (it == g_VariableMap.end()) RaiseCompileError(10);
    // The index goes back on because the string case depends on it: a STRING variable followed by
    // "[2]" gives 3, without it 10.
    return GetSymbolDataType_adsp(it->second + rest);
}

namespace {

std::string NewTemporary(int& inUse, int& declared, const char* prefix, const char* source,
                         std::string& declarations) {
    // The count in use never passes the count declared. With 3 declared and 1 in use, number 2 is
    // handed out again without a declaration line; with all 3 in use, number 4 is declared.
    if (inUse < declared) {
        ++inUse;
        return std::string(prefix) + source + std::to_string(inUse);
    }
    ++declared;
    ++inUse;
    std::string key = source + std::to_string(declared);
    std::string symbol = prefix + key;
    // Assigned, not inserted: after the counters are put back, the same number is declared again
    // and maps to the same symbol.
    g_VariableMap[key] = symbol;
    declarations += symbol;
    declarations += ";\n";
    return symbol;
}

} // namespace

std::string NewIntTemporary_adsp(std::string& declarations) {
    return NewTemporary(g_IntTempsInUse_adsp, g_IntTempsDeclared_adsp, "@ILN@LD@", "@TempInt", declarations);
}

std::string NewFloatTemporary_adsp(std::string& declarations) {
    return NewTemporary(g_FloatTempsInUse_adsp, g_FloatTempsDeclared_adsp, "@KLN@LD@", "@TempFloat",
                        declarations);
}

std::string NewDoubleTemporary_adsp(std::string& declarations) {
    return NewTemporary(g_DoubleTempsInUse_adsp, g_DoubleTempsDeclared_adsp, "@DLN@LD@", "@TempDouble",
                        declarations);
}

std::string FormatIntegerConstant_adsp(const std::string& literal) {
    // Most literals are a few decimal digits: read without the number scanner.
    uint32_t value = 0;
    if (ReadShortDecimal(literal, value)) return port::HexZero(value);
    if (literal.find('.') != std::string::npos) return literal;
    // H is tested before B, since B is also a hex digit: "0BH" contains both.
    if (literal.find('H') != std::string::npos) {
        value = ReadHexLiteral(literal, false);
    } else if (literal.find('B') != std::string::npos) {
        value = ReadBinaryLiteral(literal);
    } else {
        CheckDecimalLiteral(literal);
        double d = port::StrToDouble(literal);
        if (d > 2147483648.0 || d < -2147483648.0) RaiseCompileError(6);
        // 2147483648 passes the range check but does not fit an int32_t, so it is mapped by hand
        // to the bits of -2147483648. Negative values become two's complement.
        value = d >= 2147483648.0 ? 0x80000000u : static_cast<uint32_t>(static_cast<int32_t>(d));
    }
    return port::HexZero(value);
}

int IsFifoDataReference_adsp(const std::string& text) {
    if (text.rfind("DATA[", 0) != 0) return 0;
    // The whole text is the key, and an undeclared one gives 0 instead of an error.
    auto it = g_VariableMap.find(text);
    return it != g_VariableMap.end() && it->second.size() > 3 && it->second[3] == 'B' ? 1 : 0;
}

int DiffersFromCharacter(const std::string& text, char c) {
    return text.size() == 1 && text[0] == c ? 0 : 1;
}
