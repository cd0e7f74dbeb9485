// Data-type codes, compiler temporaries and number literals of the SHARC
// code generators.
#pragma once

#include "number_literals.h"

#include <string>

// Data-type codes shared by every SHARC generator.
constexpr int kTypeShort_adsp = 2;
constexpr int kTypeInteger_adsp = 3;
constexpr int kTypeLong_adsp = 4;
constexpr int kTypeFloat_adsp = 5;
constexpr int kTypeDouble_adsp = 6;
constexpr int kTypeString_adsp = 10;

// Temporaries held by the statement being compiled, and declared so far (the
// expression stage's state keeps them); one value for the dry-run brackets.
struct TempCounters_adsp {
    int intInUse = 0, floatInUse = 0, doubleInUse = 0, intDeclared = 0, floatDeclared = 0, doubleDeclared = 0;
    bool operator==(const TempCounters_adsp&) const = default;
};
TempCounters_adsp SaveTempCounters_adsp();
void RestoreTempCounters_adsp(const TempCounters_adsp& saved);
void ResetTempCounters_adsp();

// Type of an encoded symbol (errors 9, 16) and of a source name with an
// optional index (error 10 when undeclared).
int GetSymbolDataType_adsp(const std::string& symbol);
int GetVariableDataType_adsp(const std::string& name);

// Next temporary of the kind; a new one's declaration line goes to `declarations`.
std::string NewIntTemporary_adsp(std::string& declarations);
std::string NewFloatTemporary_adsp(std::string& declarations);
std::string NewDoubleTemporary_adsp(std::string& declarations);

// Integer literal (decimal, ...H, ...B) as assembler text "0" + hex digits;
// a literal with "." comes back unchanged. Errors 6 and 8.
std::string FormatIntegerConstant_adsp(const std::string& literal);

int IsFifoDataReference_adsp(const std::string& text);
int DiffersFromCharacter(const std::string& text, char c);
// The character at `i`, '\0' past the end.
inline char At(const std::string& text, size_t i) {
    return i < text.size() ? text[i] : '\0';
}
