#include "mibo/asm/assembler.h"

#include "compile_error.h"
#include "listing_file.h"
#include "mibo/asm/asm_state.h"
#include "mibo/asm/fixup.h"
#include "mibo/asm/line.h"
#include "mibo/asm/rewrite.h"
#include "mibo/expr/symbols.h"
#include "mibo/reporting.h"
#include "text_utils.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string_view>

namespace {

std::string TrimTrailingWhite(const std::string& s) {
    size_t b = s.find_last_not_of(kWhiteSpaceChars);
    return b == std::string::npos ? "" : s.substr(0, b + 1);
}

// The compiler runs in the C locale: toupper changes a to z only.
void ToUpper(std::string& s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string Upper(std::string s) {
    ToUpper(s);
    return s;
}

// A statement and its line feed, no more: the common element.
bool IsOneStatementLine(const std::string& element) {
    return !element.empty() && element.find('\n') == element.size() - 1 &&
           element.find(';') == std::string::npos;
}

// Leading blanks, an optional sign, the leading digits (none: 0).
int LeadingDecimal(const std::string& s) {
    return std::atoi(s.c_str());
}

// Beyond any memory the co-processor addresses; sums and products of such
// counts stay far inside 64 bits.
constexpr int64_t kTooManyWords = int64_t{1} << 40;

// The k-th bracketed number of a declaration (0 when there is none).
int64_t BracketNumber(const std::string& s, int k) {
    size_t open = std::string::npos;
    for (int i = 0; i <= k; ++i) {
        open = s.find('[', open == std::string::npos ? 0 : open + 1);
        if (open == std::string::npos) return 0;
    }
    return std::clamp<int64_t>(std::strtoll(s.c_str() + open + 1, nullptr, 10), -kTooManyWords,
                               kTooManyWords);
}

int64_t Product(int64_t a, int64_t b) {
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product) || product > kTooManyWords) return kTooManyWords;
    return std::max(product, -kTooManyWords);
}

bool TwoWordType(char type) {
    return type == 'D' || type == 'H' || type == 'F';
}

// Words of a local declaration: variable, array or two-index DATA.
int64_t LocalWords(const std::string& s) {
    const char type = s[1], kind = s[3];
    const int two = TwoWordType(type) ? 2 : 1;
    if (kind == 'N') return two;
    if (kind == 'A') return Product(BracketNumber(s, 0) + 1, two) + (type == 'S' ? 2 : 0);
    return Product(Product(BracketNumber(s, 0) + 1, BracketNumber(s, 1) + 1), two);
}

// A memory that grows past the addresses of the co-processor does not fit.
void Grow(int64_t& counter, int64_t words) {
    counter += words;
    if (counter > INT32_MAX) RaiseCompileError(52);
}

std::string KeyOf(const std::string& s) {
    return s[3] == 'N' ? s : s.substr(0, s.find('['));
}

struct Layout {
    const AsmInput_mibo& input;
    int64_t tablePointer;
    int64_t externalPointer = 0;
    int64_t constCount = 0;

    int64_t& Counter(char memory) {
        if (memory == '2') return tablePointer;
        if (memory == 'E') return externalPointer;
        RaiseCompileError(1);
    }

    // Step 1 of the layout: constant-table declarations leave the text.
    bool TakeConstant(const std::string& s) {
        if (s[5] != 'C') return false;
        if (s[2] == 'L') {
            g_AsmState_mibo.SymbolExportMap[KeyOf(s)] =
                AddressText_mibo(static_cast<uint32_t>(input.tableStart + constCount));
            Grow(constCount, LocalWords(s));
        }
        return true;
    }

    void Place(const std::string& s) {
        const int size = TwoWordType(s[1]) ? 2 : 1;
        if (s[2] == 'L') {
            int64_t& counter = Counter(s[5]);
            const int64_t address = s[3] == 'N' ? counter : counter - size;
            g_AsmState_mibo.SymbolExportMap[KeyOf(s)] = AddressText_mibo(static_cast<uint32_t>(address));
            Grow(counter, LocalWords(s));
            return;
        }
        // Globals: only DATA arrays, one- or two-dimensional, take storage.
        if ((s[3] != 'D' && s[3] != 'T') || s.find('[') == std::string::npos ||
            s.find(']') == std::string::npos)
            return;
        const int number = static_cast<int>(std::clamp<int64_t>(BracketNumber(s, 0), -1, INT32_MAX));
        const int count = input.dataElementCount ? input.dataElementCount(number) : -1;
        if (count < 0) RaiseCompileError(1);
        int64_t& counter = Counter(s[5]);
        DataPlacement_mibo& placement = g_AsmState_mibo.DataPlacements[number];
        placement.descriptorPosition = static_cast<int>(tablePointer);
        Grow(tablePointer, 4);
        const int64_t address = counter - size; // after the descriptor when both share the table
        g_AsmState_mibo.SymbolExportMap[s] = AddressText_mibo(static_cast<uint32_t>(address));
        placement.startAddress = static_cast<int>(address);
        Grow(counter, Product(int64_t{count} + 1, TwoWordType(s[1]) ? 2 : 1) + (s[1] == 'S' ? 2 : 0));
    }
};

