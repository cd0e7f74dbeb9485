#include "tiger/image/text_prep.h"
#include "tiger/asm/asm_state.h"
#include "tiger/image/image_state.h"

#include "compile_error.h"
#include "control_flow.h"
#include "text_utils.h"
#include "tiger/asm/encoder.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}
// The text helpers below work on views into the element, which outlives them.
std::string_view TrimEndView(std::string_view s) {
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}
// Only when the first character is a blank: all leading white space goes.
std::string_view TrimLeadingBlanksView(std::string_view s) {
    if (s.empty() || s[0] != ' ') return s;
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    return s.substr(i);
}
// Leading blanks removed; then a leading line feed dropped and blanks removed again.
std::string_view DropLeading(std::string_view s) {
    s = TrimLeadingBlanksView(s);
    if (!s.empty() && s[0] == '\n') s = TrimLeadingBlanksView(s.substr(1));
    return s;
}
int Decimal(const std::string& s) {
    return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}

// Far beyond any board's memory, with room left in the counter for the
// scalars and alignments that follow.
constexpr long long kMaxSegmentWords = INT32_MAX / 2;

int& SegmentCounter(char letter) {
    if (letter == 'C') return g_ImageState_tiger.ConstTableSize;
    int k = SegmentIndex_tiger(letter);
    if (k < 0) RaiseCompileError(1);
    return g_ImageState_tiger.SegmentWords[k];
}

bool IsTypeLetter(char c) {
    return c && std::string_view("HIJKSDF").find(c) != std::string_view::npos;
}
bool IsDeclaration(std::string_view p) {
    return p.size() >= 6 && p[0] == '@' && IsTypeLetter(p[1]) && (p[2] == 'L' || p[2] == 'G') &&
           (p[3] == 'N' || p[3] == 'A' || p[3] == 'D' || p[3] == 'B') && p[4] == '@';
}
int WordUnit(char type) {
    return type == 'D' || type == 'H' || type == 'F' ? 2 : 1;
}
// The decimal number inside the k-th pair of brackets (k from 0).
long long Dimension(const std::string& p, int k) {
    size_t open = std::string::npos;
    for (int i = 0; i <= k; ++i) {
        open = p.find('[', open == std::string::npos ? 0 : open + 1);
        if (open == std::string::npos) RaiseCompileError(1);
    }
    size_t close = p.find(']', open);
    if (close == std::string::npos) RaiseCompileError(1);
    const long long value = std::strtoll(p.substr(open + 1, close - open - 1).c_str(), nullptr, 10);
    return std::clamp<long long>(value, INT32_MIN, INT32_MAX);
}

void LayOutLocal(const std::string& p) {
    const char type = p[1], kind = p[3], segment = p[5];
    int& c = SegmentCounter(segment);
    const int u = WordUnit(type);
    std::string symbol;
    int address;
    if (kind == 'N') {
        symbol = p;
        address = c;
        c += u;
    } else {
        symbol = p.substr(0, p.find('['));
        address = segment == 'C' ? c : c - u;
        // Sizes as declared can be anything: the segment must still fit its counter.
        const long long n = std::max(Dimension(p, 0), -1LL);
        long long words;
        if (kind == 'A') {
            words = n + 1 + (type == 'S' ? 2 : 0) + (u == 2 ? n + 1 : 0);
        } else {
            words = (n + 1) * (std::max(Dimension(p, 1), -1LL) + 1);
            if (words > kMaxSegmentWords) RaiseCompileError(52);
            words *= u;
        }
        if (c + words > kMaxSegmentWords) RaiseCompileError(52);
        c += static_cast<int>(words);
    }
    char text[16];
    std::snprintf(text, sizeof text, "0%x", static_cast<unsigned>(address));
    g_AsmState_tiger.LocalAddressMap[symbol] = text;
}

