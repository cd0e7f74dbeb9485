// The system variables of a board's operating software that a process
// reaches by name: the table kind every target fills its symbol maps from,
// and the TigerSHARC table, which the simulated device reads too.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One system variable of a process frame.
struct SystemSymbol {
    std::string name;   // source name, e.g. "PAR_1", "DATA"
    std::string symbol; // encoded name, e.g. "@IGN@LD@PAR_1"
    uint32_t address;   // word address on the board
    bool frameSymbol;   // entered only with flag 1 (local workspace and process structure)
};
using SystemSymbol_adsp = SystemSymbol;

// Builds a table at offsets from the chip's system area.
class SystemTableBuilder {
public:
    SystemTableBuilder(uint32_t base, size_t expected) : m_base(base) { m_table.reserve(expected); }
    void Add(const char* prefix, const std::string& name, uint32_t offset, bool frame = false) {
        m_table.push_back({name, prefix + name, m_base + offset, frame});
    }
    // stem + n + suffix for n = first..last, at offsetOfZero + n.
    void AddNumbered(const char* prefix, const std::string& stem, const char* suffix, uint32_t first,
                     uint32_t last, uint32_t offsetOfZero) {
        for (uint32_t n = first; n <= last; ++n)
            Add(prefix, stem + std::to_string(n) + suffix, offsetOfZero + n);
    }
    std::vector<SystemSymbol> Take() { return std::move(m_table); }

private:
    uint32_t m_base;
    std::vector<SystemSymbol> m_table;
};

// Enters the table's variables: variableMap[name] = symbol and
// globalAddressMap[symbol] = addressText(address); flag 1 adds the frame
// symbols.
template <class Map, class AddressText>
void DefineSystemSymbols(const std::vector<SystemSymbol>& table, AddressText addressText, Map& variableMap,
                         Map& globalAddressMap, int flag) {
    for (const SystemSymbol& s : table) {
        if (s.frameSymbol && flag != 1) continue;
        variableMap[s.name] = s.symbol;
        globalAddressMap[s.symbol] = addressText(s.address);
    }
}

// The TigerSHARC system variables (addressed relative to j31): the same kind
// of table, lower-case hex addresses, DATA at 10022c. PROZESS_RUNNING is the
// running word of the process being compiled (PROZESS0_RUNNING + n).
std::vector<SystemSymbol_adsp> SystemSymbolTable_tiger(int processNumber);
std::string SystemAddressText_tiger(uint32_t address);

template <class Map>
void DefineSystemSymbols_tiger(Map& variableMap, Map& globalAddressMap, int processNumber, int flag,
                               int processorCode) {
    (void)processorCode;
    DefineSystemSymbols(SystemSymbolTable_tiger(processNumber), SystemAddressText_tiger, variableMap,
                        globalAddressMap, flag);
}
