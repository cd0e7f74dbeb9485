// Small text helpers every compiler, the editor and the trace window share,
// and the per-build counters behind internal labels and temporaries.
#pragma once

#include "compile_error.h"
#include "core_types.h"

#include <string>
#include <string_view>

// The text tests every stage uses (std::string_view has starts_with and
// ends_with; contains comes only with C++23).
inline bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}
inline bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}
inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Where the comment of a source line starts: its first "'", npos when none.
inline size_t CommentStart(std::string_view line) {
    return line.find('\'');
}
// The REM rule of an upper-case statement line whose "'" comment is cut: a
// line that ends in "REM" gets a blank; "REM " behind a statement needs a
// colon, which goes with the comment; behind a name character (a word that
// merely ends in REM) the line stays; anything else is compile error 8.
void CutRemComment(std::string& line);

// One blank per tab.
std::string ReplaceTabsWithBlanks(std::string text);
// Only when the first character is a blank: drops all leading white space
// (blank, tab, LF, VT, FF, CR). A text that starts with a tab keeps it.
std::string TrimLeadingBlanks(std::string text);
// Drops trailing blanks (the blank character only).
std::string TrimTrailingBlanks(std::string text);
// TrimLeadingBlanks, then TrimTrailingBlanks.
std::string TrimBlanks(std::string text);
// Drops leading and trailing white space (blank, tab, LF, VT, FF, CR).
std::string TrimWhiteSpace(std::string_view text);
// Drops every blank; tabs stay.
std::string RemoveBlanks(std::string text);
// Replaces every stand-alone occurrence of `word`: preceded by the start or
// one of " +-*/<>=^(,[" and followed by the end or one of " +-*/<>=^),[]".
std::string ReplaceWholeWord(std::string text, std::string_view word, std::string_view replacement);

// Non-zero when the file can be opened for binary reading.
int FileExists(const std::string& path);

// An array-size text, cut before its first "]" and without blanks: 1 when
// empty or holding a capital letter or one of "+-*/.", else 0.
int IsNotDecimalConstant(std::string sizeText);

// dest[key] = value for every pair of src; other keys of dest stay. Works
// with any map of strings (the targets keep their own symbol maps).
template <class Dest, class Src> void CopyStringToStringMap(Dest& dest, const Src& src) {
    for (const auto& [key, value] : src)
        dest[key] = value;
}

// Per-build counters; every compile driver and library builder sets them to
// 0 at its start (ResetBuildCounters does all of them).
extern int& g_InternalLabelCounter;
extern int& g_TempIntCounter;
extern int& g_TempLongCounter;
extern int& g_TempDouCounter;
extern int& g_TempVergCounter;
extern int& g_TempIndexCounter;
void ResetBuildCounters();

// "MASPRUNGINTERN" + counter, then the counter goes up by one.
std::string NewInternalJumpLabel();

// Transputer temporaries: counter+1, variableMap["@TempInt"+n] =
// "ILN@TempInt"+n, returns the internal name ("KLN@TempDou"+n for doubles).
// The map is the target's variable table.
template <class Map> std::string NewTempIntVariable(Map& variableMap);
template <class Map> std::string NewTempDoubleVariable(Map& variableMap);

// Data-type code of a transputer internal name: I 3, J 2, K 5, L 4; names
// beginning "JGD"/"JGB" are resolved through the variable table first
// (error 16 when missing); another first letter is error 9.
template <class Map> int GetDataTypeCode(const std::string& name, const Map& variableMap);

// Hexadecimal digits (lower case, no prefix) of an integer literal: "nnH"
// hex, "nnB" binary, else decimal truncated to 32 bits; a literal with "."
// comes back unchanged; a misplaced suffix or bad digit is error 8.
std::string IntegerLiteralToHex(const std::string& literal);

// ---- implementation of the templates ----
std::string MakeTempName(int& counter, const char* prefix, const char* source, std::string& key);
// True for a DATA/FIFO reference ("JGD"/"JGB"); `key` gets its structure key.
bool DataReferenceKey(const std::string& name, std::string& key);
int DataTypeCodeOfLetter(const std::string& name);

template <class Map> std::string NewTempIntVariable(Map& variableMap) {
    std::string key;
    std::string name = MakeTempName(g_TempIntCounter, "ILN", "@TempInt", key);
    variableMap[key] = name;
    return name;
}

template <class Map> std::string NewTempDoubleVariable(Map& variableMap) {
    std::string key;
    std::string name = MakeTempName(g_TempDouCounter, "KLN", "@TempDou", key);
    variableMap[key] = name;
    return name;
}

template <class Map> int GetDataTypeCode(const std::string& name, const Map& variableMap) {
    std::string key;
    if (DataReferenceKey(name, key)) {
        auto it = variableMap.find(key);
        if (it == variableMap.end()) RaiseCompileError(16);
        return DataTypeCodeOfLetter(it->second);
    }
    return DataTypeCodeOfLetter(name);
}
