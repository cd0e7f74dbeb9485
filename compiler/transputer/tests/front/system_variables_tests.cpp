/*
 * Checks the tables of system variables for the three processor variants. A lookup takes two
 * steps: g_VariableMap turns the source name into an encoded name, and g_GlobalAddressMap turns
 * that into a word number held as decimal text. On the T2 a LONG has one source name but two
 * addresses, under the encoded name with U and O added. Both maps are global, so a test resets
 * them before it defines a second table.
 */
#include "transputer/tests/transputer_fixture.h"

#include "transputer/front/system_variables.h"

using namespace transputer;
using namespace transputer_test;

namespace {

class SystemVariablesTest : public TransputerTest {
protected:
    std::string Address(const std::string& name) {
        const std::string& encoded = g_VariableMap.at(name);
        // at() throws for a missing key instead of adding an empty entry. A T2 LONG cannot be
        // resolved this way, since its encoded name has an address only with U or O at the end.
        return g_GlobalAddressMap.at(encoded);
    }
};

TEST_F(SystemVariablesTest, CurrentProcessAliases) {
    // Names without a process number are aliases that depend on the process passed to the define
    // call. GLOBALSCHLEIFE of process 5 is word 1692, the same as PROZESS5_MAXLOOP, while process
    // 4 gets 354, three words after PROZESS1_MAXLOOP at 351.
    const struct {
        void (*define)(uint8_t);
        int process;
        const char* name;
        const char* address;
    } cases[] = {
        {DefineSystemVariables, 3, "GLOBALDELAY", "519"},
        {DefineSystemVariables, 3, "PROZESS_FEHLER", "1778"},
        {DefineSystemVariables, 3, "PROZESS_VERSION", "1674"},
        {DefineSystemVariables, 7, "GLOBALDELAY", "1705"},
        // The two bases of a split table meet between rows 4 and 5 (T2: 2 and 3).
        {DefineSystemVariables, 4, "GLOBALSCHLEIFE", "354"},
        {DefineSystemVariables, 4, "PROZESS_VERSION", "1675"},
        {DefineSystemVariables, 5, "GLOBALSCHLEIFE", "1692"},
        {DefineSystemVariables, 5, "PROZESS_VERSION", "1736"},
        {DefineSystemVariablesT2, 2, "GLOBALSCHLEIFE", "16"},
        {DefineSystemVariablesT2, 2, "PROZESS_VERSION", "1671"},
        {DefineSystemVariablesT2, 3, "GLOBALSCHLEIFE", "1727"},
        {DefineSystemVariablesT2, 3, "PROZESS_VERSION", "1733"},
        {DefineSystemVariables, 7, "PROZESS_FEHLER", "1782"},
        {DefineSystemVariables, 7, "PROZESS_VERSION", "1738"},
        {DefineSystemVariablesT5, 10, "GLOBALSCHLEIFE", "57"},
        {DefineSystemVariablesT5, 10, "PROZESS_INDEX", "46"},
        {DefineSystemVariablesT5, 10, "PROZESS_VERSION", "496"},
        {DefineSystemVariablesT2, 4, "GLOBALSCHLEIFE", "1728"},
        {DefineSystemVariablesT2, 4, "PROZESS_INDEX", "1736"},
        {DefineSystemVariablesT2, 4, "PROZESS_VERSION", "1734"},
        {DefineSystemVariablesT2, 4, "PROZESS_FEHLER", "1738"},
        {DefineSystemVariables, 1, "PROZESS1_MAXLOOP", "351"},
        {DefineSystemVariables, 1, "PROZESS5_MAXLOOP", "1692"},
        {DefineSystemVariables, 1, "PAR_1", "356"},
        {DefineSystemVariables, 1, "FPAR_80", "516"},
        {DefineSystemVariables, 1, "PAR", "355"},
        {DefineSystemVariables, 1, "DATA", "92"},
        {DefineSystemVariables, 1, "PROZESS_TIMERFEHLER_COUNT", "1786"},
        {DefineSystemVariablesT5, 1, "PROZESS10_RUNNING", "24"},
        {DefineSystemVariablesT5, 1, "MZ_WAR_DA", "13"},
        {DefineSystemVariablesT2, 1, "PROZESS3_DELAY", "1729"},
    };
    for (const auto& c : cases) {
        // Without the reset, names left by the previous row could answer for a table that lacks
        // them.
        ResetTransputerState();
        c.define(static_cast<uint8_t>(c.process));
        EXPECT_EQ(Address(c.name), c.address) << c.name << " of process " << c.process;
    }
}

TEST_F(SystemVariablesTest, TableSizesAndTheT2Longs) {
    DefineSystemVariables(1);
    EXPECT_EQ(g_VariableMap.size(), 244u);
    EXPECT_EQ(g_GlobalAddressMap.size(), 244u);
    ResetTransputerState();
    DefineSystemVariablesT5(1);
    EXPECT_EQ(g_VariableMap.size(), 241u);
    EXPECT_EQ(g_GlobalAddressMap.size(), 241u);
    EXPECT_FALSE(g_VariableMap.count("IADL"));
    ResetTransputerState();
    DefineSystemVariablesT2(1);
    EXPECT_EQ(g_VariableMap.size(), 120u);
    // The 81 addresses beyond the 120 names come from the LONGs, which need two entries each.
    EXPECT_EQ(g_GlobalAddressMap.size(), 201u);
    EXPECT_EQ(g_VariableMap.at("PAR_5"), "LGNPAR_5");
    EXPECT_FALSE(g_GlobalAddressMap.count("LGNPAR_5"));
    EXPECT_EQ(g_GlobalAddressMap.at("LGNPAR_5U"), "31");
    EXPECT_EQ(g_GlobalAddressMap.at("LGNPAR_5O"), "32");
    // PAR_n starts at word 23 + 2 * (n - 1): PAR_5 has 31 and 32, and PAR_80 has 181 and 182.
    EXPECT_EQ(g_GlobalAddressMap.at("LGNPAR_1U"), "23");
    EXPECT_EQ(g_GlobalAddressMap.at("LGNPAR_80O"), "182");
    for (const char* absent : {"FPAR_1", "SYNC2", "PROZESS5_DELAY"})
        EXPECT_FALSE(g_VariableMap.count(absent)) << absent;
}

TEST_F(SystemVariablesTest, T4AndT8ShareOneTable) {
    // The define call takes only the process number, not the processor code, so both processors
    // get the same maps; the copies are taken before the reset empties the originals.
    DefineSystemVariables(2);
    const auto variables = g_VariableMap;
    const auto addresses = g_GlobalAddressMap;
    ResetTransputerState();
    DefineSystemVariables(2);
    EXPECT_EQ(g_VariableMap, variables);
    EXPECT_EQ(g_GlobalAddressMap, addresses);
}

TEST_F(SystemVariablesTest, T2ParArrayElementsAreTheParameters) {
    // PAR[i] on the T2 reaches the two words of PAR_i.
    DefineSystemVariablesT2(1);
    // The index variable needs both entries: the source name leads to ILNI, and ILNI to local slot
    // 5, which becomes the 75 (ldl 5) of the last check.
    g_LocalAddressMap["ILNI"] = "5";
    g_VariableMap["I"] = "ILNI";
    RegisterMnemonics(200);
    // A constant index is resolved while assembling: 21 + 2 * 5 = 31, the low word of PAR_5.
    const std::string low = Hex(AssembleOne("ldnl LGAPAR[5]U", 200));
    const std::string high = Hex(AssembleOne("ldnl LGAPAR[5]O", 200));
    EXPECT_EQ(low, Hex(AssembleOne("ldnl LGNPAR_5U", 200)));
    EXPECT_EQ(high, Hex(AssembleOne("ldnl LGNPAR_5O", 200)));
    // A variable index: ldl i, times two, then the word of the half.
    EXPECT_EQ(Hex(AssembleOne("ldnl LGAPAR[I]U", 200)), "75 41 24 F1 F0 21 55 FA 30");
}

} // namespace
