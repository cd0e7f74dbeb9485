/*
 * Pins down fixed tables of the compiler: the error texts in both languages, the system symbols
 * for the tiger chip and the reserved words with their classes. The language is a global that the
 * message lookup reads, so the tests switch it between calls. A change to a table entry or an
 * address has to be matched here.
 */
#include "build_settings.h"
#include "compile_error.h"
#include "reserved_words.h"
#include "system_symbols.h"

#include <gtest/gtest.h>
#include <map>

namespace {

TEST(ErrorTable, EveryRaisedNumberHasBothTexts) {
    // Never raised: 0, 2, 14, 28, 56, 64.
    for (int n = 1; n <= 120; ++n) {
        if (n == 2 || n == 14 || n == 28 || n == 56 || n == 64) continue;
        EXPECT_STRNE(CompileErrorText(n, true), "") << n;
        EXPECT_STRNE(CompileErrorText(n, false), "") << n;
        // The two languages must also differ, which catches a text copied from one to the other.
        EXPECT_STRNE(CompileErrorText(n, true), CompileErrorText(n, false)) << n;
    }
    // A number outside the table gives an empty text, not a null pointer: EXPECT_STREQ tells the
    // two apart.
    EXPECT_STREQ(CompileErrorText(121, true), "");
    EXPECT_STREQ(CompileErrorText(-1, false), "");
}

TEST(ErrorTable, LanguageAndCodePage) {
    // The exception is built before the language is set. One object then answers in English and in
    // German, so the text is chosen when it is asked for.
    CCompilerexception e(43);
    g_LanguageEnglish = 1;
    EXPECT_EQ(e.GetMessageText(), "The file could not be found.");
    g_LanguageEnglish = 0;
    EXPECT_EQ(e.GetMessageText(), "Die Datei konnte nicht gefunden werden.");
    // German texts are Windows-1252 bytes like every message.
    EXPECT_EQ(CCompilerexception(37).GetMessageText(), "Es fehlt ein g\xFCltiger Vergleichsoperator.");
    // This number has no text of its own; the message is then made of a general word and the
    // number.
    EXPECT_EQ(CCompilerexception(14).GetMessageText(), "Compilerfehler 14");
    g_LanguageEnglish = 1;
    EXPECT_EQ(CCompilerexception(104).GetMessageText(), "#ENDIF missing.");
    try {
        // Raised with a number alone, the exception carries no position: line -1, file index 0 and
        // empty texts.
        RaiseCompileError(8);
    } catch (const CCompilerexception& x) {
        EXPECT_EQ(x.m_ErrorNumber, 8);
        EXPECT_EQ(x.m_LineNumber, -1);
        EXPECT_EQ(x.m_FileIndex, 0);
        EXPECT_TRUE(x.m_FileName.empty() && x.m_LineText.empty());
    }
}

TEST(ChipTables, TigerSystemSymbols) {
    std::map<std::string, std::string> variables, addresses;
    // Fills two maps that are read in sequence: variables leads from a symbol to its internal
    // name, addresses from that name to the address. Addresses are hex digits without a prefix,
    // hence the base 16 in the conversions below.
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
    // One word alone has class 1, and the next check shows it to be REM. Class 0 is the answer for
    // a word not in the table.
    EXPECT_EQ(classOne, 1);
    EXPECT_EQ(ReservedWordClass("REM"), 1);
    EXPECT_EQ(ReservedWordClass("SELECTCASE"), 2);
    EXPECT_EQ(ReservedWordClass("#INCLUDE"), 2);
    EXPECT_EQ(ReservedWordClass("MYVAR"), 0);
    FillReservedWords();
    // The filled collection must have as many words as the table counted above.
    EXPECT_EQ(g_ReservedWords.size(), 248u);
    EXPECT_EQ(g_ReservedWords.count("FOR"), 1u);
}

} // namespace
