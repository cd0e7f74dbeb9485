// SUB and FUNCTION routines of a program are expanded in place at every call,
// like macros: the definitions leave the program, each call is replaced by
// the routine's body with the arguments put in for the parameters.
#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "port.h"
#include "preprocessor.h"
#include "reserved_words.h"
#include "target.h"
#include "text_utils.h"

#include <algorithm>
#include <unordered_map>

void RoutineTables::Clear() {
    *this = RoutineTables();
}

namespace {

constexpr int kMaxCallDepth = 100;

std::string Trim(std::string text) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(' ');
    return text.substr(start, end - start + 1);
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '@' || c == '_';
}

struct LineSetRef {
    StringArray& texts;
    IntArray& numbers;
    IntArray& files;
};

struct Line {
    std::string text;
    int number;
    int file;
};

void Fill(CCompilerexception& e, const std::string& text, int number, int file) {
    if (e.m_LineNumber != -1 || !e.m_LineText.empty()) return;
    e.m_LineText = text;
    e.m_LineNumber = number;
    e.m_FileIndex = file;
    e.m_FileName = SourceFileName(file);
}

[[noreturn]] void RaiseAt(int number, const std::string& text, int line, int file) {
    CCompilerexception e(number);
    Fill(e, text, line, file);
    throw e;
}

RoutineTables& TablesOf(int kind) {
    return kind == 0 ? g_SubTables : g_FunctionTables;
}

// Index of a routine by name: the first one extracted wins.
std::unordered_map<std::string, int> IndexOf(const RoutineTables& t) {
    std::unordered_map<std::string, int> m;
    for (size_t i = 0; i < t.Size(); ++i)
        m.emplace(t.names[i], static_cast<int>(i));
    return m;
}

// A SUB call: the line begins with the name, then ends or goes on with a
// blank or "("; lines with "=", "#DEFINE ", "DIM " or a comparison are none.
int FindSubCall(const std::string& text, const std::unordered_map<std::string, int>& subs) {
    if (subs.empty()) return -1;
    if (text.find_first_of("=<>\xA7$#") != std::string::npos) return -1;
    if (text.find("DIM ") != std::string::npos || text.find("#DEFINE ") != std::string::npos) return -1;
    size_t end = text.find_first_of(" (");
    auto it = subs.find(text.substr(0, end));
    return it == subs.end() ? -1 : it->second;
}

// Position of a FUNCTION call of `name` in the line: a whole name, not at the
// line start, not behind a letter, digit, "@" or "_", followed (after blanks)
// by "(". npos when there is none. Blanks that run to the line end are error 8.
size_t LocateFunctionCall(const std::string& text, const std::string& name) {
    size_t pos = text.find(name, 1);
    while (pos != std::string::npos) {
        size_t end = pos + name.size();
        if (!IsNameChar(text[pos - 1]) && (end == text.size() || !IsNameChar(text[end]))) {
            size_t k = end;
            while (k < text.size() && text[k] == ' ')
                ++k;
            if (k == text.size() && k > end) RaiseCompileError(8);
            if (k < text.size() && text[k] == '(') return pos;
        }
        pos = text.find(name, pos + 1);
    }
    return std::string::npos;
}

