// The SHARC (21062/21160) front end: one build turns the source of a process
// into the assembly lines of g_AsmLines, which the optimiser and the back end
// finish.
#pragma once

#include "statement_walk.h"
#include "trace_points.h"

#include "sharc/front/front_state.h"

#include "build_request.h"

#include <cstdint>
#include <string>
#include <vector>

struct TraceSettings;

// Texts with their source line numbers and file indexes (into
// g_SourceFileNames); lines the compiler makes itself carry 0 and 0.
using LineTexts_adsp = std::vector<std::string>;
using LineNumbers_adsp = std::vector<int32_t>;

using CLineSet_adsp = LineSet;

class CCompilerexception;
// Fills the position of line i into an error that leaves a declaration pass.
void CompleteDeclarationError_adsp(CCompilerexception& e, const LineTexts_adsp& lines,
                                   const LineNumbers_adsp& lineNumbers, const LineNumbers_adsp& fileIndexes,
                                   size_t i);

// What one front end run compiles (the 21062/21160 driver and the 21065L's).
struct FrontArgs_adsp {
    std::string basePath; // the listings are basePath + ".POR" and ".ASM"
    // The file the user named, whatever its extension; empty: basePath +
    // ".BAS" in any letter case.
    std::string sourcePath;
    uint8_t processNumber = 1;
    int eventSource = 0; // 0 timer, 1 external, 2 none
    int processorCode = 21062;
    int boardMemorySize = 1000000;
    int tarvoSorelFlag = 0;
    int optLevel = 1;
    int timingAnalyser = 0;
    int priorityLevel = 1;
    int delay = 1000; // the 21065L's timer wait
    TraceSettings* trace = nullptr;
};
// The front end's inputs as the build request gives them.
FrontArgs_adsp FrontArgsOf(const BuildRequest& request);

// One build for processor code 21062 or 21160; returns basePath.
// A compile error is passed on after the clean-up of a failed build; errors
// that were only reported (statement faults) leave it normally, so the caller
// looks at the error count before it optimises or downloads.
std::string CompileSource_adsp(const BuildContext& context, const FrontArgs_adsp& args);

// The start of a SHARC build (the 21065L's driver too): the build's switches
// the generators read, its trace settings, process number and converter
// flag. The state is fresh: the target's reset follows every build.
void StartFrontBuild_adsp(const BuildContext& context, const TraceSettings* trace, uint8_t processNumber,
                          int tarvoSorelFlag);
// The clean-up of a build that a compile error ends: the keyword prototypes
// and the build's lines are released; the target's reset does the rest.
struct CSectionSets_adsp;
void CleanUpFailedFrontBuild_adsp(CSectionSets_adsp& sets, std::vector<std::string>& output);

// Fills g_StatementMap (82 keywords) and g_FunctionMap (57 keywords) with
// prototypes built for the processor code.
void RegisterStatementKeywords_adsp(int processorCode);
// Deletes every prototype of both maps (library routines removed first) and
// empties them.
void ReleaseKeywordRegistries_adsp();

// Line intake: consumes the preprocessor's line tables into the declaration
// set and the four section sets; then colon splitting and the debug line.
struct CSectionSets_adsp {
    CLineSet_adsp declarations;
    CLineSet_adsp lowInit;
    CLineSet_adsp init;
    CLineSet_adsp event;
    CLineSet_adsp finish;
    void Clear();
};
void TakeInSourceLines_adsp(const BuildContext& context, CSectionSets_adsp& sets, int processorCode);
void SplitStatementColons_adsp(CSectionSets_adsp& sets);

// Trace and timing-analyser set-up: add lines to the line sets.
void SetUpTrace_adsp(CSectionSets_adsp& sets, const TraceSettings& trace, int processorCode);
void SetUpTimingAnalyser_adsp(CSectionSets_adsp& sets, int processNumber, int eventSource, int processorCode);
// The timing tails of the process frame, after the EVENT block buffers.
void EmitLowPriorityTimingTail_adsp(std::vector<std::string>& out, int eventSource, int processorCode);
void EmitHighPriorityTimingTail_adsp(std::vector<std::string>& out);

// Declarations: DIM lines to the local declarations, GLOBAL lines (DATA
// structures) parsed here.
void CompileDeclarations_adsp(LineTexts_adsp& lines, LineNumbers_adsp& lineNumbers,
                              LineNumbers_adsp& fileIndexes, std::vector<std::string>& output,
                              uint8_t processNumber, int processorCode, int libraryMode);
// The symbol letter of a declared type (I, J, K, S, D); any other type, and
// DOUBLE unless it is allowed, is error 9.
char DeclarationTypeLetter_adsp(const std::string& type, bool doubleAllowed);
// The warning for a variable named like a keyword (the declaration goes on).
void WarnReservedName_adsp(const std::string& name, const std::string& lineText, const std::string& fileName,
                           int lineNumber);
void CompileLocalDeclarations_adsp(LineTexts_adsp& lines, LineNumbers_adsp& lineNumbers,
                                   LineNumbers_adsp& fileIndexes, std::vector<std::string>& output,
                                   uint8_t processNumber, int processorCode, int lineIndex, int dimPosition,
                                   int libraryMode);

// Walks the lines of one section (or of a library routine body); the lines
// may grow by expanded single-line IFs.
void CompileStatementLines_adsp(LineTexts_adsp& lines, LineNumbers_adsp& lineNumbers,
                                LineNumbers_adsp& fileIndexes, std::vector<std::string>& output,
                                int traceSwitch);

// Loop scans for tracing (LoopHasTracePoint and LoopHasTracePointForward
// come from trace_points.h): a "TRACE_MODE_POINT" line inside the FOR loop
// that the line `index` opens.
int ForLoopHasTracePoint(const LineTexts_adsp& lines, int index);

// Section end helpers shared by the 21062/21160 and 21065 drivers:
// the statement output and the buffered IF blocks go to g_AsmLines.
void MoveSectionOutput_adsp(std::vector<std::string>& output);
void FlushBlockLabelLists_adsp();
// A section's tail: the optimiser's mark of the section (when it runs),
// then the buffered IF blocks.
void FlushSectionBlocks_adsp(bool optimize, const char* section);

// Writes g_AsmLines to path (LF line ends); false when it cannot be written.
bool WriteAsmListing_adsp(const BuildContext& context, const std::string& path);
