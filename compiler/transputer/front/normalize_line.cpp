/*
 * Rewrites a source line by ordered rules until none of them asks for another round, then cuts off
 * the comment. A rule that returns true sends the line back to the first rule, because its change
 * can create a match for an earlier one. The rules must not undo each other, or the loop would not
 * end.
 */
#include "transputer/front/normalize_line.h"

#include "compile_error.h"
#include "text_utils.h"

#include <iterator>
#include <string_view>

namespace transputer {

namespace {

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
}

// Rule 1; true when the line was changed and the rules start again.
bool BlankBeforeParenthesis(std::string& line) {
    // Only a blank put before the first parenthesis restarts the rules; later ones are mended in
    // the walk below and still give false. "F(G(1))" becomes "F (G(1))" with a restart, then "F (G
    // (1))" without one.
    const size_t p = line.find('(');
    if (p == std::string::npos) return false;
    // '[' is exempt because the operator rule for "[ " would remove the blank again and the two
    // rules would alternate forever. The same holds for ']' after a closing parenthesis.
    if (p > 0 && line[p - 1] != ' ' && line[p - 1] != '[') {
        line.insert(p, 1, ' ');
        return true;
    }
    for (size_t k = p + 1; k < line.size(); ++k) {
        if (line[k] == '(' && line[k - 1] != ' ' && line[k - 1] != '[') {
            line.insert(k, 1, ' ');
            ++k;
        }
    }
    return false;
}

// Rule 2.
bool BlankAfterParenthesis(std::string& line) {
    const size_t q = line.find(')');
    if (q == std::string::npos) return false;
    // The appended blank also makes line[q + 1] a real character for the test that follows.
    if (q + 1 == line.size()) line += ' ';
    if (line[q + 1] != ' ' && line[q + 1] != ']') {
        line.insert(q + 1, 1, ' ');
        return true;
    }
    size_t previous = q;
    for (size_t k = q + 1; k < line.size(); ++k) {
        if (line[k] != ')') continue;
        if (k == previous + 1) {
            line.insert(k + 1, 1, ' ');
        } else if (k + 1 == line.size()) {
            line += ' ';
        } else if (line[k + 1] != ' ' && line[k + 1] != ']') {
            line.insert(k + 1, 1, ' ');
        }
        previous = k;
    }
    return false;
}

// Rule 3: a decimal point gets the digits it lacks.
void DigitsAroundPoint(std::string& line) {
    if (line.find('.') == std::string::npos) return;
    std::string rebuilt;
    // This view points into line, so line must stay untouched until the last piece has been
    // copied.
    std::string_view rest = line;
    for (size_t d = rest.find('.'); d != std::string_view::npos; d = rest.find('.')) {
        if (d == 0) {
            rebuilt += "0.";
            rest.remove_prefix(1);
        } else if (d + 1 == rest.size()) {
            rebuilt += rest;
            rebuilt += '0';
            rest = {};
        } else {
            // Both sides of the point are checked on their own: "A=.5" becomes "A=0.5" and "1.+2"
            // becomes "1.0+2". A point with digits on both sides is copied unchanged, so running
            // this in every round does no harm.
            if (!IsDigit(rest[d - 1])) {
                rebuilt += rest.substr(0, d);
                rebuilt += "0.";
            } else {
                rebuilt += rest.substr(0, d + 1);
            }
            if (!IsDigit(rest[d + 1])) rebuilt += '0';
            rest.remove_prefix(d + 1);
        }
    }
    rebuilt += rest;
    line = std::move(rebuilt);
}

// Rules 4 to 15, in their order.
bool ReplaceOperator(std::string& line) {
    // The order is the priority, and the switch below refers to these entries by index, so moving
    // or adding one means changing the numbers there as well.
    static const struct {
        std::string_view from, to;
    } rules[] = {
        {" AND ", "& "}, {"]AND ", "]&"}, {" OR ", "| "}, {"]OR ", "]|"}, {" XOR ", "% "}, {"]XOR ", "]%"},
        {"<>", "\xA7"},  {"<=", "$"},     {" [", "["},    {"[ ", "["},    {" ]", "]"},     {">=", "#"},
    };
    // The first rule that matches anywhere, found in one walk over the line
    // rather than one search per rule: all but a few lines match none. At
    // each place the two letters there tell the one rule that may match.
    constexpr size_t kRules = std::size(rules);
    size_t first = kRules;
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        const char c = line[k], d = line[k + 1];
        size_t r = kRules;
        switch (c) {
        case ' ':
            r = d == 'A' ? 0 : d == 'O' ? 2 : d == 'X' ? 4 : d == '[' ? 8 : d == ']' ? 10 : kRules;
            break;
        case ']':
            r = d == 'A' ? 1 : d == 'O' ? 3 : d == 'X' ? 5 : kRules;
            break;
        case '<':
            r = d == '>' ? 6 : d == '=' ? 7 : kRules;
            break;
        case '[':
            r = d == ' ' ? 9 : kRules;
            break;
        case '>':
            r = d == '=' ? 11 : kRules;
            break;
        default:
            continue;
        }
        // A rule that cannot beat the best one so far is skipped before its text is compared. The
        // lowest index wins, not the leftmost place: "A<>B AND C" first becomes "A<>B& C", and the
        // "<>" is replaced in the next round.
        if (r >= first || !std::string_view(line).substr(k).starts_with(rules[r].from)) continue;
        first = r;
        if (first == 0) break;
    }
    if (first == kRules) return false;
    // Replaces one occurrence per call, the leftmost; others wait for further rounds.
    line.replace(line.find(rules[first].from), rules[first].from.size(), rules[first].to);
    return true;
}

// Rule 16: DATA_n becomes DATA[n].
bool DataArrayName(std::string& line) {
    const size_t s = line.find("DATA_");
    // A name character in front means that this is the tail of a longer name, such as XDATA_1.
    if (s == std::string::npos || (s > 0 && IsNameCharacter(line[s - 1]))) return false;
    size_t end = s + 5;
    while (end < line.size() && IsDigit(line[end]))
        ++end;
    const std::string digits = line.substr(s + 5, end - s - 5);
    line.replace(s, end - s, "DATA[" + digits + "]");
    return true;
}

// Rule 17: a DIM of a DATA array is a GLOBAL declaration.
bool DimOfData(std::string& line) {
    if (!line.starts_with("DIM ") || line.find(" DATA") == std::string::npos) return false;
    // Just the three letters of DIM are replaced and its blank stays, so two blanks follow GLOBAL.
    line.replace(0, 3, "GLOBAL ");
    return true;
}

} // namespace

std::string NormalizeTransputerSourceLine(std::string line) {
    for (;;) {
        // Tested in every round because a rule can produce the pair: "A (1) [2]" loses the blank
        // before '[' and is then rejected here.
        if (line.find(")[") != std::string::npos) RaiseCompileError(8);
        if (BlankBeforeParenthesis(line) || BlankAfterParenthesis(line)) continue;
        DigitsAroundPoint(line);
        if (ReplaceOperator(line) || DataArrayName(line) || DimOfData(line)) continue;
        break;
    }
    const size_t quote = line.find('\'');
    // A line that starts with the quote becomes a REM statement instead of an empty text.
    if (quote != std::string::npos) line = quote == 0 ? "REM " : line.substr(0, quote);
    return line;
}

} // namespace transputer
