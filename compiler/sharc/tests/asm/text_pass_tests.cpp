// Text passes before encoding: branch targets, symbol addresses, final pass.
#include "compile_error.h"
#include "compiler_state.h"
#include "control_flow.h"
#include "ide_globals.h"
#include "main_frame.h"
#include "sharc/asm/asm_state.h"
#include "sharc/asm/branch_targets.h"
#include "sharc/asm/final_pass.h"
#include "sharc/asm/symbol_subst.h"
#include "sharc/front/front_state.h"
#include "sharc/tests/asm/error_of.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The build these passes run in.
BuildContext g_TextPassContext;

// Tests the passes that rewrite assembler text before it is encoded. ResolveBranchTargets_adsp
// replaces labels by distances or addresses, SubstituteSymbolAddresses_adsp replaces variable
// symbols by their addresses, and the final pass splits code into single instructions, upper-cases
// it and pads it with nops. Except for the library variant, which works on a vector it is handed,
// the passes take their input or tables from globals. The fixture therefore fills the labels
// before each test and clears the shared state after it.
class TextPass : public ::testing::Test {
protected:
    void SetUp() override {
        // These addresses are decimal while the passes write hex: MASELECT3 at 300 appears as
        // 012c.
        g_LabelAddressMap = {{"L1", 96}, {"L2", 20}, {"MASELECT3", 300}, {"MA20", 20}};
        g_RuntimeCallFixups.clear();
    }
    void TearDown() override {
        g_LabelAddressMap.clear();
        g_LocalAddressMap.clear();
        g_GlobalAddressMap.clear();
        g_RuntimeCallFixups.clear();
        g_AsmLines.clear();
        g_FinalPassLines.clear();
        // Both switches suppress padding, so a value left over from one test would make the nop
        // tests behind it fail.
        g_TextPassContext.request.noNops = 0;
        g_System16Bit = 0;
    }
};

} // namespace

