// What the Mibo front end found in the program and every later stage reads:
// the symbol maps, the array sizes and the DATA records. The target's reset
// assigns a fresh one.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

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

struct MiboProgram {
    SymbolMap_mibo variableMap, symbolExportMap, globalAddressMap, labelAddressMap, backEndNameMap,
        arraySizes;
    uint8_t dataStructCount = 0;
    std::array<DataStructRecord_mibo, kMaxDataStructs_mibo + 1> dataStructTable{}; // records 1..16
    bool operator==(const MiboProgram&) const = default;
};

extern MiboProgram g_Program_mibo;

inline auto& g_VariableMap_mibo = g_Program_mibo.variableMap;
inline auto& g_SymbolExportMap_mibo = g_Program_mibo.symbolExportMap;
inline auto& g_GlobalAddressMap_mibo = g_Program_mibo.globalAddressMap;
inline auto& g_LabelAddressMap_mibo = g_Program_mibo.labelAddressMap;
inline auto& g_BackEndNameMap_mibo = g_Program_mibo.backEndNameMap;
inline auto& g_ArraySizes_mibo = g_Program_mibo.arraySizes;
inline auto& g_DataStructCount_mibo = g_Program_mibo.dataStructCount;
inline auto& g_DataStructTable_mibo = g_Program_mibo.dataStructTable;
