// What the TigerSHARC front end found in the program, read by every later
// stage: the variable map, the address maps, the array sizes and dimensions
// and the DATA structure table. Defined in state.cpp; the target's reset
// assigns a fresh struct.
#pragma once

#include "text_utils.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

using SymbolMap_tiger = std::map<std::string, std::string>;

// The variable map: source name -> symbol, in name order as a std::map, and
// a hash index of its entries beside it for the look-ups (a statement asks
// for the same names several times). Every write goes through this class,
// so the index always holds exactly the map's entries.
class VariableMap_tiger {
public:
    using Map = SymbolMap_tiger;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    VariableMap_tiger() = default;
    VariableMap_tiger(std::initializer_list<Map::value_type> entries) : m_map(entries) { Reindex(); }
    VariableMap_tiger(const VariableMap_tiger& other) : m_map(other.m_map) { Reindex(); }
    VariableMap_tiger& operator=(const VariableMap_tiger& other) {
        if (this != &other) {
            m_map = other.m_map;
            Reindex();
            m_generation = NextGeneration();
        }
        return *this;
    }
    VariableMap_tiger& operator=(std::initializer_list<Map::value_type> entries) {
        m_map = entries;
        Reindex();
        m_generation = NextGeneration();
        return *this;
    }
    bool operator==(const VariableMap_tiger& other) const { return m_map == other.m_map; }

    iterator find(std::string_view name) {
        const auto it = m_index.find(name);
        return it == m_index.end() ? m_map.end() : it->second;
    }
    const_iterator find(std::string_view name) const {
        const auto it = m_index.find(name);
        return it == m_index.end() ? m_map.end() : const_iterator(it->second);
    }
    size_t count(std::string_view name) const { return m_index.count(name); }
    std::string& operator[](const std::string& name) {
        m_generation = NextGeneration();
        if (const auto it = m_index.find(name); it != m_index.end()) return it->second->second;
        const auto entry = m_map.try_emplace(name).first;
        m_index.emplace(std::string_view(entry->first), entry);
        return entry->second;
    }
    // Each entry of `entries` set as through operator[].
    void SetAll(const Map& entries) {
        for (const auto& [name, symbol] : entries)
            (*this)[name] = symbol;
    }
    void clear() {
        m_index.clear();
        m_map.clear();
        m_generation = NextGeneration();
    }
    bool empty() const { return m_map.empty(); }
    size_t size() const { return m_map.size(); }
    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    // The entries as a plain map (names in order).
    const Map& Entries() const { return m_map; }
    // A number no other state of any map had: each write (and each
    // operator[], which may be one) takes a new one, so that an answer read
    // from the map can be kept until the map changes.
    uint64_t Generation() const { return m_generation; }

private:
    void Reindex() {
        m_index.clear();
        m_index.reserve(m_map.size());
        for (auto it = m_map.begin(); it != m_map.end(); ++it)
            m_index.emplace(std::string_view(it->first), it);
    }

    static uint64_t NextGeneration() {
        static uint64_t last = 0;
        return ++last;
    }

    Map m_map;
    uint64_t m_generation = NextGeneration();
    // Views of the map's keys: a std::map node never moves.
    std::unordered_map<std::string_view, iterator, TextHash, std::equal_to<>> m_index;
};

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
    VariableMap_tiger variableMap;
    SymbolMap_tiger globalAddressMap, localAddressMap, labelAddressMap, arraySizes, arrayDimensions,
        dataTableDimensions;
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
