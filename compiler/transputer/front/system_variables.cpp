#include "transputer/front/system_variables.h"

#include "transputer/program.h"

#include <functional>
#include <string>

namespace transputer {

namespace {

void Enter(const std::string& prefix, const std::string& name, int address) {
    g_VariableMap[name] = prefix + name;
    g_GlobalAddressMap[prefix + name] = std::to_string(address);
}

// A T2 LONG: no entry under the name itself, its two words under U and O.
void EnterLong(const std::string& prefix, const std::string& name, int low, int high) {
    g_VariableMap[name] = prefix + name;
    g_GlobalAddressMap[prefix + name + "U"] = std::to_string(low);
    g_GlobalAddressMap[prefix + name + "O"] = std::to_string(high);
}

std::string Process(int n, const char* what) {
    return "PROZESS" + std::to_string(n) + what;
}

// The per-process rows of a table and their current-process aliases.
struct ProcessRows {
    int processes;
    std::function<int(int)> maxLoop, running, delay, intPrivReady, index, fehler;
};

void EnterProcessRows(const ProcessRows& rows, int p) {
    for (int n = 1; n <= rows.processes; ++n) {
        Enter("IGN", Process(n, "_MAXLOOP"), rows.maxLoop(n));
        Enter("IGN", Process(n, "_RUNNING"), rows.running(n));
        Enter("IGN", Process(n, "_DELAY"), rows.delay(n));
        Enter("IGN", "INTPRIVREADY" + std::to_string(n), rows.intPrivReady(n));
        Enter("IGN", Process(n, "_INDEX"), rows.index(n));
        Enter("IGN", "PROZESS_FEHLER" + std::to_string(n), rows.fehler(n));
    }
    Enter("IGN", "GLOBALSCHLEIFE", rows.maxLoop(p));
    Enter("IGN", "PROZESS_RUNNING", rows.running(p));
    Enter("IGN", "GLOBALDELAY", rows.delay(p));
    Enter("IGN", "INTPRIVREADY", rows.intPrivReady(p));
    Enter("IGN", "PROZESS_INDEX", rows.index(p));
    Enter("IGN", "PROZESS_FEHLER", rows.fehler(p));
}

// Rows 1 to 4 at one base, 5 to 10 at another.
std::function<int(int)> Split(int low, int high) {
    return [low, high](int n) { return n <= 4 ? low + n : high + n; };
}
std::function<int(int)> SplitT2(int low, int high) {
    return [low, high](int n) { return n <= 2 ? low + n : high + n; };
}
std::function<int(int)> From(int base) {
    return [base](int n) { return base + n; };
}

} // namespace

void DefineSystemVariables(uint8_t process) {
    const int p = process;
    EnterProcessRows({10, Split(350, 1687), Split(346, 1676), Split(516, 1698), Split(520, 1709),
                      Split(575, 1720), From(1775)},
                     p);
    for (int n = 1; n <= 80; ++n) {
        Enter("IGN", "PAR_" + std::to_string(n), 355 + n);
        Enter("KGN", "FPAR_" + std::to_string(n), 436 + n);
    }
    Enter("IGA", "PAR", 355);
    Enter("KGA", "FPAR", 436);
    Enter("JGD", "IADL", 13);
    Enter("JGD", "IADP", 48);
    Enter("JGD", "IDAL", 83);
    Enter("JGD", "OSIADL", 90);
    Enter("IGN", "PARRAYSETZEN", 525);
    Enter("JGD", "DATA", 92);
    Enter("IGA", "DATAREAD", 580);
    Enter("IGA", "DATAWRITE", 835);
    Enter("IGN", "MZ_WAR_DA", 575);
    Enter("IGA", "DATALAENGE", 1090);
    for (int n = 1; n <= 4; ++n)
        Enter("IGN", "SYNC" + std::to_string(n), 1666 + n);
    Enter("IGN", "PROZESS_VERSION", p <= 4 ? 1671 + p : 1731 + p);
    Enter("IGN", "PROZESS_TIMERFEHLER_COUNT", 1786);
}

void DefineSystemVariablesT5(uint8_t process) {
    const int p = process;
    EnterProcessRows({10, From(47), From(14), From(25), From(475), From(36), From(530)}, p);
    for (int n = 1; n <= 80; ++n) {
        Enter("IGN", "PAR_" + std::to_string(n), 58 + n);
        Enter("KGN", "FPAR_" + std::to_string(n), 139 + n);
    }
    Enter("IGA", "PAR", 58);
    Enter("KGA", "FPAR", 139);
    Enter("JGD", "IADP", 1626);
    Enter("JGD", "OSIADL", 1661);
    Enter("JGD", "DATA", 220);
    Enter("IGA", "DATAREAD", 542);
    Enter("IGA", "DATAWRITE", 797);
    Enter("IGN", "MZ_WAR_DA", 13);
    Enter("IGA", "DATALAENGE", 1052);
    for (int n = 1; n <= 4; ++n)
        Enter("IGN", "SYNC" + std::to_string(n), 1662 + n);
    Enter("IGN", "PROZESS_VERSION", 486 + p);
    Enter("IGN", "PROZESS_TIMERFEHLER_COUNT", 541);
}

void DefineSystemVariablesT2(uint8_t process) {
    const int p = process;
    EnterProcessRows({4, SplitT2(14, 1724), SplitT2(12, 1722), SplitT2(16, 1726), SplitT2(18, 1728),
                      SplitT2(463, 1732), SplitT2(1672, 1734)},
                     p);
    for (int n = 1; n <= 80; ++n)
        EnterLong("LGN", "PAR_" + std::to_string(n), 21 + 2 * n, 22 + 2 * n);
    // PAR[i] is PAR_i: the array's halves step two words from these bases.
    EnterLong("LGA", "PAR", 21, 22);
    Enter("IGN", "PARRAYSETZEN", 183);
    Enter("JGD", "DATA", 209);
    Enter("IGA", "DATAREAD", 466);
    Enter("IGA", "DATAWRITE", 721);
    Enter("IGN", "MZ_WAR_DA", 208);
    Enter("IGA", "DATALAENGE", 1031);
    Enter("IGN", "SYNC1", 1669);
    Enter("IGN", "PROZESS_VERSION", p <= 2 ? 1669 + p : 1730 + p);
    Enter("IGN", "PROZESS_TIMERFEHLER_COUNT", 1675);
}

} // namespace transputer