// True when the piece is a line of the text; alignments and declarations
// are laid out here.
bool TreatPiece(std::string_view piece) {
    if (piece.empty()) return false;
    if (StartsWith(piece, ".V_ALLIGN(4,")) {
        int& c = SegmentCounter(piece.size() > 12 ? piece[12] : '\0');
        c = (c + 3) / 4 * 4;
        return false;
    }
    if (IsDeclaration(piece)) {
        const std::string declaration(piece.substr(0, piece.find(' ')));
        if (declaration[2] == 'L') LayOutLocal(declaration);
        return false;
    }
    return true;
}

std::string Joined(std::string_view piece, std::string_view separator) {
    std::string line;
    line.reserve(piece.size() + separator.size());
    line.append(piece).append(separator);
    return line;
}

// How a piece ends: no piece holds a ";" but in the separator after it.
enum PieceEnd : uint8_t { kNoSeparator, kSemicolon, kDoubleSemicolon };

PieceEnd EndOf(std::string_view separator) {
    return separator.empty() ? kNoSeparator : separator.size() == 1 ? kSemicolon : kDoubleSemicolon;
}

// Upper-cases `element` in place and cuts it into pieces; ends[k] tells how lines[k] ends.
void SplitElement(std::string& element, std::vector<std::string>& lines, std::vector<uint8_t>& ends) {
    UpperCaseAsciiInPlace(element);
    std::string_view c = element;
    // The next ";" is searched once per piece, not once per test.
    size_t semicolon = c.find(';');
    if (semicolon == std::string_view::npos && !c.empty()) {
        size_t colon = c.find(':');
        if (colon != std::string_view::npos && colon > 0) {
            std::string_view t = TrimEndView(c);
            if (t.find(':') == t.size() - 1) {
                lines.emplace_back(TrimLeadingBlanksView(t));
                ends.push_back(kNoSeparator);
            }
        }
    }
    // Most elements are one instruction line: text, ";;" and white space.
    // The cut below makes that text its only piece.
    if (semicolon != std::string_view::npos && semicolon + 1 < c.size() && c[semicolon + 1] == ';' &&
        c.substr(0, semicolon).find('\n') == std::string_view::npos &&
        std::all_of(c.begin() + static_cast<std::ptrdiff_t>(semicolon + 2), c.end(), IsSpace)) {
        const std::string_view piece = DropLeading(c.substr(0, semicolon));
        if (!TreatPiece(piece)) return;
        // The piece ends where the ";;" begins: both are kept where they stand.
        const size_t from = static_cast<size_t>(piece.data() - element.data()), size = piece.size();
        element.erase(0, from);
        element.resize(size + 2);
        lines.push_back(std::move(element));
        ends.push_back(kDoubleSemicolon);
        return;
    }
    // A line is held back until the next one or the end: the last one of
    // the element, when it is the only one, needs no copy.
    std::string_view held, heldSeparator;
    bool pending = false, alone = true;
    while (semicolon != std::string_view::npos) {
        size_t p = semicolon;
        // An element whose last ";" has no line feed after it ends there.
        size_t n = c.find('\n');
        if (n == std::string_view::npos) n = c.size();
        std::string_view separator;
        if (p < n) {
            separator = c.compare(p, 2, ";;") == 0 ? ";;" : ";";
        } else {
            p = n;
        }
        std::string_view piece = DropLeading(c.substr(0, p));
        c = p < c.size() ? c.substr(p + 1) : std::string_view();
        semicolon = c.find(';');
        if (semicolon == std::string_view::npos && !c.empty()) {
            c = DropLeading(c);
            if (!c.empty() && c.back() == '\n') {
                c = TrimEndView(c.substr(0, c.size() - 1));
                if (!piece.empty()) RaiseCompileError(1);
                piece = c;
                separator = {};
            }
            c = {};
        }
        if (!TreatPiece(piece)) continue;
        if (pending) {
            lines.push_back(Joined(held, heldSeparator));
            ends.push_back(EndOf(heldSeparator));
            alone = false;
        }
        held = piece;
        heldSeparator = separator;
        pending = true;
    }
    if (!pending) return;
    ends.push_back(EndOf(heldSeparator));
    if (!alone) {
        lines.push_back(Joined(held, heldSeparator));
        return;
    }
    // The element's only line (most elements hold one) is cut in its own buffer.
    // Its separator (if any) follows it where it stands.
    const size_t from = static_cast<size_t>(held.data() - element.data()), size = held.size();
    element.erase(0, from);
    element.resize(size + heldSeparator.size());
    lines.push_back(std::move(element));
}

