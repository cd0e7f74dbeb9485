// Line intake: the preprocessed program is divided into the declaration set
// and the four section sets; inline assembly, IMPORT and STACKSIZE are handled
// on the way, then statements joined by colons are split.
#include "sharc/front/front.h"
#include "sharc/front/front_text.h"

#include "build_settings.h"
#include "compile_error.h"
#include "normalize.h"
#include "port.h"
#include "preprocessor.h"
#include "sharc/expr/expr_state.h"
#include "sharc/lib/import.h"
#include "sharc/lib/library.h"
#include "text_utils.h"

#include <cctype>
#include <cstdio>

using front::Contains;
using front::StartsWith;

void CSectionSets_adsp::Clear() {
    declarations.Clear();
    lowInit.Clear();
    init.Clear();
    event.Clear();
    finish.Clear();
}

namespace {

enum class Section { LowInit, Init, Event, Finish };

struct IntakeState {
    const BuildContext& context;
    Section section = Section::Event;
    bool inAsm = false;
    bool declarationPart = true;
    size_t asmOpenLine = 0; // index of the line that opened the inline block
    size_t lineIndex = 0;
};

CLineSet_adsp& SetOf(CSectionSets_adsp& sets, Section s) {
    switch (s) {
    case Section::LowInit:
        return sets.lowInit;
    case Section::Init:
        return sets.init;
    case Section::Finish:
        return sets.finish;
    case Section::Event:
        break;
    }
    return sets.event;
}

// Registers the routines of a library read for IMPORT; a name already taken
// is error 70 (the library is kept in g_ImportedLibraries for the clean-up).
void RegisterLibraryRoutines(CLibrary* library) {
    bool appended = false;
    auto failDuplicate = [&]() {
        if (!appended) g_ImportedLibraries.push_back(library);
        appended = true;
        RaiseCompileError(70);
    };
    for (auto& fn : library->functions)
        if (!g_FunctionMap.Lend(fn->GetName(), fn.get())) failDuplicate();
    for (auto& proc : library->procedures)
        if (!g_StatementMap.Lend(proc->GetName(), proc.get())) failDuplicate();
    g_ImportedLibraries.push_back(library);
}

void ImportLibrary(const BuildContext& context, const std::string& text, bool braced, int processorCode) {
    g_ImportSeen_adsp = 1;
    if (!g_StackSizeGiven) {
        g_StackSizeGiven = 1;
        g_StackSize = 100;
    }
    std::string name = TrimLeadingBlanks(text.substr(7));
    if (braced) {
        const size_t close = name.find('}');
        if (close == std::string::npos || close < 1) RaiseCompileError(8);
        name.resize(close);
    }
    const std::string upperName = port::ToUpperAscii(name);
    if ((processorCode == 21062 && Contains(upperName, "DOUBLE.LI9")) ||
        (processorCode == 21160 && Contains(upperName, "DOUBLE.LIA")))
        g_DoubleLibraryImported = 1;

    const std::string path = TrimTrailingBlanks(ResolveLibraryName(context.libraryDirectory, name));
    // The 21065L links the libraries of the 21062 (letter 9).
    const bool letterNine = processorCode == 21062 || processorCode == 21065;
    if (!path.empty() &&
        ((letterNine && path.back() != '9') ||
         (processorCode == 21160 && std::toupper(static_cast<unsigned char>(path.back())) != 'A')))
        RaiseCompileError(100);
    if (path.empty() && (letterNine || processorCode == 21160)) RaiseCompileError(100);

    // The name may use "\" and any letter case.
    std::string opened = path;
    if (auto resolved = port::ResolvePathNoCase(path)) opened = resolved->string();
    // Only a regular file: a named pipe would block the build.
    std::FILE* file = port::OpenRegularFile(opened);
    if (!file) RaiseFileNotFound(opened);
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{file};
    CLibrary* library = nullptr;
    try {
        library = ReadLibraryForBuild_adsp(file, processorCode);
    } catch (CCompilerexception& e) {
        NameDamagedFile(e, opened);
        throw;
    }
    RegisterLibraryRoutines(library);
}

void TakeStackSize(const std::string& text) {
    const std::string rest = RemoveBlanks(text.substr(10));
    const size_t close = rest.find('}');
    if (close == std::string::npos) RaiseCompileError(8);
    int value = 0;
    for (size_t k = 0; k < close && rest[k] >= '0' && rest[k] <= '9'; ++k)
        value = value * 10 + (rest[k] - '0');
    g_StackSize = value;
    g_StackSizeGiven = 1;
}

// Section label: the line's blank-free text begins with the label and its
// colon. Whatever follows the colon stays a line of the new section.
bool TakeSectionLabel(IntakeState& st, CSectionSets_adsp& sets, std::string& text, int32_t number,
                      int processorCode) {
    struct Label {
        const char* word;
        Section section;
    };
    static const Label labels[] = {{"LOWINIT", Section::LowInit},
                                   {"INIT", Section::Init},
                                   {"EVENT", Section::Event},
                                   {"FINISH", Section::Finish}};
    for (const Label& label : labels) {
        if (!Contains(text, label.word)) continue;
        const std::string copy = RemoveBlanks(text);
        const std::string withColon = std::string(label.word) + ":";
        if (!StartsWith(copy, withColon)) {
            if (copy == label.word) RaiseCompileError(29);
            return false;
        }
        switch (label.section) {
        case Section::LowInit:
            st.section = Section::LowInit;
            g_HasLowInit = 1;
            g_LowInitLine = number;
            // The 21065L has no LOWINIT section at all.
            if (g_HighPriorityProcess == 0 || processorCode == 21065) RaiseCompileError(8);
            break;
        case Section::Init:
            st.section = Section::Init;
            g_InitLine = number;
            break;
        case Section::Event:
            g_EventLine = number;
            if (!sets.event.Empty()) RaiseCompileError(68);
            st.section = Section::Event;
            break;
        case Section::Finish:
            st.section = Section::Finish;
            g_FinishLine = number;
            break;
        }
        text = TrimLeadingBlanks(text.substr(text.find(':') + 1));
        return true;
    }
    return false;
}

void PlaceError(CCompilerexception& e, const std::string& text, int32_t number, int32_t file) {
    e.m_LineText = text;
    e.m_LineNumber = number;
    if (!g_SourceFileNames.empty()) {
        e.m_FileIndex = file;
        if (file >= 0 && static_cast<size_t>(file) < g_SourceFileNames.size())
            e.m_FileName = g_SourceFileNames[static_cast<size_t>(file)];
    }
}

void TakeInLine(IntakeState& st, CSectionSets_adsp& sets, std::string& text, int32_t number, int32_t file,
                int processorCode) {
    text = TrimLeadingBlanks(ReplaceTabsWithBlanks(std::move(text)));
    if (!text.empty()) {
        if (!st.inAsm) {
            // An "ASM{" inside a comment opens no block.
            const size_t open = text.find("ASM{");
            if (open != std::string::npos && CommentStart(text) > open) {
                st.inAsm = true;
                st.asmOpenLine = st.lineIndex;
                return;
            }
        } else {
            if (Contains(text, "}END_ASM")) {
                st.inAsm = false;
                return;
            }
            SetOf(sets, st.section).Append("@asm@" + TrimTrailingBlanks(text), number, file);
            return;
        }
    }

    text = UpperCaseKeepingImportName(text);
    if (const size_t quote = CommentStart(text); quote != std::string::npos) text.resize(quote);
    CutRemComment(text);
    if (text.empty()) return;

    if (StartsWith(text, "{") || StartsWith(text, "IMPORT ")) {
        const bool braced = text[0] == '{';
        if (braced) text = TrimLeadingBlanks(text.substr(1));
        if (StartsWith(text, "IMPORT "))
            ImportLibrary(st.context, text, braced, processorCode);
        else if (braced && StartsWith(text, "STACKSIZE "))
            TakeStackSize(text);
        else
            RaiseCompileError(8);
        return;
    }

    text = NormalizeSourceLine(text);
    if (StartsWith(text, "REM ") || StartsWith(text, "*") || StartsWith(text, "'")) return;
    if (StartsWith(text, "DIM ") || StartsWith(text, "@DIM ") || StartsWith(text, "GLOBAL ")) {
        if (!st.declarationPart && !StartsWith(text, "@DIM ")) RaiseCompileError(21);
        if (const size_t quote = CommentStart(text); quote != std::string::npos) text.resize(quote);
        sets.declarations.Append(text, number, file);
        return;
    }
    st.declarationPart = false;
    if (TakeSectionLabel(st, sets, text, number, processorCode) && text.empty()) return;
    SetOf(sets, st.section).Append(text, number, file);
}

// Splits every line at its first colon; the rest is split in its turn.
void SplitColons(CLineSet_adsp& set, bool skipAsm) {
    bool any = false;
    for (const std::string& t : set.texts)
        if (t.find(':') != std::string::npos && !(skipAsm && Contains(t, "@asm@"))) {
            any = true;
            break;
        }
    if (!any) return;
    CLineSet_adsp result;
    result.texts.reserve(set.texts.size() + 16);
    for (size_t i = 0; i < set.texts.size(); ++i) {
        std::string text = std::move(set.texts[i]);
        const int32_t number = set.numbers[i];
        const int32_t file = set.files[i];
        if (skipAsm && Contains(text, "@asm@")) {
            result.Append(std::move(text), number, file);
            continue;
        }
        for (;;) {
            const size_t colon = text.find(':');
            if (colon == std::string::npos) {
                result.Append(std::move(text), number, file);
                break;
            }
            std::string rest = TrimLeadingBlanks(text.substr(colon + 1));
            text.resize(colon);
            result.Append(std::move(text), number, file);
            if (rest.empty()) break;
            text = std::move(rest);
        }
    }
    set = std::move(result);
}

} // namespace