// Calls `f` with the table index of every FUNCTION call in the line: a whole
// name, not at the line start, followed (after blanks) by "(".
template <class F>
void ForEachFunctionCall(const std::string& text, const std::unordered_map<std::string, int>& functions,
                         F f) {
    if (functions.empty()) return;
    size_t paren = text.find('(');
    if (paren == std::string::npos || paren == 0) return;
    for (size_t i = 0; i < text.size();) {
        if (!IsNameChar(text[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < text.size() && IsNameChar(text[i]))
            ++i;
        if (start == 0) continue;
        size_t k = i;
        while (k < text.size() && text[k] == ' ')
            ++k;
        if (k >= text.size() || text[k] != '(') continue;
        auto it = functions.find(text.substr(start, i - start));
        if (it != functions.end()) f(it->second);
    }
}

// The FUNCTION called in the line (the first in table order), or -1.
int FindFunctionCall(const std::string& text, const std::unordered_map<std::string, int>& functions) {
    int best = -1;
    ForEachFunctionCall(text, functions, [&](int r) {
        if (best < 0 || r < best) best = r;
    });
    return best;
}

// Splits "a, b(c, d), e)" as the call's arguments (depth starts at 1);
// `rest` is what follows the ")" that closes the list.
StringArray SplitArguments(const std::string& argText, std::string& rest) {
    StringArray args;
    int depth = 1;
    size_t cut = 0;
    bool closed = false;
    for (size_t i = 0; i < argText.size(); ++i) {
        char c = argText[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                args.push_back(Trim(argText.substr(cut, i - cut)));
                rest = Trim(argText.substr(i + 1));
                closed = true;
                break;
            }
        } else if (c == ',' && depth <= 1) {
            args.push_back(Trim(argText.substr(cut, i - cut)));
            cut = i + 1;
        }
    }
    if (!closed) args.push_back(Trim(argText.substr(cut)));
    for (const std::string& a : args)
        if (a.empty()) RaiseCompileError(8);
    return args;
}

// True when `arg` stands as one operand wherever a parameter stands: a name,
// an element or a call (a name and one bracketed group), a number, a string
// literal or a whole parenthesised group. Anything else is put in in parentheses, so that
// "X * V" with "B + 1" for V stays a product.
bool IsSingleOperand(const std::string& arg) {
    const size_t n = arg.size();
    if (n == 0) return true;
    auto closes = [&](size_t open, char o, char c) {
        int depth = 0;
        for (size_t i = open; i < n; ++i) {
            if (arg[i] == o) ++depth;
            if (arg[i] == c && --depth == 0) return i + 1 == n;
        }
        return false;
    };
    if (arg[0] == '(') return closes(0, '(', ')');
    if (arg[0] == '"') return arg.find('"', 1) == n - 1;
    const bool number = IsDigit(arg[0]) || arg[0] == '.';
    size_t i = 0;
    while (i < n) {
        const char c = arg[i];
        if (IsNameChar(c) || c == '.') {
            ++i;
        } else if (number && (c == '+' || c == '-') && i > 0 && arg[i - 1] == 'E' && i + 1 < n &&
                   IsDigit(arg[i + 1])) {
            ++i; // an exponent's sign
        } else {
            break;
        }
    }
    if (i == n) return true;
    if (i == 0 || number) return false;
    return arg[i] == '[' ? closes(i, '[', ']') : arg[i] == '(' && closes(i, '(', ')');
}

// Puts `arg` in for every whole `placeholder` of `text` (the boundaries of
// ReplaceWholeWord). An argument of several operands goes in as a group
// unless it stands alone: between "[", "(" or "," and "]", ")" or ",", or as
// the whole value of an assignment to a name or element.
std::string PutArgument(const std::string& text, const std::string& placeholder, const std::string& arg) {
    if (IsSingleOperand(arg)) return ReplaceWholeWord(text, placeholder, arg);
    static constexpr std::string_view kBefore = " +-*/<>=^(,[";
    static constexpr std::string_view kAfter = " +-*/<>=^),[]";
    std::string out;
    out.reserve(text.size() + arg.size() + 2);
    size_t pos = 0;
    for (size_t hit = text.find(placeholder); hit != std::string::npos; hit = text.find(placeholder, pos)) {
        const size_t end = hit + placeholder.size();
        const bool startOk = hit == 0 || kBefore.find(text[hit - 1]) != std::string_view::npos;
        const bool endOk = end == text.size() || kAfter.find(text[end]) != std::string_view::npos;
        out.append(text, pos, hit - pos);
        pos = startOk && endOk ? end : hit + 1;
        if (!startOk || !endOk) {
            out += text[hit];
            continue;
        }
        const size_t before = text.find_last_not_of(' ', hit == 0 ? 0 : hit - 1);
        const size_t after = text.find_first_not_of(' ', end);
        const char prev = hit == 0 || before == std::string::npos ? '\0' : text[before];
        const char next = after == std::string::npos ? '\0' : text[after];
        bool alone = std::string_view("[(,").find(prev) != std::string_view::npos && prev != '\0' &&
                     std::string_view("]),").find(next) != std::string_view::npos && next != '\0';
        if (prev == '=' && next == '\0' && text.find('=') == before)
            alone = IsSingleOperand(Trim(text.substr(0, before)));
        out += alone ? arg : "(" + arg + ")";
    }
    out.append(text, pos, std::string::npos);
    return out;
}

// A call line whose arguments now begin with an argument put in as a group,
// "S (A + B) * 2, C": read so, the group would be the whole argument list.
// Unless the group is all there is, the list is written in parentheses.
void KeepCallArguments(std::string& line, const std::string& name) {
    const size_t open = line.find_first_not_of(' ', name.size());
    if (open == std::string::npos || line[open] != '(') return;
    int depth = 0;
    size_t close = open;
    for (; close < line.size(); ++close) {
        if (line[close] == '(') ++depth;
        if (line[close] == ')' && --depth == 0) break;
    }
    if (close >= line.size() || line.find_first_not_of(' ', close + 1) == std::string::npos) return;
    line = name + "(" + line.substr(open) + ")";
}

// A statement line "WORD @@Pk ..." whose parameter stands first in its
// argument list: the keyword, or empty.
std::string StatementKeyword(const std::string& line) {
    size_t end = 0;
    while (end < line.size() && IsNameChar(line[end]))
        ++end;
    const size_t first = line.find_first_not_of(' ', end);
    if (end == 0 || first == end || first == std::string::npos || line.compare(first, 3, "@@P") != 0)
        return {};
    // A CASE list holds numbers only: it keeps its text, and so the error
    // that says so.
    const std::string keyword = line.substr(0, end);
    return keyword == "CASE" || keyword == "CCASE" ? std::string() : keyword;
}

// KeepCallArguments for a statement of several arguments: its list goes in
// parentheses only when a "," follows the group, so that a list of one
// argument and the conditions of IF and UNTIL stay as they are.
void KeepStatementArguments(std::string& line, const std::string& keyword) {
    const size_t open = line.find_first_not_of(' ', keyword.size());
    if (open == std::string::npos || line[open] != '(') return;
    int depth = 0;
    for (size_t i = open; i < line.size(); ++i) {
        if (line[i] == '(') ++depth;
        if (line[i] == ')') --depth;
        if (line[i] == ',' && depth == 0) {
            KeepCallArguments(line, keyword);
            return;
        }
    }
}

// A condition's last part of one comparison, which stands without a pair of
// its own after AND or OR, "IF ((W < 5) AND V > 1)": an argument put in at
// its start as a group would begin it with a "(" that the condition reads
// as the part's own pair. Such a part gets its pair, before the arguments
// go in.
void PairConditionParts(std::string& line, const StringArray& args) {
    const size_t keyword = line.starts_with("IF") ? 2 : line.starts_with("UNTIL") ? 5 : 0;
    if (keyword == 0 || keyword >= line.size() || (line[keyword] != ' ' && line[keyword] != '(')) return;
    for (size_t hit = line.find("@@P"); hit != std::string::npos; hit = line.find("@@P", hit + 1)) {
        size_t end = hit + 3;
        while (end < line.size() && IsDigit(line[end]))
            ++end;
        const size_t k = end > hit + 3 ? std::stoul(line.substr(hit + 3, end - hit - 3)) : 0;
        if (k < 1 || k > args.size() || (IsSingleOperand(args[k - 1]) && !args[k - 1].starts_with('(')))
            continue;
        // Behind the word AND or OR, which follows the first part's ")".
        const size_t last = line.find_last_not_of(' ', hit - 1);
        if (last == std::string::npos) continue;
        size_t word = last + 1;
        while (word > 0 && line[word - 1] >= 'A' && line[word - 1] <= 'Z')
            --word;
        const std::string_view joint = std::string_view(line).substr(word, last + 1 - word);
        if (joint != "AND" && joint != "OR") continue;
        const size_t head = line.find_last_not_of(' ', word == 0 ? 0 : word - 1);
        if (word == 0 || head == std::string::npos || line[head] != ')' || line.find_first_of("=<>") > head)
            continue;
        // The part ends at the ")" that closes the condition; it compares.
        int depth = 0;
        size_t close = end;
        for (; close < line.size(); ++close) {
            if (line[close] == '(') ++depth;
            if (line[close] == ')' && depth-- == 0) break;
        }
        if (close >= line.size() || line.find_first_of("=<>", end) > close) continue;
        line.insert(close, ")");
        line.insert(hit, "(");
        ++hit;
    }
}

// Position after the ")" that closes the "(" at `open`.
size_t AfterClosingParen(const std::string& text, size_t open) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) return i + 1;
    }
    RaiseCompileError(11);
}

