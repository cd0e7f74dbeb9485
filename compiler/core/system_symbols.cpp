#include "system_symbols.h"

#include <cstdio>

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
    t.Add("@JGD@2@", "DATA", 0x22C);
    // Above the DATA pointer table, which runs to 22C + 255.
    t.Add("@IGA@2@", "PAR", 0x340);
    t.AddNumbered("@IGN@2@", "PAR_", "", 1, 100, 0x340);
    t.Add("@FGA@2@", "FPAR", 0x440);
    t.AddNumbered("@FGN@2@", "FPAR_", "", 1, 100, 0x440);
    return t.Take();
}

std::string SystemAddressText_tiger(uint32_t address) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", address);
    return buffer;
}
