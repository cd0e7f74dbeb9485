/*
 * Takes a transputer process from its source to assembler lines in g_AsmLines. CompileSource has
 * the source preprocessed, then Classify sorts the lines into tables for declarations, INIT, EVENT
 * and FINISH, with the frame head written before and the tail after. SplitAtColons breaks up lines
 * that hold several statements, and the tables are compiled in that order through one output
 * buffer, which Drain empties into g_AsmLines. Much of the state is global, so the order of the
 * steps matters, and the line tables are cleared on success as well as on a compile error.
 */
#include "transputer/front/driver.h"

#include "build_progress.h"
#include "transputer/front/declarations.h"
#include "transputer/front/fpu_t5.h"
#include "transputer/front/frame.h"
#include "transputer/front/normalize_line.h"
#include "transputer/front/registry.h"
#include "transputer/front/source_checks.h"
#include "transputer/front/sqrt_t2.h"
#include "transputer/front/system_variables.h"
#include "transputer/program.h"

#include "build_settings.h"
#include "compile_error.h"
#include "control_flow.h"
#include "diagnostics.h"
#include "preprocessor.h"
#include "text_utils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace transputer {

namespace {

enum class Section { Init, Event, Finish };

struct Sections {
    SectionTable dim, init, event, finish;
    SectionTable& Of(Section s) { return s == Section::Init ? init : s == Section::Event ? event : finish; }
};

// Statements ahead of any label belong to EVENT. The last three flags are collected while reading
// and raised by CompileSource afterwards, so a mistake does not stop the sorting halfway.
struct ClassifyState {
    Section current = Section::Event;
    bool inAssembler = false;
    bool declarationsOpen = true;
    bool hasInit = false, hasFinish = false;
    bool labelWithoutColon = false, lateDeclaration = false, badRem = false;
};

// Characters that may stand in front of "REM " without an error. Letters are among them, so a name
// that ends in REM, such as THEOREM, passes.
bool IsRemNeighbour(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '!' || c == '@' || c == '\'';
}

// A section label line; false when the line is an ordinary one.
bool SectionLabel(const std::string& text, ClassifyState& state) {
    static const struct {
        const char* word;
        Section section;
    } labels[] = {{"INIT", Section::Init}, {"EVENT", Section::Event}, {"FINISH", Section::Finish}};
    // The first word found in the line settles the matter; later entries are not tried. "INIT :"
    // counts as a label because blanks are removed. A bare INIT is consumed but leaves the section
    // unchanged, while "GOSUB EVENT1" has no colon behind EVENT and stays a statement.
    for (const auto& label : labels) {
        if (text.find(label.word) == std::string::npos) continue;
        const std::string bare = RemoveBlanks(text);
        if (bare.find(std::string(label.word) + ":") != std::string::npos) {
            state.current = label.section;
            if (label.section == Section::Init) state.hasInit = true;
            if (label.section == Section::Finish) state.hasFinish = true;
            return true;
        }
        if (bare.starts_with(label.word) && bare.size() == std::string(label.word).size()) {
            state.labelWithoutColon = true;
            return true;
        }
        return false;
    }
    return false;
}

// The order within a line matters: assembler text is taken before the upper-casing and so keeps
// its case, and comments are cut before the line is normalised. The texts are moved out of
// g_SourceLines, which cannot be read again afterwards.
void Classify(Sections& sections, ClassifyState& state) {
    // std::toupper of every byte, asked once per build rather than per
    // character: the locale does not change while the lines are read.
    std::array<char, 256> upper;
    for (int c = 0; c < 256; ++c)
        upper[size_t(c)] = static_cast<char>(std::toupper(c));
    for (size_t k = 0; k < g_SourceLines.size(); ++k) {
        std::string text = TrimLeadingBlanks(ReplaceTabsWithBlanks(std::move(g_SourceLines[k])));
        const int number = k < g_LineNumbers.size() ? g_LineNumbers[k] : 0;
        const int file = k < g_LineFileIndex.size() ? g_LineFileIndex[k] : 0;
        if (!text.empty()) {
            // Most lines hold no brace: one byte search rules the block out.
            if (!state.inAssembler && text.find('{') != std::string::npos && Contains(text, "ASM{")) {
                state.inAssembler = true;
                continue;
            }
            if (state.inAssembler) {
                if (Contains(text, "}END_ASM"))
                    state.inAssembler = false;
                else
                    sections.Of(state.current).Append("@asm@" + TrimTrailingBlanks(text), number, file);
                continue;
            }
        }
        for (char& c : text)
            c = upper[static_cast<unsigned char>(c)];
        if (const size_t quote = text.find('\''); quote != std::string::npos) text.resize(quote);
        const size_t rem = text.find("REM");
        // A REM that ends the line gets a blank, so the searches for "REM " find it too.
        if (rem != std::string::npos && rem + 3 == text.size()) text += ' ';
        // The first "REM " lies at or behind the first "REM".
        if (const size_t remBlank = rem == std::string::npos ? rem : text.find("REM ", rem);
            remBlank != std::string::npos && remBlank > 0) {
            // Steps back over blanks to the character in front. In "A = 5 : REM note" that is the
            // colon, and the line is cut to "A = 5 ", colon included. After a closing parenthesis
            // the flag for error 8 is set instead.
            size_t p = remBlank - 1;
            while (p > 0 && text[p] == ' ')
                --p;
            if (text[p] == ':')
                text.resize(p);
            else if (!IsRemNeighbour(text[p]))
                state.badRem = true;
        }
        if (text.empty()) continue;
        text = NormalizeTransputerSourceLine(std::move(text));
        if (text.starts_with("REM ") || text[0] == '*' || text[0] == '\'') continue;
        if (text.starts_with("DIM ") || text.starts_with("GLOBAL ")) {
            if (!state.declarationsOpen) state.lateDeclaration = true;
            if (const size_t quote = text.find('\''); quote != std::string::npos) text.resize(quote);
            sections.dim.Append(std::move(text), number, file);
            continue;
        }
        // Labels get here too, so a DIM behind "INIT:" is late even when no statement came before
        // it. Blank lines, comments and assembler blocks do not close the declarations.
        state.declarationsOpen = false;
        if (SectionLabel(text, state)) continue;
        sections.Of(state.current).Append(std::move(text), number, file);
    }
    // The file names stay: an error in an included file names that file.
    StringArray names = std::move(g_SourceFileNames);
    ClearLineTables();
    g_SourceFileNames = std::move(names);
}

// Every line with colons becomes one line per statement, in order.
void SplitAtColons(SectionTable& table) {
    // "A=1:B=2:" gives A=1 and B=2, both with the number and file of the original line, so errors
    // still point there. A line that was empty from the start stays as one empty line.
    SectionTable out;
    out.texts.reserve(table.texts.size());
    for (size_t i = 0; i < table.texts.size(); ++i) {
        std::string text = std::move(table.texts[i]);
        const int number = i < table.lineNumbers.size() ? table.lineNumbers[i] : 0;
        const int file = i < table.fileIndexes.size() ? table.fileIndexes[i] : 0;
        const size_t before = out.texts.size();
        // A rest behind a colon is a line of its own when it is not empty.
        for (size_t colon = text.find(':'); colon != std::string::npos; colon = text.find(':')) {
            std::string rest = TrimLeadingBlanks(text.substr(colon + 1));
            text.resize(colon);
            out.Append(std::move(text), number, file);
            text = std::move(rest);
            if (text.empty()) break;
        }
        if (!text.empty() || out.texts.size() == before) out.Append(std::move(text), number, file);
    }
    table = std::move(out);
}

// Entries pushed straight into g_AsmLines, such as @FINISHPOINTER, land in the right place only if
// the buffer was drained before.
void Drain(StringArray& output) {
    for (std::string& entry : output)
        g_AsmLines.push_back(std::move(entry));
    output.clear();
}

void CompileSection(SectionTable& table, StringArray& output) {
    CompileStatementLines(table.texts, table.lineNumbers, table.fileIndexes, output);
    Drain(output);
}

// Has to run before CompileSource narrows the number to eight bits; within the accepted range that
// loses nothing.
void CheckProcessNumber(const BuildContext& context, int processNumber, int processorCode) {
    const int highest = processorCode == 200 ? 4 : 10;
    if (processNumber >= 1 && processNumber <= highest) return;
    char text[120];
    // The German text is split behind \xDF because a hex escape takes in all hex digits that
    // follow, and the e of "erhalb" is one.
    std::snprintf(text, sizeof text,
                  context.languageEnglish ? "Process number %d is out of range (1 to %d)."
                                          : "Prozessnummer %d liegt au\xDF"
                                            "erhalb des Bereichs 1 bis %d.",
                  processNumber, highest);
    CCompilerexception error(6);
    error.m_Detail = text;
    throw error;
}

} // namespace

