#include "normalize.h"
#include "text_utils.h"

#include "compile_error.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr char kNotEqual = '\xA7';

// Characters that stand alone with one blank on each side. The one-character
// forms of the comparisons and of AND/OR/XOR are among them, so a second pass
// over a normalised line changes nothing.
constexpr std::string_view kOperators = "()+-*/=<>^$#&|%\xA7";

// What each character is to the normaliser, looked up once per character.
enum : uint8_t { kBlank = 1, kOperator = 2, kEndsWord = 4 };
constexpr std::array<uint8_t, 256> kClass = [] {
    std::array<uint8_t, 256> table{};
    for (char c : kOperators)
        table[static_cast<unsigned char>(c)] |= kOperator | kEndsWord;
    for (char c : std::string_view(" \t"))
        table[static_cast<unsigned char>(c)] |= kBlank | kEndsWord;
    for (char c : std::string_view("[],"))
        table[static_cast<unsigned char>(c)] |= kEndsWord;
    return table;
}();

bool IsOperator(char c) {
    return (kClass[static_cast<unsigned char>(c)] & kOperator) != 0;
}
bool IsBlank(char c) {
    return (kClass[static_cast<unsigned char>(c)] & kBlank) != 0;
}
bool EndsWord(char c) {
    return (kClass[static_cast<unsigned char>(c)] & kEndsWord) != 0;
}

class Normaliser {
public:
    // Written through a pointer into a kept buffer: the output is at most three
    // characters for each one read (an operator with a blank on each side).
    explicit Normaliser(std::string_view code) : m_In(code) {
        thread_local std::string buffer;
        if (buffer.size() < 3 * code.size() + 8) buffer.resize(3 * code.size() + 8);
        m_Begin = m_End = buffer.data();
    }

    std::string Run() {
        size_t i = 0;
        while (i < m_In.size()) {
            char c = m_In[i];
            if (IsBlank(c)) {
                m_Blank = true;
                ++i;
            } else if (c == '[') {
                TrimOut();
                Put('[');
                m_Blank = false;
                ++i;
                while (i < m_In.size() && IsBlank(m_In[i]))
                    ++i;
            } else if (c == ']') {
                TrimOut();
                Put(']');
                m_Blank = false;
                ++i;
            } else if (c == ',') {
                TrimOut();
                Put(',');
                ++i;
            } else if (IsOperator(c)) {
                char op = c;
                char next = i + 1 < m_In.size() ? m_In[i + 1] : '\0';
                if (c == '<' && next == '>') op = kNotEqual;
                if (c == '<' && next == '=') op = '$';
                if (c == '>' && next == '=') op = '#';
                i += op == c ? 1 : 2;
                Separate();
                Put(op);
                m_Blank = true;
            } else {
                i = Word(i);
            }
        }
        TrimOut();
        return std::string(m_Begin, m_End);
    }

private:
    bool Empty() const { return m_End == m_Begin; }
    char Back() const { return m_End[-1]; }
    void Put(char c) { *m_End++ = c; }
    void Put(std::string_view text) {
        std::memcpy(m_End, text.data(), text.size());
        m_End += text.size();
    }
    void TrimOut() {
        while (!Empty() && Back() == ' ')
            --m_End;
    }
    // One blank before the next token, unless it opens the line or follows "[".
    void Separate() {
        TrimOut();
        if (!Empty() && Back() != '[') Put(' ');
        m_Blank = false;
    }

    size_t Word(size_t start) {
        size_t end = start;
        while (end < m_In.size() && !EndsWord(m_In[end]))
            ++end;
        // An exponent keeps its sign: 1.5E-3 is one number.
        if (end + 1 < m_In.size() && IsDigit(m_In[start]) && m_In[end - 1] == 'E' &&
            (m_In[end] == '+' || m_In[end] == '-') && IsDigit(m_In[end + 1])) {
            end += 1;
            while (end < m_In.size() && !EndsWord(m_In[end]))
                ++end;
        }
        const std::string_view word = m_In.substr(start, end - start);

        char before = Empty() ? ' ' : Back();
        bool afterSeparator = m_Blank || before == ' ' || before == ']' || IsOperator(before);
        char after = end < m_In.size() ? m_In[end] : '\0';
        bool operatorWord = word == "AND" || word == "OR" || word == "XOR";
        if (operatorWord && !Empty() && afterSeparator && (IsBlank(after) || IsOperator(after))) {
            Separate();
            Put(word == "AND" ? '&' : word == "OR" ? '|' : '%');
            m_Blank = true;
            return end;
        }

        if (m_Blank || (!Empty() && IsOperator(Back()))) Separate();
        m_Blank = false;
        if (StartsWith(word, "DATA_") && word.size() > 5 && AllDigits(word.substr(5))) {
            Put("DATA[");
            Put(word.substr(5));
            Put(']');
        } else {
            if (word[0] == '.' && word.size() > 1 && IsDigit(word[1])) Put('0');
            Put(word);
        }
        return end;
    }

    static bool AllDigits(std::string_view text) {
        for (char c : text)
            if (!IsDigit(c)) return false;
        return true;
    }

    const std::string_view m_In;
    char* m_Begin;
    char* m_End;
    bool m_Blank = false;
};

// The names a DIM line declares are no expression: an operator inside one
// stays part of it (X+Y is one name, which the declaration refuses), not a
// place where the list ends.
void JoinDeclaredNames(std::string& line) {
    const size_t as = line.find(" AS ");
    if (as == std::string::npos) return;
    std::string names;
    int depth = 0;
    for (size_t k = 4; k < as; ++k) {
        const char c = line[k];
        if (c == '[') ++depth;
        if (c == ']') --depth;
        const bool nextToOperator =
            (k > 4 && IsOperator(line[k - 1])) || (k + 1 < as && IsOperator(line[k + 1]));
        if (c == ' ' && depth == 0 && nextToOperator) continue;
        names += c;
    }
    line.replace(4, as - 4, names);
}

} // namespace

std::string NormalizeSourceLine(const std::string& line, bool unclosedIndexIsError) {
    if (StartsWith(line, "@asm@")) return line;
    if (line.empty() || line[0] == '#' || line[0] == '*' || line == "REM" || StartsWith(line, "REM "))
        return line;

    std::string_view code = line;
    std::string_view comment;
    size_t quote = CommentStart(line);
    if (quote != std::string::npos) {
        code = code.substr(0, quote);
        comment = std::string_view(line).substr(quote + 1);
    }
    // Square brackets must pair up: an index without its "]" (13) or a "]"
    // without its "[" (12) is refused here, before any generator sees it.
    // Most lines hold no index: the first "[" or "]" is where counting starts.
    const size_t bracket = std::min(code.find('['), code.find(']'));
    if (bracket != std::string_view::npos) {
        int depth = 0;
        for (char c : code.substr(bracket)) {
            if (c == '[') ++depth;
            if (c == ']' && --depth < 0) RaiseCompileError(12);
        }
        if (depth > 0 && unclosedIndexIsError) RaiseCompileError(13);
    }
    std::string out = Normaliser(code).Run();
    if (StartsWith(out, "DIM ")) JoinDeclaredNames(out);
    if (StartsWith(out, "DIM ") && out.find(" DATA[") != std::string::npos) out = "GLOBAL " + out.substr(4);
    if (quote != std::string::npos) {
        if (out.empty())
            out = "REM ";
        else
            out += " : REM ";
        out += comment;
    }
    return out;
}
