// Trace and timing-analyser set-up on line sets, and the keyword registries.
#include "sharc/front/front.h"

#include "compiler_registry.h"
#include "ide_globals.h"
#include "sharc/builtins/cftocken_adsp.h"
#include "sharc/chip/chip_tables.h"
#include "sharc/stmt/ctocken.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// Compares whole elements, so the "@asm@" prefix, the spacing and the trailing newline all have to
// match. A line that merely contains the text does not count.
bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class SetupTest : public ::testing::Test {
protected:
    // Puts the globals and the line sets back to one known start. Clear must come before the
    // appends, because the stride test calls this again inside its loop and would otherwise pile
    // up the section lines.
    void SetUp() override {
        g_FrontState_adsp = FrontState_adsp{};
        g_Program_adsp = ProgramState_adsp{};
        g_HighPriorityProcess = 0;
        sets.Clear();
        sets.init.Append("A = 1", 6, 0);
        sets.event.Append("A = 2", 8, 0);
        sets.event.Append("INTERNMAINTENDE");
        sets.finish.Append("A = 3", 10, 0);
    }
    void TearDown() override { g_HighPriorityProcess = 0; }
    CSectionSets_adsp sets;
};

// The stride decides three things together: the M4 step, how often R9 is raised, and where the
// length word lies, at minus twice the stride. The 21160 without DM_LOCAL has stride 2 and reads
// DM(-4,I4); with DM_LOCAL, or on the 21062, the stride is 1 and the word is at DM(-2,I4).
TEST_F(SetupTest, TraceStrideAndTableAddressFollowTheChip) {
    struct Case {
        int processor;
        int dmLocal;
        const char* table;
        const char* step;
        const char* lengthWord;
        int increments;
    };
    const Case cases[] = {
        {21160, 0, "5021f", "@asm@M4 = 2;\n", "@asm@R9 = DM(-4,I4);\n", 2},
        {21160, 1, "5021f", "@asm@M4 = 1;\n", "@asm@R9 = DM(-2,I4);\n", 1},
        {21062, 0, "3021f", "@asm@M4 = 1;\n", "@asm@R9 = DM(-2,I4);\n", 1},
    };
    for (const Case& c : cases) {
        // SetUpTrace_adsp extends the sets in place and the fixture's own SetUp runs once per
        // test. Without this call the fixed indexes below would still see the lines of the case
        // before.
        SetUp();
        TraceSettings trace;
        trace.enabled = 1;
        trace.dmLocal = c.dmLocal;
        g_InitLine = 5;
        SetUpTrace_adsp(sets, trace, c.processor);
        EXPECT_EQ(sets.declarations.texts[0],
                  std::string("GLOBAL DATA[239][10000] AS INTEGER") + (c.dmLocal ? " AT DM_LOCAL" : ""));
        const Lines& init = sets.init.texts;
        EXPECT_EQ(init[2], std::string("@asm@R9 = DM(") + c.table + ");\n");
        // Counts instead of using Has, because the number of repeats is the point: stride 2 needs
        // the increment twice, stride 1 once.
        EXPECT_EQ(std::count(init.begin(), init.end(), "@asm@R9 = R9 + 1;\n"), c.increments);
        EXPECT_TRUE(Has(init, c.step));
        EXPECT_TRUE(Has(init, c.lengthWord));
        // The INIT entry record names line 5.
        EXPECT_TRUE(Has(init, "@asm@R0 = 05;\n"));
        EXPECT_EQ(init.back(), "@asm@MATRACE_INIT_NO_SAVE:;\n");
        EXPECT_EQ(sets.event.texts.back(), "@asm@MATRACE_EVENT_NO_SAVE:;\n");
        // The EVENT record follows the pseudo-statement's position at the end.
        const auto end = std::find(sets.event.texts.begin(), sets.event.texts.end(), "INTERNMAINTENDE");
        // SetUp placed the marker last in EVENT, so the line right behind it can only come from
        // the trace set-up. This proves that the record is appended after the marker.
        EXPECT_EQ(*(end + 1), "@asm@R0 = DM(@ILN@LD@TRAC_ENABLED,I0);\n");
    }
}

// The table set-up takes indexes 0 to 10. With no INIT line given, the user's first statement
// follows directly at 11, where the entry record would otherwise start.
TEST_F(SetupTest, TraceWithoutInitLabelWritesNoEntryRecord) {
    TraceSettings trace;
    trace.enabled = 1;
    SetUpTrace_adsp(sets, trace, 21062);
    const Lines& init = sets.init.texts;
    EXPECT_EQ(init[10], "@asm@DM(I4,M4) = R9;\n");
    EXPECT_EQ(init[11], "A = 1");
}

// With a LOWINIT section the table set-up and its entry record move there, the record again
// starting at index 11. LOWINIT ends by saving R0 to DM(2,I4), and INIT picks that value up again.
TEST_F(SetupTest, TraceWithLowInit) {
    g_HasLowInit = 1;
    g_LowInitLine = 3;
    g_InitLine = 0;
    sets.lowInit.Append("B = 0", 4, 0);
    TraceSettings trace;
    trace.enabled = 1;
    SetUpTrace_adsp(sets, trace, 21062);
    EXPECT_EQ(sets.lowInit.texts[11], "@asm@R0 = 03;\n");
    EXPECT_EQ(sets.lowInit.texts.back(), "@asm@DM( 2,I4) = R0;\n");
    // The order matters: R0 and R9 are both read through I4 before I4 is overwritten with R0. PASS
    // then sets the flags, so a zero TRAC_ENABLED also puts zero into R9. The closing "00" is
    // g_InitLine, which is 0 here.
    const Lines reopen = {
        "@asm@I4 = DM(3021f);\n", "@asm@M4 = 1;\n",        "@asm@R0 = DM(2,I4);\n",
        "@asm@R9 = DM(1,I4);\n",  "@asm@I4 = R0;\n",       "@asm@R0 = DM(@ILN@LD@TRAC_ENABLED,I0);\n",
        "@asm@R0 = PASS R0;\n",   "@asm@IF EQ R9 = R0;\n", "@asm@R0 = 00;\n"};
    EXPECT_TRUE(std::equal(reopen.begin(), reopen.end(), sets.init.texts.begin()));
}

