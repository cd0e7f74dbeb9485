/*
 * Makes the last edits on finished assembler text, held as a list of lines that the passes change
 * in place. First the elements are cut into single lines and block comments go, then PASS lines
 * are put in behind bank loads and slow loads, then float compares in external sections are
 * rewritten and jumps there aligned. The alignment counts lines, so nothing may be inserted after
 * it. Library routines get only the first three passes, on their high and low texts separately. A
 * failure is passed on to the caller.
 */
#include "tiger/back/final_pass.h"

#include "listing_file.h"
#include "tiger/asm/encoder.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/allocator.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "number_literals.h"
#include "port.h"
#include "text_utils.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace {

constexpr const char* kAlign = ".C_ALLIGN(4);;";
constexpr const char* kAlignLine = ".C_ALLIGN(4);;\n";
constexpr const char* kNopLine = "NOP;;\n";

bool Begins(const std::string& text, std::string_view part) {
    return text.compare(0, part.size(), part) == 0;
}
bool Holds(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}
// Found at a position after the first character.
bool HoldsAfterFirst(const std::string& text, std::string_view part) {
    // Only the first place counts: a text that starts with part gives false even if part comes
    // again later.
    const size_t p = text.find(part);
    return p != std::string::npos && p > 0;
}
// HoldsAfterFirst(RemoveBlanks(raw), part) without the copy: most lines hold
// no part, and the passes ask it of every line.
bool HoldsAfterFirstWithoutBlanks(std::string_view raw, std::string_view part) {
    // A line without part's last character cannot hold it (most lines).
    if (part.size() > 1 && raw.find(part.back()) == std::string_view::npos) return false;
    // Tries each place where the part's first character stands and walks on from it, passing over
    // blanks, so a = and a [ with blanks between them match =[. The part must be non-empty and
    // free of blanks, since a blank in the line is skipped before it is compared.
    for (size_t at = raw.find(part[0]); at != std::string_view::npos; at = raw.find(part[0], at + 1)) {
        size_t r = at, k = 0;
        while (k < part.size() && r < raw.size()) {
            if (raw[r] == ' ')
                ++r;
            else if (raw[r] == part[k])
                ++r, ++k;
            else
                break;
        }
        // The first place; after the first character when one other than a blank comes before it.
        if (k == part.size()) return raw.find_first_not_of(' ') < at;
    }
    return false;
}

struct SectionKind {
    int type;
    const char* startMarker;
    const char* endMarker;
    int registerIndex;
};
constexpr SectionKind kSections[] = {{1, "PRI_LOW", "@INITHIGH:", 0},
                                     {2, "@INITPOINTER:", "@EVENTPOINTER:", 1},
                                     {3, "@EVENTPOINTER:", "MAINTENDE:", 2},
                                     {4, "@FINISHPOINTER:", "@SAVECONTEXTPOINTER:", 3},
                                     {5, "@EVENTIFPOINTER:", "@FINISHPOINTER:", 2}};

const SectionKind& Kind(int type) {
    for (const auto& k : kSections)
        if (k.type == type) return k;
    RaiseCompileError(1);
}

// The lines start+1 .. end-1 of the section; false when its start marker
// does not come before its end marker. No end marker: compile error 1.
bool SectionRange(const std::vector<std::string>& lines, int type, int& start, int& end) {
    const SectionKind& kind = Kind(type);
    start = -1;
    end = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The last start marker before the end marker counts. An end marker met with no start
        // above it means the section is not there in this order, and the search stops at once.
        if (Begins(lines[i], kind.startMarker)) start = static_cast<int>(i);
        if (Begins(lines[i], kind.endMarker)) {
            if (start == -1) return false;
            end = static_cast<int>(i);
            break;
        }
    }
    // For type 1 the five lines above the end marker stay out of the range. With the start at 10
    // and the marker at 13, end becomes 8 and is raised to 11 below, an empty range; a marker
    // among the first five lines of the list gives the compile error.
    if (type == 1) end -= 5;
    if (end < 0) RaiseCompileError(1);
    end = std::max(end, start + 1); // a LOWINIT range may end before it starts
    return true;
}

// Types 1, 2, 3 (followed by 5) and 4, each when its section is DRAM_EXTERN.
template <class F> void ForExternalSections(TigerFinalPassSections sections, F f) {
    const int order[] = {1, 2, 3, 4};
    for (int k = 0; k < 4; ++k) {
        // Entry k of memoryClass belongs to type k + 1; type 5 has none and goes by the class of
        // type 3. f must look up its section anew, because an earlier call may have added lines.
        if (sections.memoryClass[k] != 3) continue;
        f(order[k]);
        if (order[k] == 3) f(5);
    }
}

void WriteDump(const std::vector<std::string>& lines) {
    WriteListingLines(ReportingContext_tiger(), "ORVEL.ende", lines, "");
}

} // namespace

