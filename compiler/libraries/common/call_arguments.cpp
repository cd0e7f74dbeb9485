/*
 * Cuts a library call into argument texts from left to right. The splitter drops everything up to
 * the opening parenthesis, then passes the shrinking remainder to the extractor once per
 * parameter, with "," as delimiter for all but the last and ")" for that one.
 */
#include "call_arguments.h"

#include "compile_error.h"
#include "text_utils.h"

std::string ExtractLibraryCallArgument(const std::string& text, std::vector<std::string>& arguments,
                                       const std::string& delimiter, int index) {
    if (index < 0 || static_cast<size_t>(index) >= arguments.size()) RaiseCompileError(8);
    const size_t d = text.find(delimiter);
    if (d == std::string::npos || d < 1) RaiseCompileError(8);
    std::string argument = text.substr(0, d);
    std::string rest = text.substr(d + delimiter.size());
    // The first delimiter may sit inside a nested pair, so the cut is redone at depth 0:
    // "f(a,b),c" first gives "f(a", then "f(a,b)" with "c" left over.
    if (argument.find('(') != std::string::npos) {
        int depth = 0;
        size_t stop = std::string::npos;
        for (size_t k = 0; k < text.size(); ++k) {
            // Tested before the depth changes, so a ")" delimiter at depth 0 ends the argument
            // instead of being counted.
            if (text[k] == delimiter[0] && depth == 0) {
                stop = k;
                break;
            }
            if (text[k] == '(') ++depth;
            if (text[k] == ')') --depth;
        }
        if (stop == std::string::npos) RaiseCompileError(8);
        argument = text.substr(0, stop);
        rest = text.substr(stop + 1);
    }
    argument = RemoveBlanks(ReplaceTabsWithBlanks(argument));
    if (argument.empty()) RaiseCompileError(8);
    arguments[static_cast<size_t>(index)] = argument;
    return rest;
}

int SplitLibraryCallArguments(std::string text, std::vector<std::string>& arguments, int count,
                              const std::string& routineName, int insertParentheses) {
    const size_t nameAt = text.find(routineName);
    size_t open = text.empty() ? std::string::npos : text.find('(');
    // A parenthesis further on belongs to an argument: in "Foo Bar(1)" it stands at 7, past 3 + 1,
    // so the text becomes "Foo(Bar(1))"; "Foo (a)" stays as written.
    if (insertParentheses == 1 && (open == std::string::npos || open > routineName.size() + 1)) {
        if (text.size() <= routineName.size() || text[routineName.size()] != ' ') RaiseCompileError(11);
        text[routineName.size()] = '(';
        text += ')';
        open = text.find('(');
    }
    if (nameAt == std::string::npos) RaiseCompileError(1);
    std::string rest = open == std::string::npos ? text : text.substr(open + 1);
    if (count <= 0) return 1;
    for (int index = 0; index < count - 1; ++index)
        rest = ExtractLibraryCallArgument(rest, arguments, ",", index);
    // Text behind the list's ")" belongs to no argument.
    const std::string behind = ExtractLibraryCallArgument(rest, arguments, ")", count - 1);
    if (behind.find_first_not_of(" \t") != std::string::npos) RaiseCompileError(8);
    return 1;
}
