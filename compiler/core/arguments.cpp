#include "arguments.h"

#include "compile_error.h"
#include "text_utils.h"

namespace {

// The position of `delimiter` in `text` at parenthesis depth 0; error 8 when
// there is none. A group whose close is known is stepped over whole.
size_t DelimiterOutsideParentheses(std::string_view text, char delimiter, const ParenthesisCloses* closes,
                                   size_t origin) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == delimiter && depth == 0) return i;
        if (text[i] == '(') {
            const size_t close =
                depth == 0 && closes ? closes->Close(text, origin, i) : std::string_view::npos;
            if (close != std::string_view::npos)
                i = close;
            else
                ++depth;
        } else if (text[i] == ')') {
            --depth;
        }
    }
    RaiseCompileError(8);
}

// The length of the first argument of `text` as CutArgument cuts it: the plain
// cut at the first delimiter, or, once that holds a "(", the cut at depth 0.
size_t ArgumentLength(std::string_view text, char delimiter, const ParenthesisCloses* closes, size_t origin) {
    const char stops[] = {delimiter, '(', '\0'};
    const size_t d = text.find_first_of(std::string_view(stops, 2));
    if (d == std::string_view::npos || (d == 0 && text[0] == delimiter)) RaiseCompileError(8);
    if (text[d] == delimiter) return d;
    return DelimiterOutsideParentheses(text, delimiter, closes, origin);
}

// The text up to the last ']' (all of it when there is none).
std::string UpToLastClose(const std::string& s) {
    size_t p = s.rfind(']');
    return p == std::string::npos ? s : s.substr(0, p);
}

} // namespace

ParenthesisCloses::ParenthesisCloses(std::string_view text) : m_Close(text.size(), UINT32_MAX) {
    std::vector<uint32_t> open;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            open.push_back(static_cast<uint32_t>(i));
        } else if (text[i] == ')' && !open.empty()) {
            m_Close[open.back()] = static_cast<uint32_t>(i);
            open.pop_back();
        }
    }
}

size_t ParenthesisCloses::Close(std::string_view view, size_t origin, size_t open) const {
    const size_t at = origin + open;
    if (at >= m_Close.size() || m_Close[at] == UINT32_MAX || m_Close[at] - origin >= view.size())
        return std::string_view::npos;
    return m_Close[at] - origin;
}

std::string CutArgument(const std::string& text, char delimiter, std::string& argument) {
    const size_t d = ArgumentLength(text, delimiter, nullptr, 0);
    argument = text.substr(0, d);
    for (char& c : argument)
        if (c == '\t') c = ' ';
    return text.substr(d + 1);
}

int ArgumentKind(const std::string& argument) {
    if (argument.empty() || argument[0] < '0' || argument[0] > '9') return 1;
    return argument.find_first_of("IJKLMNOPQRSTUVWXYZ+-*/&|%()") == std::string::npos ? 0 : 1;
}

std::string StripArgument(std::string arg) {
    for (;;) {
        size_t b = 0;
        while (b < arg.size() && arg[b] == ' ')
            ++b;
        size_t e = arg.size();
        while (e > b && arg[e - 1] == ' ')
            --e;
        arg = arg.substr(b, e - b);
        if (arg.empty() || arg[0] != '(') return arg;
        size_t close = arg.find(')');
        if (close != arg.size() - 1) return arg;
        arg = arg.substr(1, arg.size() - 2);
    }
}

std::string ArgumentBehindStatementList(const std::string& line, const std::string& keyword, int count) {
    const size_t keyLength = keyword.size();
    const size_t open = line.find('(');
    // Without an opener right behind the keyword the list starts there and its ")" is the line's end.
    size_t at = open == std::string::npos || open > keyLength + 1 ? keyLength : open + 1;
    for (int depth = 1; at < line.size(); ++at) {
        if (line[at] == '(') ++depth;
        if (line[at] == ')' && --depth == 0) break;
    }
    if (at >= line.size() || line.find_first_not_of(" \t", at + 1) == std::string::npos) return {};
    if (count != 1) RaiseCompileError(8);
    std::string argument = line.substr(keyLength);
    for (char& c : argument)
        if (c == '\t') c = ' ';
    return StripArgument(std::move(argument));
}

std::vector<std::string> SplitStatementArguments(std::string line, const std::string& keyword, int count,
                                                 int maxCount, const char* defaultLast) {
    if (count == 0) return {};
    const std::string original = line;
    const int listCount = count;
    const size_t keywordPos = line.find(keyword);
    size_t p = line.find('(');
    const size_t keyLength = keyword.size();
    if (p == std::string::npos || p > keyLength + 1) {
        if (line.size() <= keyLength || line[keyLength] != ' ') RaiseCompileError(11);
        line.insert(line.begin() + static_cast<std::ptrdiff_t>(keyLength), '(');
        line += ")";
        p = line.find('(');
    }
    if (keywordPos == std::string::npos) RaiseCompileError(1);
    if (count > maxCount) RaiseCompileError(1);
    std::string rest = line.substr(p + 1);
    std::vector<std::string> arguments(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (defaultLast && i + 2 == count && rest.find(',') == std::string::npos) {
            const size_t close = rest.find(')');
            if (close == std::string::npos || close == 0 || rest.find('(') < close) RaiseCompileError(8);
            rest = rest.substr(0, close) + ")";
            arguments[static_cast<size_t>(count - 1)] = defaultLast;
            count = i + 1;
        }
        rest = CutArgument(rest, i + 1 == count ? ')' : ',', arguments[static_cast<size_t>(i)]);
        arguments[static_cast<size_t>(i)] = StripArgument(std::move(arguments[static_cast<size_t>(i)]));
        if (arguments[static_cast<size_t>(i)].empty()) RaiseCompileError(8);
    }
    if (std::string whole = ArgumentBehindStatementList(original, keyword, listCount); !whole.empty())
        arguments[0] = std::move(whole);
    return arguments;
}

