// String literals leave the program text early: each quoted string becomes
// "@TEXT@n" and its decoded text goes into g_StringLiteralTable, so blank
// removal, upper-casing and splitting never touch it.
#pragma once

#include "build_request.h"
#include "core_types.h"

#include <string>
#include <vector>

// Decoded literals of the build; "@TEXT@n" refers to entry n. Emptied at the
// start of every build.
extern StringArray& g_StringLiteralTable;

// The token of a name that refers to a literal ("@TEXT@n", n decimal):
// with `wantText` the literal's text, otherwise the one character's code as
// "0" + lower-case hex, reported as a string used as a value when `warn`.
// Error 8 when "@TEXT@" is not at the start, n is not an entry of the table,
// or a value is wanted of a literal that is not one character long.
std::string StringLiteralToken(const BuildContext& context, const std::string& name, bool wantText,
                               bool warn);

// The line with each quoted string replaced, left to right. Directive lines
// other than #DEFINE come back unchanged; an unterminated string only loses
// its opening quote.
std::string ExtractStringLiterals(const BuildContext& context, const std::string& line);
// One warning per character above 127, then decodes \N \R \T \Xhh \\ (either
// case); a bad escape is error 8.
std::string WarnLocaleDependentCharacters(const BuildContext& context, const std::string& text);
// The length a string constant of `length` characters keeps in a string
// of `capacity` (no limit when negative); a cut is reported when `warn`.
size_t CutStringConstantLength(const BuildContext& context, size_t length, int capacity, bool warn);

// 1 when the line's DM( operand may lie in external memory.
int DmOperandMayBeExternal(const std::string& line);
// 0 when one of the declared DATA numbers equals `number`, else 1. The caller
// passes the DATA numbers of its structure table (records 1..count).
int IsDataNumberFree(int number, const std::vector<int>& declaredDataNumbers);
