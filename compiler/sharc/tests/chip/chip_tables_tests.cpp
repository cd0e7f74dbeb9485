#include "sharc/chip/chip_tables.h"

#include <gtest/gtest.h>
#include <map>

namespace {

TEST(ChipTables, HardwareAddressesPerChip) {
    const ChipAddresses_adsp& c62 = HardwareAddresses_adsp(21062);
    EXPECT_EQ(c62.Mux, "20400000");
    EXPECT_EQ(c62.MuxY, "2040000C");
    EXPECT_EQ(c62.Dac6, "204000A0");
    EXPECT_EQ(c62.DacY6, "204000AC");
    EXPECT_EQ(c62.Dac8, "204001A0");
    EXPECT_EQ(c62.Timer, "204003F0");
    EXPECT_EQ(c62.DelayRead1, "");
    const ChipAddresses_adsp& c160 = HardwareAddresses_adsp(21160);
    EXPECT_EQ(c160.Mux, "20800000");
    EXPECT_EQ(c160.ConfDio, "208001E0");
    EXPECT_EQ(c160.DelayRead1, "20800302");
    EXPECT_EQ(c160.DelayRead6, "2080030C");
    // Other codes have no I/O modules.
    for (int code : {21065, 0x6000})
        EXPECT_EQ(HardwareAddresses_adsp(code).Mux, "") << code;
}

TEST(ChipTables, SystemSymbols) {
    std::map<std::string, std::string> variables, addresses;
    DefineSystemSymbols_adsp(variables, addresses, 1, 1, 21062);
    EXPECT_EQ(variables["DATA"], "@JGD@LD@DATA");
    EXPECT_EQ(addresses["@JGD@LD@DATA"], "30130");
    EXPECT_EQ(variables["PAR_1"], "@IGN@LD@PAR_1");
    EXPECT_EQ(variables["FPAR_100"], "@KGN@LD@FPAR_100");
    EXPECT_EQ(variables["PAR"], "@IGA@LD@PAR");
    EXPECT_EQ(variables["FPAR"], "@KGA@LD@FPAR");
    EXPECT_EQ(variables["LOKALER_WRKSPC"], "@IGN@LD@LOKALER_WRKSPC");
    EXPECT_EQ(variables["PROZESS16_RUNNING"], "@IGN@LD@PROZESS16_RUNNING");
    for (const auto& [symbol, address] : addresses)
        EXPECT_EQ(address[0], '3') << symbol;
    // Every name has its own word.
    std::map<std::string, std::string> seen;
    for (const auto& [symbol, address] : addresses)
        EXPECT_TRUE(seen.emplace(address, symbol).second) << symbol << " and " << seen[address];

    std::map<std::string, std::string> v2, a2;
    DefineSystemSymbols_adsp(v2, a2, 1, 0, 21160);
    EXPECT_EQ(a2["@JGD@LD@DATA"], "50130");
    EXPECT_EQ(v2.count("LOKALER_WRKSPC"), 0u);
    EXPECT_EQ(v2.count("PAR_50"), 1u);
    for (const auto& [symbol, address] : a2)
        EXPECT_EQ(address[0], '5') << symbol;

    uint32_t address = 0;
    ASSERT_TRUE(SystemSymbolAddress_adsp("PAR_1", 21062, address));
    EXPECT_EQ(SystemAddressText_adsp(address), addresses["@IGN@LD@PAR_1"]);
    EXPECT_FALSE(SystemSymbolAddress_adsp("PAR_1", 0x6000, address));
}

} // namespace

// A parameter written by the PC must not land in a DATA pointer table word
// (DATA numbers run to 255), nor in another system word.
TEST(ChipTables, SystemWordsStayOutOfTheDataPointerTable) {
    struct Chip {
        std::vector<SystemSymbol_adsp> table;
        uint32_t dataBase;
    };
    std::vector<Chip> chips = {{SystemSymbolTable_adsp(21062), 0x30130},
                               {SystemSymbolTable_adsp(21160), 0x50130},
                               {SystemSymbolTable_tiger(1), 0x10022C}};
    for (const Chip& chip : chips) {
        ASSERT_FALSE(chip.table.empty());
        std::map<uint32_t, std::string> owner;
        for (const SystemSymbol_adsp& s : chip.table) {
            if (s.name == "DATA") continue;
            bool inTable = s.address > chip.dataBase && s.address <= chip.dataBase + 255;
            EXPECT_FALSE(inTable) << s.name << " at " << std::hex << s.address;
            // PROZESS_RUNNING is the own process's word under a second name.
            if (s.name == "PROZESS_RUNNING") continue;
            auto [it, fresh] = owner.emplace(s.address, s.name);
            EXPECT_TRUE(fresh) << s.name << " and " << it->second << " share " << std::hex << s.address;
        }
    }
}

// DOUBLE arithmetic and block arguments read process p's structure address
// at @PROCESSSTRUKTGL + p: every such word is no other system word.
TEST(ChipTables, EachProcessHasItsOwnStructureWord) {
    for (int chip : {21062, 21160}) {
        uint32_t table = 0;
        ASSERT_TRUE(SystemSymbolAddress_adsp("@PROCESSSTRUKTGL", chip, table)) << chip;
        std::map<uint32_t, std::string> owner;
        for (const SystemSymbol_adsp& s : SystemSymbolTable_adsp(chip))
            owner.emplace(s.address, s.name);
        for (uint32_t p = 1; p <= 16; ++p) {
            const auto it = owner.find(table + p);
            EXPECT_EQ(it, owner.end()) << chip << ": process " << p << "'s entry is " << it->second;
            uint32_t running = 0;
            ASSERT_TRUE(SystemSymbolAddress_adsp("PROZESS" + std::to_string(p) + "_RUNNING", chip, running));
            EXPECT_NE(table + p, running) << chip << " " << p;
        }
    }
}