namespace {

// The untrimmed argument views of a call and the origin of each.
std::vector<std::string_view> CutCallArguments(std::string_view callText, std::string_view keyword, int count,
                                               const ParenthesisCloses* closes, size_t origin) {
    if (callText.find(keyword) == std::string_view::npos) RaiseCompileError(1);
    if (count < 0 || count > 3) RaiseCompileError(1);
    const size_t open = callText.find('(');
    std::string_view rest = open == std::string_view::npos ? callText : callText.substr(open + 1);
    if (open != std::string_view::npos) origin += open + 1;
    std::vector<std::string_view> arguments(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const size_t length = ArgumentLength(rest, i + 1 == count ? ')' : ',', closes, origin);
        arguments[static_cast<size_t>(i)] = rest.substr(0, length);
        rest.remove_prefix(length + 1);
        origin += length + 1;
    }
    return arguments;
}

} // namespace

std::vector<std::string> SplitCallArguments(const std::string& callText, const std::string& keyword,
                                            int count) {
    std::vector<std::string> arguments;
    for (std::string_view view : CutCallArguments(callText, keyword, count, nullptr, 0)) {
        std::string argument(view);
        for (char& c : argument)
            if (c == '\t') c = ' ';
        if (!argument.empty() && argument[0] == ' ') argument = TrimLeadingBlanks(std::move(argument));
        if (argument.empty()) RaiseCompileError(8);
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::vector<std::string_view> SplitCallArgumentViews(std::string_view callText, std::string_view keyword,
                                                     int count, const ParenthesisCloses* closes,
                                                     size_t origin) {
    std::vector<std::string_view> arguments = CutCallArguments(callText, keyword, count, closes, origin);
    for (std::string_view& argument : arguments) {
        if (!argument.empty() && (argument[0] == ' ' || argument[0] == '\t')) {
            size_t b = 0;
            while (b < argument.size() && IsWhiteSpace(argument[b]))
                ++b;
            argument.remove_prefix(b);
        }
        if (argument.empty()) RaiseCompileError(8);
    }
    return arguments;
}

void SplitArrayIndices(const std::string& text, std::string& first, std::string& second, std::string& third) {
    first.clear();
    second.clear();
    third.clear();

    size_t open = text.find('[');
    std::string rest = open == std::string::npos ? text : text.substr(open + 1);

    size_t nextOpen = rest.find('[');
    if (nextOpen == std::string::npos) {
        size_t close = rest.find(']');
        first = close == std::string::npos ? rest : rest.substr(0, close);
        return;
    }

    std::string before = rest.substr(0, nextOpen);
    std::string group = rest.substr(nextOpen + 1);
    size_t close = before.find(']');
    if (close == std::string::npos) {
        first = before;
        second = group;
        return;
    }
    first = before.substr(0, close);

    std::string thirdGroup;
    bool hasThird = false;
    size_t groupOpen = group.find('[');
    size_t groupClose = group.find(']');
    if (groupOpen == std::string::npos) {
        second = UpToLastClose(group);
        return;
    }
    if (groupClose != std::string::npos && groupClose < groupOpen) {
        // A plain second index followed by a third group.
        thirdGroup = group.substr(groupOpen + 1);
        second = UpToLastClose(group.substr(0, groupOpen));
        hasThird = true;
    } else {
        // The second index holds brackets of its own; the depth starts at 1 for
        // the group's own opening bracket.
        int depth = 1;
        size_t end = std::string::npos;
        for (size_t i = groupOpen; i < group.size(); ++i) {
            if (group[i] == '[') {
                ++depth;
            } else if (group[i] == ']') {
                if (--depth == 0) {
                    end = i;
                    break;
                }
            }
        }
        if (end == std::string::npos) RaiseCompileError(8);
        second = group.substr(0, end);
        if (end + 2 <= group.size()) {
            thirdGroup = group.substr(end + 2);
            hasThird = true;
        }
    }
    if (hasThird) third = UpToLastClose(thirdGroup);
}

ForStatementParts SplitForStatement(const std::string& line,
                                    const std::function<void(const std::string& variable)>& checkVariable) {
    std::string text = TrimLeadingBlanks(line);
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) RaiseCompileError(8);
    text = TrimLeadingBlanks(text.substr(blank));
    const size_t equals = text.find('=');
    if (equals == std::string::npos) RaiseCompileError(8);
    ForStatementParts parts;
    parts.variable = RemoveBlanks(text.substr(0, equals));
    checkVariable(parts.variable);
    text = TrimLeadingBlanks(text.substr(equals + 1));
    const size_t to = text.find(" TO ");
    if (to == std::string::npos) RaiseCompileError(8);
    parts.start = RemoveBlanks(text.substr(0, to));
    if (parts.start.empty()) RaiseCompileError(8);
    text = TrimLeadingBlanks(text.substr(to + 4));
    const size_t step = text.find(" STEP ");
    if (step == std::string::npos) {
        parts.end = text;
        parts.step = "1";
    } else {
        parts.step = TrimLeadingBlanks(text.substr(step + 6));
        parts.end = text.substr(0, step);
    }
    return parts;
}
