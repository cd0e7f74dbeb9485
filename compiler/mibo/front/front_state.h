// Per-build state of the Mibo front end: the assembly text, the symbol
// maps, the DATA records, the keyword maps, the imported libraries and the
// section state. The target's reset assigns a fresh one.
#pragma once

#include "mibo/builtins/builtins_state.h"
#include "mibo/front/library_use.h"
#include "mibo/front/token.h"

#include "build_request.h"
#include "keyword_registry.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

using SymbolMap_mibo = std::map<std::string, std::string>;

struct DataStructRecord_mibo {
    int32_t number = 0;
    int16_t type = 0; // 3 INTEGER or STRING, 4 LONG, 5 FLOAT, 7 INT64
    int32_t count = 0;
    int16_t memoryCode = 0; // 2 DM_LOCAL, 3 DRAM_EXTERN
    int32_t fifo = 0;
    int32_t startAddress = 0;
    int32_t tablePosition = 0;
    bool operator==(const DataStructRecord_mibo&) const = default;
};
constexpr int kMaxDataStructs_mibo = 16;

struct MiboFrontState {
    std::vector<std::string> asmLines;
    SymbolMap_mibo variableMap, symbolExportMap, globalAddressMap, labelAddressMap, backEndNameMap,
        arraySizes;
    uint8_t dataStructCount = 0;
    std::array<DataStructRecord_mibo, kMaxDataStructs_mibo + 1> dataStructTable{}; // records 1..16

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

    bool operator==(const MiboFrontState&) const = default;
};

extern MiboFrontState g_FrontState_mibo;

inline auto& g_AsmLines_mibo = g_FrontState_mibo.asmLines;
inline auto& g_VariableMap_mibo = g_FrontState_mibo.variableMap;
inline auto& g_SymbolExportMap_mibo = g_FrontState_mibo.symbolExportMap;
inline auto& g_GlobalAddressMap_mibo = g_FrontState_mibo.globalAddressMap;
inline auto& g_LabelAddressMap_mibo = g_FrontState_mibo.labelAddressMap;
inline auto& g_BackEndNameMap_mibo = g_FrontState_mibo.backEndNameMap;
inline auto& g_ArraySizes_mibo = g_FrontState_mibo.arraySizes;
inline auto& g_DataStructCount_mibo = g_FrontState_mibo.dataStructCount;
inline auto& g_DataStructTable_mibo = g_FrontState_mibo.dataStructTable;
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
