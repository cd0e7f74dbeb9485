// What the TigerSHARC front end found in the program, read by every later
// stage: the variable map, the address maps, the array sizes and dimensions
// and the DATA structure table. Defined in state.cpp; the target's reset
// assigns a fresh struct.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

using SymbolMap_tiger = std::map<std::string, std::string>;

struct DataStructRecord_tiger {
    int32_t number = 0;
    int16_t type = 0; // 3 INTEGER or STRING, 4 LONG, 5 FLOAT, 7 INT64
    int32_t size = 0; // elements + 1
    int16_t memoryCode = 0;
    int32_t fifo = 0;
    bool operator==(const DataStructRecord_tiger&) const = default;
};
constexpr int kMaxDataStructs_tiger = 254;

struct TigerProgram {
    // source name -> symbol; symbol -> fixed address; and the other tables.
    SymbolMap_tiger variableMap, globalAddressMap, localAddressMap, labelAddressMap, arraySizes,
        arrayDimensions, dataTableDimensions;
    uint8_t dataStructCount = 0;
    std::array<DataStructRecord_tiger, kMaxDataStructs_tiger + 1> dataStructTable{};
    bool operator==(const TigerProgram&) const = default;
};
extern TigerProgram g_Program_tiger;

inline auto& g_VariableMap_tiger = g_Program_tiger.variableMap;
inline auto& g_GlobalAddressMap_tiger = g_Program_tiger.globalAddressMap;
inline auto& g_LocalAddressMap_tiger = g_Program_tiger.localAddressMap;
inline auto& g_LabelAddressMap_tiger = g_Program_tiger.labelAddressMap;
inline auto& g_ArraySizes_tiger = g_Program_tiger.arraySizes;
inline auto& g_ArrayDimensions_tiger = g_Program_tiger.arrayDimensions;
inline auto& g_DataTableDimensions_tiger = g_Program_tiger.dataTableDimensions;
inline auto& g_DataStructCount_tiger = g_Program_tiger.dataStructCount;
inline auto& g_DataStructTable_tiger = g_Program_tiger.dataStructTable;
