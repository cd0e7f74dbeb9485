#include "system_symbols.h"

#include <cstdio>

namespace {

// The DATA pointer table and the PAR and FPAR arrays, both boards' layout:
// PAR_n at array base + n, so that PAR[n] and PAR_n reach one word. `location`
// ends the symbol prefix, `floatLetter` is the FPAR type letter.
void AddParameterArrays(SystemTableBuilder& t, const std::string& location, uint32_t data, uint32_t par,
                        uint32_t fpar, char floatLetter) {
    const auto prefix = [&](std::string kind) { return "@" + kind + "@" + location; };
    const std::string floatKind(1, floatLetter);
    t.Add(prefix("JGD").c_str(), "DATA", data);
    t.Add(prefix("IGA").c_str(), "PAR", par);
    t.AddNumbered(prefix("IGN").c_str(), "PAR_", "", 1, 100, par);
    t.Add(prefix(floatKind + "GA").c_str(), "FPAR", fpar);
    t.AddNumbered(prefix(floatKind + "GN").c_str(), "FPAR_", "", 1, 100, fpar);
}

} // namespace

std::vector<SystemSymbol_adsp> SystemSymbolTable_tiger(int processNumber) {
    SystemTableBuilder t(0x100000, 260);
    t.Add("@IGN@2@", "@PROCESSSTRUKT", 0x100, true);
    t.Add("@IGN@2@", "LOKALER_WRKSPC", 0x101, true);
    t.Add("@IGN@2@", "PROZESS_FEHLER", 0x103);
    t.Add("@IGN@2@", "@RSTART_BITS@", 0x104);
    t.Add("@IGN@2@", "INTPRIVREADY", 0x105);
    // The timer EVENT loads (delay, next-event time) as one pair from
    // GLOBALDELAY and writes the next time back as NWTIME: NWTIME is the
    // word after GLOBALDELAY. The frame's high-priority counters sit in the
    // free words after TIMING_INFO; the process table 100080 + 8n ends at
    // 1000FF, below this table.
    t.Add("@IGN@2@", "GLOBALDELAY", 0x106);
    t.Add("@IGN@2@", "NWTIME", 0x107);
    t.Add("@IGN@2@", "TIMING_INFO", 0x108); // two words: buffer base and offset
    t.Add("@IGN@2@", "ANZAHL_PROCESS_H", 0x10A);
    t.Add("@IGN@2@", "LAST_IN_TIME_HIGH", 0x10B);
    uint32_t own = processNumber >= 0 && processNumber <= 16 ? static_cast<uint32_t>(processNumber) : 0;
    t.Add("@IGN@2@", "PROZESS_RUNNING", 0x110 + own);
    t.AddNumbered("@IGN@2@", "PROZESS", "_RUNNING", 0, 16, 0x110);
    t.AddNumbered("@IGN@2@", "PROZESS", "_DELAY", 0, 16, 0x130);
    // Above the DATA pointer table, which runs to 22C + 255.
    AddParameterArrays(t, "2@", 0x22C, 0x340, 0x440, 'F');
    return t.Take();
}

std::string SystemAddressText_tiger(uint32_t address) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", address);
    return buffer;
}

namespace {

// The system variables of the board's operating software, as offsets from the
// chip's system area (30000 on the 21062, 50000 on the 21160). DATA at 130 is
// the DATA pointer table; everything else is this system's own layout.
std::vector<SystemSymbol_adsp> BuildSystemTable(uint32_t base) {
    SystemTableBuilder t(base, 240);
    t.Add("@IGN@LD@", "LOKALER_WRKSPC", 0x100, true);
    t.Add("@IGN@LD@", "LOKALER_WRKSPC_PM", 0x101, true);
    t.Add("@IGN@LD@", "@PROCESSSTRUKT", 0x102, true);
    // The process-structure table: the word at its base + n holds process n's
    // structure address (the device fills it when it loads the process), in
    // words 1 to 16 that nothing else uses.
    t.Add("@IGN@LD@", "@PROCESSSTRUKTGL", 0x000, true);
    t.Add("@IGN@LD@", "PROZESS_RUNNING", 0x104);
    t.Add("@IGN@LD@", "PROZESS_FEHLER", 0x105);
    t.Add("@IGN@LD@", "SAVE_R7", 0x106);
    t.Add("@IGN@LD@", "GLOBALDELAY", 0x107);
    t.Add("@IGN@LD@", "SPRING_HIGH_TIMER", 0x108);
    t.Add("@IGN@LD@", "INTPRIVREADY", 0x109);
    t.Add("@IGN@LD@", "MZ_WAR_DA", 0x10A);
    t.AddNumbered("@IGN@LD@", "PROZESS", "_RUNNING", 0, 16, 0x10B);
    // The delay of the process being compiled, in the first free word behind
    // the running flags.
    t.Add("@IGN@LD@", "PROCESSDELAY", 0x11C);
    // Above the DATA pointer table, which runs to 130 + 255.
    AddParameterArrays(t, "LD@", 0x130, 0x240, 0x2C0, 'K');
    return t.Take();
}

} // namespace

const std::vector<SystemSymbol_adsp>& SystemSymbolTable_adsp(int processorCode) {
    static const std::vector<SystemSymbol_adsp> t21062 = BuildSystemTable(0x30000);
    static const std::vector<SystemSymbol_adsp> t21160 = BuildSystemTable(0x50000);
    static const std::vector<SystemSymbol_adsp> none;
    if (processorCode == 21062) return t21062;
    if (processorCode == 21160) return t21160;
    return none;
}

bool SystemSymbolAddress_adsp(const std::string& name, int processorCode, uint32_t& address) {
    for (const SystemSymbol_adsp& s : SystemSymbolTable_adsp(processorCode))
        if (s.name == name) {
            address = s.address;
            return true;
        }
    return false;
}

std::string SystemAddressText_adsp(uint32_t address) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", address);
    return buffer;
}
