#include "tiger/asm/pattern.h"
#include "tiger/asm/asm_state.h"

#include "text_utils.h"
#include "tiger/asm/encoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

bool IsLabel(const std::string& name, LabelAnswers_tiger* answers) {
    bool label = g_AsmState_tiger.LabelAddressMap.count(name) != 0;
    if (answers) {
        bool asked = false;
        for (const auto& a : *answers)
            asked = asked || a.first == name;
        if (!asked) answers->emplace_back(name, label);
    }
    return label;
}

// Replaces the first occurrence of `from` by `to`.
void ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
    size_t p = text.find(from);
    if (p != std::string::npos) text.replace(p, from.size(), to);
}

} // namespace

std::string SubstituteSymbolAddresses_tiger(const std::string& text) {
    std::string out = text;
    SubstituteSymbolAddressesInPlace_tiger(out);
    return out;
}

bool SymbolLookupsHold_tiger(const std::vector<TigerSymbolLookup>& lookups) {
    for (const TigerSymbolLookup& l : lookups) {
        const auto& map = l.global ? g_AsmState_tiger.GlobalAddressMap : g_AsmState_tiger.LocalAddressMap;
        auto it = map.find(l.symbol);
        if (it == map.end() ? l.found : !l.found || it->second != l.address) return false;
    }
    return true;
}

void SubstituteSymbolAddressesInPlace_tiger(std::string& text, std::vector<TigerSymbolLookup>* lookups) {
    const size_t at = text.find('@');
    if (at == std::string::npos || text.find('@', at + 1) == std::string::npos) return;
    // The symbol runs from the first '@' to the first of ") ,]"; most texts
    // only have the address put in, which needs neither copy nor allocation.
    size_t end = at;
    while (end < text.size() && text[end] != ')' && text[end] != ' ' && text[end] != ',' && text[end] != ']')
        ++end;
    const size_t size = end - at;
    if (size < 4) return;
    const char scope = text[at + 2], kind = text[at + 3];
    if (kind != 'N' && kind != 'A') return;
    const std::unordered_map<std::string, std::string>* map = nullptr;
    if (scope == 'G')
        map = &g_AsmState_tiger.GlobalAddressMap;
    else if (scope == 'L' || scope == 'R' || scope == 'S')
        map = &g_AsmState_tiger.LocalAddressMap;
    else
        return;
    static thread_local std::string key;
    key.assign(text, at, size);
    auto it = map->find(key);
    if (lookups)
        lookups->push_back(
            {scope == 'G', key, it != map->end(), it != map->end() ? it->second : std::string()});
    if (it == map->end()) return;
    const std::string& address = it->second;
    const std::string_view tail = std::string_view(text).substr(end);
    if (const size_t sign = tail.find_first_not_of(' ');
        sign != std::string_view::npos && tail[sign] == '+') {
        std::string t = RemoveBlanks(std::string(tail));
        t.erase(0, 1);
        size_t b = t.find(']');
        std::string number = (b != std::string::npos && b > 0) ? t.substr(0, b) : t;
        if (IsNumericConstant_tiger(number)) {
            uint32_t sum = static_cast<uint32_t>(std::strtoul(address.c_str(), nullptr, 16)) +
                           static_cast<uint32_t>(ParseImmediateValue_tiger(number));
            char buf[16];
            std::snprintf(buf, sizeof buf, "0%x", sum);
            text.resize(at);
            text.append(buf);
            if (b != std::string::npos && b > 0) text.append(t, b);
            return;
        }
    }
    text.replace(at, size, address);
}