// A malformed line stays for the encoder; a consumed one is removed.
bool ConsumeTableLine(const std::string& line, int tableStart, std::vector<std::string>& texts) {
    if (!StartsWith(line, "CONST_TABELLE(")) return false;
    const std::string t = RemoveBlanks(line.substr(14));
    const size_t comma = t.find(',');
    if (comma == std::string::npos || comma == 0) return false;
    const std::string rest = t.substr(comma + 1);
    const size_t close = rest.find(')');
    if (close == std::string::npos || close == 0) return false;
    const std::string name = t.substr(0, comma);
    if (name.size() < 6 || name[0] != '@' || name[2] != 'L' ||
        std::string("NAD").find(name[3]) == std::string::npos || name[4] != '@' || name[5] != 'C')
        RaiseCompileError(1);
    const size_t open = name.find('[');
    const auto& exports = g_AsmState_mibo.SymbolExportMap;
    auto it = exports.find(open == std::string::npos ? name : name.substr(0, open));
    if ((open == std::string::npos) != (name[3] == 'N') || it == exports.end()) RaiseCompileError(1);
    long long address = std::strtoll(it->second.c_str(), nullptr, 16);
    if (open != std::string::npos) address += LeadingDecimal(name.substr(open + 1));
    const long long index = address - tableStart;
    if (index < 0 || index >= static_cast<long long>(texts.size())) RaiseCompileError(1);
    texts[static_cast<size_t>(index)] = rest.substr(0, close);
    return true;
}

// A fault while a line is placed or encoded names the line.
template <class Step> void AtLine(std::string_view text, Step step) {
    try {
        step();
    } catch (CCompilerexception& e) {
        e.m_FileName = "Asm";
        e.m_LineText = std::string(text);
        throw;
    }
}

} // namespace

bool IsDeclaration_mibo(const std::string& s) {
    if (s.size() < 6 || s[0] != '@' || s[4] != '@') return false;
    if (std::string("HIJKSDF").find(s[1]) == std::string::npos || (s[2] != 'L' && s[2] != 'G')) return false;
    // A global two-dimensional DATA array is a declaration too.
    return std::string("NADB").find(s[3]) != std::string::npos || (s[3] == 'T' && s[2] == 'G');
}

void SplitAssemblyLines_mibo(const std::string& element, bool finalForm, std::vector<std::string>& pieces) {
    // Mostly one statement and its line feed: the statement, trimmed.
    if (IsOneStatementLine(element)) {
        const std::string_view s =
            TrimLeadingBlanksView(std::string_view(element).substr(0, element.size() - 1));
        if (s.empty()) return;
        std::string& piece = pieces.emplace_back();
        piece.reserve(s.size() + 1);
        piece.append(s);
        ToUpper(piece);
        if (!finalForm) piece += '\n';
        return;
    }
    std::string l = Upper(element);
    if (l.find('\n') == std::string::npos) {
        const std::string trimmed = TrimTrailingWhite(l);
        const size_t colon = l.find(':');
        if (!l.empty() && colon != std::string::npos && colon > 0 && trimmed.find(':') == trimmed.size() - 1)
            pieces.push_back(TrimLeadingBlanks(trimmed));
        return;
    }
    size_t pos = l.find('\n');
    while (pos != std::string::npos) {
        const size_t nl = l.find('\n');
        std::string separator;
        if (pos < nl)
            separator = l.find(";;") == pos ? ";;" : ";";
        else
            pos = nl;
        std::string s = TrimLeadingBlanks(l.substr(0, pos));
        if (StartsWith(s, "\n")) s = TrimLeadingBlanks(s.substr(1));
        l = l.substr(pos + 1);
        pos = l.find(';');
        if (pos == std::string::npos && !l.empty()) {
            l = TrimLeadingBlanks(l);
            if (StartsWith(l, "\n")) l = TrimLeadingBlanks(l.substr(1));
            if (!l.empty() && EndsWith(l, "\n")) {
                l = TrimTrailingWhite(l);
                if (!s.empty()) RaiseCompileError(1);
                s = l;
                separator.clear();
            }
        }
        if (s.empty()) continue;
        if (IsDeclaration_mibo(s))
            pieces.push_back(finalForm ? s : s + "\n");
        else
            pieces.push_back(s + separator + (finalForm ? "" : "\n"));
    }
}