void SplitLinesAndStripComments_tiger(std::vector<std::string>& lines) {
    // The lines go back into the list in place while each element gives one
    // at most (after the optimiser every element is one line); the first
    // element cut into several starts a list of their own.
    std::vector<std::string> out;
    size_t kept = 0, at = 0;
    bool inPlace = true;
    auto put = [&](std::string&& text) {
        // Slot kept may be written only while it is not past at, the element now being read, which
        // has already been moved out. With A and B in element 0, A goes to slot 0 and B finds kept
        // 1 > at 0, so the lines kept so far move to out and all later ones follow them there.
        if (inPlace && kept > at) {
            out.reserve(lines.size() + lines.size() / 4);
            out.assign(std::make_move_iterator(lines.begin()),
                       std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(kept)));
            inPlace = false;
        }
        if (inPlace)
            lines[kept++] = std::move(text);
        else
            out.push_back(std::move(text));
    };
    // Each line, as it is cut, loses its comments: a "/*" comment may run on
    // over the lines that follow.
    bool inside = false;
    auto take = [&](std::string&& text) {
        // Goes on until the text holds no comment, since one line can hold several. A line left
        // empty is dropped; one left with only its line feed stays.
        for (;;) {
            if (inside) {
                const size_t close = text.find("*/");
                if (close == std::string::npos) {
                    text.clear();
                    break;
                }
                text.erase(0, close + 2);
                inside = false;
                continue;
            }
            const size_t open = text.find("/*");
            if (open == std::string::npos) break;
            // The close is looked for behind the opening only: a "*/" before it
            // does not end this comment, and one after it in the same line does.
            const size_t close = text.find("*/", open + 2);
            if (close == std::string::npos) {
                text.erase(open);
                inside = true;
                break;
            }
            text.erase(open, close + 2 - open);
        }
        if (!text.empty()) put(std::move(text));
    };
    for (; at < lines.size(); ++at) {
        std::string text = std::move(lines[at]);
        // The rest of the element begins at `from`: cut once at the end.
        size_t from = 0;
        for (;;) {
            const size_t d = text.find('\n', from);
            // A line feed at the start of the rest or at its very end cuts nothing, and neither
            // does one with only white space on one side: the rest is then taken as one line.
            if (d == std::string::npos || d == from || d + 1 >= text.size()) break;
            // The white space around the line feed, a character at a time
            // (find_last_not_of and the like ask memchr of the set at each).
            size_t aEnd = d, bStart = d + 1;
            while (aEnd > 0 && IsWhiteSpace(text[aEnd - 1]))
                --aEnd;
            aEnd = aEnd == 0 ? std::string::npos : aEnd - 1;
            // Skips blank lines and indentation in one go, so A;; followed by two line feeds and
            // an indented B;; gives just the two lines.
            while (bStart < text.size() && IsWhiteSpace(text[bStart]))
                ++bStart;
            if (bStart == text.size()) bStart = std::string::npos;
            if (aEnd == std::string::npos || aEnd < from || bStart == std::string::npos) break;
            std::string line;
            line.reserve(aEnd + 2 - from);
            line.append(text, from, aEnd + 1 - from).push_back('\n');
            take(std::move(line));
            from = bStart;
        }
        text.erase(0, from);
        take(std::move(text));
    }
    if (inPlace)
        lines.resize(kept);
    else
        lines.swap(out);
}

void InsertPassBeforeBankStore_tiger(std::vector<std::string>& lines, int /*processorCode*/) {
    // The lines after which a PASS goes, found first: mostly there are none,
    // and then no line is copied.
    std::vector<std::pair<size_t, std::string>> passes;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // Both marks begin with "/": a line without one is passed over in one search.
        if (lines[i].find('/') == std::string::npos) continue;
        if (!HoldsAfterFirstWithoutBlanks(lines[i], "//@INTERN@DATALESEN@SDRAM_BANK") &&
            !HoldsAfterFirstWithoutBlanks(lines[i], "//@INTERN@LESEN@EXTERNE_BANK"))
            continue;
        // Example: XR0=[J1+0];; with the mark, followed by [J2+0]=XR0;;, gives p and q both XR0,
        // and XR0 = PASS R0;; goes between them. A missing semicolon leaves q empty, which does
        // not match. Only names starting with X or Y qualify, as the PASS source is made by taking
        // that block letter off.
        const std::string s = RemoveBlanks(lines[i]);
        const std::string n = RemoveBlanks(lines[i + 1]);
        if (n.empty() || !Holds(n, "[") || !HoldsAfterFirst(n, "]=")) continue;
        const std::string p = s.substr(0, s.find('='));
        std::string q = n.substr(n.find('=') + 1);
        const size_t semicolon = q.find(';');
        q = semicolon == std::string::npos ? std::string() : q.substr(0, semicolon);
        if (p == q && !p.empty() && (p[0] == 'X' || p[0] == 'Y'))
            passes.emplace_back(i, p + " = PASS " + p.substr(1) + ";;\n");
    }
    if (passes.empty()) return;
    std::vector<std::string> out;
    out.reserve(lines.size() + passes.size());
    auto pass = passes.begin();
    for (size_t i = 0; i < lines.size(); ++i) {
        out.push_back(std::move(lines[i]));
        if (pass != passes.end() && pass->first == i) out.push_back(std::move((pass++)->second));
    }
    lines = std::move(out);
}

bool IsJumpLine_tiger(const std::string& line) {
    // JUMP counts only at the start or behind a blank, so CJUMP does not match. Only the first
    // place it is found is tried.
    const size_t p = line.find("JUMP ");
    return p == 0 || (p != std::string::npos && line[p - 1] == ' ');
}

bool IsCompilerLabelLine_tiger(const std::string& line) {
    // Any line starting with MA and holding a colon counts, which takes in MAINTENDE: too.
    const size_t colon = line.find(':');
    return colon != std::string::npos && colon > 0 && Begins(line, "MA");
}

bool IsInstructionLine_tiger(const std::string& line) {
    const size_t colon = line.find(':');
    return !Begins(line, kAlign) && !(colon != std::string::npos && colon > 0);
}

