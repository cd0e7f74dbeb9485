// What the front end found in the program, which every later stage reads:
// the symbol tables and the DATA structure table of one build. Per-build
// state like every stage's; the target's reset empties it.
#pragma once

#include "text_utils.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

using SymbolMap_adsp = std::map<std::string, std::string>;
// source name -> symbol; the front end looks names up several times a
// statement and never reads the table in order.
using VariableMap_adsp = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;
// label -> instruction address; the back end looks up every branch target.
using LabelAddressMap_adsp = std::unordered_map<std::string, long long, TextHash, std::equal_to<>>;

struct DataStructRecord_adsp {
    int32_t number = 0;       // n of DATA_n
    int16_t type = 0;         // 3 INTEGER (also STRING), 4 LONG, 5 FLOAT
    int32_t elementCount = 0; // size + 1 (two dimensions: a*b + 1; STRING + 2)
    int16_t memoryClass = 0;  // 0 DM_LOCAL, 1 PM_LOCAL, 2 DRAM_EXTERN, 3 SRAM_EXTERN
    int32_t fifo = 0;         // 1 for AS FIFO
    bool operator==(const DataStructRecord_adsp&) const = default;
};
constexpr int kMaxDataStructs_adsp = 254;

struct ProgramState_adsp {
    // source name -> encoded symbol (@ILN@LDCOUNT, @KGD@ED@DATA[3], ...)
    VariableMap_adsp variableMap;
    // global symbol -> address as hexadecimal text (30130)
    SymbolMap_adsp globalAddressMap;
    // local symbol -> address (filled by the back end)
    SymbolMap_adsp localAddressMap;
    LabelAddressMap_adsp labelAddressMap;
    SymbolMap_adsp arraySizes; // not written on the SHARC
    // local array symbol -> element count (Debug Mode bounds checks)
    SymbolMap_adsp arrayDimensions;
    // DATA[n] of a two-dimensional structure -> its second length
    SymbolMap_adsp dataTableDimensions;

    // The DATA structure table.
    // Records in slots 1..dataStructCount; slot 0 is never used.
    uint8_t dataStructCount = 0;
    DataStructRecord_adsp dataStructTable[kMaxDataStructs_adsp + 1] = {};

    bool operator==(const ProgramState_adsp&) const = default;
};
extern ProgramState_adsp g_Program_adsp;

inline auto& g_VariableMap = g_Program_adsp.variableMap;
inline auto& g_GlobalAddressMap = g_Program_adsp.globalAddressMap;
inline auto& g_LocalAddressMap = g_Program_adsp.localAddressMap;
inline auto& g_LabelAddressMap = g_Program_adsp.labelAddressMap;
inline auto& g_ArraySizes = g_Program_adsp.arraySizes;
inline auto& g_ArrayDimensions = g_Program_adsp.arrayDimensions;
inline auto& g_DataTableDimensions = g_Program_adsp.dataTableDimensions;
inline auto& g_DataStructCount = g_Program_adsp.dataStructCount;
inline auto& g_DataStructTable = g_Program_adsp.dataStructTable;

// Adds a record (error 31 past 254 structures).
void AddDataStructRecord_adsp(int number, int type, int elementCount, int memoryClass, int fifo);
// Address text of entry n of the DATA pointer table (3013a for n 10 on the 21062).
std::string DataPointerAddress_adsp(int number, int processorCode);
