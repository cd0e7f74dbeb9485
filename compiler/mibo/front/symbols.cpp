// The predefined run-time variables at their word addresses.
#include "mibo/front/front.h"
#include "mibo/program.h"

#include "port.h"
#include "system_symbols.h"

namespace {

std::string AddressText(uint32_t address) {
    return port::HexZero(address);
}

// The numbered names do not depend on p; only the aliases move with it. With p = 2, GLOBALDELAY
// and PROCESSDELAY both name the word 0x97 + 2 = 0x99.
std::vector<SystemSymbol> SystemTable(uint32_t p) {
    SystemTableBuilder b(0, 160);
    const char* prefix = "@IGN@2@";
    b.AddNumbered(prefix, "PROZESS", "_RUNNING", 0, 16, 0x9F);
    b.AddNumbered(prefix, "PROZESS", "_DELAY", 0, 4, 0x97);
    b.AddNumbered(prefix, "PROZESS", "_NWTIME", 0, 4, 0x9B);
    b.AddNumbered(prefix, "PROZESS", "_EVENTPTR", 0, 4, 0xA3);
    b.AddNumbered(prefix, "PAR_", "", 1, 128, 0x16);
    // The aliases of the process being compiled.
    b.Add(prefix, "PROZESS_RUNNING", 0x9F + p, true);
    b.Add(prefix, "GLOBALDELAY", 0x97 + p, true);
    b.Add(prefix, "PROCESSDELAY", 0x97 + p, true);
    b.Add(prefix, "NWTIME", 0x9B + p, true);
    b.Add(prefix, "EVENTPTR", 0xA3 + p, true);
    return b.Take();
}

} // namespace

// Built with p = 0; the name map is needed for the call only and is dropped.
std::map<std::string, std::string> SharedSystemAddresses_mibo() {
    std::map<std::string, std::string> names, addresses;
    // The aliases name the words of the process being compiled.
    DefineSystemSymbols(SystemTable(0), AddressText, names, addresses, 0);
    // Hexadecimal text like the other addresses: 0x16 is where the PAR_ words begin.
    addresses["@IGA@2@PAR"] = "16";
    return addresses;
}

void DefineSystemSymbols_mibo(int processNumber, int aliasFlag, int) {
    // Only the low byte counts, so 0x102 is treated as process 2.
    const uint32_t p = static_cast<uint32_t>(processNumber) & 0xFF;
    DefineSystemSymbols(SystemTable(p), AddressText, g_VariableMap_mibo, g_GlobalAddressMap_mibo, aliasFlag);
    g_VariableMap_mibo["PAR"] = "@IGA@2@PAR";
    g_GlobalAddressMap_mibo["@IGA@2@PAR"] = "16";
    // As many elements as there are numbered PAR_ names.
    g_ArraySizes_mibo["@IGA@2@PAR"] = "128";
    g_VariableMap_mibo["DATA"] = "@JGD@2@DATA";
    g_GlobalAddressMap_mibo["@JGD@2@DATA"] = "0";
}
