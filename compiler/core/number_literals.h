// Number literals of the source language as every code generator reads
// them: decimal, "...H" hexadecimal and "...B" binary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// 32-bit value of a number literal (no range check). Error 8.
int ParseNumberLiteral(const std::string& literal);
// 1 when the text is a plain number (blanks ignored, one leading "-").
int IsNumericConstant(std::string_view text);

// The pieces a target's own literal formatting builds on.
// A hexadecimal literal "...H": the checks (error 8) and the 32-bit value.
// With `upperCaseForSign` a negative literal's digits are found after
// upper-casing it.
uint32_t ReadHexLiteral(const std::string& literal, bool upperCaseForSign);
// A binary literal "...B": the checks (error 8) and the value.
uint32_t ReadBinaryLiteral(const std::string& literal);
// A literal of one to nine decimal digits, the common case, read without
// floating point; false, value untouched, for any other text.
bool ReadShortDecimal(std::string_view literal, uint32_t& value);
// A decimal literal with no letter but "E": error 8 otherwise.
void CheckDecimalLiteral(const std::string& literal);
// Folds two float constants of an expression: error 99 when there is no
// result (a division by zero, 0 to a negative power, not a number or too
// large), 54 for the integer-only operators "&", "|" and "%", 1 for others.
double FoldFloatConstants(double a, double b, char op);
// What a 32-bit integer fold does where 32 bits hold no result.
struct Int32FoldRules {
    // A power below -2^31 gives -2^31 instead of its low 32 bits (error 99
    // from -9.2e18 down).
    bool powerBelowRangeSaturates = false;
};
// Folds two integer constants of an expression: "+", "-", "*" and "/" wrap
// (-2^31 / -1 is -2^31, as at run time on every target),
// error 99 for a zero divisor or a power of 2^31 or more, 1 for an
// operator other than "+-*/^&|%" ("%" is exclusive or).
int32_t FoldInt32Constants(int32_t a, int32_t b, char op, Int32FoldRules rules);
// The 64-bit value of a number literal: decimal (up to 2^63, which wraps
// to -2^63 as 2^31 does in 32 bits), "...H" and "...B" of up to 64 bits, or
// a float truncated toward zero. Error 6 outside that range, 8 for letters
// that do not belong to the form.
int64_t ParseInt64Literal(const std::string& literal);
// Folds two INT64 constants: "+", "-" and "*" wrap in 64 bits (-2^63 / -1
// is -2^63), error 99 for a zero divisor or a power of zero to a negative
// exponent, 1 for an operator other than "+-*/^&|%" ("%" is exclusive or).
int64_t FoldInt64Constants(int64_t a, int64_t b, char op);
// A folded value as a constant token's text: "80000000H" for -2^31, else the
// magnitude in decimal with `negative` set for a value below zero.
std::string Int32ConstantText(int32_t value, bool& negative);
// Whether C1 OP C2 may be folded behind the operator P of the same level:
// only where P (C1 OP C2) equals (P C1) OP C2 in the left-to-right chain.
bool SameLevelAllowsFold(const std::string& p, const std::string& op);
// Binding strength of an expression operator: 1000 for "^", 100 for "*" and
// "/", 10 for "+", "-", "&", "|" and "%". Error 1 for any other text.
int OperatorPrecedence(const std::string& op);
// C-style truncation to 32 bits that saturates instead of being undefined.
int32_t TruncateToInt32(double value);
