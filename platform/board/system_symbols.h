// The board's memory map: the system variables of its operating software
// that a process reaches by name, with their addresses. The compilers fill
// their symbol maps from these tables and the simulated device reads the same
// ones, so a parameter the PC writes is the word the process reads.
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
template <class VariableMap, class AddressMap, class AddressText>
void DefineSystemSymbols(const std::vector<SystemSymbol>& table, AddressText addressText,
                         VariableMap& variableMap, AddressMap& globalAddressMap, int flag) {
    for (const SystemSymbol& s : table) {
        if (s.frameSymbol && flag != 1) continue;
        variableMap[s.name] = s.symbol;
        globalAddressMap[s.symbol] = addressText(s.address);
    }
}

// The SHARC system variables: the whole table for 21062 (addresses 3xxxx) or 21160 (5xxxx); empty for
// other codes.
const std::vector<SystemSymbol_adsp>& SystemSymbolTable_adsp(int processorCode);
// Address of a source name in that table; false when it has none.
bool SystemSymbolAddress_adsp(const std::string& name, int processorCode, uint32_t& address);
// Address as the global address map holds it: upper-case hex, no prefix.
std::string SystemAddressText_adsp(uint32_t address);

// Enters the system variables: variableMap[name] = symbol and
// globalAddressMap[symbol] = address text. The process number has no effect
// (the board keeps one layout for every process); flag 1 adds the frame
// symbols. The maps are the SHARC front end's g_VariableMap and
// g_GlobalAddressMap.
template <class VariableMap, class AddressMap>
void DefineSystemSymbols_adsp(VariableMap& variableMap, AddressMap& globalAddressMap, int processNumber,
                              int flag, int processorCode) {
    (void)processNumber;
    DefineSystemSymbols(SystemSymbolTable_adsp(processorCode), SystemAddressText_adsp, variableMap,
                        globalAddressMap, flag);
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