std::string ReplaceRegisterName_tiger(const std::string& text, const std::string& name,
                                      const std::string& cls) {
    // Most instructions name few register kinds: nothing to scan for the others.
    if (text.find(name) == std::string::npos) return text;
    static constexpr std::string_view kBefore = " =(,-+[*", kAfter = " ,)-+(]=*";
    const bool jk = name == "J" || name == "K";
    std::string out;
    out.reserve(text.size());
    std::string_view rest = text;
    // Iterative form of the left-to-right scan: each round handles one
    // occurrence and continues on the rest of the text as a text of its own.
    for (;;) {
        if (rest.size() <= 1) break;
        size_t p = rest.find(name);
        if (p == std::string::npos || p + name.size() >= rest.size()) break;
        size_t start = p; // token start, prefix included
        bool accepted = p == 0 || kBefore.find(rest[p - 1]) != std::string::npos;
        if (!accepted && !jk) {
            auto block = [](char c) { return c == 'X' || c == 'Y'; };
            auto size = [](char c) { return c == 'L' || c == 'B' || c == 'S'; };
            char c1 = rest[p - 1];
            if (block(c1) || size(c1)) {
                accepted = true;
                start = p - 1;
                if (p >= 2) {
                    char c2 = rest[p - 2];
                    if ((block(c2) && size(c1)) || (size(c2) && block(c1))) start = p - 2;
                }
            }
        }
        size_t q = p + name.size();
        if (accepted && IsDigit(rest[q])) {
            if (q + 1 == rest.size()) {
                out.append(rest.substr(0, start)).append(cls);
                return out;
            }
            auto readNumber = [&](size_t i) {
                char d = rest[i];
                if ((d == '1' || d == '2') && i + 1 < rest.size() && IsDigit(rest[i + 1])) return i + 2;
                if (d == '3' && i + 1 < rest.size() && (rest[i + 1] == '0' || rest[i + 1] == '1'))
                    return i + 2;
                return i + 1;
            };
            size_t e = readNumber(q);
            if (e + 1 < rest.size() && rest[e] == ':' && IsDigit(rest[e + 1])) {
                if (e + 2 == rest.size())
                    e = e + 2;
                else
                    e = readNumber(e + 1);
            }
            if (e >= rest.size()) {
                out.append(rest.substr(0, start)).append(cls);
                return out;
            }
            if (kAfter.find(rest[e]) != std::string::npos)
                out.append(rest.substr(0, start)).append(cls);
            else
                out.append(rest.substr(0, e));
            rest.remove_prefix(e);
            continue;
        }
        size_t i = p + 1;
        while (i < rest.size() - 1 && rest[i] == name[0])
            ++i;
        if (i >= rest.size() - 1) break;
        out.append(rest.substr(0, i + 1));
        rest.remove_prefix(i + 1);
    }
    out.append(rest);
    return out;
}

std::string GeneraliseRegisterNames_tiger(std::string text) {
    // Strings made once, not for every instruction.
    static const std::pair<std::string, std::string> pairs[] = {{"R", "R"},   {"FR", "FR"},  {"J", "J"},
                                                                {"K", "J"},   {"MR", "MR"},  {"PR", "PR"},
                                                                {"TR", "TR"}, {"THR", "THR"}};
    // Only a name followed by a digit is ever replaced, and every name ends
    // in R, J or K: the places of such a letter before a digit are found
    // first (again after a replacement), and the names tried there.
    size_t ends[16];
    size_t count = 0;
    auto findEnds = [&] {
        count = 0;
        for (size_t i = 1; i < text.size(); ++i) {
            const char c = text[i - 1];
            if (IsDigit(text[i]) && (c == 'R' || c == 'J' || c == 'K')) {
                if (count == std::size(ends)) return false; // too many to keep: search them all
                ends[count++] = i;
            }
        }
        return true;
    };
    bool kept = findEnds();
    auto beforeDigit = [&](const std::string& name) {
        if (!kept) {
            for (size_t p = text.find(name); p != std::string::npos; p = text.find(name, p + 1))
                if (p + name.size() < text.size() && IsDigit(text[p + name.size()])) return true;
            return false;
        }
        for (size_t k = 0; k < count; ++k)
            if (ends[k] >= name.size() && text.compare(ends[k] - name.size(), name.size(), name) == 0)
                return true;
        return false;
    };
    if (kept && count == 0) return text;
    for (const auto& [name, cls] : pairs)
        if (beforeDigit(name)) {
            text = ReplaceRegisterName_tiger(text, name, cls);
            kept = findEnds();
        }
    return text;
}

std::string StripConditionPrefix_tiger(std::string text) {
    text = TrimLeadingBlanks(std::move(text));
    if (StartsWith(text, "IF ")) {
        size_t c = text.find(',');
        if (c == std::string::npos)
            text = "IF";
        else
            text.erase(0, c + 1);
    }
    for (std::string_view prefix : {"DO", "ELSE"}) {
        if (!text.starts_with(prefix)) continue;
        size_t c = text.find(',');
        if (c != std::string::npos && c >= 1) text.erase(0, c + 1);
    }
    return text;
}