// "DIM " + name + type; a STRING[n] type puts its length behind the name.
std::string DeclarationOf(const std::string& name, const std::string& resultType) {
    size_t bracket = resultType.find('[');
    if (resultType.find("STRING") != std::string::npos && bracket != std::string::npos)
        return "DIM " + name + resultType.substr(bracket) + resultType.substr(0, bracket);
    return "DIM " + name + resultType;
}

// Rewrites the function's own name in its body as the result variable
// "@"+name wherever it is not a call.
std::string ResultVariableInBody(const std::string& text, const std::string& name) {
    std::string out;
    out.reserve(text.size() + 4);
    size_t i = 0;
    while (i < text.size()) {
        if (!IsNameChar(text[i])) {
            out += text[i++];
            continue;
        }
        size_t start = i;
        while (i < text.size() && IsNameChar(text[i]))
            ++i;
        size_t k = i;
        while (k < text.size() && text[k] == ' ')
            ++k;
        bool call = k < text.size() && text[k] == '(';
        if (text.compare(start, i - start, name) == 0 && !call) out += '@';
        out.append(text, start, i - start);
    }
    return out;
}

struct Expander {
    int processorCode = 0;
    int traceFlag = 0;
    RoutinePassRules rules;
    std::unordered_map<std::string, int> subs = IndexOf(g_SubTables);
    std::unordered_map<std::string, int> functions = IndexOf(g_FunctionTables);
    std::vector<Line> declarations; // generated DIM lines, in order of creation
    std::vector<int> depth[2];      // call depth per routine, -1 unknown, -2 being checked