bool IsAluConditionJump_tiger(const std::string& line) {
    if (!IsJumpLine_tiger(line)) return false;
    const std::string t = TrimLeadingBlanks(line);
    if (!Begins(t, "IF ")) return false;
    const std::string condition = TrimLeadingBlanks(t.substr(3));
    // The first three characters are enough for both forms: XAEQ has its A second, NXAEQ third. IF
    // JEQ has none there and is not an ALU condition.
    return condition.substr(0, 3).find('A') != std::string::npos;
}

bool CompareMatchesCondition_tiger(const std::string& compareLine, const std::string& jumpLine) {
    if (!Holds(compareLine, "COMP")) return false;
    std::string c = TrimLeadingBlanks(jumpLine);
    if (Begins(c, "IF ")) c = TrimLeadingBlanks(c.substr(3));
    if (c.size() < 3) return false;
    // An N in front negates the condition, so the block letter stands one further on: NXALT and
    // XALT both give X. The size check above keeps this index in range.
    const char block = c[c[0] == 'N' ? 1 : 0];
    if (block != 'X' && block != 'Y') return false;
    const std::string p = TrimLeadingBlanks(compareLine);
    if (Holds(p, "XC") || Holds(p, "XFC")) return block == 'X';
    if (Holds(p, "YC") || Holds(p, "YFC")) return block == 'Y';
    return false;
}

void RewriteSectionCompares_tiger(std::vector<std::string>& lines, int type, const std::string& reg) {
    int start = 0, end = 0;
    if (!SectionRange(lines, type, start, end)) return;
    // Built anew rather than inserted into, so that many rewrites stay linear.
    std::vector<std::string> out(lines.begin(), lines.begin() + start + 1);
    out.reserve(lines.size());
    for (int k = start + 1; k < end; ++k) {
        const std::string& jump = lines[k];
        if (!IsAluConditionJump_tiger(jump)) {
            out.push_back(jump);
            continue;
        }
        // A copy, because out.back() is overwritten below. out is never empty here: it begins with
        // the lines down to the start marker. The warning does not stop the rewrite.
        const std::string compare = out.back();
        if (!CompareMatchesCondition_tiger(compare, jump))
            BuildDiagnostics_tiger().ReportCompileWarning("COMP NOT FOUND", "", "", -1);
        const size_t comma = jump.find(',');
        // A jump without a comma has no target to keep; it stays as written.
        if (!Holds(compare, "FCOMP") || comma == std::string::npos) {
            out.push_back(jump);
            continue;
        }
        // For XFCOMP(R1,R2);; and IF XALT, JUMP MA3;; the output is reg = 0, the compare, reg = 1
        // under condition XALT, COMP(reg,1) and IF JEQ with the old jump. The jump then tests reg
        // and not the float flags, and reg must start at 0 so that a false condition leaves the
        // second compare unequal.
        out.back() = reg + " = 0;;\n";
        out.push_back(compare);
        out.push_back(jump.substr(0, comma) + ";do, " + reg + " = 1;;\n");
        out.push_back("COMP(" + reg + ",1);;\n");
        out.push_back("IF JEQ, " + jump.substr(comma + 1));
    }
    out.insert(out.end(), lines.begin() + end, lines.end());
    lines = std::move(out);
}

void AlignSectionJumps_tiger(std::vector<std::string>& lines, int type) {
    int start = 0, end = 0;
    if (!SectionRange(lines, type, start, end)) return;
    // Built anew; the NOP padding that a jump's look-ahead asks for in front of
    // a compiler label waits here until that label is copied.
    std::map<size_t, int> padding; // original line -> NOPs after the alignment
    std::vector<std::string> out(lines.begin(), lines.begin() + start + 1);
    out.reserve(lines.size() + lines.size() / 4);
    // Gives line j the padding noted for it: a NOP, an alignment line, then the counted NOPs. The
    // entry is erased so that it goes in once.
    const auto pad = [&](size_t j) {
        auto it = padding.find(j);
        if (it == padding.end()) return;
        out.push_back(kNopLine);
        out.push_back(kAlignLine);
        out.insert(out.end(), it->second, kNopLine);
        padding.erase(it);
    };
    const auto copy = [&](size_t j) {
        pad(j);
        out.push_back(lines[j]);
    };
    // Looks back into the text already written and gives null once the start marker or anything
    // above it is reached. Up to that marker out and lines have the same positions, so start is
    // valid for both.
    const auto lineAbove = [&](int distance) -> const std::string* {
        const int at = static_cast<int>(out.size()) - distance;
        return at > start ? &out[at] : nullptr;
    };
    for (size_t k = start + 1; k < static_cast<size_t>(end); ++k) {
        const std::string& line = lines[k];
        if (IsJumpLine_tiger(line)) {
            // Puts an alignment line directly above the jump unless one is there already.
            // out.back() exists, since out holds at least the start marker.
            if (!Begins(out.back(), kAlign)) {
                out.push_back(kNopLine);
                out.push_back(kAlignLine);
            }
            // Looks for a label close below the jump. n falls by one per instruction line passed,
            // and fewer than three may lie between, so n ends between 2 and 4: jump, one
            // instruction, label gives 3 NOPs. Another jump ends the search, because that jump
            // looks ahead for itself.
            size_t limit = k + 4;
            int n = 4;
            for (size_t j = k + 1; j < limit && j < lines.size(); ++j) {
                if (IsCompilerLabelLine_tiger(lines[j])) {
                    padding[j] = n;
                    break;
                }
                if (IsJumpLine_tiger(lines[j])) break;
                if (IsInstructionLine_tiger(lines[j]))
                    --n;
                else
                    ++limit; // alignment lines and other labels do not count
            }
            copy(k);
            continue;
        }
        if (IsCompilerLabelLine_tiger(line)) {
            // The padding of a jump above goes in first; then the label check
            // sees it.
            pad(k);
            bool insert = false;
            const std::string* above = lineAbove(1);
            if (above && !Holds(*above, ".C_ALLIGN(4)")) {
                // An alignment line goes above the label if one of the four lines above is not a
                // NOP, or if the line above four NOPs is no alignment line. Padding with 4 NOPs
                // thus needs nothing more, while padding with 3 meets its own alignment line at
                // distance 4 and gets a second one. Reaching the section start first adds nothing.
                int d = 1;
                for (; d <= 4; ++d) {
                    above = lineAbove(d);
                    if (!above) break;
                    if (!Holds(*above, "NOP;;")) {
                        insert = true;
                        break;
                    }
                }
                if (d == 5) {
                    above = lineAbove(5);
                    insert = above && !Holds(*above, kAlign);
                }
            }
            if (insert) out.push_back(kAlignLine);
            out.push_back(line);
            continue;
        }
        copy(k);
    }
    // Goes through copy and not a plain append, because a jump near the end of the section may
    // have noted padding for a label behind it.
    for (size_t j = end; j < lines.size(); ++j)
        copy(j);
    lines = std::move(out);
}