std::string StripAccessWidthLetter_tiger(std::string text) {
    ReplaceFirst(text, "Q[", " [");
    ReplaceFirst(text, "L[", " [");
    return text;
}

std::string RemoveInstructionOptions_tiger(std::string text) {
    static const char* options[] = {"(ABS)", "(NP)", "(LP)", "(TMAX)", "(I)",
                                    "(T)",   "(U)",  "(IU)", "(IS)",   "(ISU)"};
    for (;;) {
        size_t paren = text.find('(');
        if (paren == std::string::npos || paren == 0) return text;
        bool removed = false;
        for (const char* option : options) {
            size_t p = text.find(option);
            if (p != std::string::npos && p >= 1) {
                text.erase(p, std::char_traits<char>::length(option));
                removed = true;
                break;
            }
        }
        if (!removed) return text;
    }
}

std::string GeneraliseImmediates_tiger(const std::string& text, LabelAnswers_tiger* answers) {
    // The delimiters " []()+,=/-" as a table.
    static constexpr auto kDelimiter = [] {
        std::array<bool, 256> d{};
        for (unsigned char c : std::string_view(" []()+,=/-"))
            d[c] = true;
        return d;
    }();
    auto delimiter = [](char c) { return kDelimiter[static_cast<unsigned char>(c)]; };
    std::string out, token; // one token buffer for the whole text
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (delimiter(text[i])) {
            out += text[i++];
            continue;
        }
        size_t e = i;
        while (e < text.size() && !delimiter(text[e]))
            ++e;
        if (e == text.size()) e = std::string::npos;
        token.assign(text, i, e == std::string::npos ? std::string::npos : e - i);
        bool immediate;
        if (e != std::string::npos)
            immediate = (token != "J" && token != "R" && IsNumericConstant_tiger(token)) ||
                        IsLabel(token, answers) || StartsWith(token, "@CALL_ADDRESS@");
        else
            immediate = IsNumericConstant_tiger(token) || IsLabel(token, answers) ||
                        StartsWith(token, "@CALL_ADDRESS@") || StartsWith(token, "@CALL@LIB");
        if (immediate)
            out += "IMM";
        else
            out += token;
        if (e == std::string::npos) break;
        i = e;
    }
    out = RemoveBlanks(std::move(out));
    if (Holds(out, "-IMM")) {
        ReplaceFirst(out, "+-IMM", "+IMM");
        ReplaceFirst(out, "=-IMM", "=IMM");
        if (out == "JUMP-IMM")
            out = "JUMPIMM";
        else if (out == "R=LSHIFTRBY-IMM")
            out = "R=LSHIFTRBYIMM";
        else if (out == "R=ASHIFTRBY-IMM")
            out = "R=ASHIFTRBYIMM";
    }
    return out;
}

