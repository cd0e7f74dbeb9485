// Cutting a library call into one argument text per parameter, shared by the
// library call generators of every target.
#pragma once

#include <string>
#include <vector>

// `arguments` is sized to the parameter count by the caller. insertParentheses
// 1 lets a LIB_SUB call carry its arguments after a blank. Returns 1; errors
// 1 (name missing), 8 (argument missing or unbalanced, or text behind the
// list's ")"), 11 (no parenthesis).
int SplitLibraryCallArguments(std::string text, std::vector<std::string>& arguments, int count,
                              const std::string& routineName, int insertParentheses);
// Stores the argument before `delimiter` (outside parentheses) at `index`,
// blanks and tabs removed; returns the text behind it.
std::string ExtractLibraryCallArgument(const std::string& text, std::vector<std::string>& arguments,
                                       const std::string& delimiter, int index);
