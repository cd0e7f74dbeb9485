// Data-type codes of the TigerSHARC code generators and the assembler form
// of constants: 3 integer, 5 single float, 6 DOUBLE, 7 extended float in a
// register pair, 8 INT64, 10 string, 100 register quad, 1 untyped.
#pragma once

#include <cstdint>
#include <string>

int GetSymbolDataType_tiger(const std::string& symbol);
int GetVariableDataType_tiger(const std::string& name);
int CombineDataTypes_tiger(int first, int second);
// The numeric-literal test of the code generators (the assembler has its own
// IsNumericConstant_tiger, which also admits a leading "-").
// The literal test of the code generators; the assembler keeps its own
// IsNumericConstant_tiger, which also admits a leading "-".
bool IsPlainNumericConstant_tiger(const std::string& text);
// The constant as the generated code carries it ("0a", "03f800000",
// "040000000\t00"). Errors 1, 6, 8, 99.
std::string FormatConstant_tiger(std::string literal, int type);
double ParseConstantText_tiger(const std::string& text);
// The value of a single-float constant, written as its IEEE bit pattern in hex.
double SingleFloatValue_tiger(const std::string& text);
std::string ConvertConstantType_tiger(const std::string& text, int targetType, int sourceType);
int32_t ConstantTextToInteger_tiger(const std::string& text, int type);
// "[X]" becomes X when the build's reference test takes X (the TigerSHARC's
// register variables, the Mibo's BYREF parameters); other texts stay.
using ReferenceTest_tiger = int (*)(const std::string& name);
std::string GetArrayBaseName_tiger(const std::string& operand, int* isRegister,
                                   ReferenceTest_tiger isReference);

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