std::string MapSystemRegisterShape_tiger(const std::string& pattern) {
    struct Shape {
        const char* result;
        std::vector<const char*> sources;
    };
    static const std::vector<Shape> shapes = {
        {"UREG=UREG",
         {"SDRCON=R",  "R=SDRCON",  "IVIRQ0=R",  "R=IVIRQ0",  "IVIRQ1=R",  "R=IVIRQ1",  "IVIRQ2=R",
          "R=IVIRQ2",  "IVIRQ3=R",  "R=IVIRQ3",  "BUSLK=R",   "R=EMUSTAT", "R=IDCODE",  "R=SQSTAT",
          "R=EMUCTL",  "EMUCTL=R",  "R=PRFM",    "PRFM=R",    "SYSCON=R",  "R=SYSCON",  "LCTL2=R",
          "R=LCTL2",   "R=LSTAT1",  "R=LSTATC1", "R=LSTAT2",  "R=LSTATC2", "SYSTAT=R",  "R=SYSTAT",
          "R=CCNT0",   "CCNT0=R",   "R=CCNT1",   "CCNT1=R",   "J=CCNT0",   "CCNT0=J",   "J=CCNT1",
          "CCNT1=J",   "SQCTLCL=R", "SQCTLST=R", "R=SQCTL",   "SQCTL=R",   "DC12=R",    "DC13=R",
          "DCS0=R",    "DCD0=R",    "DCS1=R",    "DCD1=R",    "DCS2=R",    "DCD2=R",    "DCS3=R",
          "DCD3=R",    "R=DSTAT",   "R=DSTATC",  "DCNTCL=R",  "DCNTST=R",  "R=DCNT",    "TMRIN0L=R",
          "TMRIN0H=R", "TMRIN1L=R", "TMRIN1H=R", "R=TMRIN0L", "R=TMRIN0H", "R=TMRIN1L", "R=TMRIN1H",
          "R=TIMER0L", "R=TIMER0H", "R=TIMER1L", "R=TIMER1H", "CJMP=R",    "R=R",       "R=FR",
          "R=J",       "R=CJMP",    "FR=R",      "FR=FR",     "FR=J",      "J=R",       "J=FR",
          "J=J",       "LC0=R",     "LC1=R",     "LC0=J",     "LC1=J"}},
        {"UREG=IMM",
         {"SQCTLCL=IMM", "SQCTLST=IMM", "SQCTL=IMM", "DCNTCL=IMM", "DCNTST=IMM", "TMRIN0L=IMM", "TMRIN0H=IMM",
          "TMRIN1L=IMM", "TMRIN1H=IMM", "R=IMM", "FR=IMM", "J=IMM", "LC0=IMM", "LC1=IMM"}},
        {"[J+J]=UREG", {"[J+J]=CCNT0", "[J+J]=R", "[J+J]=FR", "[J+J]=J"}},
        {"[J+IMM]=UREG", {"[J+IMM]=CCNT0", "[J+IMM]=CJMP", "[J+IMM]=R", "[J+IMM]=FR", "[J+IMM]=J"}},
        {"[J+=J]=UREG", {"[J+=J]=R", "[J+=J]=FR", "[J+=J]=J"}},
        {"[J+=IMM]=UREG", {"[J+=IMM]=CJMP", "[J+=IMM]=R", "[J+=IMM]=FR", "[J+=IMM]=J"}},
        {"UREG=[J+J]", {"R=[J+J]", "FR=[J+J]", "J=[J+J]"}},
        {"UREG=[J+IMM]", {"CJMP=[J+IMM]", "R=[J+IMM]", "FR=[J+IMM]", "J=[J+IMM]"}},
        {"UREG=[J+=J]", {"R=[J+=J]", "FR=[J+=J]", "J=[J+=J]"}},
        {"UREG=[J+=IMM]", {"R=[J+=IMM]", "FR=[J+=IMM]", "J=[J+=IMM]"}},
    };
    static const std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> exact = [] {
        std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> m;
        for (const auto& s : shapes)
            for (const char* p : s.sources)
                m.emplace(p, s.result);
        return m;
    }();
    auto it = exact.find(pattern);
    if (it != exact.end()) return it->second;
    for (std::string_view prefix : {"IMASKH=R", "IMASKL=R", "R=IMASKH", "R=IMASKL", "R=ILATH", "R=ILATL"})
        if (pattern.starts_with(prefix)) return "UREG=UREG";
    return pattern;
}

std::string BuildInstructionPattern_tiger(const std::string& input, LabelAnswers_tiger* answers) {
    std::string text = input;
    if (StartsWith(text, "ELSE") && text.size() > 5) {
        if (text[4] == ',' || text[4] == ' ') text.erase(0, 5);
        text = TrimLeadingBlanks(text);
        if (!text.empty() && text[0] == ',') text.erase(0, 1);
    }
    // Each step takes the text over instead of copying it.
    text = GeneraliseRegisterNames_tiger(std::move(text));
    text = StripConditionPrefix_tiger(std::move(text));
    text = TrimLeadingBlanks(std::move(text));
    text = StripAccessWidthLetter_tiger(std::move(text));
    text = RemoveInstructionOptions_tiger(std::move(text));
    text = GeneraliseImmediates_tiger(text, answers);
    text = RemoveBlanks(std::move(text));
    text = MapSystemRegisterShape_tiger(text);
    if (StartsWith(text, "XCOMP(") || StartsWith(text, "YCOMP(") || StartsWith(text, "LCOMP("))
        text.erase(0, 1);
    if (StartsWith(text, "XFCOMP(") || StartsWith(text, "YFCOMP(")) text.erase(0, 1);
    if (StartsWith(text, "XLCOMP(") || StartsWith(text, "YLCOMP(")) text.erase(0, 2);
    for (std::string_view prefix : {"XBITEST", "YBITEST", "XBKFPT", "YBKFPT", "XBFOTMP", "YBFOTMP"})
        if (text.starts_with(prefix)) {
            text.erase(0, 1);
            break;
        }
    if (text == "JUMP(IMM)")
        text = "JUMPIMM";
    else if (text == "CALL(IMM)")
        text = "CALLIMM";
    return text;
}

