/*
 * Splits a statement's text into up to three arguments, which generators then read from the
 * object's kind and text fields. ParseArguments finds the opening parenthesis and lets
 * ExtractArgument cut one argument per pass, handing back the text behind its delimiter for the
 * next. Generators therefore parse before they read an argument. The register address helper is
 * independent of this.
 */
#include "transputer/stmt/statements.h"

#include "arguments.h"
#include "compile_error.h"
#include "text_utils.h"

#include <cctype>
#include <cstdio>

namespace transputer {

int Ctocken::ParseArguments(std::string statement) {
    if (m_Arguments == 0) return 1;
    const std::string original = statement;
    const size_t keyword = statement.find(m_Keyword);
    const size_t k = m_Keyword.size();
    size_t open = statement.find('(');
    // WAIT 100 is read as WAIT( 100).
    if (open == std::string::npos || open > k + 1) {
        // A parenthesis further back belongs to the argument, as in WAIT A+(B), so everything
        // behind the keyword is wrapped; without a blank there it is error 11.
        if (statement.size() <= k || statement[k] != ' ') RaiseCompileError(11);
        statement = statement.substr(0, k) + "(" + statement.substr(k) + ")";
        open = statement.find('(');
    }
    if (keyword == std::string::npos) RaiseCompileError(1);
    if (m_Arguments > 3) RaiseCompileError(1);
    std::string rest = statement.substr(open + 1);
    for (int n = 1; n <= m_Arguments; ++n)
        rest = ExtractArgument(rest, n == m_Arguments ? ')' : ',', n);
    // A non-empty result replaces the first argument, so its kind has to be set again too.
    if (std::string whole = ArgumentBehindStatementList(original, m_Keyword, m_Arguments); !whole.empty()) {
        m_ArgumentKind1 = ArgumentKind(whole);
        m_ArgumentText1 = std::move(whole);
    }
    return 1;
}

std::string Ctocken::ExtractArgument(const std::string& text, char delimiter, int n) {
    size_t end = text.find(delimiter);
    if (end == std::string::npos || end == 0) RaiseCompileError(8);
    // Delimiters inside parentheses do not end the argument.
    if (text.find('(') < end) {
        // Depth 0 is the statement's own level: "(A+B)*2)" ends at the last parenthesis and yields
        // (A+B)*2.
        int depth = 0;
        for (end = 0; end < text.size(); ++end) {
            if (text[end] == delimiter && depth == 0) break;
            if (text[end] == '(') ++depth;
            if (text[end] == ')') --depth;
        }
        if (end == text.size()) RaiseCompileError(8);
    }
    std::string argument = TrimTrailingBlanks(TrimLeadingBlanks(ReplaceTabsWithBlanks(text.substr(0, end))));
    if (argument.empty()) RaiseCompileError(8);
    // Kind 0 needs a leading digit; letters A to H may follow, so 1A is plain while A1 and 2*3 are
    // kind 1.
    const bool plain = std::isdigit(static_cast<unsigned char>(argument[0])) &&
                       argument.find_first_of("IJKLMNOPQRSTUVWXYZ+-*/&|%()") == std::string::npos;
    const int kind = plain ? 0 : 1;
    int* const kinds[] = {&m_ArgumentKind1, &m_ArgumentKind2, &m_ArgumentKind3};
    std::string* const texts[] = {&m_ArgumentText1, &m_ArgumentText2, &m_ArgumentText3};
    if (n >= 1 && n <= 3) {
        *kinds[n - 1] = kind;
        *texts[n - 1] = argument;
    }
    return text.substr(end + 1);
}

std::string BoardRegisterAddress(int r, int processorCode) {
    char digits[12];
    std::snprintf(digits, sizeof digits, "%X",
                  static_cast<unsigned>(processorCode == 200 ? 0x7F00 + 2 * r : 4 * r));
    return digits;
}

} // namespace transputer