    bool ChecksParameters() const {
        return IsSharcCode(processorCode) || processorCode == 0x6000 || processorCode == 0x9001;
    }

    // Longest chain of calls from a routine; a cycle or more than 100 is error 46.
    int CallDepth(int kind, int r) {
        std::vector<int>& d = depth[kind];
        if (d.size() < TablesOf(kind).Size()) d.resize(TablesOf(kind).Size(), -1);
        if (d[r] == -2) RaiseCompileError(46);
        if (d[r] >= 0) return d[r];
        d[r] = -2;
        int deepest = 0;
        const StringArray& body = TablesOf(kind).bodies[r];
        for (size_t i = 1; i + 1 < body.size(); ++i) {
            if (int s = FindSubCall(body[i], subs); s >= 0) deepest = std::max(deepest, CallDepth(0, s));
            ForEachFunctionCall(body[i], functions,
                                [&](int f) { deepest = std::max(deepest, CallDepth(1, f)); });
        }
        if (deepest + 1 > kMaxCallDepth) RaiseCompileError(46);
        d[r] = deepest + 1;
        TablesOf(kind).flags[r] |= kRoutineRecursionChecked;
        return d[r];
    }

    // First call: parameters become "@@Pk", the function result variable is
    // declared, DIM lines of the body are declared once.
    void Prepare(int kind, int r) {
        RoutineTables& t = TablesOf(kind);
        StringArray& body = t.bodies[r];
        IntArray& numbers = t.bodyLineNumbers[r];
        IntArray& files = t.bodyFileIndexes[r];
        const std::string& header = t.headers[r];
        const std::string& name = t.names[r];
        const int defLine = numbers.empty() ? 0 : numbers[0];
        const int defFile = files.empty() ? 0 : files[0];
        try {
            size_t open = header.find('(');
            if (open == std::string::npos) RaiseCompileError(39);
            size_t close = AfterClosingParen(header, open);
            std::string list = Trim(header.substr(open + 1, close - open - 2));
            std::vector<CPara_Options> params;
            StringArray paramNames;
            if (!list.empty()) {
                size_t start = 0;
                while (true) {
                    size_t comma = list.find(',', start);
                    std::string p =
                        Trim(list.substr(start, comma == std::string::npos ? comma : comma - start));
                    CPara_Options option;
                    if (StartsWith(p, "BYREF ")) {
                        option.m_ByReference = 1;
                        p = Trim(p.substr(6));
                    } else if (StartsWith(p, "BYVAL ")) {
                        p = Trim(p.substr(6));
                    }
                    size_t end = p.find_first_of(" [");
                    std::string pname = p.substr(0, end);
                    if (end != std::string::npos && p[end] == '[') option.m_Array = 1;
                    if (pname.empty() || !std::all_of(pname.begin(), pname.end(), IsNameChar))
                        RaiseCompileError(8);
                    params.push_back(option);
                    paramNames.push_back(pname);
                    if (comma == std::string::npos) break;
                    start = comma + 1;
                }
            }
            for (size_t i = 1; i + 1 < body.size(); ++i)
                for (size_t k = 0; k < paramNames.size(); ++k)
                    body[i] = ReplaceWholeWord(body[i], paramNames[k], "@@P" + std::to_string(k + 1));

            // The routine's own DIM lines are declared once, with the program's.
            for (size_t i = 1; i + 1 < body.size();) {
                if (StartsWith(body[i], "DIM ")) {
                    declarations.push_back({body[i], numbers[i], files[i]});
                    body.erase(body.begin() + static_cast<ptrdiff_t>(i));
                    numbers.erase(numbers.begin() + static_cast<ptrdiff_t>(i));
                    files.erase(files.begin() + static_cast<ptrdiff_t>(i));
                } else {
                    ++i;
                }
            }

            if (kind == 1) {
                std::string tail = header.substr(close);
                size_t as = tail.find(" AS ");
                if (as == std::string::npos) RaiseCompileError(75);
                std::string resultType = tail.substr(as);
                for (size_t i = 1; i + 1 < body.size(); ++i)
                    body[i] = ResultVariableInBody(body[i], name);
                declarations.push_back({DeclarationOf("@" + name, resultType), 0, defFile});
                body.insert(body.begin() + 1, "@" + name + "=0");
                numbers.insert(numbers.begin() + 1, defLine);
                files.insert(files.begin() + 1, defFile);
                g_FunctionTempCounters["@" + name] = "0";
                g_FunctionResultTypes["@" + name] = resultType;
            }
            t.parameters[r] = std::move(params);
            t.flags[r] = (t.flags[r] & ~kRoutineParamCountMask) |
                         (static_cast<uint32_t>(paramNames.size()) & kRoutineParamCountMask) |
                         kRoutinePrepared;
        } catch (CCompilerexception& e) {
            Fill(e, body.empty() ? header : body[0], defLine, defFile);
            throw;
        }
    }