void RewriteExternalSectionCompares_tiger(std::vector<std::string>& lines, int /*processorCode*/,
                                          TigerFinalPassSections sections) {
    ForExternalSections(sections, [&](int type) {
        RewriteSectionCompares_tiger(lines, type, sections.compareRegister[Kind(type).registerIndex]);
    });
}

void AlignExternalSections_tiger(std::vector<std::string>& lines, int /*processorCode*/,
                                 TigerFinalPassSections sections) {
    ForExternalSections(sections, [&](int type) { AlignSectionJumps_tiger(lines, type); });
}

// ---- the slow-load guard ----

namespace {

constexpr const char* kSdramComment = "//@INTERN@DATALESEN@SDRAM_BANK";
constexpr const char* kInternalComment = "//@INTERN@LESEN@INTERNE_BANK";
// Covers the classes 0x10000, 0x1000 and 0x400; loads of class 0x100, 0x200, 0x300 and 0x800 are
// left alone.
constexpr int kGuardedClasses = 0x11400;

// Cut before the first ";;" when that stands after the first character.
std::string CutBeforeClose(const std::string& s) {
    const size_t p = s.find(";;");
    return p != std::string::npos && p > 0 ? s.substr(0, p) : s;
}

// Splits off the text before the next ";" found after the first character;
// false (and rest moved into piece) when there is none.
bool TakeInstruction(std::string& rest, std::string& piece) {
    const size_t p = rest.find(';');
    if (p == std::string::npos || p == 0) {
        piece = std::move(rest);
        rest.clear();
        return false;
    }
    piece = rest.substr(0, p);
    rest.erase(0, p + 1);
    return true;
}

int ClassifyMemoryClassSymbol(std::string_view offset) {
    if (offset.size() < 6) RaiseCompileError(1);
    switch (offset[5]) {
    case '0':
    case '1':
    case '2':
    case 'C':
        return 0x100;
    case 'E':
        return 0x200;
    case 'U':
        return 0x300;
    default:
        RaiseCompileError(1);
    }
}

// Found at a position after the first character.
bool ViewHoldsAfterFirst(std::string_view text, std::string_view part) {
    const size_t p = text.find(part);
    return p != std::string_view::npos && p > 0;
}

int ClassifyBankOfLoadView(std::string_view load, int processorCode) {
    // Expects a load in upper case and without blanks in which =[ has already been found. The bank
    // marks are tested first because they settle the class whatever the address is.
    std::string_view a = load.substr(load.find("=[") + 2);
    if (ViewHoldsAfterFirst(a, kSdramComment)) return 0x200;
    if (ViewHoldsAfterFirst(a, kInternalComment)) return 0x100;
    const size_t plus = a.find('+');
    // From here the address must read base + offset or base += offset. XR0=[J5+=1] gives base J5
    // and offset 1, which no test below knows, so the result is 0x10000.
    if (plus == std::string_view::npos) RaiseCompileError(1);
    const std::string_view base = a.substr(0, plus);
    a.remove_prefix(plus + 1);
    if (a.starts_with('=')) a.remove_prefix(1);
    const size_t close = a.find(']');
    if (close == std::string_view::npos) RaiseCompileError(1);
    const std::string_view offset = a.substr(0, close);
    if (base == "J28" || base == "J29" || base == "J30" || base == "K28" || base == "K30") return 0x100;
    if (base == "K29") return 0x200;
    if (base == "J31" || base == "K31")
        return ClassifyAbsoluteAddress_tiger(std::string(offset), processorCode);
    if (offset.starts_with('@')) return ClassifyMemoryClassSymbol(offset);
    return 0x10000;
}

bool Covers(const RegisterDescriptor& a, const RegisterDescriptor& b) {
    return a.low <= b.low && a.high >= b.high;
}
bool SameFile(const RegisterDescriptor& a, const RegisterDescriptor& b) {
    return a.isCompute == b.isCompute && a.isFirstFile == b.isFirstFile;
}

// The block letter of an IF line (upper-case, blank-free), 0 when none.
char IfBlockLetter(const std::string& s) {
    if (!Begins(s, "IF") || s.size() < 3) return 0;
    if (s[2] != 'N') return s[2];
    return s.size() > 3 ? s[3] : 0;
}

// Lines with the current one among them. The scan reads them where they
// stand until the first guard goes in; from then on `done` ends with the
// load being scanned and `ahead` holds the later lines in reverse order, so
// that the inserts of the guard, which stay a few lines behind the load,
// move only those few lines and the pass stays linear. (Most programs get
// no guard, and then no line is moved.)
class GuardLines {
public:
    explicit GuardLines(std::vector<std::string>& lines) : m_Lines(lines) {}
    // Writes the lines back, also when an exception leaves the scan, since Split has emptied the
    // caller's list. Until then that list must not be read. Copying is barred because two objects
    // would both write back.
    ~GuardLines() {
        if (!m_Split) return;
        m_Done.insert(m_Done.end(), std::make_move_iterator(m_Ahead.rbegin()),
                      std::make_move_iterator(m_Ahead.rend()));
        m_Lines = std::move(m_Done);
    }
    GuardLines(const GuardLines&) = delete;
    GuardLines& operator=(const GuardLines&) = delete;

