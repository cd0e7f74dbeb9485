// Line distribution: inline assembly, comments and IMPORT first, then the
// declaration lines, the section labels and the statement lines of the
// section that is current; afterwards lines joined by ":" are split.
#include "mibo/front/front.h"
#include "mibo/front/front_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "line_intake.h"
#include "normalize.h"
#include "port.h"
#include "preprocessor.h"
#include "text_utils.h"

#include <cctype>

namespace {

enum Section { kInit, kEvent, kFinish };

struct Distribution {
    const BuildContext& context;
    SectionLines_mibo& sets;
    Section section = kEvent;
    bool insideAsm = false;
    bool declarationsAllowed = true;

    LineSet& Current() {
        return section == kInit ? sets.init : section == kFinish ? sets.finish : sets.event;
    }
};

void ImportProgramLibrary(const BuildContext& context, const std::string& name) {
    const int processorCode = context.request.processorCode;
    if (processorCode == 0x9001 && Contains(port::ToUpperAscii(name), "DOUBLE.LIB"))
        g_DoubleLibraryImported_mibo = 1;
    std::string bare = name;
    while (!bare.empty() && std::isspace(static_cast<unsigned char>(bare.back())))
        bare.pop_back();
    const std::string path = ResolveIncludePath(context, bare);
    if (processorCode == 0x9001 &&
        (path.empty() || std::toupper(static_cast<unsigned char>(path.back())) != 'T'))
        RaiseCompileError(100);
    if (!FileExists(path)) RaiseFileNotFound(path);
    std::unique_ptr<CLibrary_mibo> library = ReadLibraryFile_mibo(path);
    if (!library) RaiseFileNotFound(path);
    AdoptImportedLibrary_mibo(std::move(library));
}

// Assembly blocks, comments and IMPORT; false when the line is done.
bool TakeFirstHalf(Distribution& d, std::string& line, int32_t number, int32_t file) {
    line = TrimLeadingBlanks(ReplaceTabsWithBlanks(line));
    if (TakeAsmLine(line, d.insideAsm, d.Current(), number, file)) return false;
    line = UpperCaseKeepingImportName(line);
    // An apostrophe inside quotes (a "#MIBO_PW" password) is text.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '\'' && !quoted) {
            line.resize(i);
            break;
        }
    }
    CutRemComment(line);
    if (line.empty()) return false;
    std::string name;
    if (!ParseImportLine(line, name)) return true;
    ImportProgramLibrary(d.context, name);
    return false;
}

// A section label; false for an ordinary line. The text after the label
// is the section's first statement.
bool TakeLabel(Distribution& d, std::string& line, int32_t number, int32_t file) {
    const SectionLabel label = FindSectionLabel(line);
    if (label == SectionLabel::None) return false;
    // LOWINIT belongs to the processors with priorities, not to the Mibo.
    if (label == SectionLabel::LowInit) RaiseCompileError(8);
    const Section section = label == SectionLabel::Init     ? kInit
                            : label == SectionLabel::Finish ? kFinish
                                                            : kEvent;
    (section == kInit ? g_InitLine_mibo : section == kFinish ? g_FinishLine_mibo : g_EventLine_mibo) = number;
    if (section == kEvent && !d.sets.event.Empty()) RaiseCompileError(68);
    d.section = section;
    // What follows the label is the section's first statement.
    const size_t colon = line.find(':', line.find(SectionLabelWord(label)));
    std::string rest =
        colon == std::string::npos ? std::string() : TrimLeadingBlanks(" " + line.substr(colon + 1));
    if (StartsWith(rest, "AT ")) RaiseCompileError(8);
    if (!rest.empty()) d.Current().Append(std::move(rest), number, file);
    return true;
}

void TakeSecondHalf(Distribution& d, std::string& line, int32_t number, int32_t file) {
    // An index without its "]" is the error of the expression or store that holds it.
    line = NormalizeSourceLine(line, false);
    if (IsCommentLine(line)) return;
    if (TakeDeclarationLine(line, d.declarationsAllowed, d.sets.declarations, number, file)) return;
    if (TakeLabel(d, line, number, file)) return;
    d.Current().Append(line, number, file);
}

// Directive lines keep a colon inside their quotes: they are split only
// outside them.
void SplitSection(LineSet& set) {
    bool quotedColon = false;
    for (const std::string& t : set.texts)
        if (StartsWith(t, "#") && Contains(t, "\"")) quotedColon = true;
    if (!quotedColon) {
        SplitLinesAtColons(set, true);
        return;
    }
    // Directives leave the set whole; the others split as usual, in order.
    LineSet out;
    for (size_t i = 0; i < set.Size(); ++i) {
        if (StartsWith(set.texts[i], "#") && Contains(set.texts[i], "\"")) {
            out.Append(std::move(set.texts[i]), set.numbers[i], set.files[i]);
            continue;
        }
        LineSet one;
        one.Append(std::move(set.texts[i]), set.numbers[i], set.files[i]);
        SplitLinesAtColons(one, true);
        for (size_t k = 0; k < one.Size(); ++k)
            out.Append(std::move(one.texts[k]), one.numbers[k], one.files[k]);
    }
    set = std::move(out);
}

} // namespace

void DistributeSourceLines_mibo(const BuildContext& context, SectionLines_mibo& sets) {
    Distribution d{context, sets};
    TakeSourceLines([&](std::string& line, int32_t number, int32_t file) {
        if (TakeFirstHalf(d, line, number, file)) TakeSecondHalf(d, line, number, file);
    });
    SplitLinesAtColons(sets.declarations, false);
    SplitSection(sets.init);
    SplitSection(sets.event);
    SplitSection(sets.finish);
}

void WithdrawImportedRoutines_mibo() {
    for (const auto& library : g_ImportedLibraries_mibo) {
        for (const auto& f : library->functions)
            g_FunctionMap_mibo.Withdraw(f->m_Keyword, f.get());
        for (const auto& p : library->procedures)
            g_StatementMap_mibo.Withdraw(p->m_Keyword, p.get());
    }
}
