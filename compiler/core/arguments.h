// Argument lists of statements and built-in calls, and the index groups of
// a DATA reference: the cutting rules every code generator shares.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Where each "(" of a whole text closes, found in one pass, so that nested
// calls cut their arguments without reading their inner text again. A view
// into the text names its first character's position `origin`.
class ParenthesisCloses {
public:
    explicit ParenthesisCloses(std::string_view text);
    // The position in `view` of the ")" closing the "(" at `open`, or npos
    // when it closes outside the view or not at all.
    size_t Close(std::string_view view, size_t origin, size_t open) const;

private:
    std::vector<uint32_t> m_Close;
};

// Cuts the first argument off `text` at `delimiter`; once the plain cut holds
// a "(" the delimiter counts only outside parentheses. Tabs of the argument
// become blanks. Returns the rest behind the delimiter; error 8 when there
// is no delimiter or the text starts with it.
std::string CutArgument(const std::string& text, char delimiter, std::string& argument);
// 0 for a plain number (a digit first, no letter from I on, no operator or
// parenthesis), 1 otherwise.
int ArgumentKind(const std::string& argument);
// Blanks trimmed, then one enclosing pair of parentheses dropped, repeated
// while the first ")" closes the opening "(": "(A+B)" -> "A+B", "(A)+(B)" stays.
std::string StripArgument(std::string argument);

// The statement form: "KEY(a,b)" or "KEY a,b" (a blank right behind the
// keyword), `count` arguments of at most `maxCount`, each stripped. Errors 11
// (neither parenthesis nor blank behind the keyword), 1 (keyword missing,
// count above `maxCount`) and 8 (argument missing or empty). No arguments for
// count 0. Surplus arguments are not detected: they join the last one. With
// `defaultLast` the list may end one argument early (a ")" and no "," behind
// the last but one, which then may hold no "("); the last is that text.
std::vector<std::string> SplitStatementArguments(std::string line, const std::string& keyword, int count,
                                                 int maxCount = 3, const char* defaultLast = nullptr);
// A statement's argument list is the "(" ... ")" right behind its keyword, or
// everything behind a blank there. Text behind the ")" that closes it
// ("SELECTCASE (V1) - 4", "POKE (A, B) + 1") is no part of the list: with one
// argument the whole text behind the keyword is that argument, which comes
// back stripped; with several it is error 8. Empty when nothing stands there.
std::string ArgumentBehindStatementList(const std::string& line, const std::string& keyword, int count);
// The call form "F(a,b)": `count` arguments of at most 3, leading blanks
// dropped. Errors 1 (keyword missing, count above 3) and 8.
std::vector<std::string> SplitCallArguments(const std::string& callText, const std::string& keyword,
                                            int count);
// The same cut as views into `callText` (tabs stay), leading blanks dropped;
// `closes`, when given, is that of the whole text `callText` starts at `origin` of.
std::vector<std::string_view> SplitCallArgumentViews(std::string_view callText, std::string_view keyword,
                                                     int count, const ParenthesisCloses* closes = nullptr,
                                                     size_t origin = 0);

// first = DATA number, second = first index, third = second index (all three
// cleared first) of a reference such as X[5][I+1][J]. An index may itself
// hold brackets. Raises compile error 8 when the brackets of the second group
// do not close.
void SplitArrayIndices(const std::string& text, std::string& first, std::string& second, std::string& third);

// The parts of "FOR v = start TO end [STEP step]": the variable and the start
// without blanks, end and step as written ("1" without STEP). " TO " and
// " STEP " need a blank on both sides. `checkVariable` sees the variable
// before the rest is read. Error 8 (no blank behind FOR, no "=", no " TO ",
// an empty start).
struct ForStatementParts {
    std::string variable, start, end, step;
};
ForStatementParts SplitForStatement(const std::string& line,
                                    const std::function<void(const std::string& variable)>& checkVariable);
