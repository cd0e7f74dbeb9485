// Line distribution: inline assembly, comments and IMPORT first, then
// declaration lines, section labels and the statement lines of the section
// that is current; afterwards lines joined by ":" are split.
#include "front.h"
#include "front_state.h"

#include "expr/data_types.h"
#include "lib/library.h"

#include "build_settings.h"
#include "compile_error.h"
#include "normalize.h"
#include "port.h"
#include "preprocessor.h"
#include "text_utils.h"

#include <cctype>
#include <cstdio>
#include <memory>

void SectionLineSets_tiger::Clear() {
    declarations.Clear();
    lowInit.Clear();
    init.Clear();
    event.Clear();
    finish.Clear();
}

namespace {

constexpr std::string_view kIdentifierCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_!1234567890@'";

struct Distribution {
    SectionLineSets_tiger& sets;
    int processorCode;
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

void ImportLibrary(std::string line, bool braced) {
    line = TrimLeadingBlanks(line.substr(7));
    if (braced) {
        const size_t close = line.find('}');
        if (close == std::string::npos || close == 0) RaiseCompileError(8);
        line.resize(close);
    }
    if (Contains(line, "DOUBLE.LIB")) g_DoubleLibraryImported_tiger = 1;
    std::string path = ResolveLibraryPath_tiger(line);
    while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back())))
        path.pop_back();
    if (path.empty() || path.back() != 'B') RaiseCompileError(100);
    ImportLibraryFile_tiger(path);
}

// First half: assembly blocks, comments, braces and IMPORT. False when the
// line is done.
bool TakeFirstHalf(Distribution& d, std::string& line, int32_t number, int32_t file) {
    line = TrimLeadingBlanks(ReplaceTabsWithBlanks(line));
    if (!line.empty()) {
        if (!d.insideAsm) {
            if (Contains(line, "ASM{")) {
                d.insideAsm = true;
                return false;
            }
        } else {
            if (Contains(line, "}END_ASM")) {
                d.insideAsm = false;
                return false;
            }
            d.Current().Append("@asm@" + TrimTrailingBlanks(line), number, file);
            return false;
        }
    }
    for (char& c : line)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const size_t apostrophe = line.find('\'');
    if (apostrophe != std::string::npos) line.resize(apostrophe);
    const size_t rem = line.find("REM");
    if (rem != std::string::npos && rem + 3 == line.size()) line += ' ';
    const size_t p = line.find("REM ");
    if (p != std::string::npos && p >= 2) {
        size_t q = p - 1;
        while (q > 0 && line[q] == ' ')
            --q;
        if (line[q] == ':')
            line.resize(q);
        else if (kIdentifierCharacters.find(line[p - 1]) == std::string_view::npos)
            RaiseCompileError(8);
    }
    if (line.empty()) return false;
    bool braced = false;
    if (line[0] == '{') {
        line = TrimLeadingBlanks(" " + line.substr(1));
        braced = true;
    } else if (!StartsWith(line, "IMPORT ")) {
        return true;
    }
    if (!StartsWith(line, "IMPORT ")) RaiseCompileError(8);
    ImportLibrary(line, braced);
    return false;
}