    bool Next() {
        if (!m_Split) return ++m_At < m_Lines.size();
        if (m_Ahead.empty()) return false;
        m_Done.push_back(std::move(m_Ahead.back()));
        m_Ahead.pop_back();
        return true;
    }
    const std::string& Current() const { return m_Split ? m_Done.back() : m_Lines[m_At]; }
    // Line `k` after the current one (k >= 1).
    bool Has(size_t k) const { return m_Split ? k <= m_Ahead.size() : m_At + k < m_Lines.size(); }
    // The reference holds only until the next InsertBefore or Next, which may move the lines.
    std::string& Ahead(size_t k) { return m_Split ? m_Ahead[m_Ahead.size() - k] : m_Lines[m_At + k]; }
    // A new line in front of line `k` after the current one.
    void InsertBefore(size_t k, std::string line) {
        if (!m_Split) Split();
        // In the reversed list line k stands at size - k, so the place one further on puts the new
        // line at k and moves the old one to k + 1. k must be at least 1 and at most one past the
        // last line.
        m_Ahead.insert(m_Ahead.begin() + static_cast<std::ptrdiff_t>(m_Ahead.size() - k + 1),
                       std::move(line));
    }

private:
    void Split() {
        const auto current = m_Lines.begin() + static_cast<std::ptrdiff_t>(m_At) + 1;
        m_Ahead.assign(std::make_move_iterator(m_Lines.rbegin()),
                       std::make_move_iterator(std::make_reverse_iterator(current)));
        m_Done.reserve(m_Lines.size() + m_Lines.size() / 8);
        m_Done.assign(std::make_move_iterator(m_Lines.begin()), std::make_move_iterator(current));
        m_Lines.clear();
        m_Split = true;
    }

    std::vector<std::string>& m_Lines;
    size_t m_At = static_cast<size_t>(-1); // the current line while none is moved
    bool m_Split = false;
    std::vector<std::string> m_Done;
    std::vector<std::string> m_Ahead;
};

bool IfOfBlockAt(GuardLines& lines, size_t k, char block) {
    return lines.Has(k) && IfBlockLetter(port::ToUpperAscii(RemoveBlanks(lines.Ahead(k)))) == block;
}
bool SetsFlagsAt(GuardLines& lines, size_t k, int x) {
    return lines.Has(k) && LineSetsBlockFlags_tiger(port::ToUpperAscii(lines.Ahead(k)), x);
}

// The dummy read of reg in front of line k after the load, or of the line
// above when the scan stopped at an IF whose flags come from there.
void InsertRegisterPass(GuardLines& lines, const std::string& reg, size_t k, bool compute) {
    size_t p = k;
    if (compute) {
        const char own = IfBlockLetter(port::ToUpperAscii(RemoveBlanks(lines.Ahead(k))));
        // PASS sets the flags of its own block, so it must not come between an IF and the
        // instruction that set the flags the IF tests. If line k is an IF on reg's block, the PASS
        // goes one line higher.
        if (own != 0 && own == reg[0]) {
            p = k - 1;
        } else if (own != 0) {
            // Line k is an IF on something else, so the lines from k on are read for what comes
            // first: an instruction that sets the flags of reg's block, and PASS may stand at k,
            // or an IF that tests them, and it must go above. The search reaches line k + 3; with
            // neither found, k stays.
            RegisterDescriptor d;
            ParseRegisterName(reg, &d);
            const int x = d.isFirstFile;
            if (SetsFlagsAt(lines, k, x))
                p = k;
            else if (IfOfBlockAt(lines, k + 1, reg[0]))
                p = k - 1;
            else if (SetsFlagsAt(lines, k + 1, x))
                p = k;
            else if (IfOfBlockAt(lines, k + 2, reg[0]))
                p = k - 1;
            else if (SetsFlagsAt(lines, k + 2, x))
                p = k;
            else if (IfOfBlockAt(lines, k + 3, reg[0]))
                p = k - 1;
        }
    }
    // Never in front of the load itself: the loop would meet it again.
    if (p == 0) p = 1;
    lines.InsertBefore(p, compute ? reg + " = PASS " + reg.substr(1) + ";; //von P1 eingefuegt\n"
                                  : reg + " = " + reg + ";;//von P1 eingefuegt\n");
}

bool HasGuardedLoad(const std::string& s, int processorCode) {
    std::string t = CutBeforeClose(s);
    std::string w;
    // Cutting at ;; also removes a bank mark in the trailing comment. A line of a single
    // instruction gets it back here, because the classification reads the mark before the address.
    if (!TakeInstruction(t, w)) {
        if (HoldsAfterFirst(s, kSdramComment)) w += std::string(" ") + kSdramComment;
        if (HoldsAfterFirst(s, kInternalComment)) w += std::string(" ") + kInternalComment;
    }
    while (!w.empty()) {
        if (HoldsAfterFirst(w, "=[") && (ClassifyBankOfLoad_tiger(w, processorCode) & kGuardedClasses) != 0)
            return true;
        TakeInstruction(t, w);
    }
    return false;
}

// Reads on from the load for the first line that decides. Another guarded load, a jump or a call
// gets the dummy read in front; a store of the register gets one only for X and Y registers; a
// plain use of the register ends the scan without one. For XR3 loaded and JUMP MA2;; two lines on,
// XR3 = PASS R3;; goes above the jump. At the end of the text nothing is added.
void ScanLoadedRegisterUse(GuardLines& lines, const std::string& destination, int processorCode) {
    std::string reg = destination;
    if (reg.size() > 1 && (reg[0] == 'F' || reg[0] == 'L' || reg[0] == 'S' || reg[0] == 'B') &&
        (reg[1] == 'X' || reg[1] == 'Y'))
        reg.erase(0, 1);
    const bool compute = !reg.empty() && (reg[0] == 'X' || reg[0] == 'Y');
    for (size_t k = 1; lines.Has(k); ++k) {
        std::string raw = lines.Ahead(k);
        std::string s = RemoveBlanks(raw);
        if (HoldsAfterFirst(s, "=[")) {
            raw = port::ToUpperAscii(raw);
            s = port::ToUpperAscii(s);
            if (HasGuardedLoad(s, processorCode)) {
                InsertRegisterPass(lines, reg, k, compute);
                return;
            }
        }
        // For this pair of lines the dummy read becomes a further instruction of one of them, so
        // nothing comes between the two. The comparison includes the line feed. In the comment
        // text \xE4 is one byte: the escape ends there because n is no hex digit.
        if (s == "XR31=BSETR31BY1C;;\n" && lines.Has(k + 1) &&
            port::ToUpperAscii(RemoveBlanks(lines.Ahead(k + 1))) == "IMASKH=XR31;;\n") {
            if (compute)
                lines.Ahead(k + 1) =
                    "IMASKH = XR31; " + reg + " = PASS " + reg.substr(1) + ";; //von P1 ange\xE4ngt\n";
            else
                lines.Ahead(k) = "XR31 = BSET R31 BY 1C; " + reg + " = " + reg + ";; //von P1 ange\xE4ngt\n";
            return;
        }
        if (Holds(s, "JUMP") || Holds(s, "CJMP") || Holds(s, "CALL")) {
            InsertRegisterPass(lines, reg, k, compute);
            return;
        }
        if (LineStoresRegister_tiger(s, reg)) {
            if (compute) InsertRegisterPass(lines, reg, k, compute);
            return;
        }
        if (LineUsesRegister_tiger(raw, reg)) return;
    }
}

} // namespace