TEST_F(SetupTest, TimingAnalyserOfProcessTwo) {
    SetUpTimingAnalyser_adsp(sets, 2, 0, 21062);
    EXPECT_EQ(sets.declarations.texts[0], "GLOBAL DATA[250][248] AS INTEGER AT DM_LOCAL");
    const Lines front = {"@FIRSTTIME = 0", "@TIMER_INFO_POINTER = GLOBAL_ADR_POINTER(DATA[250][30])",
                         "DATA[250][2] = 012010000H", "A = 1"};
    // Three generated lines and the user's "A = 1" make the first 4; the other 15 are appended
    // behind the user's code.
    EXPECT_EQ(sets.init.texts.size(), 4u + 15u);
    EXPECT_TRUE(std::equal(front.begin(), front.end(), sets.init.texts.begin()));
    EXPECT_EQ(sets.event.texts[0], "@STARTTIME = PEEK(204003F0H)"); // the 21062's timer
    // A low-priority process scales the delay and has the HELP_1 test.
    EXPECT_TRUE(Has(sets.event.texts, "@asm@R10=0FA0;\n"));
    EXPECT_TRUE(Has(sets.event.texts, "@asm@IF EQ JUMP (PC, MASPRUNGTIMERHELP_1);\n"));
    EXPECT_EQ(sets.event.texts.back(), "@asm@MASPRUNGTIMERHELP_2: ;\n");
    Lines tail;
    // The tail goes into a plain list and its lines carry no "@asm@" prefix, unlike those in the
    // section sets. The constant differs by chip as well: 07D0 (2000) here against 0FA0 (4000) for
    // the 21062 above.
    EmitLowPriorityTimingTail_adsp(tail, 0, 21160);
    EXPECT_EQ(tail.size(), 17u);
    EXPECT_TRUE(Has(tail, "R12=07D0;\n"));
}

TEST_F(SetupTest, TimingAnalyserWithExternalEvent) {
    g_HighPriorityProcess = 1;
    SetUpTimingAnalyser_adsp(sets, 1, 1, 21062);
    // The help labels belong to the low-priority variant. Looking for the bare name in each line
    // catches jumps to them as well as the labels themselves.
    for (const std::string& l : sets.event.texts)
        EXPECT_EQ(l.find("MASPRUNGTIMERHELP"), std::string::npos) << l;
    EXPECT_TRUE(Has(sets.event.texts, "@asm@BIT TST IRPTL 80;\n"));
    const Lines& init = sets.init.texts;
    const Lines zeroes = {"@asm@R12=0;\n", "@asm@DM(3,I5)=R12;\n", "@asm@DM(4,I5)=R12;\n",
                          "@asm@DM(2,I5)=R12;\n"};
    // Searches for the four lines as one unbroken run, because the three stores rely on R12 still
    // holding the zero set by the first line.
    EXPECT_NE(std::search(init.begin(), init.end(), zeroes.begin(), zeroes.end()), init.end());
}

TEST(RegistryTest, KeywordsOfBothMaps) {
    g_FrontState_adsp = FrontState_adsp{};
    g_Program_adsp = ProgramState_adsp{};
    RegisterStatementKeywords_adsp(21160);
    // An exact count, so adding or dropping a statement keyword means changing this number too.
    EXPECT_EQ(g_StatementMap.Size(), 82u);
    ASSERT_TRUE(g_StatementMap.Contains("="));
    EXPECT_EQ(g_StatementMap.Find("=")->Keyword(), "=");
    Ctocken_adsp* endSub = g_StatementMap.Find("LIB_ENDSUB");
    Ctocken_adsp* endFunction = g_StatementMap.Find("LIB_ENDFUNCTION");
    ASSERT_TRUE(endSub && endFunction);
    // Two keys, two separate prototypes, yet both report LIB_ENDSUB. A prototype's Keyword()
    // therefore need not equal the key it is registered under.
    EXPECT_NE(endSub, endFunction);
    EXPECT_EQ(endFunction->Keyword(), "LIB_ENDSUB");
    EXPECT_EQ(g_StatementMap.Find("DAC")->ExpectedArgumentCount(), 2);
    EXPECT_FALSE(g_StatementMap.Contains("dac"));
    EXPECT_FALSE(g_StatementMap.Contains("BREAK"));
    g_StatementMap.ForEach([](const std::string& key, const Ctocken_adsp* prototype) {
        EXPECT_EQ(prototype->ProcessorType(), 21160) << key;
    });
    ASSERT_TRUE(g_FunctionMap.Contains("DAC"));
    EXPECT_EQ(g_FunctionMap.Find("DAC")->GetResultType(), 3);
    EXPECT_TRUE(g_FunctionMap.Contains("DIGOUT_WORD") && g_StatementMap.Contains("DIGOUT_WORD"));
    // The registries are global and own their prototypes, so they would outlive this test. The
    // pointers fetched above must not be used after this call.
    ReleaseKeywordRegistries_adsp();
    EXPECT_TRUE(g_StatementMap.Empty());
    EXPECT_TRUE(g_FunctionMap.Empty());
}

} // namespace