namespace {

// labelCount of a shape memo not filled yet.
constexpr size_t kUnfiled = static_cast<size_t>(-1);

// The delimiters of GeneraliseImmediates_tiger, " []()+,=/-", as a table.
constexpr auto kImmediateDelimiters = [] {
    std::array<bool, 256> d{};
    for (unsigned char c : std::string_view(" []()+,=/-"))
        d[c] = true;
    return d;
}();

bool IsImmediateDelimiter(char c) {
    return kImmediateDelimiters[static_cast<unsigned char>(c)];
}

// An immediate whose value no step before GeneraliseImmediates_tiger looks
// at: digits and lower-case hex letters, or a label of capitals, digits and
// '_' that ends in a digit and holds no register name (R, J or K before a
// digit). Neither can end in Q or L, make part of an option, nor be a
// register. 1 for a number, 2 for a label, 0 otherwise.
int FixedImmediateKind(std::string_view token) {
    if (IsDigit(token[0])) {
        for (char c : token)
            if (!IsDigit(c) && (c < 'a' || c > 'f')) return 0;
        return 1;
    }
    if (token[0] < 'A' || token[0] > 'Z' || !IsDigit(token.back())) return 0;
    for (size_t i = 0; i < token.size(); ++i) {
        const char c = token[i];
        if (IsDigit(c)) {
            if (i > 0 && (token[i - 1] == 'R' || token[i - 1] == 'J' || token[i - 1] == 'K')) return 0;
        } else if ((c < 'A' || c > 'Z') && c != '_') {
            return 0;
        }
    }
    const auto& labels = g_AsmState_tiger.LabelAddressMap;
    return labels.find(token) != labels.end() ? 2 : 0;
}

// True when the option removal cannot join the token at [from, to) to its
// neighbours: no ')' before it, and an option right after it is followed by
// the end or a delimiter other than a parenthesis.
bool StaysApart(std::string_view text, size_t from, size_t to) {
    if (from > 0 && text[from - 1] == ')') return false;
    if (to == text.size() || text[to] != '(') return true;
    static constexpr std::string_view options[] = {"(ABS)", "(NP)", "(LP)", "(TMAX)", "(I)",
                                                   "(T)",   "(U)",  "(IU)", "(IS)",   "(ISU)"};
    const std::string_view rest = text.substr(to);
    for (std::string_view option : options)
        if (rest.starts_with(option))
            return rest.size() == option.size() ||
                   (rest[option.size()] != '(' && rest[option.size()] != ')' &&
                    IsImmediateDelimiter(rest[option.size()]));
    return true;
}

// What ShapeOf marked: how many numbers and labels, and the last label.
struct ShapeMarks {
    int numbers = 0, labels = 0;
    std::string_view label;
};

// text with each fixed immediate put as \x01 (a number) or \x02 (a label):
// texts of one shape have one pattern and the same further look-ups. False
// when the text holds none.
bool ShapeOf(std::string_view text, std::string& key, ShapeMarks* marks = nullptr) {
    // The key is never longer than the text: written in place, cut at the end.
    key.resize(text.size());
    char* out = key.data();
    bool marked = false;
    size_t i = 0;
    while (i < text.size()) {
        if (IsImmediateDelimiter(text[i])) {
            *out++ = text[i++];
            continue;
        }
        size_t e = i;
        while (e < text.size() && !IsImmediateDelimiter(text[e]))
            ++e;
        const std::string_view token = text.substr(i, e - i);
        const int kind = FixedImmediateKind(token);
        if (kind != 0 && StaysApart(text, i, e)) {
            *out++ = kind == 1 ? '\x01' : '\x02';
            marked = true;
            if (marks && kind == 1) ++marks->numbers;
            if (marks && kind == 2) {
                ++marks->labels;
                marks->label = token;
            }
        } else {
            out = std::copy(token.begin(), token.end(), out);
        }
        i = e;
    }
    key.resize(static_cast<size_t>(out - key.data()));
    return marked;
}

// Whether a filed shape's pattern still holds with `labels` labels in the map.
bool ShapeHolds(const TigerShapeMemo& filed, size_t labels) {
    bool same = filed.labelCount != kUnfiled;
    if (same && filed.labelCount != labels)
        for (const std::string& name : filed.notLabels)
            same = same && !IsLabel(name, nullptr);
    return same;
}

} // namespace

