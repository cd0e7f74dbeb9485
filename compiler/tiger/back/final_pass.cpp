#include "back/final_pass.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "text_utils.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace {

constexpr const char* kWhite = " \t\n\v\f\r";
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
    const size_t p = text.find(part);
    return p != std::string::npos && p > 0;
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
        if (Begins(lines[i], kind.startMarker)) start = static_cast<int>(i);
        if (Begins(lines[i], kind.endMarker)) {
            if (start == -1) return false;
            end = static_cast<int>(i);
            break;
        }
    }
    if (type == 1) end -= 5;
    if (end < 0) RaiseCompileError(1);
    end = std::max(end, start + 1); // a LOWINIT range may end before it starts
    return true;
}

// Types 1, 2, 3 (followed by 5) and 4, each when its section is DRAM_EXTERN.
template <class F> void ForExternalSections(TigerFinalPassSections sections, F f) {
    const int order[] = {1, 2, 3, 4};
    for (int k = 0; k < 4; ++k) {
        if (sections.memoryClass[k] != 3) continue;
        f(order[k]);
        if (order[k] == 3) f(5);
    }
}

void WriteDump(const std::vector<std::string>& lines) {
    std::ofstream out("ORVEL.ende", std::ios::binary | std::ios::trunc);
    if (!out) return;
    for (const auto& l : lines)
        out << l;
}

} // namespace

void SplitLinesAndStripComments_tiger(std::vector<std::string>& lines) {
    std::vector<std::string> split;
    split.reserve(lines.size());
    for (auto& element : lines) {
        std::string text = std::move(element);
        for (;;) {
            const size_t d = text.find('\n');
            if (d == std::string::npos || d == 0 || d + 1 >= text.size()) break;
            const size_t aEnd = text.find_last_not_of(kWhite, d - 1);
            const size_t bStart = text.find_first_not_of(kWhite, d + 1);
            if (aEnd == std::string::npos || bStart == std::string::npos) break;
            split.push_back(text.substr(0, aEnd + 1) + "\n");
            text.erase(0, bStart);
        }
        split.push_back(std::move(text));
    }
    lines.clear();
    bool inside = false;
    for (auto& element : split) {
        std::string text = std::move(element);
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
        if (!text.empty()) lines.push_back(std::move(text));
    }
}

void InsertPassBeforeBankStore_tiger(std::vector<std::string>& lines, int /*processorCode*/) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        out.push_back(lines[i]);
        const std::string s = RemoveBlanks(lines[i]);
        if (!HoldsAfterFirst(s, "//@INTERN@DATALESEN@SDRAM_BANK") &&
            !HoldsAfterFirst(s, "//@INTERN@LESEN@EXTERNE_BANK"))
            continue;
        if (i + 1 >= lines.size()) continue;
        const std::string n = RemoveBlanks(lines[i + 1]);
        if (n.empty() || !Holds(n, "[") || !HoldsAfterFirst(n, "]=")) continue;
        const std::string p = s.substr(0, s.find('='));
        std::string q = n.substr(n.find('=') + 1);
        const size_t semicolon = q.find(';');
        q = semicolon == std::string::npos ? std::string() : q.substr(0, semicolon);
        if (p == q && !p.empty() && (p[0] == 'X' || p[0] == 'Y'))
            out.push_back(p + " = PASS " + p.substr(1) + ";;\n");
    }
    lines = std::move(out);
}

bool IsJumpLine_tiger(const std::string& line) {
    const size_t p = line.find("JUMP ");
    return p == 0 || (p != std::string::npos && line[p - 1] == ' ');
}

bool IsCompilerLabelLine_tiger(const std::string& line) {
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
    return condition.substr(0, 3).find('A') != std::string::npos;
}

bool CompareMatchesCondition_tiger(const std::string& compareLine, const std::string& jumpLine) {
    if (!Holds(compareLine, "COMP")) return false;
    std::string c = TrimLeadingBlanks(jumpLine);
    if (Begins(c, "IF ")) c = TrimLeadingBlanks(c.substr(3));
    if (c.size() < 3) return false;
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
        const std::string compare = out.back();
        if (!CompareMatchesCondition_tiger(compare, jump))
            MainFrame().ReportCompileWarning("COMP NOT FOUND", "", "", -1);
        const size_t comma = jump.find(',');
        // A jump without a comma has no target to keep; it stays as written.
        if (!Holds(compare, "FCOMP") || comma == std::string::npos) {
            out.push_back(jump);
            continue;
        }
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
    const auto lineAbove = [&](int distance) -> const std::string* {
        const int at = static_cast<int>(out.size()) - distance;
        return at > start ? &out[at] : nullptr;
    };
    for (size_t k = start + 1; k < static_cast<size_t>(end); ++k) {
        const std::string& line = lines[k];
        if (IsJumpLine_tiger(line)) {
            if (!Begins(out.back(), kAlign)) {
                out.push_back(kNopLine);
                out.push_back(kAlignLine);
            }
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

void RunLibraryRoutineFinalPass_tiger(std::vector<std::string>& lines, int processorCode) {
    SplitLinesAndStripComments_tiger(lines);
    InsertPassBeforeBankStore_tiger(lines, processorCode);
}

void RunFinalPass_tiger(std::vector<std::string>& lines, int processorCode, TigerFinalPassSections sections) {
    try {
        SplitLinesAndStripComments_tiger(lines);
        InsertPassBeforeBankStore_tiger(lines, processorCode);
        RewriteExternalSectionCompares_tiger(lines, processorCode, sections);
        AlignExternalSections_tiger(lines, processorCode, sections);
        if (g_ExtendedOutput) WriteDump(lines);
    } catch (...) {
        for (int k = 0; k < 5; ++k)
            sections.compareRegister[k].clear();
        throw;
    }
    for (int k = 0; k < 5; ++k)
        sections.compareRegister[k].clear();
}
