#include "ctocken_adsp.h"

#include "compile_error.h"

namespace {

bool IsBlank(char c) {
    return c == ' ';
}

// Blanks trimmed, then one enclosing pair of parentheses dropped, repeated
// while the first ")" closes the opening "(": "(A+B)" -> "A+B", "(A)+(B)" stays.
std::string TrimArgument(std::string arg) {
    for (;;) {
        size_t b = 0;
        while (b < arg.size() && IsBlank(arg[b]))
            ++b;
        size_t e = arg.size();
        while (e > b && IsBlank(arg[e - 1]))
            --e;
        arg = arg.substr(b, e - b);
        if (arg.empty() || arg[0] != '(') return arg;
        size_t close = arg.find(')');
        if (close != arg.size() - 1) return arg;
        arg = arg.substr(1, arg.size() - 2);
    }
}

int ArgumentKindOf(const std::string& arg) {
    if (arg.empty() || arg[0] < '0' || arg[0] > '9') return 1;
    return arg.find_first_of("IJKLMNOPQRSTUVWXYZ+-*/&|%()") == std::string::npos ? 0 : 1;
}

} // namespace

int Ctocken_adsp::ParseArguments(std::string line) {
    if (m_ArgCount == 0) return 1;
    const size_t keywordPos = line.find(m_Keyword);
    size_t p = line.find('(');
    const size_t keyLength = m_Keyword.size();
    if (p == std::string::npos || p > keyLength + 1) {
        if (line.size() <= keyLength || line[keyLength] != ' ') RaiseCompileError(11);
        line.insert(line.begin() + static_cast<std::ptrdiff_t>(keyLength), '(');
        line += ")";
        p = line.find('(');
    }
    if (keywordPos == std::string::npos) RaiseCompileError(1);
    std::string args = line.substr(p + 1);
    if (m_ArgCount > 3) RaiseCompileError(1);
    for (int i = 1; i <= m_ArgCount; ++i)
        args = ExtractArgument(args, i == m_ArgCount ? ")" : ",", i);
    return 1;
}

std::string Ctocken_adsp::ExtractArgument(const std::string& text, const std::string& delimiter, int index) {
    const size_t d = text.find(delimiter);
    if (d == std::string::npos || d == 0) RaiseCompileError(8);
    std::string rest = text.substr(d + 1);
    std::string arg = text.substr(0, d);
    if (arg.find('(') != std::string::npos) {
        // The delimiter found may lie inside parentheses: find the first one at depth 0.
        int depth = 0;
        size_t i = 0;
        for (; i < text.size(); ++i) {
            if (text[i] == delimiter[0] && depth == 0) break;
            if (text[i] == '(')
                ++depth;
            else if (text[i] == ')')
                --depth;
        }
        if (i >= text.size()) RaiseCompileError(8);
        rest = text.substr(i + 1);
        arg = text.substr(0, i);
    }
    for (char& c : arg)
        if (c == '\t') c = ' ';
    arg = TrimArgument(std::move(arg));
    if (arg.empty()) RaiseCompileError(8);
    if (index >= 1 && index <= 3) {
        m_ArgText[index - 1] = arg;
        m_ArgKind[index - 1] = ArgumentKindOf(arg);
    }
    return rest;
}