TEST_F(TextPass, BranchTargets) {
    // A jump gets target minus own address as 32-bit hex: L1 at 96 seen from 100 is -4, fffffffc.
    // DO and a load into I4 take one less: 20 - 10 - 1 is 9, and 300 - 100 - 1 is 199, 0c7. A load
    // into R4 takes the address itself. MAX( must not be taken for a label although it starts with
    // MA.
    struct Case {
        const char* line;
        int address;
        const char* result;
    } cases[] = {
        {"IF EQ JUMPR(PC,L1) (DB)", 100, "IF EQ JUMPR(PC,fffffffc)(DB)"},
        {"JUMP (PC, MA20)", 10, "JUMP (PC,a)"},
        {"DO L2 UNTIL LCE", 10, "DO 9 UNTIL LCE"},
        {"DO (PC, L2) UNTIL LCE", 10, "DO ( PC , 9 )  UNTIL LCE"},
        {"LCNTR = 5 , DO L2 UNTIL LCE", 10, "LCNTR = 5 , DO 9 UNTIL LCE"},
        {"R4 = MASELECT3", 0, "R4=012c"},
        {"I4 = MASELECT3", 100, "I4=0c7"},
        {"R4 = MASELECT9", 0, "R4 = MASELECT9"},
        {"R0 = MAX(R1, R2)", 0, "R0 = MAX(R1, R2)"},
        {"JUMP 1F40", 0, "JUMP 1F40"},
        {"JUMP (M8,I8)", 0, "JUMP (M8,I8)"},
        {"JUMPR(M8,I8)", 0, "JUMPR(M8,I8)"},
        {"CALL (PC, MA20) (DB)", 30, "CALL (PC,fffffff6)(DB)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveBranchTargets_adsp(c.line, c.address), c.result) << c.line;
    // None of the lines above calls a runtime routine, so nothing may have been recorded.
    EXPECT_TRUE(g_RuntimeCallFixups.empty());
}

TEST_F(TextPass, RuntimeCallsAreRecordedInOrder) {
    // The placeholder becomes 0 in the text; the number behind it and the address of the line go
    // into the fixup list, in the order of the calls.
    EXPECT_EQ(ResolveBranchTargets_adsp("JUMP @CALL_ADDRESS@15", 40), "JUMP  0 ");
    EXPECT_EQ(ResolveBranchTargets_adsp("CALL @CALL_ADDRESS@12 (DB)", 41), "CALL  0  (DB)");
    // A modifier right behind the number is kept.
    EXPECT_EQ(ResolveBranchTargets_adsp("CALL @CALL_ADDRESS@7(DB)", 42), "CALL  0 (DB)");
    // Stops the test if the count is wrong, because the lines below index the list.
    ASSERT_EQ(g_RuntimeCallFixups.size(), 3u);
    EXPECT_EQ(g_RuntimeCallFixups[0]->m_Position, 40);
    EXPECT_EQ(g_RuntimeCallFixups[0]->m_Routine, 15);
    EXPECT_EQ(g_RuntimeCallFixups[1]->m_Routine, 12);
    EXPECT_EQ(g_RuntimeCallFixups[2]->m_Position, 42);
}

TEST_F(TextPass, UndefinedLabelsAreErrors) {
    // An unknown label is an error when loaded into I4, whereas the same load into R4 passes
    // unchanged in the table above.
    EXPECT_EQ(ErrorOf([] { ResolveBranchTargets_adsp("I4 = MASELECT9", 0); }), 44);
    EXPECT_EQ(ErrorOf([] { ResolveBranchTargets_adsp("JUMP (PC, MANOWHERE)", 0); }), 44);
    EXPECT_EQ(ErrorOf([] { ResolveBranchTargets_adsp("DO MANOWHERE UNTIL LCE", 0); }), 44);
    EXPECT_EQ(ErrorOf([] { ResolveBranchTargets_adsp("CALL (PC, @CALL@LIB@FHIGH)", 0); }), 44);
    // An absolute branch cannot reach a label of a relocatable process.
    EXPECT_EQ(ErrorOf([] { ResolveBranchTargets_adsp("JUMP MA20", 0); }), 8);
}

TEST_F(TextPass, SymbolAddresses) {
    // The maps hold addresses as hex text without a prefix, and that text is what lands in the
    // line.
    g_LocalAddressMap = {{"@ILN@LD@X", "1f"}, {"@ILA@LD@TAB", "1f"}, {"@IRN@LD@P", "05"}};
    g_GlobalAddressMap = {{"@IGN@LD@MZ_WAR_DA", "30120"}, {"@IGA@LD@G", "40000"}};
    // A constant offset is added in hex and the sum gets a leading zero: 1f + 3 gives 022, 40000 +
    // 0a gives 04000a. R2 and ab, which do not begin with a digit, are no constants, so the
    // address is put in and the rest stays. Symbols not in the maps are left as they stand.
    struct Case {
        const char* line;
        const char* result;
    } cases[] = {
        {"R0 = R1", "R0 = R1"},
        {"R0 = @X", "R0 = @X"},
        {"DM(@ILN@LD@X) = R0", "DM(1f) = R0"},
        {"I4 = @ILA@LD@TAB +3", "I4 = 022"},
        {"I4 = @ILA@LD@TAB +R2", "I4 = 1f +R2"},
        {"DM( @IGN@LD@MZ_WAR_DA ) = R0", "DM( 30120 ) = R0"},
        {"R0 = DM(@IGA@LD@G+0a)", "R0 = DM(04000a)"},
        {"R0 = DM(@IGA@LD@G+ab)", "R0 = DM(40000+ab)"},
        {"R0 = DM(@IGB@LD@FIFO)", "R0 = DM(@IGB@LD@FIFO)"},
        {"DM(@ILN@LD@X,I0) = @IRN@LD@P", "DM(1f,I0) = 05"},
        {"R0 = DM(@ILN@LD@UNKNOWN)", "R0 = DM(@ILN@LD@UNKNOWN)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubstituteSymbolAddresses_adsp(c.line), c.result) << c.line;
}

TEST_F(TextPass, FinalPassSplitsUpperCasesAndDropsComments) {
    // One entry may hold several instructions, and blank lines, empty entries and comments must
    // leave no line behind. The blank before the comment does survive.
    g_AsmLines = {"r0=1; {comment}\nR1=2;", "  r2 = 3;\n\n   r3 = 4;\n", ""};
    RunFinalPass_adsp(g_TextPassContext, 21160);
    std::vector<std::string> expected = {"R0=1; ", "R2 = 3;", "R3 = 4;"};
    EXPECT_EQ(g_AsmLines, expected);
    EXPECT_TRUE(g_FinalPassLines.empty());
}

TEST_F(TextPass, NopsBetweenExternalAccessesOnThe21062) {
    // Accesses that follow each other get a nop between them. The label does not end the run, and
    // its nop goes behind it, so a jump to MA1 passes the nop too.
    g_AsmLines = {"R0 = DM(I4, M4);\nR1 = DM(I5, M5);\nR2 = DM(I6,M6);\nMA1: ;\nR3 = DM(I7,M7);\nR4 = R5;"};
    RunFinalPass_adsp(g_TextPassContext, 21062);
    std::vector<std::string> expected = {"R0 = DM(I4, M4);", "nop;\n",          "R1 = DM(I5, M5);",
                                         "nop;\n",           "R2 = DM(I6,M6);", "MA1: ;",
                                         "nop;\n",           "R3 = DM(I7,M7);", "R4 = R5;"};
    EXPECT_EQ(g_AsmLines, expected);

    // No padding is expected here: not for accesses through I4 once it is loaded from the
    // workspace symbol, nor for absolute ones that alternate between 10000000 and the address just
    // below.
    g_AsmLines = {
        "I4 = DM(@IGN@LD@LOKALER_WRKSPC);\nR0 = DM(I4, M4);\nR1 = DM(I4, M4);\nR2 = DM(10000000);\nR3 = "
        "DM(0FFFFFFF);\nR4 = DM(10000000);"};
    RunFinalPass_adsp(g_TextPassContext, 21062);
    expected = {"I4 = DM(@IGN@LD@LOKALER_WRKSPC);",
                "R0 = DM(I4, M4);",
                "R1 = DM(I4, M4);",
                "R2 = DM(10000000);",
                "R3 = DM(0FFFFFFF);",
                "R4 = DM(10000000);"};
    EXPECT_EQ(g_AsmLines, expected);

    // A blank inside "DM (" leaves it an access; a line without one ends the run.
    g_AsmLines = {"R0 = DM (I4, M4);\nR1 = DM(I5, M5);\nR9 = R9 + 1;\nR2 = DM(I6, M6);"};
    RunFinalPass_adsp(g_TextPassContext, 21062);
    expected = {"R0 = DM (I4, M4);", "nop;\n", "R1 = DM(I5, M5);", "R9 = R9 + 1;", "R2 = DM(I6, M6);"};
    EXPECT_EQ(g_AsmLines, expected);

    // The kind of pair that gets a nop on the 21062 stays as it is on the 21160.
    g_AsmLines = {"R0 = DM(I4, M4);\nR1 = DM(I5, M5);"};
    RunFinalPass_adsp(g_TextPassContext, 21160);
    EXPECT_EQ(g_AsmLines.size(), 2u);
}

TEST(UpperCaseAscii, EveryByteAtEveryPlaceOfAWord) {
    // Eight characters a step against one at a time: each byte value at each
    // place of texts that end inside, at and behind a whole word, among
    // neighbours that change and ones that do not.
    for (const char filler : {'q', '`', '\xff'})
        for (const size_t length : {1, 7, 8, 9, 16, 17})
            for (size_t at = 0; at < length; ++at)
                for (int byte = 0; byte < 256; ++byte) {
                    // The backquote is the byte just before 'a', so it tests the lower limit of
                    // the range, and \xff tests bytes with the top bit set.
                    std::string text(length, filler);
                    text[at] = static_cast<char>(byte);
                    std::string expected = text;
                    // The reference converts a to z alone and avoids toupper, whose result depends
                    // on the locale.
                    for (char& c : expected)
                        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
                    UpperCaseAsciiInPlace(text);
                    // ASSERT ends the test at the first mismatch, as 44544 texts go through here.
                    ASSERT_EQ(text, expected) << "length " << length << ", byte " << byte << " at " << at;
                }
}

TEST_F(TextPass, DisabledNopsGiveOneWarning) {
    g_TextPassContext.request.noNops = 1;
    // The warning text is compared in English below, so the language must be set before the pass
    // runs.
    g_CoreBuildState.languageEnglish = 1;
    MainFrame().BeginBuild();
    g_AsmLines = {"R0 = DM(I4, M4);\nR1 = DM(I5, M5);"};
    RunFinalPass_adsp(g_TextPassContext, 21062);
    EXPECT_EQ(g_AsmLines.size(), 2u);
    // Must hold before back() is used, which is undefined on an empty list.
    ASSERT_EQ(MainFrame().WarningCount(), 1);
    EXPECT_EQ(MainFrame().Messages().back().text, "Nops are disabled!");
}

TEST_F(TextPass, ConversionWaitPadding) {
    // Builds a write, distance - 1 neutral lines and a read, runs the pass and returns how many
    // padding lines came in. With distance 3 there are two lines between the accesses.
    auto run = [](int distance) {
        g_AsmLines.clear();
        g_AsmLines.push_back("DM(20400010) = R0;");
        for (int i = 1; i < distance; ++i)
            g_AsmLines.push_back("R1 = R2;");
        g_AsmLines.push_back("R3 = DM(20400020);");
        RunFinalPass_adsp(g_TextPassContext, 21160);
        int padded = 0;
        // Padding can be a nop or a jump to the next instruction; either counts as one line,
        // however long it takes to run.
        for (const std::string& line : g_AsmLines)
            padded += line == "jumpr(pc,1);\n" || line == "nop;\n";
        return padded;
    };
    // A read directly behind the write gets no padding. From 3 on the number falls with the
    // distance, until at 11 the lines between are enough by themselves.
    EXPECT_EQ(run(1), 0);
    EXPECT_EQ(run(3), 3);
    EXPECT_EQ(run(6), 2);
    EXPECT_EQ(run(9), 1);
    EXPECT_EQ(run(10), 1);
    // Looks at the code left by run(10): the padding stands directly behind the write, not in
    // front of the read.
    EXPECT_EQ(g_AsmLines[1], "nop;\n");
    EXPECT_EQ(run(11), 0);
    g_System16Bit = 1;
    EXPECT_EQ(run(3), 0);
}

TEST_F(TextPass, LibraryCodeGetsNopsWhateverTheProcessor) {
    // The call takes no processor, yet the pair gets its nop as on the 21062. The entry with just
    // a comment disappears.
    std::vector<std::string> code = {"r0 = dm(i4, m4);\nr1 = dm(i5, m5);", "{ only a comment }"};
    RunLibraryFinalPassOnCode_adsp(g_TextPassContext, code);
    std::vector<std::string> expected = {"R0 = DM(I4, M4);", "nop;\n", "R1 = DM(I5, M5);"};
    EXPECT_EQ(code, expected);
    // The library variant must leave no lines in the globals the build itself works with.
    EXPECT_TRUE(g_AsmLines.empty());
    EXPECT_TRUE(g_FinalPassLines.empty());
}