int ClassifyAbsoluteAddress_tiger(const std::string& offset, int /*processorCode*/) {
    if (Begins(offset, "@")) return ClassifyMemoryClassSymbol(offset);
    if (!IsNumericConstant(offset)) return 0x10000;
    const uint32_t v = static_cast<uint32_t>(ParseImmediateValue_tiger(offset));
    if (v < 0x4000000u) return 0x100;
    if (v < 0x8000000u) return 0x200;
    if (v >= 0x20400000u && v < 0x20500000u) return 0x400;
    if (v >= 0x30000000u && v < 0x40000000u) return 0x800;
    // Values between and above the ranges listed, such as 0x10000000, end here in a guarded class.
    return 0x1000;
}

int ClassifyBankOfLoad_tiger(const std::string& load, int processorCode) {
    return ClassifyBankOfLoadView(load, processorCode);
}

bool LineStoresRegister_tiger(const std::string& s, const std::string& reg) {
    size_t at = s.find("]=");
    if (at == std::string::npos) return false;
    RegisterDescriptor b;
    ParseRegisterName(reg, &b);
    // One round per store in the line; ;; or the end of the text stops it. A stored register
    // counts when it lies within reg: for reg XR1:0 a store of XR0 does, for reg XR0 a store of
    // XR1:0 does not. If either names both blocks, the file is not compared.
    for (;;) {
        const size_t from = at + 2;
        const size_t semicolon = s.find(';', from);
        RegisterDescriptor a;
        ParseRegisterName(
            s.substr(from, semicolon == std::string::npos ? std::string::npos : semicolon - from), &a);
        if (Covers(b, a) && (a.isBothBlocks || b.isBothBlocks || SameFile(a, b))) return true;
        if (semicolon == std::string::npos || s.compare(semicolon, 2, ";;") == 0) return false;
        at = s.find("]=", semicolon);
        if (at == std::string::npos) return false;
    }
}

bool LineUsesRegister_tiger(const std::string& raw, const std::string& reg) {
    if (raw.size() < 5) return false;
    RegisterDescriptor d;
    ParseRegisterName(reg, &d);
    for (const std::string& t : CollectRegisterOperands_tiger(raw)) {
        RegisterDescriptor o;
        ParseRegisterName(t, &o);
        // The direction is the reverse of that for stores: the operand must cover all of reg, so a
        // use of XR3:0 counts for XR1:0 and a use of XR0 alone does not.
        if (SameFile(o, d) && Covers(o, d)) return true;
    }
    return false;
}

