// Per-build state of the Mibo front end: the assembly text, the keyword
// maps, the imported libraries and the section state (the symbol tables the
// other stages read too are the program's). The target's reset assigns a
// fresh one.
#pragma once

#include "mibo/builtins/builtins_state.h"
#include "mibo/front/library_use.h"
#include "mibo/front/token.h"
#include "mibo/program.h"

#include "build_request.h"
#include "keyword_registry.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct MiboFrontState {
    std::vector<std::string> asmLines;

    KeywordRegistry<Ctocken_mibo> statementMap;
    std::vector<std::unique_ptr<CLibrary_mibo>> importedLibraries;
    std::vector<std::unique_ptr<CLibFunction_mibo>> usedLibFunctions;
    std::vector<std::unique_ptr<CLibProcedure_mibo>> usedLibProcedures;
    int doubleLibraryImported = 0;

    int processDigit = 0;
    int processEventSource = 0;
    int traceEnabled = 0, traceDataNumber = 0, traceDmLocal = 0;
    int initLine = 0, eventLine = 0, finishLine = 0;
    int currentSection = 0; // 1 declarations and prologue, 2 INIT, 3 EVENT, 4 FINISH
    int libraryCallEmitted = 0;
    int stackLocalsMode = 0;
    int system16Bit = 1;
    int warningsEnabled = 1;
    int maxStackDepth = 0;
    int insideBranchBlock = 0;
    int ifWithoutThen = 0;
    // Where the build reports and in which language (mibo/reporting.h).
    CDiagnostics* diagnostics = nullptr;
    int languageEnglish = 1;

    bool operator==(const MiboFrontState&) const = default;
};

extern MiboFrontState g_FrontState_mibo;

inline auto& g_AsmLines_mibo = g_FrontState_mibo.asmLines;
inline auto& g_StatementMap_mibo = g_FrontState_mibo.statementMap;
inline auto& g_ImportedLibraries_mibo = g_FrontState_mibo.importedLibraries;
inline auto& g_UsedLibFunctions_mibo = g_FrontState_mibo.usedLibFunctions;
inline auto& g_UsedLibProcedures_mibo = g_FrontState_mibo.usedLibProcedures;
inline auto& g_DoubleLibraryImported_mibo = g_FrontState_mibo.doubleLibraryImported;
inline auto& g_CurrentProcessDigit_mibo = g_FrontState_mibo.processDigit;
inline auto& g_ProcessEventSource_mibo = g_FrontState_mibo.processEventSource;
inline auto& g_TraceEnabled_mibo = g_FrontState_mibo.traceEnabled;
inline auto& g_TraceDataNumber_mibo = g_FrontState_mibo.traceDataNumber;
inline auto& g_TraceDmLocal_mibo = g_FrontState_mibo.traceDmLocal;
inline auto& g_InitLine_mibo = g_FrontState_mibo.initLine;
inline auto& g_EventLine_mibo = g_FrontState_mibo.eventLine;
inline auto& g_FinishLine_mibo = g_FrontState_mibo.finishLine;
inline auto& g_CurrentSection_mibo = g_FrontState_mibo.currentSection;
inline auto& g_LibraryCallEmitted_mibo = g_FrontState_mibo.libraryCallEmitted;
inline auto& g_StackLocalsMode_mibo = g_FrontState_mibo.stackLocalsMode;
inline auto& g_System16Bit_mibo = g_FrontState_mibo.system16Bit;
inline auto& g_WarningsEnabled_mibo = g_FrontState_mibo.warningsEnabled;
inline auto& g_MaxStackDepth_mibo = g_FrontState_mibo.maxStackDepth;
inline auto& g_InsideBranchBlock_mibo = g_FrontState_mibo.insideBranchBlock;
inline auto& g_IfWithoutThen_mibo = g_FrontState_mibo.ifWithoutThen;

// The names the instruction list and the symbol services use.
inline auto& g_CurrentProcessDigit = g_FrontState_mibo.processDigit;
inline auto& g_StackLocalsMode = g_FrontState_mibo.stackLocalsMode;