    // The lines that replace one call.
    std::vector<Line> Expand(int kind, int r, const Line& call) {
        RoutineTables& t = TablesOf(kind);
        if (!(t.flags[r] & kRoutinePrepared)) {
            Prepare(kind, r);
            try {
                CallDepth(kind, r);
            } catch (CCompilerexception& e) {
                Fill(e, call.text, call.number, call.file);
                throw;
            }
        }
        const std::string& name = t.names[r];
        const StringArray& body = t.bodies[r];
        const IntArray& numbers = t.bodyLineNumbers[r];
        const IntArray& files = t.bodyFileIndexes[r];
        const int defLine = numbers.empty() ? 0 : numbers[0];
        const int defFile = files.empty() ? 0 : files[0];
        const size_t paramCount = t.flags[r] & kRoutineParamCountMask;

        std::vector<Line> front; // check lines and trace marker, before the body
        StringArray args;
        size_t at = 0;
        try {
            int balance = 0;
            for (char c : call.text)
                balance += c == '(' ? 1 : c == ')' ? -1 : 0;
            if (balance < 0) RaiseCompileError(39);
            if (balance > 0) RaiseCompileError(11);

            try {
                at = kind == 0 ? 0 : LocateFunctionCall(call.text, name);
                if (at == std::string::npos) RaiseCompileError(1);
            } catch (CCompilerexception& e) {
                Fill(e, body.empty() ? t.headers[r] : body[0], defLine, defFile);
                throw;
            }
            std::string argText = Trim(call.text.substr(at + name.size()));
            if (!argText.empty() && argText[0] == '(') argText.erase(0, 1);
            if (paramCount > 0) {
                std::string rest;
                args = argText.empty() ? StringArray() : SplitArguments(argText, rest);
                if (args.size() != paramCount) RaiseCompileError(50);
                // A SUB call is the whole line: "S (A) * 2" would lose its "* 2".
                if (kind == 0 && !rest.empty()) RaiseCompileError(8);
            } else {
                // Arguments for a routine without parameters would be lost.
                const std::string given = Trim(argText);
                if (given != "" && given.compare(0, 1, ")") != 0) RaiseCompileError(50);
                if (kind == 0 && given.size() > 1) RaiseCompileError(8);
            }
            if (ChecksParameters()) {
                for (size_t k = paramCount; k-- > 0;) {
                    const CPara_Options& p = t.parameters[r][k];
                    const std::string& a = args[k];
                    std::string check;
                    if (p.m_Array) {
                        check = "AD_TEST_AD_PARA_ARRAY ";
                    } else if (p.m_ByReference) {
                        check = "AD_TEST_AD_PARA_L_VALUE ";
                    } else {
                        size_t paren = a.find('(');
                        std::string f =
                            paren == std::string::npos ? std::string() : RemoveBlanks(a.substr(0, paren));
                        bool callsFunction = false;
                        if (!f.empty())
                            for (const std::string& fname : g_FunctionTables.names)
                                if (f.find(fname) != std::string::npos) callsFunction = true;
                        if (!callsFunction) check = "AD_TEST_AD_PARA_NORMAL ";
                    }
                    if (!check.empty()) front.push_back({check + a, call.number, call.file});
                }
            }
        } catch (CCompilerexception& e) {
            Fill(e, call.text, call.number, call.file);
            throw;
        }
        if (traceFlag && call.file == 0 && defFile == 0) {
            front.push_back({"@MACROCALL = " + std::to_string(call.number), defLine, call.file});
            front.push_back({"TRACE_MODE_POINT", 0, 0});
        }

        std::vector<Line> out;
        out.reserve(front.size() + body.size() + 3);
        for (Line& l : front)
            out.push_back(std::move(l));
        for (size_t i = 1; i + 1 < body.size(); ++i)
            out.push_back({body[i], numbers[i], files[i]});
        for (size_t i = 0; i < out.size(); ++i) {
            if (out[i].text.find("@@P") == std::string::npos) continue;
            // A call whose argument list begins with a parameter.
            const int sub = FindSubCall(out[i].text, subs);
            const std::string* callee = sub >= 0 ? &g_SubTables.names[static_cast<size_t>(sub)] : nullptr;
            if (callee) {
                const size_t first = out[i].text.find_first_not_of(' ', callee->size());
                if (first == std::string::npos || out[i].text.compare(first, 3, "@@P") != 0) callee = nullptr;
            }
            const std::string keyword =
                !callee && rules.keepStatementArguments ? StatementKeyword(out[i].text) : std::string();
            if (rules.keepStatementArguments) PairConditionParts(out[i].text, args);
            for (size_t k = 0; k < args.size(); ++k)
                if (out[i].text.find("@@P") != std::string::npos)
                    out[i].text = PutArgument(out[i].text, "@@P" + std::to_string(k + 1), args[k]);
            if (callee) KeepCallArguments(out[i].text, *callee);
            if (!keyword.empty()) KeepStatementArguments(out[i].text, keyword);
        }
        if (rules.numberCalls) {
            const int count = t.callCounts[r]++;
            for (Line& l : out)
                if (l.text.find("#MACRO_CALL_COUNT") != std::string::npos)
                    l.text = NumberCallCount(l.text, count);
        }

        if (kind == 1) {
            auto counter = g_FunctionTempCounters.find("@" + name);
            std::string temp;
            if (counter != g_FunctionTempCounters.end()) {
                counter->second = std::to_string(port::Atoi32(counter->second) + 1);
                temp = "TEMP@" + name + counter->second;
                declarations.push_back({DeclarationOf(temp, g_FunctionResultTypes["@" + name]), 0, defFile});
                out.push_back({temp + "=@" + name, 0, defFile});
            }
            size_t open = call.text.find('(', at + name.size());
            std::string rewritten =
                call.text.substr(0, at) + temp + " " + call.text.substr(AfterClosingParen(call.text, open));
            out.push_back({std::move(rewritten), call.number, call.file});
        }
        return out;
    }