std::vector<std::string> CollectRegisterOperands_tiger(const std::string& text) {
    std::vector<std::string> list;
    // rest is eaten token by token, while context starts at the instruction that holds the current
    // token and moves on by one semicolon for each one taken from rest. Its block letter is needed
    // below for registers written without one.
    std::string rest = text, context = text;
    bool afterSemicolon = false;
    for (;;) {
        if (afterSemicolon) {
            const size_t p = context.find(';');
            if (p != std::string::npos) {
                context = context.substr(p + 1);
                const size_t q = context.find_first_not_of(kWhiteSpaceChars);
                context.erase(0, q == std::string::npos ? context.size() : q);
            }
        }
        const size_t lead = rest.find_first_not_of(kWhiteSpaceChars);
        rest.erase(0, lead == std::string::npos ? rest.size() : lead);
        const size_t sep = rest.find_first_of(" ,+-*;[]()=");
        std::string token;
        if (sep == std::string::npos) {
            token = RemoveBlanks(rest);
        } else {
            token = RemoveBlanks(rest.substr(0, sep));
            afterSemicolon = rest[sep] == ';';
            rest.erase(0, sep + 1);
        }
        std::string s = token;
        // Size and block letters are taken off a copy, so that only J, K or R followed by digits
        // and colons passes; a name like RESET falls out.
        if (s.size() > 1 && (s[0] == 'F' || s[0] == 'L' || s[0] == 'S' || s[0] == 'B')) s.erase(0, 1);
        if (s.size() > 1 && std::string_view("XYJKR").find(s[0]) != std::string_view::npos) {
            if (s[0] == 'X' || s[0] == 'Y') s.erase(0, 1);
            if (!s.empty() && (s[0] == 'J' || s[0] == 'K' || s[0] == 'R') &&
                s.find_first_not_of("0123456789:", 1) == std::string::npos) {
                RegisterDescriptor d;
                ParseRegisterName(token, &d);
                // In XR4 = R5 + R6 the name R5 has no block letter and takes the X of its
                // instruction, giving XR5. A leading size letter is stepped over first.
                if (d.isBothBlocks) {
                    const size_t q = !context.empty() && std::string_view("FLSB").find(context[0]) !=
                                                             std::string_view::npos
                                         ? 1
                                         : 0;
                    if (q < context.size() && (context[q] == 'X' || context[q] == 'Y')) {
                        token.insert(0, 1, context[q]);
                        ParseRegisterName(token, &d);
                    }
                }
                std::string r0, r1, r2, r3;
                if (d.isBothBlocks) {
                    if (d.count == 4) RaiseCompileError(1);
                    for (const char* block : {"X", "Y"}) {
                        list.push_back(block + token);
                        if (d.count == 2) {
                            SplitRegisterPair(list.back(), &r0, &r1);
                            list.push_back(r0);
                            list.push_back(r1);
                        }
                    }
                } else {
                    list.push_back(token);
                    if (d.count == 2) {
                        SplitRegisterPair(token, &r0, &r1);
                        list.insert(list.end(), {r0, r1});
                    } else if (d.count == 4) {
                        // XR3:0 yields seven entries: itself, two pairs and four single registers.
                        SplitRegisterQuad(token, &r0, &r1);
                        list.insert(list.end(), {r0, r1});
                        SplitRegisterGroup(token, &r0, &r1, &r2, &r3);
                        list.insert(list.end(), {r0, r1, r2, r3});
                    }
                }
            }
        }
        if (sep == std::string::npos) return list;
    }
}

bool InstructionSetsBlockFlags_tiger(const std::string& text, int x) {
    // A text with a memory access is taken to set no flags. Without =, only bit tests and compares
    // of the block asked for count; x is nonzero for X.
    if (Holds(text, "[")) return false;
    if (!Holds(text, "=")) {
        if (Holds(text, "BITEST")) return Holds(text, x ? "XBITEST" : "YBITEST");
        if (Holds(text, "COMP"))
            return x ? Holds(text, "XCOMP") || Holds(text, "XFCOMP")
                     : Holds(text, "YCOMP") || Holds(text, "YFCOMP");
        return false;
    }
    const std::vector<std::string> operands = CollectRegisterOperands_tiger(text);
    if (operands.empty()) return false;
    RegisterDescriptor d;
    ParseRegisterName(operands[0], &d);
    if (!d.isCompute) return false;
    if (!d.isBothBlocks && d.isFirstFile != x) return false;
    if (text.find_first_of("+-*(") != std::string::npos) return true;
    size_t n = operands.size();
    // A single register without a block letter was listed once for X and once for Y, so two
    // entries mean one name.
    if (d.isBothBlocks && n == 2) n = 1;
    const size_t eq = text.find('=');
    if (n == 1) {
        const size_t stat = text.find("STAT");
        if (stat != std::string::npos && stat < eq) return true;
        const std::string before = RemoveBlanks(text.substr(0, eq)),
                          after = RemoveBlanks(text.substr(eq + 1));
        return before == "PR" || before == "MR" || after == "PR" || after == "MR";
    }
    // With one name on each side a blank tells a plain copy from a one-operand instruction: XR1 =
    // R2 sets no flags, XR1 = PASS R2 does. More entries count as setting them.
    if (n == 2) {
        std::string after = text.substr(eq + 1);
        const size_t first = after.find_first_not_of(kWhiteSpaceChars);
        if (first == std::string::npos) return false;
        after = after.substr(first, after.find_last_not_of(kWhiteSpaceChars) - first + 1);
        return Holds(after, " ");
    }
    return true;
}

bool LineSetsBlockFlags_tiger(const std::string& line, int x) {
    std::string rest = line, piece;
    bool more = true;
    while (more) {
        more = TakeInstruction(rest, piece);
        if (InstructionSetsBlockFlags_tiger(piece, x)) return true;
    }
    return false;
}

