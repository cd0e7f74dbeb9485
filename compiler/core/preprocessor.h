// The shared preprocessor: reads a source and its include files into the line
// tables, resolves #DEFINE/#C_DEFINE, #IF, "?" trace marks, PRECALC and the
// SUB/FUNCTION routines (expanded in place at every call), and writes the
// ".POR" listing. Every step is its own function so that the Mibo front
// doors can run them in the same order with their own reader.
#pragma once

#include "build_request.h"
#include "core_types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- line tables: one entry per expanded program line ----
extern StringArray& g_SourceLines;
extern IntArray& g_LineNumbers;        // physical line in its file (header included); 0 = generated
extern IntArray& g_LineFileIndex;      // index into g_SourceFileNames
extern StringArray& g_SourceFileNames; // main file first, then includes in reading order

// The line being worked on; warnings are placed with these.
extern std::string& g_CurrentLineText;
extern int& g_CurrentLineNumber;
extern std::string& g_CurrentFileName;

// Set by the reader when a kept line holds "#", "SUB " or "FUNCTION ".
extern int& g_NeedsFullPreprocessing;

// #C_DEFINE names and values of the build (read by the #IF conditions).
extern StringMap& g_CDefines;

// Definitions seen while tracing (the trace view shows them).
struct TracedDefinitions {
    StringArray names;
    StringArray values;
    bool operator==(const TracedDefinitions&) const = default;
};
extern TracedDefinitions& g_TracedDefinitions;

void ClearLineTables();
void AppendSourceLine(std::string text, int lineNumber, int fileIndex);
// File name from g_SourceFileNames when the index lies inside the table, an
// empty one otherwise. The reference holds until the table grows.
const std::string& SourceFileName(int fileIndex);

// Bounds of the expanded program (include files and routine calls), far
// above any real process: beyond them the build stops with error 40 at the
// include or call line that crossed them.
constexpr size_t kMaxProgramLines = 1000000;
constexpr size_t kMaxProgramBytes = size_t{64} << 20;
// The longest program line, also after a /C substitution.
constexpr size_t kMaxLineLength = 255;

// ---- entry points ----
// Empties and fills the four line tables with the expanded program.
void PreprocessProgram(const BuildContext& context, const std::string& sourcePath,
                       const std::string& listingPath, int processorCode, int boardMemorySize, int optLevel,
                       int traceEnabled);
// The library variant: routines go into the routine tables and saved copies;
// systemFileFlag is 1 when the source carries the "'ORVEL-SYSTEM-FILE" line.
void PreprocessLibrarySource(const BuildContext& context, const std::string& sourcePath,
                             const std::string& dumpPath, int processorCode, int boardMemorySize,
                             int optLevel, int& systemFileFlag);

// An error leaving the preprocessor without a position gets the one the
// pipeline knows: no line (-1) for a missing #ENDIF, line 0 for the rest;
// one with a line but no file name gets the file of its index.
void CompletePreprocessorError(class CCompilerexception& e);

// ---- steps, in the order PreprocessProgram runs them ----
struct LineReaderRules {
    bool precalcWithTrailingBlanks = true; // the Mibo main reader compares "PRECALC" exactly
    bool keepAssemblerCase = false;        // the transputer assembler reads lower-case mnemonics
    // Quoted text neither ends the line at an apostrophe nor splits it at a
    // colon (a "#MIBO_PW" password keeps both).
    bool quotesProtect = false;
    // An empty statement (a leading colon, two in a row) is kept as ":" for
    // the statement dispatch to refuse (the transputers).
    bool keepEmptyStatements = false;
};
// Reads one file under the line rules and inserts its lines at `insertAt`;
// appends the path to g_SourceFileNames. Error 43 when it cannot be opened,
// 51 for a line over 255 characters. Returns the number of lines inserted.
size_t LoadProgramLines(const BuildContext& context, const std::string& path, size_t insertAt, int traceFlag,
                        int* systemFileFlag = nullptr, const LineReaderRules& rules = {});
// Path of an #INCLUDE name: no "\" -> include directory + name; a path that
// does not exist -> include directory + bare name. Case-insensitive lookup;
// without an include directory setting, the document's folder, else the main
// file's folder.
std::string ResolveIncludePath(const BuildContext& context, const std::string& name);
// Path of an IMPORT name: a name with a path ("\\" or "/") that exists, in any
// letter case, is taken as written; any other is looked for in the library
// directory under its last part.
std::string ResolveLibraryName(const std::string& libraryDirectory, const std::string& name);

