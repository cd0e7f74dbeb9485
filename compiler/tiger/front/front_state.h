// Per-build state of the TigerSHARC front end: the keyword registries, the
// section state and the block lists of IF and SELECT (the symbol tables it
// finds are the program's, tiger/program.h). A reset assigns a fresh struct.
#pragma once

#include "build_request.h"
#include "diagnostics.h"
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class Ctocken_tiger;
class Cftocken_tiger;

// A source line, for errors found after the front end: a GOTO to a label
// that is never defined, a line of inline assembly the assembler refuses.
struct SourcePosition_tiger {
    std::string fileName;
    int lineNumber = 0;
    std::string lineText;
    bool operator==(const SourcePosition_tiger&) const = default;
};

struct TigerFrontState {
    // What the build's context says to the code generators, set where the
    // front end or the library build starts: debug checks, the library
    // folder, where messages go (none: MainFrame()) and in which language.
    int debugMode = 0;
    std::string libraryDirectory;
    CDiagnostics* diagnostics = nullptr;
    int languageEnglish = 1;

    // The process text, one element per generated piece: the optimiser and
    // the back end read it after the front end.
    std::vector<std::string> asmLines;
    // keyword -> prototype (owned by the registry for one pass).
    std::unordered_map<std::string, Ctocken_tiger*> statementMap;
    std::unordered_map<std::string, Cftocken_tiger*> functionMap;

    int processNumber = 0;
    int eventSource = 0;
    int hasLowInit = 0;
    int lowInitLine = 0, initLine = 0, eventLine = 0, finishLine = 0;
    int currentSection = 0; // 1 LOWINIT (and declarations), 2 INIT, 3 EVENT, 4 FINISH
    int initPhase = 0;
    int currentSectionMemoryClass = 0;
    // LOWINIT, INIT, EVENT, FINISH: 0 PM_LOCAL, 1 EM_LOCAL, 2 DM_LOCAL, 3 DRAM_EXTERN.
    std::array<int, 4> sectionMemoryClass{};
    // The base register of a DRAM_EXTERN section (J15 or J16), per section.
    std::array<std::string, 4> externBaseRegisters;

    int traceEnabled = 0;
    int traceDataNumber = 239;
    int traceDmLocal = 0;
    int skipCodeGeneration = 0;
    int buildingLibrary = 0;
    int system16Bit = 1;
    int doubleTypeUsed = 0;
    int doubleLibraryImported = 0;
    int selectCounter = 0;
    int sectionStartLine = -1;

    // The driver's section output while a section or the declarations compile.
    std::vector<std::string>* sectionOutput = nullptr;
    int jumpIfFalsePending = 0;
    int ifWithoutThen = 0;
    int traceThisLoop = 0; // the FOR line being compiled opens a loop with a trace point
    // The jump tables of the section's SELECTs, the newest last; they go in
    // front of the section's code, the newest first.
    std::vector<std::string> selectTables;
    int insideBranchBlock = 0;
    int currentBlockIndex = -1;
    int lastBlockIndex = -1;
    std::vector<std::unique_ptr<std::vector<std::string>>> blockLabelLists;
    std::vector<int> ifBlockIndexStack, ifStateStack, ifElseSeenStack;
    // "MA" + label: the GOTOs' targets and the labels LABEL defined.
    std::map<std::string, SourcePosition_tiger> gotoPositions;
    std::set<std::string> definedLabels;
    // The text of each inline assembly line (trimmed) -> where it first stands.
    std::map<std::string, SourcePosition_tiger> inlineAsmPositions;
    bool operator==(const TigerFrontState&) const = default;
};
extern TigerFrontState g_FrontState_tiger;

// Takes the options of `context` that the code generators read.
void TakeBuildOptions_tiger(const BuildContext& context);
// Where this build reports: the sink its context named, else MainFrame().
CDiagnostics& BuildDiagnostics_tiger();
bool BuildInEnglish_tiger();
// The sink and the language as a context for core's reporting forms.
BuildContext ReportingContext_tiger();
// The same context, kept: for the callers that may warn on every expression.
const BuildContext& KeptReportingContext_tiger();

