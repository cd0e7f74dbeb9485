// Line distribution: inline assembly, comments and IMPORT first, then
// declaration lines, section labels and the statement lines of the section
// that is current; afterwards lines joined by ":" are split.
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"

#include "tiger/expr/data_types.h"
#include "tiger/lib/library.h"

#include "build_settings.h"
#include "compile_error.h"
#include "line_intake.h"
#include "normalize.h"
#include "port.h"
#include "preprocessor.h"
#include "text_utils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

void SectionLineSets_tiger::Clear() {
    declarations.Clear();
    lowInit.Clear();
    init.Clear();
    event.Clear();
    finish.Clear();
}

namespace {

// A program repeats many of its lines (ENDIF, ELSE, the same assignment):
// a line met a short while ago takes its normalised text again instead of
// making it anew, and the section label it is or is not. The texts are
// filed by their hash, one per place.
class NormalisedLines {
public:
    struct Entry {
        std::string raw, normalised;
        bool filled = false;
        // FindSectionLabel of the normalised text, once asked.
        bool labelKnown = false;
        SectionLabel label = SectionLabel::None;
    };
    NormalisedLines() : m_entries(kPlaces) {}
    Entry& Of(const std::string& line) {
        Entry& e = m_entries[TextHash{}(line) & (kPlaces - 1)];
        if (!e.filled || e.raw != line) {
            // A line refused leaves the place as it was.
            e.normalised = NormalizeSourceLine(line);
            e.raw = line;
            e.filled = true;
            e.labelKnown = false;
        }
        return e;
    }

private:
    static constexpr size_t kPlaces = 512;
    std::vector<Entry> m_entries;
};

// The same for the first half outside assembly blocks: what a line met
// again becomes, and whether it goes on to the second half. Lines that
// open a block or import a library are not kept: those do more.
class FirstHalves {
public:
    struct Entry {
        std::string raw, taken;
        bool filled = false, goesOn = false;
    };
    FirstHalves() : m_entries(kPlaces) {}
    Entry& At(const std::string& line) { return m_entries[TextHash{}(line) & (kPlaces - 1)]; }

private:
    static constexpr size_t kPlaces = 512;
    std::vector<Entry> m_entries;
};

struct Distribution {
    SectionLineSets_tiger& sets;
    int processorCode;
    NormalisedLines normalised;
    FirstHalves firstHalves;
    int section = 2; // -1 LOWINIT, 1 INIT, 2 EVENT, 3 FINISH
    bool insideAsm = false;
    bool declarationsAllowed = true;

    SectionLineSet_tiger& Current() {
        switch (section) {
        case -1:
            return sets.lowInit;
        case 1:
            return sets.init;
        case 3:
            return sets.finish;
        default:
            return sets.event;
        }
    }
};

void ImportLibrary(const std::string& name) {
    if (Contains(port::ToUpperAscii(name), "DOUBLE.LIB")) g_DoubleLibraryImported_tiger = 1;
    std::string path = ResolveLibraryPath_tiger(name);
    while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back())))
        path.pop_back();
    if (path.empty() || std::toupper(static_cast<unsigned char>(path.back())) != 'B') RaiseCompileError(100);
    ImportLibraryFile_tiger(path);
}

// First half: assembly blocks, comments, braces and IMPORT. False when the
// line is done.
bool TakeFirstHalf(Distribution& d, std::string& line, int32_t number, int32_t file) {
    FirstHalves::Entry* kept = nullptr;
    if (!d.insideAsm) {
        kept = &d.firstHalves.At(line);
        if (kept->filled && kept->raw == line) {
            line = kept->taken;
            return kept->goesOn;
        }
        // Filled again below once the line is through.
        kept->filled = false;
        kept->raw = line;
    }
    auto keep = [&](bool goesOn) {
        if (kept) {
            kept->taken = line;
            kept->goesOn = goesOn;
            kept->filled = true;
        }
        return goesOn;
    };
    std::replace(line.begin(), line.end(), '\t', ' ');
    TrimLeadingBlanksInPlace(line);
    if (TakeAsmLine(line, d.insideAsm, d.Current(), number, file)) return false;
    // The reader gave most lines in capitals already: those stay as they are.
    if (std::any_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        line = UpperCaseKeepingImportName(line);
    const size_t apostrophe = line.find('\'');
    if (apostrophe != std::string::npos) line.resize(apostrophe);
    CutRemComment(line);
    if (line.empty()) return keep(false);
    std::string name;
    if (!ParseImportLine(line, name)) return keep(true);
    ImportLibrary(name);
    return false;
}

// A label line holds its colon, or is the bare word (error 29), at most
// seven characters without blanks; no other line can be one.
bool MayBeLabel(const std::string& line) {
    if (line.find(':') != std::string::npos) return true;
    size_t letters = 0;
    for (const char c : line)
        if (c != ' ' && ++letters > 7) return false;
    return true;
}

// A section label; false when the line is an ordinary line.
bool TakeLabel(Distribution& d, const std::string& line, int32_t number, NormalisedLines::Entry& known) {
    struct Section {
        int section;
        int* lineNumber;
    };
    if (!MayBeLabel(line)) return false;
    if (!known.labelKnown) {
        known.label = FindSectionLabel(line);
        known.labelKnown = true;
    }
    const SectionLabel label = known.label;
    if (label == SectionLabel::None) return false;
    // Indexed by the label, None first.
    const Section sections[] = {{0, nullptr},
                                {-1, &g_LowInitLine_tiger},
                                {1, &g_InitLine_tiger},
                                {2, &g_EventLine_tiger},
                                {3, &g_FinishLine_tiger}};
    const Section& s = sections[static_cast<size_t>(label)];
    *s.lineNumber = number;
    if (s.section == -1) {
        g_HasLowInit_tiger = 1;
        // LOWINIT exists only in high-priority processes.
        if (!g_HighPriorityProcess) RaiseCompileError(8);
    }
    if (s.section == 2 && !d.sets.event.texts.empty()) RaiseCompileError(68);
    d.section = s.section;
    const size_t at = line.find("AT ");
    if (at != std::string::npos && at > 0) {
        const int memoryClass = GetMemoryClass_tiger(line);
        const int index = s.section == -1 ? 0 : s.section;
        if (memoryClass >= 0) g_SectionMemoryClass_tiger[static_cast<size_t>(index)] = memoryClass;
    }
    return true;
}

void TakeSecondHalf(Distribution& d, std::string& line, int32_t number, int32_t file) {
    NormalisedLines::Entry& known = d.normalised.Of(line);
    line = known.normalised;
    if (IsCommentLine(line)) return;
    if (TakeDeclarationLine(line, d.declarationsAllowed, d.sets.declarations, number, file)) return;
    if (TakeLabel(d, line, number, known)) return;
    d.Current().Append(std::move(line), number, file);
}

} // namespace

void DistributeSourceLines_tiger(SectionLineSets_tiger& sets, int processorCode) {
    Distribution d{sets, processorCode, {}, {}};
    TakeSourceLines([&](std::string& line, int32_t number, int32_t file) {
        if (TakeFirstHalf(d, line, number, file)) TakeSecondHalf(d, line, number, file);
    });
}

void SplitStatementColons_tiger(SectionLineSets_tiger& sets) {
    SplitLinesAtColons(sets.declarations, false);
    if (g_HasLowInit_tiger) SplitLinesAtColons(sets.lowInit, true);
    SplitLinesAtColons(sets.init, true);
    SplitLinesAtColons(sets.event, true);
    SplitLinesAtColons(sets.finish, true);
}
