#include "cftocken_adsp.h"

#include "compile_error.h"

#include <cstring>

int Cftocken_adsp::ParseArguments(const std::string& callText) {
    if (callText.find(m_Keyword) == std::string::npos) RaiseCompileError(1);
    size_t open = callText.find('(');
    std::string rest = open == std::string::npos ? callText : callText.substr(open + 1);
    switch (m_ArgumentCount) {
    case 0:
        return 1;
    case 1:
        ExtractArgument(rest, ')', 1);
        return 1;
    case 2:
        rest = ExtractArgument(rest, ',', 1);
        ExtractArgument(rest, ')', 2);
        return 1;
    case 3:
        rest = ExtractArgument(rest, ',', 1);
        rest = ExtractArgument(rest, ',', 2);
        ExtractArgument(rest, ')', 3);
        return 1;
    default:
        RaiseCompileError(1);
    }
}

std::string Cftocken_adsp::ExtractArgument(const std::string& text, char delimiter, int number) {
    size_t pos = text.find(delimiter);
    if (pos == std::string::npos || pos < 1) RaiseCompileError(8);
    std::string argument = text.substr(0, pos);
    std::string rest = text.substr(pos + 1);
    if (argument.find('(') != std::string::npos) {
        // Nested calls and indexes: the delimiter counts only at depth 0.
        int depth = 0;
        size_t i = 0;
        for (; i < text.size(); ++i) {
            char c = text[i];
            if (c == delimiter && depth == 0) break;
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
        }
        if (i == text.size()) RaiseCompileError(8);
        argument = text.substr(0, i);
        rest = text.substr(i + 1);
    }
    for (char& c : argument)
        if (c == '\t') c = ' ';
    if (!argument.empty() && argument[0] == ' ') {
        size_t first = argument.find_first_not_of(" \t\r\n\v\f");
        argument.erase(0, first == std::string::npos ? argument.size() : first);
    }
    if (argument.empty()) RaiseCompileError(8);
    int kind = (std::strchr("0123456789", argument[0]) != nullptr &&
                argument.find_first_of("IJKLMNOPQRSTUVWXYZ+-*/&|%()") == std::string::npos)
                   ? 0
                   : 1;
    switch (number) {
    case 1:
        m_Argument1 = argument, m_ArgumentKind1 = kind;
        break;
    case 2:
        m_Argument2 = argument, m_ArgumentKind2 = kind;
        break;
    case 3:
        m_Argument3 = argument, m_ArgumentKind3 = kind;
        break;
    default:
        break;
    }
    return rest;
}