// "CONST_TABELLE(element,value)" -> the table text; false when the line has
// not that form and stays.
bool TakeConstTableLine(const std::string& line) {
    std::string t = RemoveBlanks(line.substr(14));
    size_t p = t.find(',');
    if (p == std::string::npos || p == 0) return false;
    std::string e = t.substr(0, p), r = t.substr(p + 1);
    size_t q = r.find(')');
    if (q == std::string::npos || q == 0) return false;
    std::string v = r.substr(0, q);
    if (e.size() < 6 || e[0] != '@' || !IsTypeLetter(e[1]) || e[2] != 'L' ||
        (e[3] != 'N' && e[3] != 'A' && e[3] != 'D') || e[4] != '@' || e[5] != 'C')
        RaiseCompileError(1);
    const auto& locals = g_AsmState_tiger.LocalAddressMap;
    size_t bracket = e.find('[', 1);
    long a;
    if (bracket == std::string::npos) {
        if (e[3] != 'N') RaiseCompileError(1);
        auto it = locals.find(e);
        if (it == locals.end()) RaiseCompileError(1);
        a = ParseImmediateValue_tiger(it->second);
    } else {
        if (e[3] == 'N') RaiseCompileError(1);
        auto it = locals.find(e.substr(0, bracket));
        if (it == locals.end()) RaiseCompileError(1);
        a = static_cast<long>(ParseImmediateValue_tiger(it->second)) + Dimension(e, 0);
    }
    auto& texts = g_ImageState_tiger.ConstTableTexts;
    if (a < 0 || static_cast<size_t>(a) >= texts.size()) RaiseCompileError(1);
    texts[static_cast<size_t>(a)] = v;
    return true;
}

} // namespace

int SegmentIndex_tiger(char letter) {
    switch (letter) {
    case '0':
        return 0;
    case '1':
        return 1;
    case '2':
        return 2;
    case 'E':
        return 3;
    default:
        return -1;
    }
}