std::string CompileSource(const BuildContext& context, const CompileArguments& args) {
    const bool optimise = context.request.optimize != 0;
    try {
        ReportBuildProgress(context, 0, 0);
        CheckProcessNumber(context, args.processNumber, args.processorCode);
        g_Process2Internal = 0;
        ClassifyState state;
        const std::string sourcePath = args.sourcePath.empty() ? args.base + ".BAS" : args.sourcePath;
        PreprocessProgram(context, sourcePath, args.base + ".POR", args.processorCode, args.boardMemorySize,
                          optimise ? 1 : 0, 0);
        ReportBuildProgress(context, 35, 60);
        g_DebugChecks = context.request.debugMode;
        g_BuildSwitches.Diagnostics = context.diagnostics;
        g_BuildSwitches.LanguageEnglish = context.languageEnglish;
        const auto process = static_cast<uint8_t>(args.processNumber);
        if (args.processorCode == 200)
            DefineSystemVariablesT2(process);
        else if (args.processorCode == 450)
            DefineSystemVariablesT5(process);
        else
            DefineSystemVariables(process);
        ResetBuildCounters();
        RegisterStatementKeywords(args.processorCode);

        FrameOptions frame;
        frame.processorCode = args.processorCode;
        frame.loopsSet = args.loopsSet;
        frame.eventSource = args.eventSource;
        frame.eventNone = args.eventNone;
        frame.fastStop = args.fastStop;
        Sections sections;
        // Comes before Classify, so lines the head appends stand ahead of the program's own. The
        // tail has to wait, since hasFinishLabel is known only after the sorting.
        WriteFrameHead(frame, sections.dim, sections.init, sections.event);
        Classify(sections, state);
        // Statements and typos behind an unclosed block would vanish unseen.
        if (state.inAssembler)
            DiagnosticsOf(context).ReportCompileWarning(
                context.languageEnglish ? "ASM{ without }END_ASM: the rest of the program is assembler text."
                                        : "ASM{ ohne }END_ASM: der Rest des Programms ist Assemblertext.",
                "", SourceFileName(0), -1);
        // With several mistakes in one program the label error comes out first, then the late
        // declaration, then the REM.
        if (state.labelWithoutColon) RaiseCompileError(29);
        if (state.lateDeclaration) RaiseCompileError(21);
        if (state.badRem) RaiseCompileError(8);
        frame.hasFinishLabel = state.hasFinish;
        WriteFrameTail(frame, sections.dim, sections.event, sections.finish);
        // Declarations are split too: in "DIM A AS LONG:DIM B AS LONG" the second part needs its
        // own line, as CompileDeclarations looks for the keyword at the line start.
        for (SectionTable* table : {&sections.dim, &sections.init, &sections.event, &sections.finish})
            SplitAtColons(*table);
        ReportBuildProgress(context, 42, 75);

        StringArray output;
        g_AsmLines.push_back(g_HighPriorityProcess ? "PRI_HIGH\n" : "PRI_LOW\n");
        DeclarationInput declarations{std::move(sections.dim.texts), std::move(sections.dim.lineNumbers),
                                      std::move(sections.dim.fileIndexes)};
        CompileDeclarations(declarations, output, args.processorCode);
        Drain(output);
        if (optimise) g_AsmLines.push_back("InitEnd\n");
        // Works on the statement tables, so it has to come before the first of them is compiled.
        if (args.processorCode == 200)
            for (SectionTable* table : {&sections.init, &sections.event, &sections.finish})
                ExpandSqrtForT2(table->texts, table->lineNumbers, table->fileIndexes, args.processorCode);
        CompileSection(sections.init, output);
        // With an INIT section NWTIME starts from the timer as it stands after the INIT code.
        if (state.hasInit) g_AsmLines.push_back("\nldtimer\nstl ILNNWTIME\n");
        CompileSection(sections.event, output);
        // Pushed even without a FINISH label, between the event code and the finish code.
        g_AsmLines.push_back("@FINISHPOINTER");
        CompileSection(sections.finish, output);
        // These checks wait for the last section, since a jump may come before the label it names.
        CheckOpenBlocks(OpenCoreBlocks(false));
        CheckJumpLabels();
        // Placed after the last Drain, when the code of all sections is in g_AsmLines.
        if (args.processorCode == 450) ExpandFpuInstructions(args.processorCode);
        ReportBuildProgress(context, 45, 80);
        // The prototypes serve the front end alone.
        ClearLineTables();
        g_RegistryState = RegistryState{};
        ClearControlFlowStacks();
        return args.base;
    } catch (CCompilerexception&) {
        // A declaration error has had its line text, number and file copied into it by now, so the
        // tables can go before it is passed on.
        ClearLineTables();
        ClearControlFlowStacks();
        throw;
    }
}

} // namespace transputer