    // Expands every call in lines [first, last) of the set, in place; the
    // generated declarations go in front of line `declarationIndex`.
    void Run(LineSetRef set, size_t first, size_t last, size_t declarationIndex) {
        std::vector<Line> out;
        out.reserve(last - first);
        std::vector<Line> pending; // lines still to examine, the next one last
        size_t next = first;
        size_t generated = 0, generatedBytes = 0;
        while (true) {
            Line cur;
            if (!pending.empty()) {
                cur = std::move(pending.back());
                pending.pop_back();
            } else if (next < last) {
                cur = {std::move(set.texts[next]), set.numbers[next], set.files[next]};
                ++next;
            } else {
                break;
            }
            int kind = 0;
            int r = FindSubCall(cur.text, subs);
            if (r < 0) {
                kind = 1;
                r = FindFunctionCall(cur.text, functions);
            }
            if (r < 0) {
                out.push_back(std::move(cur));
                continue;
            }
            std::vector<Line> lines = Expand(kind, r, cur);
            generated += lines.size();
            for (const Line& l : lines)
                generatedBytes += l.text.size() + 1;
            // Calls that double at every level would fill the memory.
            if (set.texts.size() + generated > kMaxProgramLines || generatedBytes > kMaxProgramBytes)
                RaiseAt(40, cur.text, cur.number, cur.file);
            for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                pending.push_back(std::move(*it));
        }

        StringArray texts;
        IntArray numbers, files;
        size_t total = set.texts.size() - (last - first) + out.size() + declarations.size();
        texts.reserve(total);
        numbers.reserve(total);
        files.reserve(total);
        auto put = [&](std::string text, int number, int file) {
            if (texts.size() == declarationIndex)
                for (auto it = declarations.rbegin(); it != declarations.rend(); ++it) {
                    texts.push_back(it->text);
                    numbers.push_back(it->number);
                    files.push_back(it->file);
                }
            texts.push_back(std::move(text));
            numbers.push_back(number);
            files.push_back(file);
        };
        for (size_t i = 0; i < first; ++i)
            put(std::move(set.texts[i]), set.numbers[i], set.files[i]);
        for (Line& l : out)
            put(std::move(l.text), l.number, l.file);
        for (size_t i = last; i < set.texts.size(); ++i)
            put(std::move(set.texts[i]), set.numbers[i], set.files[i]);
        if (texts.size() <= declarationIndex)
            for (auto it = declarations.rbegin(); it != declarations.rend(); ++it) {
                texts.push_back(it->text);
                numbers.push_back(it->number);
                files.push_back(it->file);
            }
        declarations.clear();
        set.texts.swap(texts);
        set.numbers.swap(numbers);
        set.files.swap(files);
    }
};