void GuardSlowLoads_tiger(std::vector<std::string>& text, int processorCode) {
    GuardLines lines(text);
    // The load line's blank-free upper-case text and each instruction of it
    // are made in the same two buffers, line after line.
    std::string s, instruction;
    // Load lines found to read no slow bank, filed by their hash, one per
    // place: the same loads come again and again, and such a line is left
    // as it is whatever stands around it.
    constexpr size_t kPlaces = 256;
    std::vector<std::string> fast(kPlaces);
    while (lines.Next()) {
        if (!HoldsAfterFirstWithoutBlanks(lines.Current(), "=[")) continue;
        // The mask needs kPlaces to be a power of two. Two lines that share a place only push each
        // other out; the full text is compared, so a clash does not skip a load.
        std::string& known = fast[TextHash{}(lines.Current()) & (kPlaces - 1)];
        if (!known.empty() && known == lines.Current()) continue;
        bool guarded = false;
        RemoveBlanksInto(lines.Current(), s);
        UpperCaseAsciiInPlace(s);
        const std::string_view line = s;
        // Cut before the first ";;" when that stands after the first character.
        const size_t close = line.find(";;");
        std::string_view d = close != std::string_view::npos && close > 0 ? line.substr(0, close) : line;
        const size_t intern = line.find("//@INTERN@");
        // The bank mark behind ;; is taken to hold for the whole line, so it is added to each
        // instruction before that is classified.
        const std::string_view c =
            intern != std::string_view::npos && intern > 0 ? line.substr(intern) : std::string_view();
        for (bool more = true; more;) {
            // The text before the next ";" after the first character, else all that is left.
            std::string_view piece = d;
            const size_t p = d.find(';');
            more = p != std::string_view::npos && p > 0;
            if (more) {
                piece = d.substr(0, p);
                d.remove_prefix(p + 1);
            } else {
                d = {};
            }
            if (!more && piece.empty()) break;
            instruction.assign(piece).append(c);
            std::string_view load = instruction;
            if (load.starts_with("DO,")) load.remove_prefix(3);
            if (!ViewHoldsAfterFirst(load, "=[")) continue;
            if ((ClassifyBankOfLoadView(load, processorCode) & kGuardedClasses) == 0) continue;
            guarded = true;
            const std::string_view destination = load.substr(0, load.find('='));
            // The lines put in stand after the current one, so the loop meets them later; they
            // hold no =[ and are passed over.
            if (destination != "CJMP") ScanLoadedRegisterUse(lines, std::string(destination), processorCode);
        }
        if (!guarded) known = lines.Current();
    }
}

void RunLibraryRoutineFinalPass_tiger(std::vector<std::string>& lines, int processorCode) {
    SplitLinesAndStripComments_tiger(lines);
    InsertPassBeforeBankStore_tiger(lines, processorCode);
    // If the guard fails, its destructor has already put the text back; clearing it here leaves
    // the caller an empty list instead of half-guarded code.
    try {
        GuardSlowLoads_tiger(lines, processorCode);
    } catch (...) {
        lines.clear();
        throw;
    }
}

void RunLibraryFinalPass_tiger(const std::vector<TigerLibraryRoutineCode>& subs,
                               const std::vector<TigerLibraryRoutineCode>& functions, int processorCode,
                               bool extendedOutput) {
    std::vector<std::string> lines;
    for (const auto* set : {&subs, &functions})
        for (const TigerLibraryRoutineCode& routine : *set)
            for (std::vector<std::string>* code : {routine.high, routine.low}) {
                // Works on a copy and puts it back only on success: if a pass fails, this text is
                // unchanged, while those before it have already been replaced.
                lines = *code;
                RunLibraryRoutineFinalPass_tiger(lines, processorCode);
                *code = std::move(lines);
            }
    if (extendedOutput) WriteLibraryRoutineDump_tiger("ORVEL.ende", functions, subs);
}

void WriteLibraryRoutineDump_tiger(const std::string& path, const std::vector<TigerLibraryRoutineCode>& first,
                                   const std::vector<TigerLibraryRoutineCode>& second) {
    std::vector<std::string> dump;
    for (const auto* set : {&first, &second})
        for (const TigerLibraryRoutineCode& routine : *set) {
            dump.push_back(routine.name + "HIGH");
            dump.insert(dump.end(), routine.high->begin(), routine.high->end());
            dump.push_back(routine.name + "LOW");
            dump.insert(dump.end(), routine.low->begin(), routine.low->end());
        }
    WriteListingLines(ReportingContext_tiger(), path, dump);
}

void RunFinalPass_tiger(std::vector<std::string>& lines, int processorCode, TigerFinalPassSections sections,
                        bool extendedOutput) {
    // The guard must run before the section passes, since lines it adds would upset the counts
    // behind the alignment. The compare rewrite comes before the alignment because it makes a new
    // jump line that has to be aligned too.
    try {
        SplitLinesAndStripComments_tiger(lines);
        InsertPassBeforeBankStore_tiger(lines, processorCode);
        GuardSlowLoads_tiger(lines, processorCode);
        RewriteExternalSectionCompares_tiger(lines, processorCode, sections);
        AlignExternalSections_tiger(lines, processorCode, sections);
        if (extendedOutput) WriteDump(lines);
    } catch (...) {
        // The register names are cleared on this way out just as on the normal one below.
        for (int k = 0; k < 5; ++k)
            sections.compareRegister[k].clear();
        throw;
    }
    for (int k = 0; k < 5; ++k)
        sections.compareRegister[k].clear();
}