TigerShapeMemo* LabelJumpShape_tiger(std::string_view text, std::string_view* label) {
    static thread_local std::string shape;
    ShapeMarks marks;
    if (!ShapeOf(text, shape, &marks) || marks.labels != 1 || marks.numbers != 0) return nullptr;
    *label = marks.label;
    auto& shapes = g_AsmState_tiger.ShapeMemo;
    auto s = shapes.find(shape);
    if (s == shapes.end() || !s->second.namesLabel) return nullptr;
    const size_t labels = g_AsmState_tiger.LabelAddressMap.size();
    if (!ShapeHolds(s->second, labels)) return nullptr;
    s->second.labelCount = labels;
    return &s->second;
}

TigerPatternMemo* InstructionPattern_tiger(const std::string& text, std::string& pattern,
                                           TigerShapeMemo** shapeFiled) {
    auto& memo = g_AsmState_tiger.PatternMemo;
    auto it = memo.find(text);
    const size_t labels = g_AsmState_tiger.LabelAddressMap.size();
    const uint32_t epoch = g_AsmState_tiger.LabelEpoch;
    if (it != memo.end()) {
        TigerPatternMemo& m = it->second;
        bool same = true;
        if (m.labelCount != labels || m.labelEpoch != epoch)
            for (const auto& [name, label] : m.labelAnswers)
                same = same && IsLabel(name, nullptr) == label;
        if (same) {
            m.labelCount = labels;
            m.labelEpoch = epoch;
            pattern = m.pattern;
            return &m;
        }
    }
    static thread_local LabelAnswers_tiger answers;
    static thread_local std::string shape;
    answers.clear();
    bool namesLabel = false, known = false;
    TigerShapeMemo* filed = nullptr;
    if (ShapeOf(text, shape)) {
        auto& shapes = g_AsmState_tiger.ShapeMemo;
        auto s = shapes.find(shape);
        if (s == shapes.end()) s = shapes.emplace(shape, TigerShapeMemo{}).first;
        filed = &s->second;
        if (ShapeHolds(*filed, labels)) {
            filed->labelCount = labels;
            pattern = filed->pattern;
            namesLabel = filed->namesLabel;
            // A label stays one while the memo lives: the names that were no
            // label are all the answers to check (wanted only for a text
            // remembered below).
            if (!namesLabel)
                for (const std::string& name : filed->notLabels)
                    answers.emplace_back(name, false);
            known = true;
        }
    }
    if (!known) {
        pattern = BuildInstructionPattern_tiger(text, &answers);
        for (const auto& a : answers)
            namesLabel = namesLabel || a.second;
        if (filed) {
            filed->pattern = pattern;
            filed->notLabels.clear();
            for (const auto& [name, label] : answers)
                if (!label) filed->notLabels.push_back(name);
            filed->labelCount = labels;
            filed->namesLabel = namesLabel;
            filed->jump = {};
        }
    }
    if (shapeFiled) *shapeFiled = filed;
    // A text naming a label is mostly a jump to it, met once.
    if (namesLabel) {
        if (it != memo.end()) memo.erase(it);
        return nullptr;
    }
    if (it == memo.end()) it = memo.emplace(text, TigerPatternMemo{}).first;
    it->second = TigerPatternMemo{pattern, answers, labels, epoch, {}, -1};
    return &it->second;
}