// Where generated declarations go: in front of the last DIM of the leading
// declaration block; without one, behind the leading IMPORT, brace and
// #DEFINE lines, so that a DOUBLE temporary follows its library import.
size_t DeclarationInsertIndex(const StringArray& texts, size_t first) {
    size_t lastDim = std::string::npos;
    size_t i = first;
    for (; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        if (StartsWith(t, "DIM ")) {
            lastDim = i;
        } else if (!StartsWith(t, "#DEFINE ") && !StartsWith(t, "IMPORT ") && !StartsWith(t, "{")) {
            break;
        }
    }
    return lastDim != std::string::npos ? lastDim : i;
}

// Moves every SUB and FUNCTION definition of the set into the routine tables.
void ExtractRoutines(LineSetRef set, const RoutinePassRules& rules = {}) {
    StringArray texts;
    IntArray numbers, files;
    texts.reserve(set.texts.size());
    numbers.reserve(set.texts.size());
    files.reserve(set.texts.size());
    const size_t n = set.texts.size();
    bool inAsm = false;
    for (size_t i = 0; i < n; ++i) {
        const std::string& text = set.texts[i];
        int kind = StartsWith(text, "SUB ") ? 0 : StartsWith(text, "FUNCTION ") ? 1 : -1;
        if (rules.skipAsmBlocks) {
            if (!inAsm && StartsWith(text, "ASM{"))
                inAsm = true;
            else if (inAsm && StartsWith(text, "}END_ASM"))
                inAsm = false;
            else if (inAsm)
                kind = -1;
        }
        if (kind < 0) {
            texts.push_back(std::move(set.texts[i]));
            numbers.push_back(set.numbers[i]);
            files.push_back(set.files[i]);
            continue;
        }
        RoutineTables& t = TablesOf(kind);
        std::string header = text.substr(kind == 0 ? 4 : 9);
        std::string name;
        if (kind == 0) {
            std::string compact = RemoveBlanks(header);
            size_t open = compact.find('(');
            if (open == std::string::npos) RaiseAt(39, text, set.numbers[i], set.files[i]);
            name = compact.substr(0, open);
        } else {
            size_t open = header.find('(');
            if (open == std::string::npos) RaiseAt(39, text, set.numbers[i], set.files[i]);
            name = RemoveBlanks(header.substr(0, open));
        }
        // A second definition of a name would never be called.
        if (std::find(t.names.begin(), t.names.end(), name) != t.names.end())
            RaiseAt(112, text, set.numbers[i], set.files[i]);
        StringArray body;
        IntArray bodyNumbers, bodyFiles;
        uint32_t flags = 0;
        size_t j = i;
        while (true) {
            const std::string& line = set.texts[j];
            if (j > i && StartsWith(line, "DIM ")) flags |= kRoutineHasDim;
            body.push_back(line);
            bodyNumbers.push_back(set.numbers[j]);
            bodyFiles.push_back(set.files[j]);
            bool closes =
                j > i && (StartsWith(line, "ENDSUB") || (kind == 1 && StartsWith(line, "ENDFUNCTION")));
            if (closes) break;
            if (++j >= n)
                RaiseAt(kind == 0 ? 42 : 47, set.texts[n - 1], set.numbers[n - 1], set.files[n - 1]);
        }
        t.names.push_back(name);
        t.headers.push_back(header);
        t.bodies.push_back(std::move(body));
        t.bodyLineNumbers.push_back(std::move(bodyNumbers));
        t.bodyFileIndexes.push_back(std::move(bodyFiles));
        t.flags.push_back(flags);
        t.parameters.emplace_back();
        t.callCounts.push_back(0);
        i = j;
    }
    set.texts.swap(texts);
    set.numbers.swap(numbers);
    set.files.swap(files);
}