namespace {

// One element of the text split into lines (its "//" comment cut).
void SplitElement(const std::string& element, std::vector<std::string>& lines) {
    // Trimming takes no "//" away, so the comment is found in the element.
    const size_t comment = element.find("//");
    if (comment == std::string::npos) {
        if (!element.empty()) SplitAssemblyLines_mibo(element, false, lines);
    } else {
        SplitAssemblyLines_mibo(TrimWhiteSpace(std::string_view(element).substr(0, comment)) + "\n", false,
                                lines);
    }
}

// Whatever stands before a colon names a label.
void EnterLabel(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return;
    auto [it, added] = g_AsmState_mibo.LabelAddressMap.try_emplace(
        std::string(TrimTrailingBlanksView(line.substr(0, colon))));
    if (!added) it->second.clear();
}

// The split text walked once, each line while it is at hand: the constants
// leave it, the other declarations wait until every constant is counted, the
// statements are gathered and their labels entered. A long text does not fit
// the caches, so a walk per step would fetch it from memory once per step.
// The faults are raised as those steps one after another raise them: a fault
// of the split at once, then a constant's, then the first of a placement's
// or a statement split's. The statements take the places of the text's
// elements already read, so no second list of the program's length is made.
class TextWalk {
public:
    TextWalk(Layout& layout, std::vector<std::string>& elements) : m_Layout(layout), m_Elements(elements) {}

    // One line of the split text, from element `at` (which is read); the
    // line may be moved from.
    void Take(std::string& line, size_t at) {
        m_At = at;
        if (m_ConstantFault) return;
        try {
            if (IsDeclaration_mibo(line) &&
                m_Layout.TakeConstant(TrimWhiteSpace(std::string_view(line).substr(0, line.find(' ')))))
                return;
        } catch (const CCompilerexception&) {
            m_ConstantFault = std::current_exception();
            return;
        }
        if (!m_LaterFault) Final(line);
    }

    // After the last line: the declarations placed, and what was held back raised.
    void Finish() {
        if (m_ConstantFault) std::rethrow_exception(m_ConstantFault);
        // The local data follow the constant table.
        Grow(m_Layout.tablePointer, m_Layout.constCount);
        for (const std::string& declaration : m_Declarations)
            m_Layout.Place(declaration);
        if (m_LaterFault) std::rethrow_exception(m_LaterFault);
    }

    // The statements that may be constant-table lines, whose labels are not entered yet.
    const std::vector<size_t>& TableLines() const { return m_TableLines; }

    // The statements in order, in the elements' list.
    std::vector<std::string> Statements() {
        m_Elements.resize(m_Kept);
        for (std::string& statement : m_Overflow)
            m_Elements.push_back(std::move(statement));
        return std::move(m_Elements);
    }

private:
    // The split's lines are upper case and start with no blank: one of a
    // statement and its line feed is, in the final form, the statement.
    void Final(std::string& line) {
        if (IsOneStatementLine(line)) {
            line.pop_back();
            if (!line.empty()) Piece(line);
            return;
        }
        m_Pieces.clear();
        try {
            SplitAssemblyLines_mibo(line, true, m_Pieces);
        } catch (const CCompilerexception&) {
            m_LaterFault = std::current_exception();
        }
        for (std::string& piece : m_Pieces)
            Piece(piece);
    }

    void Piece(std::string& piece) {
        if (IsDeclaration_mibo(piece)) {
            m_Declarations.push_back(piece.substr(0, piece.find(' ')));
            return;
        }
        if (StartsWith(piece, "CONST_TABELLE("))
            m_TableLines.push_back(m_Kept + m_Overflow.size());
        else
            EnterLabel(piece);
        // An element may hold more statements than the elements read so far
        // leave places for; from then on they wait behind the others.
        if (m_Overflow.empty() && m_Kept <= m_At) {
            if (&m_Elements[m_Kept] != &piece) m_Elements[m_Kept] = std::move(piece);
            ++m_Kept;
        } else {
            m_Overflow.push_back(std::move(piece));
        }
    }