// A section label; false when the line is an ordinary line.
bool TakeLabel(Distribution& d, const std::string& line, int32_t number) {
    const std::string bare = RemoveBlanks(line);
    struct Label {
        const char* word;
        int section;
        int* lineNumber;
    };
    const Label labels[] = {{"LOWINIT", -1, &g_LowInitLine_tiger},
                            {"INIT", 1, &g_InitLine_tiger},
                            {"EVENT", 2, &g_EventLine_tiger},
                            {"FINISH", 3, &g_FinishLine_tiger}};
    for (const Label& label : labels) {
        if (!Contains(line, label.word)) continue;
        const std::string word = label.word;
        if (!Contains(bare, word + ":")) {
            if (bare == word) RaiseCompileError(29);
            return false;
        }
        *label.lineNumber = number;
        if (label.section == -1) {
            g_HasLowInit_tiger = 1;
            // LOWINIT exists only in high-priority processes.
            if (!g_HighPriorityProcess) RaiseCompileError(8);
        }
        if (label.section == 2 && !d.sets.event.texts.empty()) RaiseCompileError(68);
        d.section = label.section;
        const size_t at = line.find("AT ");
        if (at != std::string::npos && at > 0) {
            const int memoryClass = GetMemoryClass_tiger(line);
            const int index = label.section == -1 ? 0 : label.section;
            if (memoryClass >= 0) g_SectionMemoryClass_tiger[static_cast<size_t>(index)] = memoryClass;
        }
        return true;
    }
    return false;
}

void TakeSecondHalf(Distribution& d, std::string& line, int32_t number, int32_t file) {
    line = NormalizeSourceLine(line);
    if (StartsWith(line, "REM ") || (!line.empty() && (line[0] == '*' || line[0] == '\''))) return;
    if (StartsWith(line, "DIM ") || StartsWith(line, "@DIM ") || StartsWith(line, "GLOBAL ")) {
        if (!d.declarationsAllowed && !StartsWith(line, "@DIM ")) RaiseCompileError(21);
        const size_t apostrophe = line.find('\'');
        if (apostrophe != std::string::npos) line.resize(apostrophe);
        d.sets.declarations.Append(line, number, file);
        return;
    }
    d.declarationsAllowed = false;
    if (TakeLabel(d, line, number)) return;
    d.Current().Append(line, number, file);
}

// A line with several colons becomes several lines with its number; the
// set is rebuilt once instead of inserting into it line by line.
void SplitColons(SectionLineSet_tiger& set, bool section) {
    SectionLineSet_tiger out;
    for (size_t i = 0; i < set.Size(); ++i) {
        std::string line = std::move(set.texts[i]);
        for (;;) {
            const size_t colon = line.find(':');
            if ((section && Contains(line, "@asm@")) || colon == std::string::npos) {
                out.Append(std::move(line), set.numbers[i], set.files[i]);
                break;
            }
            std::string rest = TrimLeadingBlanks(" " + line.substr(colon + 1));
            line.resize(colon);
            out.Append(std::move(line), set.numbers[i], set.files[i]);
            if (rest.empty()) break;
            line = std::move(rest);
        }
    }
    set = std::move(out);
}

} // namespace

void DistributeSourceLines_tiger(SectionLineSets_tiger& sets, int processorCode) {
    Distribution d{sets, processorCode};
    // The tables are read front to back and emptied at the end, which keeps
    // the distribution linear in the number of lines.
    for (size_t i = 0; i < g_SourceLines.size(); ++i) {
        std::string line = std::move(g_SourceLines[i]);
        const int32_t number = g_LineNumbers[i];
        const int32_t file = i < g_LineFileIndex.size() ? g_LineFileIndex[i] : 0;
        try {
            if (TakeFirstHalf(d, line, number, file)) TakeSecondHalf(d, line, number, file);
        } catch (CCompilerexception& e) {
            e.m_LineText = line;
            e.m_LineNumber = number;
            e.m_FileIndex = file;
            if (file >= 0 && static_cast<size_t>(file) < g_SourceFileNames.size())
                e.m_FileName = g_SourceFileNames[static_cast<size_t>(file)];
            ClearLineTables();
            throw;
        }
    }
    g_SourceLines.clear();
    g_LineNumbers.clear();
    g_LineFileIndex.clear();
}

void SplitStatementColons_tiger(SectionLineSets_tiger& sets) {
    SplitColons(sets.declarations, false);
    if (g_HasLowInit_tiger) SplitColons(sets.lowInit, true);
    SplitColons(sets.init, true);
    SplitColons(sets.event, true);
    SplitColons(sets.finish, true);
}