LineSetRef GlobalSet() {
    return {g_SourceLines, g_LineNumbers, g_LineFileIndex};
}

} // namespace

void SplitSubroutines(int processorCode, int traceFlag, const RoutinePassRules& rules) {
    ExtractRoutines(GlobalSet(), rules);
    size_t insertAt = DeclarationInsertIndex(g_SourceLines, 0);
    g_DeclarationInsertLine = static_cast<int>(insertAt);
    if (g_SubTables.Size() == 0 && g_FunctionTables.Size() == 0) return;
    Expander expander;
    expander.processorCode = processorCode;
    expander.traceFlag = traceFlag;
    expander.rules = rules;
    expander.Run(GlobalSet(), 0, g_SourceLines.size(), insertAt);
}

std::string NumberCallCount(const std::string& line, int count) {
    static constexpr std::string_view kMarker = "#MACRO_CALL_COUNT";
    const size_t at = line.find(kMarker);
    if (at == std::string::npos || at == 0) return line;
    std::string left = TrimTrailingBlanks(line.substr(0, at));
    std::string right = line.substr(at + kMarker.size());
    if (left.empty() || left.back() != '+') return line;
    if (!right.empty() && right[0] != ' ' && right[0] != ')' && right[0] != '+' && right[0] != '\n')
        return line;
    const size_t firstSolid = right.find_first_not_of(' ');
    if (firstSolid != std::string::npos && right[firstSolid] == '+') right = right.substr(firstSolid + 1);
    left.pop_back();
    return TrimTrailingBlanks(std::move(left)) + std::to_string(count) + right;
}

void ExtractLibraryRoutines() {
    ExtractRoutines(GlobalSet());
    g_DeclarationInsertLine = static_cast<int>(DeclarationInsertIndex(g_SourceLines, 0));
}

void PrepareLibraryRoutines() {
    g_SubTables = g_SavedSubTables;
    g_FunctionTables = g_SavedFunctionTables;
    for (uint32_t& f : g_SubTables.flags)
        f &= ~kRoutinePrepared;
    for (uint32_t& f : g_FunctionTables.flags)
        f &= ~kRoutinePrepared;
    g_FunctionTempCounters.clear();
    g_FunctionResultTypes.clear();
    g_LibraryRoutineMode = 1;
}

namespace {
// Warns about DIM names that are keywords of the language.
void WarnKeywordNames(const BuildContext& context, const StringArray& lines, const IntArray& numbers,
                      const IntArray& files) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!StartsWith(lines[i], "DIM ")) continue;
        std::string names = lines[i].substr(4);
        size_t as = names.find(" AS ");
        if (as != std::string::npos) names.erase(as);
        size_t start = 0;
        while (start <= names.size()) {
            size_t comma = names.find(',', start);
            std::string name = Trim(names.substr(start, comma == std::string::npos ? comma : comma - start));
            name = name.substr(0, name.find('['));
            if (!name.empty() && ReservedWordClass(name) != 0) {
                std::string message =
                    context.languageEnglish
                        ? "Variable has same name as Orvel keyword. Syntax color may not be correct."
                        : "Die Variable hat denselben Namen wie ein Orvel-Befehl. Die Syntaxfarben "
                          "sind eventuell nicht richtig.";
                DiagnosticsOf(context).ReportCompileWarning(message, lines[i], SourceFileName(files[i]),
                                                            numbers[i]);
            }
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
}
} // namespace

void PrepareLibraryRoutines(const BuildContext& context, int processorCode, StringArray& lines,
                            IntArray& lineNumbers, IntArray& fileIndexes) {
    PrepareLibraryRoutines();
    if (lineNumbers.size() != lines.size() || fileIndexes.size() != lines.size()) RaiseCompileError(1);
    WarnKeywordNames(context, lines, lineNumbers, fileIndexes);
    HandleErrorWarningDirectives(context, lines, lineNumbers, fileIndexes);
    if (lines.size() < 2 || (g_SubTables.Size() == 0 && g_FunctionTables.Size() == 0)) return;
    Expander expander;
    expander.processorCode = processorCode;
    LineSetRef set{lines, lineNumbers, fileIndexes};
    expander.Run(set, 1, lines.size() - 1, DeclarationInsertIndex(lines, 1));
}

void ReleaseRoutineTables() {
    g_SubTables.Clear();
    g_FunctionTables.Clear();
    g_SavedSubTables.Clear();
    g_SavedFunctionTables.Clear();
}
