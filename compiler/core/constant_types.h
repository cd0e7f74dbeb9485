// Data-type codes of the code generators and the form in which generated
// code carries a constant: 1 untyped, 3 integer, 5 single float, 6 DOUBLE,
// 7 extended float in a register pair, 8 INT64, 10 string.
#pragma once

#include <cstdint>
#include <string>

// The type of a mixed operation; error 1 for unknown types or a string
// with anything but an integer.
int CombineDataTypes(int first, int second);
// The literal test of the code generators: starts with a digit and holds no
// operator or letter past F. (IsNumericConstant also admits a leading "-".)
bool IsPlainNumericConstant(const std::string& text);
// The constant as the generated code carries it ("0a", "03f800000",
// "040000000\t00"). Errors 1, 6, 8, 99.
std::string FormatConstant(std::string literal, int type);
// The INT64 constant text of a value: high word, a tab, low word, each
// beginning with a digit ("0\t00" and the digits for 0 to 4294967295).
std::string Int64ConstantText(int64_t value);
// The value of an INT64 constant text (error 1 for a text of one word).
int64_t Int64ConstantValue(const std::string& text);
// The value of an extended-float constant text (two words, or one).
double ParseConstantText(const std::string& text);
// The value of a single-float constant, written as its IEEE bit pattern in hex.
double SingleFloatValue(const std::string& text);
// The constant text of another type; error 9 for a source type other than
// 3, 5, 7 and 8.
std::string ConvertConstantType(const std::string& text, int targetType, int sourceType);
// The 32-bit integer of a constant text of type 3, 5 or 7 (error 9 else).
int32_t ConstantTextToInteger(const std::string& text, int type);
// "[X]" becomes X when the build's reference test takes X (the TigerSHARC's
// register variables, the Mibo's BYREF parameters); other texts stay.
using ArrayReferenceTest = int (*)(const std::string& name);
std::string GetArrayBaseName(const std::string& operand, int* isRegister, ArrayReferenceTest isReference);
