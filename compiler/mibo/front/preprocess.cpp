// The Mibo preprocessor: core's steps in core's order, with the Mibo line
// reader and the Mibo routine pass.
#include "mibo/front/front.h"

#include "build_progress.h"
#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "preprocessor.h"

namespace {

// Shared by both entry points, so program and library sources are read under the same line rules.
const LineReaderRules kReaderRules{.precalcWithTrailingBlanks = false, .quotesProtect = true};
const RoutinePassRules kRoutineRules{.skipAsmBlocks = true, .numberCalls = true};

int TraceFlag(const BuildRequest& request) {
    return request.trace && request.trace->enabled ? 1 : 0;
}

// Runs the steps on freshly reset tables. A compiler error is caught by reference, completed and
// rethrown as the same object, so the caller sees the added details; other exception types pass
// straight through.
template <class Steps> void Guarded(Steps steps) {
    try {
        ResetPreprocessorTables();
        ReleaseRoutineTables();
        steps();
    } catch (CCompilerexception& e) {
        ReleaseRoutineTables();
        CompletePreprocessorError(e);
        throw;
    }
}

} // namespace

void PreprocessProgram_mibo(const BuildContext& context, const std::string& sourcePath,
                            const std::string& listingPath) {
    const BuildRequest& request = context.request;
    const int trace = TraceFlag(request);
    const int code = request.processorCode;
    const int optLevel = request.process.optLevel;
    Guarded([&] {
        // Cleared only for a traced build, and before loading, so definitions of an earlier build
        // do not mix with this one's.
        if (trace) g_TracedDefinitions = TracedDefinitions();
        LoadProgramLines(context, sourcePath, 0, trace, nullptr, kReaderRules);
        // A program without directives and routines is complete as read, but
        // for the command line's defines, which hold in every source.
        if (!g_NeedsFullPreprocessing) {
            ApplyGlobalDefines(context);
            return;
        }
        TracedDefinitions* traced = trace ? &g_TracedDefinitions : nullptr;
        LoadIncludeFiles(context, trace);
        ApplyGlobalDefines(context);
        // First of two define passes: this one comes ahead of the conditionals, the second (last
        // argument 0) follows the routine split and works on the text that is left.
        ApplyDefineDirectives(context, trace, traced, code, 1);
        EvaluateConditionalDirectives(context, code, request.boardMemorySize, optLevel, 0);
        ReportBuildProgress(context, 9, 15);
        ExpandTracePoints();
        SplitSubroutines(code, trace, kRoutineRules);
        ApplyDefineDirectives(context, trace, traced, code, 0);
        ProcessErrorWarningDirectives(context);
        // Written near the end, so an exception in an earlier step leaves no new listing.
        if (context.extendedOutput) WritePreprocessListing(context, listingPath);
        ReleaseRoutineTables();
    });
}

// Follows the program's order without tracing or trace points, and extracts the routines at the
// end instead of splitting them off in between.
void PreprocessLibrary_mibo(const BuildContext& context, const std::string& sourcePath,
                            const std::string& listingPath, int& systemFileFlag) {
    const BuildRequest& request = context.request;
    // Set before anything can throw, so the caller never reads a stale value after an error.
    systemFileFlag = 0;
    const int code = request.processorCode;
    try {
        ResetPreprocessorTables();
        LoadProgramLines(context, sourcePath, 0, 0, &systemFileFlag, kReaderRules);
        if (!g_NeedsFullPreprocessing) {
            ApplyGlobalDefines(context);
            return;
        }
        LoadIncludeFiles(context, 0);
        ApplyGlobalDefines(context);
        ApplyDefineDirectives(context, 0, nullptr, code, 1);
        EvaluateConditionalDirectives(context, code, request.boardMemorySize, request.process.optLevel, 1);
        ApplyDefineDirectives(context, 0, nullptr, code, 0);
        // The routine tables are emptied first, so the extraction does not meet entries of an
        // earlier run.
        ReleaseRoutineTables();
        ExtractLibraryRoutines();
        // Assigned on the full path only; the early return above and an error in an earlier step
        // both skip this.
        g_SavedSubTables = g_SubTables;
        g_SavedFunctionTables = g_FunctionTables;
        ReportBuildProgress(context, 9, 15);
        if (context.extendedOutput) WritePreprocessListing(context, listingPath);
    } catch (CCompilerexception& e) {
        ReleaseRoutineTables();
        CompletePreprocessorError(e);
        throw;
    }
}