void TakeInSourceLines_adsp(const BuildContext& context, CSectionSets_adsp& sets, int processorCode) {
    IntakeState st{context};
    const size_t count = g_SourceLines.size();
    try {
        for (size_t k = 0; k < count; ++k) {
            std::string text = std::move(g_SourceLines[k]);
            const int32_t number = k < g_LineNumbers.size() ? g_LineNumbers[k] : 0;
            const int32_t file = k < g_LineFileIndex.size() ? g_LineFileIndex[k] : 0;
            st.lineIndex = k;
            try {
                TakeInLine(st, sets, text, number, file, processorCode);
            } catch (CCompilerexception& e) {
                PlaceError(e, text, number, file);
                throw;
            }
        }
        // An inline block that never closes would swallow the rest of the
        // program: report it at its ASM{ line.
        if (st.inAsm) {
            const size_t k = st.asmOpenLine;
            CCompilerexception e(8);
            PlaceError(e, "ASM{", k < g_LineNumbers.size() ? g_LineNumbers[k] : 0,
                       k < g_LineFileIndex.size() ? g_LineFileIndex[k] : 0);
            throw e;
        }
    } catch (...) {
        g_SourceLines.clear();
        g_LineNumbers.clear();
        g_LineFileIndex.clear();
        throw;
    }
    g_SourceLines.clear();
    g_LineNumbers.clear();
    g_LineFileIndex.clear();
    sets.event.Append("INTERNMAINTENDE", 0, 0);
}

void SplitStatementColons_adsp(CSectionSets_adsp& sets) {
    SplitColons(sets.declarations, false);
    if (g_HasLowInit) SplitColons(sets.lowInit, true);
    SplitColons(sets.init, true);
    SplitColons(sets.event, true);
    SplitColons(sets.finish, true);
    if (g_ExprState_adsp.debugMode)
        (g_HasLowInit ? sets.lowInit : sets.init).Prepend("PROZESS_FEHLER=0", 0, 0);
}