inline auto& g_DebugMode_tiger = g_FrontState_tiger.debugMode;
inline auto& g_AsmLines_tiger = g_FrontState_tiger.asmLines;
inline auto& g_GotoPositions_tiger = g_FrontState_tiger.gotoPositions;
inline auto& g_DefinedLabels_tiger = g_FrontState_tiger.definedLabels;
inline auto& g_InlineAsmPositions_tiger = g_FrontState_tiger.inlineAsmPositions;
inline auto& g_StatementMap_tiger = g_FrontState_tiger.statementMap;
inline auto& g_FunctionMap_tiger = g_FrontState_tiger.functionMap;
inline auto& g_ProcessNumber_tiger = g_FrontState_tiger.processNumber;
inline auto& g_EventSource_tiger = g_FrontState_tiger.eventSource;
// One flag under the names the stages use for it.
inline auto& g_HasLowInit_tiger = g_FrontState_tiger.hasLowInit;
inline auto& g_LowInitPresent_tiger = g_FrontState_tiger.hasLowInit;
inline auto& g_LowInitLine_tiger = g_FrontState_tiger.lowInitLine;
inline auto& g_InitLine_tiger = g_FrontState_tiger.initLine;
inline auto& g_EventLine_tiger = g_FrontState_tiger.eventLine;
inline auto& g_FinishLine_tiger = g_FrontState_tiger.finishLine;
inline auto& g_CurrentSection_tiger = g_FrontState_tiger.currentSection;
inline auto& g_InitPhase_tiger = g_FrontState_tiger.initPhase;
inline auto& g_CurrentSectionMemoryClass_tiger = g_FrontState_tiger.currentSectionMemoryClass;
inline auto& g_SectionMemoryClass_tiger = g_FrontState_tiger.sectionMemoryClass;
// The same table is what the back end reads as the section compare register.
inline auto& g_ExternBaseRegisters_tiger = g_FrontState_tiger.externBaseRegisters;
inline auto& g_SectionCompareRegister_tiger = g_FrontState_tiger.externBaseRegisters;
inline auto& g_TraceEnabled_tiger = g_FrontState_tiger.traceEnabled;
inline auto& g_TraceDataNumber_tiger = g_FrontState_tiger.traceDataNumber;
inline auto& g_TraceDmLocal_tiger = g_FrontState_tiger.traceDmLocal;
inline auto& g_SkipCodeGeneration_tiger = g_FrontState_tiger.skipCodeGeneration;
inline auto& g_BuildingLibrary_tiger = g_FrontState_tiger.buildingLibrary;
inline auto& g_System16Bit_tiger = g_FrontState_tiger.system16Bit;
inline auto& g_DoubleTypeUsed_tiger = g_FrontState_tiger.doubleTypeUsed;
inline auto& g_DoubleLibraryImported_tiger = g_FrontState_tiger.doubleLibraryImported;
inline auto& g_SelectCounter_tiger = g_FrontState_tiger.selectCounter;
inline auto& g_SectionStartLine_tiger = g_FrontState_tiger.sectionStartLine;
inline auto& g_SectionOutput_tiger = g_FrontState_tiger.sectionOutput;
inline auto& g_JumpIfFalsePending_tiger = g_FrontState_tiger.jumpIfFalsePending;
inline auto& g_IfWithoutThen_tiger = g_FrontState_tiger.ifWithoutThen;
inline auto& g_TraceThisLoop_tiger = g_FrontState_tiger.traceThisLoop;
inline auto& g_SelectTables_tiger = g_FrontState_tiger.selectTables;
inline auto& g_InsideBranchBlock_tiger = g_FrontState_tiger.insideBranchBlock;
inline auto& g_CurrentBlockIndex_tiger = g_FrontState_tiger.currentBlockIndex;
inline auto& g_LastBlockIndex_tiger = g_FrontState_tiger.lastBlockIndex;
inline auto& g_BlockLabelLists_tiger = g_FrontState_tiger.blockLabelLists;
inline auto& g_IfBlockIndexStack_tiger = g_FrontState_tiger.ifBlockIndexStack;
inline auto& g_IfStateStack_tiger = g_FrontState_tiger.ifStateStack;
inline auto& g_IfElseSeenStack_tiger = g_FrontState_tiger.ifElseSeenStack;

// Deletes the prototypes of both registries and empties them.
void ReleaseKeywordRegistries_tiger();
