// Data-type codes of the TigerSHARC code generators (those of
// constant_types.h and 100 register quad) and the variables behind them.
#pragma once

#include "constant_types.h"

#include <cstdint>
#include <string>
#include <utility>

int GetSymbolDataType_tiger(const std::string& symbol);
int GetVariableDataType_tiger(const std::string& name);
// The constant rules every generator shares, under the TigerSHARC's names.
inline int CombineDataTypes_tiger(int first, int second) {
    return CombineDataTypes(first, second);
}
// The pair types 6, 7 and 8 take two registers.
inline bool IsPairType(int type) {
    return type == 6 || type == 7 || type == 8;
}
// A count, number or delay that goes to an integer register: a float or
// STRING value (and INT64 where `int64Too`) is error 54 at its line, not
// an internal error of the register code later on.
void RefuseNonIntegerValue_tiger(int type, bool int64Too = true);
// The literal test of the code generators; the assembler keeps its own
// IsNumericConstant_tiger, which also admits a leading "-".
inline bool IsPlainNumericConstant_tiger(const std::string& text) {
    return IsPlainNumericConstant(text);
}
inline std::string FormatConstant_tiger(std::string literal, int type) {
    return FormatConstant(std::move(literal), type);
}
inline double ParseConstantText_tiger(const std::string& text) {
    return ParseConstantText(text);
}
inline double SingleFloatValue_tiger(const std::string& text) {
    return SingleFloatValue(text);
}
inline std::string ConvertConstantType_tiger(const std::string& text, int targetType, int sourceType) {
    return ConvertConstantType(text, targetType, sourceType);
}
inline int32_t ConstantTextToInteger_tiger(const std::string& text, int type) {
    return ConstantTextToInteger(text, type);
}
using ReferenceTest_tiger = ArrayReferenceTest;
inline std::string GetArrayBaseName_tiger(const std::string& operand, int* isRegister,
                                          ReferenceTest_tiger isReference) {
    return GetArrayBaseName(operand, isRegister, isReference);
}

// The memory class named after "AT " (0 PM_LOCAL, 1 EM_LOCAL, 2 DM_LOCAL,
// 3 DRAM_EXTERN), -1 for none.
int GetMemoryClass_tiger(const std::string& line);
int IsRegisterVariable_tiger(const std::string& name);
int IsDataStructNumberFree_tiger(int number);
// 1 for the first file of the kind (X or J), 0 for the second: the one
// with more free registers, then more without a cached value.
int PickRegisterFile_tiger(int compute);
// Non-zero when the variable (source name or symbol) lives in a register.
int IsBoundToRegister_tiger(const std::string& variable, std::string& registerOperand);
