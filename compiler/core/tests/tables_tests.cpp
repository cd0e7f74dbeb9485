#include "build_settings.h"
#include "chip_tables.h"
#include "compile_error.h"
#include "reserved_words.h"

#include <gtest/gtest.h>
#include <map>

namespace {

TEST(ErrorTable, EveryRaisedNumberHasBothTexts) {
    // Never raised: 0, 2, 14, 28, 56, 64.
    for (int n = 1; n <= 120; ++n) {
        if (n == 2 || n == 14 || n == 28 || n == 56 || n == 64) continue;
        EXPECT_STRNE(CompileErrorText(n, true), "") << n;
        EXPECT_STRNE(CompileErrorText(n, false), "") << n;
        EXPECT_STRNE(CompileErrorText(n, true), CompileErrorText(n, false)) << n;
    }
    EXPECT_EQ(CompileErrorCount(), 114);
    EXPECT_EQ(CompileErrorCountZentrel(), 121);
    EXPECT_STREQ(CompileErrorText(121, true), "");
    EXPECT_STREQ(CompileErrorText(-1, false), "");
}

TEST(ErrorTable, LanguageAndCodePage) {
    CCompilerexception e(43);
    g_LanguageEnglish = 1;
    EXPECT_EQ(e.GetMessageText(), "The file could not be found.");
    g_LanguageEnglish = 0;
    EXPECT_EQ(e.GetMessageText(), "Die Datei konnte nicht gefunden werden.");
    // German texts are Windows-1252 bytes like every message.
    EXPECT_EQ(CCompilerexception(37).GetMessageText(), "Es fehlt ein g\xFCltiger Vergleichsoperator.");
    EXPECT_EQ(CCompilerexception(14).GetMessageText(), "Compilerfehler 14");
    g_LanguageEnglish = 1;
    EXPECT_EQ(CCompilerexception(104).GetMessageText(), "#ENDIF missing.");
    try {
        RaiseCompileError(8);
    } catch (const CCompilerexception& x) {
        EXPECT_EQ(x.m_ErrorNumber, 8);
        EXPECT_EQ(x.m_LineNumber, -1);
        EXPECT_EQ(x.m_FileIndex, 0);
        EXPECT_TRUE(x.m_FileName.empty() && x.m_LineText.empty());
    }
}

TEST(ChipTables, HardwareAddressesPerChip) {
    SetHardwareAddresses_adsp(0, 21062);
    EXPECT_EQ(g_HwAddrMux, "20400000");
    EXPECT_EQ(g_HwAddrMuxY, "2040000C");
    EXPECT_EQ(g_HwAddrDac6, "204000A0");
    EXPECT_EQ(g_HwAddrDacY6, "204000AC");
    EXPECT_EQ(g_HwAddrDac8, "204001A0");
    EXPECT_EQ(g_HwAddrTimer, "204003F0");
    EXPECT_EQ(g_HwAddrDelayRead1, "");
    SetHardwareAddresses_adsp(21160);
    EXPECT_EQ(g_HwAddrMux, "20800000");
    EXPECT_EQ(g_HwAddrConfDio, "208001E0");
    EXPECT_EQ(g_HwAddrDelayRead1, "20800302");
    EXPECT_EQ(g_HwAddrDelayRead6, "2080030C");
    SetHardwareAddresses_adsp(0, 0x6000); // other codes change nothing
    EXPECT_EQ(g_HwAddrMux, "20800000");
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

TEST(ChipTables, TigerSystemSymbols) {
    std::map<std::string, std::string> variables, addresses;
    DefineSystemSymbols_tiger(variables, addresses, 3, 1, 0x6000);
    EXPECT_EQ(variables["DATA"], "@JGD@2@DATA");
    EXPECT_EQ(addresses["@JGD@2@DATA"], "10022c");
    EXPECT_EQ(variables["@PROCESSSTRUKT"], "@IGN@2@@PROCESSSTRUKT");
    EXPECT_EQ(variables["FPAR_7"], "@FGN@2@FPAR_7");
    EXPECT_EQ(variables["PAR"], "@IGA@2@PAR");
    // The running word of the process being compiled is that of process 3.
    EXPECT_EQ(addresses["@IGN@2@PROZESS_RUNNING"], addresses["@IGN@2@PROZESS3_RUNNING"]);
    // Parameter n is element n of its array.
    EXPECT_EQ(std::stoul(addresses["@IGN@2@PAR_5"], nullptr, 16),
              std::stoul(addresses["@IGA@2@PAR"], nullptr, 16) + 5);
    // The timer EVENT reads (GLOBALDELAY, next time) as one pair and writes
    // the next time back as NWTIME.
    EXPECT_EQ(std::stoul(addresses["@IGN@2@NWTIME"], nullptr, 16),
              std::stoul(addresses["@IGN@2@GLOBALDELAY"], nullptr, 16) + 1);
    EXPECT_EQ(addresses["@IGN@2@ANZAHL_PROCESS_H"], "10010a");
    EXPECT_EQ(addresses["@IGN@2@LAST_IN_TIME_HIGH"], "10010b");
}

TEST(ReservedWords, OneTableOfClasses) {
    int count = 0;
    const ReservedWord* table = ReservedWordTable(count);
    EXPECT_EQ(count, 248);
    int classOne = 0;
    for (int i = 0; i < count; ++i)
        classOne += table[i].wordClass == 1;
    EXPECT_EQ(classOne, 1);
    EXPECT_EQ(ReservedWordClass("REM"), 1);
    EXPECT_EQ(ReservedWordClass("SELECTCASE"), 2);
    EXPECT_EQ(ReservedWordClass("#INCLUDE"), 2);
    EXPECT_EQ(ReservedWordClass("MYVAR"), 0);
    FillReservedWords();
    EXPECT_EQ(g_ReservedWords.size(), 248u);
    EXPECT_EQ(g_ReservedWords.count("FOR"), 1u);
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