void PrepareAssemblyText_tiger(std::vector<std::string>& asmLines, std::vector<std::string>& lines) {
    // Stage 5: comments; an element left empty goes. Stage 6: pieces, data
    // layout. One element at a time: stage 5 touches nothing but the element.
    // The pieces go back into the list where the elements were, while they
    // fit in the room the elements left (mostly an element gives one piece at
    // most): a second list as long as the program would take new memory.
    // The first element that gives more starts a list of their own.
    std::vector<std::string> own;
    std::vector<uint8_t> ends;
    ends.reserve(asmLines.size());
    static thread_local std::vector<std::string> made;
    bool inPlace = true;
    size_t filled = 0;
    for (size_t at = 0; at < asmLines.size(); ++at) {
        std::string& element = asmLines[at];
        // Blanks hold no "/", so the first "//" of the element is that of its trimmed text.
        size_t comment = element.find("//");
        if (comment != std::string::npos) element = Trim(element.substr(0, comment)) + "\n";
        made.clear();
        if (std::any_of(element.begin(), element.end(), [](char c) { return !IsSpace(c); }))
            SplitElement(element, made, ends);
        std::string().swap(element);
        if (inPlace && filled + made.size() > at + 1) {
            own.reserve(asmLines.size() + asmLines.size() / 4);
            own.assign(std::make_move_iterator(asmLines.begin()),
                       std::make_move_iterator(asmLines.begin() + static_cast<std::ptrdiff_t>(filled)));
            inPlace = false;
        }
        for (auto& piece : made)
            if (inPlace)
                asmLines[filled++] = std::move(piece);
            else
                own.push_back(std::move(piece));
    }
    std::vector<std::string> pieces;
    if (inPlace) {
        asmLines.resize(filled);
        pieces.swap(asmLines);
    } else {
        pieces.swap(own);
    }
    // Its room is not needed again: given back for the assembly.
    std::vector<std::string>().swap(asmLines);
    // Stage 7.
    g_AsmState_tiger.GlobalAddressMap["@IGA@AMIBOMEM"] = "32FFFFFF";
    // Stage 8: constant-table lines leave the list for the table.
    auto& texts = g_ImageState_tiger.ConstTableTexts;
    if (g_ImageState_tiger.ConstTableSize > 0) {
        texts.assign(static_cast<size_t>(g_ImageState_tiger.ConstTableSize), "0");
        size_t kept = 0;
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (StartsWith(pieces[k], "CONST_TABELLE(") && TakeConstTableLine(pieces[k])) continue;
            if (kept != k) {
                pieces[kept] = std::move(pieces[k]);
                ends[kept] = ends[k];
            }
            ++kept;
        }
        pieces.resize(kept);
        ends.resize(kept);
    }
    // Stage 9: pieces back into lines, in place (a line takes one piece or
    // more); labels entered for the assembly. The label table is sized once
    // for them (a few too many at most), not grown through rehashes of all
    // its nodes.
    auto& labels = g_AsmState_tiger.LabelAddressMap;
    // A piece holds a ";" only as its separator, and none is empty: a line
    // without one is a label's; a line is complete at the first ";;".
    labels.reserve(labels.size() + static_cast<size_t>(std::count(ends.begin(), ends.end(), kNoSeparator)));
    size_t joined = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        std::string line = std::move(pieces[k]);
        if (ends[k] != kNoSeparator) {
            for (bool closed = ends[k] == kDoubleSemicolon; !closed && k + 1 < pieces.size();) {
                line += pieces[++k];
                closed = ends[k] == kDoubleSemicolon;
            }
        } else {
            // A label defined again starts out without an address again.
            if (auto [at, added] = labels.try_emplace(line.substr(0, line.find(':'))); !added)
                at->second.clear();
        }
        pieces[joined++] = std::move(line);
    }
    pieces.resize(joined);
    if (lines.empty()) {
        lines.swap(pieces);
        return;
    }
    lines.reserve(lines.size() + pieces.size());
    for (auto& line : pieces)
        lines.push_back(std::move(line));
}

void BuildConstTableWords_tiger() {
    auto& s = g_ImageState_tiger;
    s.ConstTableWords.assign(s.ConstTableTexts.size(), 0);
    for (size_t j = 0; j < s.ConstTableTexts.size(); ++j) {
        const std::string& text = s.ConstTableTexts[j];
        if (text.empty() || text[0] != 'M') {
            s.ConstTableWords[j] = static_cast<uint32_t>(Decimal(text));
            continue;
        }
        size_t p = text.find('-');
        if (p == std::string::npos || p == 0) RaiseCompileError(1);
        std::string from = RemoveBlanks(text.substr(0, p)), to = RemoveBlanks(text.substr(p + 1));
        auto it = g_AsmState_tiger.LabelAddressMap.find(to);
        if (it == g_AsmState_tiger.LabelAddressMap.end() || it->second.empty()) RaiseCompileError(44);
        g_AsmState_tiger.JumpRecords.push_back(std::make_unique<CSprung_tiger>(
            Decimal(it->second), nullptr, from, "CONST_TABELLE", static_cast<int>(j)));
    }
    s.ConstTableSize = static_cast<int>(s.ConstTableWords.size());
    while (s.ConstTableWords.size() % 4)
        s.ConstTableWords.push_back(0);
    s.ConstTableSize = static_cast<int>(s.ConstTableWords.size());
}
