// The two front doors of the preprocessor: a program and a library source.
#include "build_progress.h"
#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "preprocessor.h"
#include "string_literals.h"
#include "target.h"

namespace {

void StartPreprocessing() {
    ResetPreprocessorTables();
}

} // namespace

// An error that left a step without a position gets the one the pipeline
// knows: no line for a missing #ENDIF, line 0 for the rest.
void CompletePreprocessorError(CCompilerexception& e) {
    if (e.m_LineText.empty()) {
        // Error 104 is found after the last line, so it belongs to none and gets -1 whatever
        // number it carries. Another error without text keeps its number, unless that is still -1.
        if (e.m_LineNumber == -1 || e.m_ErrorNumber == 104) e.m_LineNumber = e.m_ErrorNumber == 104 ? -1 : 0;
    } else if (e.m_FileName.empty()) {
        e.m_FileName = SourceFileName(e.m_FileIndex);
    }
}

void PreprocessProgram(const BuildContext& context, const std::string& sourcePath,
                       const std::string& listingPath, int processorCode, int boardMemorySize, int optLevel,
                       int traceEnabled) {
    const int trace = traceEnabled != 0 ? 1 : 0;
    try {
        StartPreprocessing();
        ReleaseRoutineTables();
        // Both definition passes below append to this list, so it has to start empty for each
        // traced program.
        if (trace) g_TracedDefinitions = TracedDefinitions();
        LineReaderRules rules;
        rules.keepAssemblerCase = IsTransputerCode(processorCode);
        rules.keepEmptyStatements = IsTransputerCode(processorCode);
        LoadProgramLines(context, sourcePath, 0, trace, nullptr, rules);
        LoadIncludeFiles(context, trace, rules);
        ApplyGlobalDefines(context);
        // Mode 1 handles #C_DEFINE and has to run before the conditionals, because Evaluate
        // compares the quoted values put into the #IF lines and looks names up in g_CDefines.
        ApplyDefineDirectives(context, trace, trace ? &g_TracedDefinitions : nullptr, processorCode, 1);
        EvaluateConditionalDirectives(context, processorCode, boardMemorySize, optLevel, 0);
        ReportBuildProgress(context, 9, 15);
        ExpandTracePoints();
        // The codes whose statement and condition parsers read a parameter's
        // group as the whole list or the part's own pair.
        const bool keepStatementArguments = IsTransputerCode(processorCode) || processorCode == 21062 ||
                                            processorCode == 21160 || IsTigerCode(processorCode);
        SplitSubroutines(processorCode, trace, {.keepStatementArguments = keepStatementArguments});
        // Mode 0 handles #DEFINE after the conditionals, so a definition inside a dropped branch
        // has no effect.
        ApplyDefineDirectives(context, trace, trace ? &g_TracedDefinitions : nullptr, processorCode, 0);
        ProcessErrorWarningDirectives(context);
        if (context.extendedOutput) WritePreprocessListing(context, listingPath);
        ReleaseRoutineTables();
    } catch (CCompilerexception& e) {
        ReleaseRoutineTables();
        CompletePreprocessorError(e);
        throw;
    }
}

void PreprocessLibrarySource(const BuildContext& context, const std::string& sourcePath,
                             const std::string& dumpPath, int processorCode, int boardMemorySize,
                             int optLevel, int& systemFileFlag) {
    systemFileFlag = 0;
    try {
        StartPreprocessing();
        ReleaseRoutineTables();
        // The flag is filled from the main source alone; LoadIncludeFiles reads its files with a
        // null pointer in that place.
        LoadProgramLines(context, sourcePath, 0, 0, &systemFileFlag);
        LoadIncludeFiles(context, 0);
        ApplyGlobalDefines(context);
        ApplyDefineDirectives(context, 0, nullptr, processorCode, 1);
        // The last argument makes MAKE_LIB=ON hold for a library source; PreprocessProgram passes
        // 0 there, so MAKE_LIB=OFF holds for a program.
        EvaluateConditionalDirectives(context, processorCode, boardMemorySize, optLevel, 1);
        ApplyDefineDirectives(context, 0, nullptr, processorCode, 0);
        ExtractLibraryRoutines();
        // Copies the two tables as they stand after the extraction. On success
        // ReleaseRoutineTables is not called again here, unlike in PreprocessProgram, so a caller
        // finds the routine tables as this function left them.
        g_SavedSubTables = g_SubTables;
        g_SavedFunctionTables = g_FunctionTables;
        ReportBuildProgress(context, 9, 15);
        if (context.extendedOutput) WritePreprocessListing(context, dumpPath);
    } catch (CCompilerexception& e) {
        ReleaseRoutineTables();
        CompletePreprocessorError(e);
        throw;
    }
}