    Layout& m_Layout;
    std::vector<std::string>& m_Elements;
    size_t m_At = 0;
    size_t m_Kept = 0;
    std::vector<std::string> m_Overflow;
    std::vector<std::string> m_Declarations;
    std::vector<std::string> m_Pieces;
    std::vector<size_t> m_TableLines;
    std::exception_ptr m_ConstantFault;
    std::exception_ptr m_LaterFault;
};

} // namespace

std::vector<std::string> SplitAssemblyText_mibo(const std::vector<std::string>& elements) {
    std::vector<std::string> lines;
    lines.reserve(elements.size());
    for (const std::string& element : elements)
        SplitElement(element, lines);
    return lines;
}

AsmResult_mibo AssembleProgram_mibo(AsmInput_mibo input) {
    auto& state = g_AsmState_mibo;
    AsmResult_mibo result;
    Layout layout{input, input.tableStart};
    std::vector<std::string>& elements = input.asmLines;
    TextWalk walk(layout, elements);
    if (input.linesSplit) {
        for (size_t i = 0; i < elements.size(); ++i)
            walk.Take(elements[i], i);
    } else {
        std::vector<std::string> lines;
        for (size_t i = 0; i < elements.size(); ++i) {
            lines.clear();
            SplitElement(elements[i], lines);
            for (std::string& line : lines)
                walk.Take(line, i);
        }
    }
    walk.Finish();
    std::vector<std::string> statements = walk.Statements();

    std::vector<std::string> tableTexts;
    if (layout.constCount > 0) tableTexts.assign(static_cast<size_t>(layout.constCount), "0");
    std::vector<bool> consumed;
    for (const size_t i : walk.TableLines()) {
        if (layout.constCount > 0 && ConsumeTableLine(statements[i], input.tableStart, tableTexts)) {
            consumed.resize(statements.size());
            consumed[i] = true;
        } else {
            EnterLabel(statements[i]);
        }
    }
    if (!consumed.empty()) {
        size_t kept = 0;
        for (size_t i = 0; i < statements.size(); ++i)
            if (!consumed[i]) {
                if (kept != i) statements[kept] = std::move(statements[i]);
                ++kept;
            }
        statements.resize(kept);
    }
    // Each label is placed once, in pass 1.
    state.LabelRecords.reserve(state.LabelRecords.size() + state.LabelAddressMap.size());
    if (input.extendedOutput) WriteListingLines(ReportingContext_mibo(), "Orvel.Binbefor", statements);

    // Pass 1.
    const int stackStart = static_cast<int>(layout.tablePointer) + 1;
    std::vector<uint32_t>& code = result.code;
    CSource_Btocken_mibo previous;
    bool havePrevious = false;
    AsmLineCache_mibo prepared;
    prepared.reserve(std::min(statements.size(), kMostPreparedLines_mibo));
    for (const std::string& raw : statements) {
        const std::string_view line = TrimBlanksView(raw);
        if (line.empty()) continue;
        AtLine(line, [&] {
            if (PlaceAsmLabel_mibo(line, static_cast<int>(code.size()))) {
                havePrevious = false; // a label ends a HIGH pair
                return;
            }
            previous =
                AssembleLine_mibo(line, havePrevious ? &previous : nullptr, stackStart, code, &prepared);
            havePrevious = true;
        });
    }
    if (input.linkLibraries) input.linkLibraries(code);
    // A program too large for the co-processor fails as such, not on a jump too far.
    if (input.maxCodeWords > 0 && code.size() > input.maxCodeWords) RaiseCompileError(40);

    // The constant table: numbers now, label differences in pass 2.
    state.ConstTableWords.assign(tableTexts.size(), 0);
    for (size_t i = 0; i < tableTexts.size(); ++i) {
        const std::string& text = tableTexts[i];
        if (!StartsWith(text, "M")) {
            state.ConstTableWords[i] = LeadingDecimal(text);
            continue;
        }
        const size_t minus = text.find('-');
        if (minus == std::string::npos || minus == 0) RaiseCompileError(1);
        const std::string left = RemoveBlanks(text.substr(0, minus));
        const std::string right = RemoveBlanks(text.substr(minus + 1));
        auto it = state.LabelAddressMap.find(right);
        if (it == state.LabelAddressMap.end() || it->second.empty()) RaiseCompileError(44);
        state.JumpRecords.push_back(std::make_unique<CSprung_mibo>(
            std::atoi(it->second.c_str()), nullptr, left, "CONST_TABELLE", 1, static_cast<int>(i)));
    }
    // Pass 2.
    ResolveJumps_mibo(code);
    result.tablePointer = static_cast<int>(layout.tablePointer);
    result.externalPointer = static_cast<int>(layout.externalPointer);
    result.lines = std::move(statements);
    return result;
}
