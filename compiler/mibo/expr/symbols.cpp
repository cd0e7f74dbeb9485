/*
 * Answers questions about variables by looking their names up in g_VariableMap_mibo and reading
 * fixed positions of the encoded symbol found there, and hands out names for temporaries and jump
 * labels. A source name goes through GetVariableDataType_mibo, which maps it and passes the
 * encoded name on to GetDataTypeCode_mibo. The temporaries share two counters, one for those in
 * use and one for those declared, so a declared name can be used again without a second
 * declaration.
 */
#include "mibo/expr/symbols.h"

#include "compile_error.h"
#include "constant_types.h"
#include "mibo/emit/emit_state.h"
#include "mibo/expr/expr_state.h"
#include "mibo/front/front_state.h"
#include "port.h"
#include "text_utils.h"

namespace {

int ReferenceTest(const std::string& name) {
    std::string text = name;
    return IsReferenceVariable_mibo(text);
}

bool IsEncodedName(const std::string& text) {
    return text.size() > 6 && text[0] == '@' && text[4] == '@';
}

} // namespace

int GetDataTypeCode_mibo(const std::string& encodedName) {
    int isReference = 0;
    std::string name = GetArrayBaseName(encodedName, &isReference, ReferenceTest);
    if (StartsWith(name, "@JGD") || StartsWith(name, "@JGB")) {
        // The map key of a DATA array starts at position 7 and ends with the first "]":
        // "@JGD@2@DATA[3][5]" gives "DATA[3]".
        std::string element = name.size() > 7 ? name.substr(7) : std::string();
        const size_t close = element.find(']');
        if (close != std::string::npos) element.resize(close + 1);
        auto it = g_VariableMap_mibo.find(element);
        if (it == g_VariableMap_mibo.end()) RaiseCompileError(16);
        name = it->second;
    }
    if (name.size() < 2) RaiseCompileError(9);
    switch (name[1]) {
    case 'I':
    case 'J':
    case 'L':
        return 3;
    default:
        RaiseCompileError(9);
    }
}

int GetVariableDataType_mibo(const std::string& reference) {
    std::string name = reference;
    std::string index;
    const size_t open = reference.find('[', 1);
    if (open != std::string::npos) {
        name = reference.substr(0, open);
        index = reference.substr(open);
    }
    auto it = g_VariableMap_mibo.find(name);
    if (it == g_VariableMap_mibo.end()) RaiseCompileError(10);
    return GetDataTypeCode_mibo(it->second + index);
}

int32_t ParseSignedConstant(const std::string& text, int type) {
    const bool negative = StartsWith(text, "-");
    const int32_t value = ConstantTextToInteger(negative ? text.substr(1) : text, type);
    return negative ? port::WrapNeg(value) : value;
}

std::string NewTempIntVariable_mibo() {
    auto name = [](int n) {
        return std::string(g_StackLocalsMode ? "@ISN@2_" : "@ILN@2_") +
               static_cast<char>('0' + g_CurrentProcessDigit) + "_@@TempInt" + std::to_string(n);
    };
    // A number up to the declared count already has its line and its map entry, so only the use
    // counter moves. Past that both counters rise, and the map entry lets later lookups of
    // "@TempInt1" succeed.
    if (g_IntTempsInUse_mibo < g_IntTempsDeclared_mibo) return name(++g_IntTempsInUse_mibo);
    ++g_IntTempsInUse_mibo;
    const int n = ++g_IntTempsDeclared_mibo;
    std::string full = name(n);
    g_VariableMap_mibo["@TempInt" + std::to_string(n)] = full;
    Instructions_mibo().AppendTextLine(full);
    return full;
}

std::string NewInternalJumpLabel_mibo() {
    return std::string("MA_") + static_cast<char>('0' + g_CurrentProcessDigit) + "_SPRUNGINTERN" +
           std::to_string(g_InternalLabelCounter_mibo++);
}

int IsReferenceVariable_mibo(std::string& variable) {
    // Only a bracketed text is rewritten, in the caller's own string; a caller that still needs
    // the brackets passes a copy.
    if (StartsWith(variable, "[")) {
        int isReference = 0;
        variable = GetArrayBaseName(variable, &isReference, ReferenceTest);
    }
    if (IsEncodedName(variable)) return variable[2] == 'R' ? 1 : 0;
    std::string name = variable;
    const size_t open = variable.find('[');
    if (open != std::string::npos && open >= 1) name.resize(open);
    auto it = g_VariableMap_mibo.find(name);
    return it != g_VariableMap_mibo.end() && it->second.size() > 2 && it->second[2] == 'R' ? 1 : 0;
}

int IsDataNumberFree_mibo(int32_t number) {
    // The table is read from index 1, so the count itself is the last index.
    for (int i = 1; i <= g_DataStructCount_mibo; ++i)
        if (g_DataStructTable_mibo[static_cast<size_t>(i)].number == number) return 0;
    return 1;
}