// The line in upper case, but the file name of an "IMPORT " or "{IMPORT ...}"
// line as written, so that its messages name the file as the source does.
std::string UpperCaseKeepingImportName(std::string_view line);
void LoadIncludeFiles(const BuildContext& context, int traceFlag, const LineReaderRules& rules = {});
// The context's /C definitions, in batch mode only.
void ApplyGlobalDefines(const BuildContext& context);
// mode 1: #C_DEFINE/#C_UNDEFINE, mode 0: #DEFINE/#UNDEFINE. Error 57 for a
// malformed definition, 97 for an invalid name.
void ApplyDefineDirectives(const BuildContext& context, int traceFlag, TracedDefinitions* traceData,
                           int processorCode, int mode);
// Errors 41 (unknown condition or value) and 104 (unclosed #IF).
void EvaluateConditionalDirectives(const BuildContext& context, int processorCode, int boardMemorySize,
                                   int optLevel, int makeLib);
void ExpandTracePoints();
void ProcessErrorWarningDirectives(const BuildContext& context);
// The same over any line set: reports each "#ERROR(" / "#WARNING(" line with
// the text between its first and last quote and drops it; no quotes is error 8.
void HandleErrorWarningDirectives(const BuildContext& context, StringArray& lines, IntArray& lineNumbers,
                                  IntArray& fileIndexes);
void WritePreprocessListing(const BuildContext& context, const std::string& path);

// ---- routines ----
struct CPara_Options {
    int m_ByReference = 0;
    int m_Array = 0;
    bool operator==(const CPara_Options&) const = default;
};

constexpr uint32_t kRoutineParamCountMask = 0x1FFF;
constexpr uint32_t kRoutineHasDim = 0x2000;
constexpr uint32_t kRoutinePrepared = 0x4000;
constexpr uint32_t kRoutineRecursionChecked = 0x8000;

// Parallel tables indexed by routine number (order of extraction).
struct RoutineTables {
    StringArray names;               // header without blanks, cut before "("
    StringArray headers;             // the definition line after "SUB " / "FUNCTION "
    std::vector<StringArray> bodies; // definition line, body, closing line
    std::vector<IntArray> bodyLineNumbers;
    std::vector<IntArray> bodyFileIndexes;
    std::vector<uint32_t> flags;
    std::vector<std::vector<CPara_Options>> parameters;
    std::vector<int> callCounts;

    void Clear();
    size_t Size() const { return names.size(); }
    bool operator==(const RoutineTables&) const = default;
};
extern RoutineTables &g_SubTables, &g_FunctionTables;
extern RoutineTables &g_SavedSubTables, &g_SavedFunctionTables;
extern StringArray& g_SubNames;
extern StringArray& g_FunctionNames;

extern StringMap& g_FunctionTempCounters; // "@"+name -> count of result temporaries
extern StringMap& g_FunctionResultTypes;  // "@"+name -> header text from " AS "
extern int& g_DeclarationInsertLine;
extern int& g_LibraryRoutineMode; // 1 once PrepareLibraryRoutines ran

// What the Mibo routine pass does differently.
struct RoutinePassRules {
    bool skipAsmBlocks = false; // "SUB"/"FUNCTION" lines inside ASM{ ... }END_ASM stay program text
    // Each expansion numbers the body: "+#MACRO_CALL_COUNT" becomes the call's
    // number, 0 for the first call.
    bool numberCalls = false;
    // A statement whose first argument begins with a parameter, "DAC Q, 5":
    // the argument's group would be read as the whole list, so with a
    // further argument the list is written in parentheses. A condition's
    // last part that begins with one, "IF ((W < 5) AND Q > 1)", gets its
    // own pair.
    bool keepStatementArguments = false;
};
// Extracts every SUB/FUNCTION and expands every call in place. Calls are
// recognised as in the Mibo pass; definitions inside assembly blocks count
// unless the rules say otherwise.
void SplitSubroutines(int processorCode, int traceFlag, const RoutinePassRules& rules = {});
// The "#MACRO_CALL_COUNT" rule on one body line: behind a "+" and before
// the end, a blank, ")", "+" or a line feed, "+#MACRO_CALL_COUNT" becomes
// `count` (a following "+" goes too); other occurrences stay.
std::string NumberCallCount(const std::string& line, int count);
void ExtractLibraryRoutines();
// Restores the saved tables into the working ones, clears bit 0x4000 and
// sets library mode; with arrays, prepares the routine whose body they hold
// and leaves its prepared body (parameters as "@@Pk") in them.
void PrepareLibraryRoutines();
void PrepareLibraryRoutines(const BuildContext& context, int processorCode, StringArray& lines,
                            IntArray& lineNumbers, IntArray& fileIndexes);
void ReleaseRoutineTables();
