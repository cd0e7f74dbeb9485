// The lines the driver adds for the error word, the trace buffer and the
// timing analyser, and the trace records around traced lines.
#include "tiger/front/instrumentation.h"

#include "tiger/front/front_state.h"
#include "tiger/tests/front/front_fixture.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// Fixture for calling the emitters directly on hand-made section sets, without a build. INIT and
// EVENT each start with one user line, so a test can see which generated lines land before and
// after it. The base class resets the compiler state around each test and puts the priority back,
// so tests may change g_HighPriorityProcess freely.
class TigerInstrumentation : public TigerFront {
protected:
    void SetUp() override {
        TigerFront::SetUp();
        // Tests overwrite this global. It is kept here and put back in TearDown so that one test's
        // mode does not reach the next.
        savedDebug = g_DebugMode_tiger;
        trace.enabled = 1;
        trace.dataNumber = 1;
        trace.bufferLength = 1000;
        sets.init.Append("A=1", 5, 0);
        sets.event.Append("B=2", 7, 0);
    }
    void TearDown() override {
        g_DebugMode_tiger = savedDebug;
        TigerFront::TearDown();
    }
    // Capped at the set's size: a set that is too short gives a shorter list and a failed
    // comparison, not a read past the end.
    static Lines Head(const SectionLineSet_tiger& set, size_t n) {
        return Lines(set.texts.begin(),
                     set.texts.begin() + static_cast<std::ptrdiff_t>(std::min(n, set.Size())));
    }
    SectionLineSets_tiger sets;
    TraceSettings trace;
    int savedDebug = 0;
};

TEST_F(TigerInstrumentation, TraceSetupOfAProcessWithoutLowInit) {
    // Low priority moves the trace state to K25 to K27: K25 scratch, K26 the countdown, K27 the
    // write pointer. High priority uses K13 to K15 in the same roles.
    g_HighPriorityProcess = 0;
    g_DebugMode_tiger = 1;
    AddErrorWordAndTraceSetup_tiger(sets, &trace);
    EXPECT_EQ(sets.declarations.texts,
              (Lines{"GLOBAL DATA[1][1000] AS INTEGER", "DIM @MACROCALL AS INTEGER",
                     "DIM @TRAC_ENABLED AS INTEGER", "DIM @TRAC_EVENTCOUNT AS INTEGER"}));
    // No "INIT:" line: only the start record; then the error word, then the
    // user's lines.
    EXPECT_EQ(Head(sets.init, 9),
              (Lines{"@asm@K27 = 1;;\n", "@asm@[J29 + @ILN@2@TRAC_ENABLED] = K27;;\n",
                     "@asm@K27 = [j31 + 10022d];;\n", "@asm@K27 = K27 + 3;;\n", "@asm@k26 = 01f2;;\n",
                     "@asm@[K27 += 2] = K26;;\n", "@asm@[K27 += 2] = K26;;\n", "PROZESS_FEHLER=0", "A=1"}));
    EXPECT_EQ(sets.init.texts.back(), "@asm@MATRACE_INIT_NO_SAVE:\n");
    // Generated lines carry number 0, unlike the user's line, which was appended with 5.
    EXPECT_EQ(sets.init.numbers[0], 0);
    EXPECT_EQ(sets.event.texts[0], "@asm@K25 = [j31 + 10022d];;\n");
    // Index 11 holds the EVENT line number in hex. It is 00 here because the test leaves
    // g_EventLine_tiger alone; the next test sets 26 and expects 01a.
    EXPECT_EQ(sets.event.texts[11], "@asm@K25 = 00;;\n");
    EXPECT_EQ(sets.event.texts[14], "B=2");
    // Records go on decrementing the count when the buffer is full, so it is clamped to 0 at the
    // end of EVENT.
    EXPECT_EQ(sets.event.texts[sets.event.Size() - 4], "@asm@K26 = MAX(K26,0);;\n");
    EXPECT_EQ(Head(sets.finish, 3), (Lines{"@asm@K25 = [j31 + 10022d];;\n", "@asm@K26 = [K25 + 1];;\n",
                                           "@asm@K27 = [K25 + 2];;\n"}));
    // FINISH has no user lines in this fixture, so these six are all generated.
    EXPECT_EQ(sets.finish.Size(), 6u);
}

// LOWINIT sets up the buffer with K25 to K27 even though the process has high priority, while INIT
// works with K13 to K15. The state therefore crosses over through the buffer's own words: LOWINIT
// stores it, INIT loads it again.
TEST_F(TigerInstrumentation, TraceSetupWithLowInitAndHighPriority) {
    g_HasLowInit_tiger = 1;
    g_LowInitLine_tiger = 3;
    g_InitLine_tiger = 0;
    g_EventLine_tiger = 26;
    trace.dmLocal = 1;
    // The DATA number selects the address the buffer pointer is loaded from: number 1 reads
    // 10022d, number 5 reads 100231, four further on.
    trace.dataNumber = 5;
    AddErrorWordAndTraceSetup_tiger(sets, &trace);
    EXPECT_EQ(sets.declarations.texts[0], "GLOBAL DATA[5][1000] AS INTEGER AT DM_LOCAL");
    EXPECT_EQ(Head(sets.lowInit, 8),
              (Lines{"@asm@K27 = [j31 + 100231];;\n", "@asm@K27 = K27 + 3;;\n", "@asm@K26 = 1;;\n",
                     "@asm@[J29 + @ILN@2@TRAC_ENABLED] = K26;;\n", "@asm@k26 = 01f2;;\n",
                     "@asm@[K27 += 2] = K26;;\n", "@asm@[K27 += 2] = K26;;\n", "@asm@K25 = 03;;\n"}));
    EXPECT_EQ(sets.lowInit.texts.back(), "@asm@[K25 + 2] = K27;;\n");
    // INIT reloads the state and records its line even when it is 0.
    EXPECT_EQ(sets.init.texts[0], "@asm@K13 = [j31 + 100231];;\n");
    EXPECT_EQ(sets.init.texts[6], "@asm@K13 = 00;;\n");
    EXPECT_EQ(sets.init.texts[11], "A=1");
    EXPECT_EQ(sets.event.texts[11], "@asm@K13 = 01a;;\n");
    EXPECT_EQ(sets.event.texts[sets.event.Size() - 2], "@asm@[K13 + 2] = K15;;\n");
}

TEST_F(TigerInstrumentation, ErrorWordAloneAndShortTraceBuffers) {
    g_DebugMode_tiger = 1;
    g_HasLowInit_tiger = 1;
    // Without trace settings only the error word is cleared, and in LOWINIT when there is one.
    // INIT then keeps just its user line.
    AddErrorWordAndTraceSetup_tiger(sets, nullptr);
    EXPECT_EQ(sets.lowInit.texts, (Lines{"PROZESS_FEHLER=0"}));
    EXPECT_EQ(sets.init.Size(), 1u);
    g_DebugMode_tiger = 0;
    g_HasLowInit_tiger = 0;
    for (int length : {0, 6}) {
        trace.bufferLength = length;
        // The call appends to the sets it is given, so each length needs empty ones.
        SectionLineSets_tiger fresh;
        EXPECT_EQ(ErrorOf([&] { AddErrorWordAndTraceSetup_tiger(fresh, &trace); }), 6);
    }
    trace.bufferLength = 7;
    SectionLineSets_tiger fresh;
    AddErrorWordAndTraceSetup_tiger(fresh, &trace);
    // Length 7 is accepted and gives (7 - 4) / 2 = 1, at the same index as the count in the INIT
    // set of the first test.
    EXPECT_EQ(fresh.init.texts[4], "@asm@k14 = 01;;\n");
}

TEST_F(TigerInstrumentation, TimingCodeNamesTheProcessRecord) {
    AddTimingCode_tiger(sets, 4, 0);
    // The sizes fit records of 15 words indexed by process number: process 4 starts at 4 * 15 =
    // 60, and process 10 ends at word 164, the last of 165. Word 4, set in INIT, lies below the
    // first process's record at 15.
    EXPECT_EQ(sets.declarations.texts[0], "GLOBAL DATA[250][165] AS INTEGER AT DM_LOCAL");
    EXPECT_EQ(Head(sets.init, 4),
              (Lines{"@FIRSTTIME = 0", "@TIMER_INFO_POINTER = GLOBAL_ADR_POINTER(DATA[250][60])",
                     "DATA[250][4] = 012010000H", "A=1"}));
    EXPECT_EQ(sets.init.texts.back(), "FREEREGISTER(XR16)");
    EXPECT_EQ(sets.event.texts[0], "@STARTTIME = READ_TIMER()");
    const Lines& e = sets.event.texts;
    EXPECT_NE(std::find(e.begin(), e.end(), "@asm@COMP(R16,R18);;"), e.end());
    EXPECT_NE(std::find(e.begin(), e.end(), "@asm@IF NXALE, JUMP MASPRUNGTIMERHELP_5(NP);;\n"), e.end());
    EXPECT_EQ(e.back(), "FREEREGISTER(XR18)");

    // External events: no first-pass test, the latched event counted.
    SectionLineSets_tiger external;
    g_HighPriorityProcess = 0;
    AddTimingCode_tiger(external, 2, 1);
    const Lines& x = external.event.texts;
    EXPECT_EQ(std::find(x.begin(), x.end(), "@asm@IF XAEQ, JUMP MASPRUNGTIMERHELP_1(NP);;\n"), x.end());
    EXPECT_NE(std::find(x.begin(), x.end(), "@asm@IF NXSEQ;do, XR1= INC R1;;\n"), x.end());
    // The low-priority timing blocks read through K16, so INIT locks it. This set has no user
    // line, so the lock stands where the first set has A=1.
    EXPECT_EQ(external.init.texts[3], "LOCKREGISTER(K16)");

    // Processes beyond 10 would write past DATA 250.
    for (int n : {11, 15}) {
        SectionLineSets_tiger more;
        EXPECT_EQ(ErrorOf([&] { AddTimingCode_tiger(more, n, 0); }), 6);
    }
}

TEST_F(TigerInstrumentation, TimingBlocksByPriorityAndSource) {
    struct Case {
        int source;
        bool high;
        size_t lines;
        const char* nine;
    };
    // Only a high-priority process with an external event gets no blocks; at low priority the
    // source makes no difference. The ninth line shows the pointer register, K1 or K16.
    for (const Case& c :
         {Case{0, true, 17, "XR16= [K1 + 6];; //@INTERN@LESEN@INTERNE_BANK\n"}, Case{1, true, 0, ""},
          Case{0, false, 12, "XR0=[K16 + 6];; //@INTERN@LESEN@INTERNE_BANK\n"},
          Case{1, false, 12, "XR0=[K16 + 6];; //@INTERN@LESEN@INTERNE_BANK\n"}}) {
        Lines out;
        EmitTimingBlocks_tiger(out, c.source, c.high);
        ASSERT_EQ(out.size(), c.lines);
        // An empty result has no ninth line to index.
        if (c.lines) {
            EXPECT_EQ(out[8], c.nine);
        }
    }
}

TEST_F(TigerInstrumentation, ValueRecordsTraceTheStoredRegister) {
    struct Case {
        const char* code;
        int line, file;
        Lines record;
    };
    const std::vector<Case> cases = {
        {"XR5 = [J29 + 4];;\n[J29 + @ILN@2@A] = XR5;;\n",
         10,
         0,
         {"K14 = K14 - 1;;\n", "IF NKLE;do, [K15 += 2] = XR5 ;;\n", "K13 = 0a ;;\n", "K14 = K14 - 1;;\n",
          "IF NKLE;do, [K15 += 2] = k13;;\n"}},
        {"L[J29 + @ILN@2@A] = XR1:0;;\n",
         255,
         0,
         {"K14 = K14 - 1;;\n", "IF NKLE;do, L[K15 += 2] = XR1:0 ;;\n", "K13 = 0ff ;;\n", "K14 = K14 - 1;;\n",
          "IF NKLE;do, [K15 += 2] = k13;;\n"}},
        {"Q[J29 + @ILN@2@A] = XR3:0;;\n",
         3,
         0,
         {"K14 = K14 - 1;;\n", "IF NKLE;do, [K15 += 2] = XR0 ;;\n", "K13 = 03 ;;\n", "K14 = K14 - 1;;\n",
          "IF NKLE;do, [K15 += 2] = k13;;\n"}},
        {"[J29 + @ILN@2@A] = 5;;\n", 3, 0, {}},
        {"[J29 + @ILN@2@A] = XR5;;\n", 3, 1, {}},
        {"[J29 + @ILN@2@A] = XR5;;\n", 0, 0, {}},
    };
    for (const Case& c : cases) {
        Lines stream;
        EmitValueTraceRecord_tiger(c.code, c.line, c.file, stream);
        EXPECT_EQ(stream, c.record) << c.code;
    }
    g_HighPriorityProcess = 0;
    Lines low;
    EmitValueTraceRecord_tiger("[J29 + 1] = J4;;\n", 9, 0, low);
    EXPECT_EQ(low, (Lines{"K26 = K26 - 1;;\n", "IF NKLE;do, [K27 += 2] = J4 ;;\n", "K25 = 09 ;;\n",
                          "K26 = K26 - 1;;\n", "IF NKLE;do, [K27 += 2] = k25;;\n"}));
}

TEST_F(TigerInstrumentation, ConditionAndLoopEndRecords) {
    Lines own, current;
    // The two streams differ in the value recorded, 1 in the first and 0 in the second. The line
    // number ends in a single semicolon here, unlike in value records, which lets a search tell
    // the two apart.
    EmitConditionTraceRecords_tiger("01a", own, current);
    EXPECT_EQ(own, (Lines{"K13 = 1;;\n", "K14 = K14 - 1;;\n", "IF NKLE;do, L[K15 += 2] = K13 ;;\n",
                          "K13 = 01a ;\n", "K14 = K14 - 1;;\n", "IF NKLE;do, L[K15 += 2] = K13 ;;\n"}));
    EXPECT_EQ(current[0], "K13 = 0;;\n");
    EXPECT_EQ(current.size(), 6u);
    g_HighPriorityProcess = 0;
    Lines loop;
    EmitLoopEndTraceRecord_tiger("014", loop);
    // The line number is written twice, so a loop end uses up two counts like the other records.
    EXPECT_EQ(loop, (Lines{"K26 = K26 - 1;;\n", "K25 = 014 ;;\n", "IF NKLE;do, L[K27 += 2] = K25 ;;\n",
                           "K26 = K26 - 1;;\n", "IF NKLE;do, L[K27 += 2] = K25 ;;\n"}));
}

TEST_F(TigerInstrumentation, ATracedBuildCarriesTheSetupCode) {
    settings.traceSettings = &trace;
    ASSERT_EQ(Build("INIT:\nEVENT:\n", 1, 0, 0), 0);
    const auto init = IndexOf("@INITPOINTER:\n");
    ASSERT_NE(init, std::string::npos);
    bool found = false;
    // A prefix test, because the element may hold more text after this instruction.
    for (size_t i = init; i < g_AsmLines_tiger.size() && !found; ++i)
        found = g_AsmLines_tiger[i].rfind("K27 = [j31 + 10022d];;", 0) == 0;
    EXPECT_TRUE(found);
    // The build writes the line of EVENT back into the caller's trace settings.
    EXPECT_EQ(trace.eventLine, 2);
}

TEST_F(TigerInstrumentation, WithoutTheTimingAnalyserData250IsTheProgramsOwn) {
    settings.timingAnalyser = 0;
    // With the analyser on, the generated declarations claim DATA 250 themselves, with 165 words.
    ASSERT_EQ(Build("GLOBAL DATA[250][10] AS INTEGER\nEVENT:\n"), 0);
    EXPECT_FALSE(Has("MASPRUNGTIMERHELP_1:\n"));
    for (const std::string& line : g_AsmLines_tiger)
        EXPECT_EQ(line.find("TIMER_INFO_POINTER"), std::string::npos) << line;
}

TEST_F(TigerInstrumentation, TimingBlocksFollowTheEventCode) {
    settings.timingAnalyser = 1;
    Build("EVENT:\n", 4, 0, 1);
    const size_t block = IndexOf("MASPRUNGTIMERHELP_1:\n");
    ASSERT_NE(block, std::string::npos);
    EXPECT_LT(IndexOf("MAINTENDE:\n"), block);
    EXPECT_LT(block, IndexOf("@FINISHPOINTER:\n"));
    EXPECT_TRUE(Has("MASPRUNGTIMERHELP_5:\n"));
}

TEST_F(TigerInstrumentation, TracedLinesGetTheirRecords) {
    settings.traceSettings = &trace;
    ASSERT_EQ(
        Build("DIM A AS INTEGER\nDIM I AS INTEGER\nEVENT:\n?A = A + 1\n?IF (A > 10) THEN\nA = 0\nENDIF\n"
              "FOR I = 1 TO 3\n?A = A + I\nNEXT I\nFOR I = 1 TO 2\nNEXT I\nDO\n?A = 1\nUNTIL (A = 1)\n"),
        0);
    // Counts occurrences inside elements, since one element can hold several lines of assembly.
    auto count = [](const std::string& line) {
        int n = 0;
        for (const std::string& element : g_AsmLines_tiger)
            for (size_t at = element.find(line); at != std::string::npos; at = element.find(line, at + 1))
                ++n;
        return n;
    };
    // Value records of lines 4 and 9, both condition records of line 5,
    // the loop-variable record of line 8 and the loop end of line 10; the
    // loop without a trace point has neither.
    for (const char* record : {"K13 = 04 ;;\n", "K13 = 08 ;;\n", "K13 = 09 ;;\n"})
        EXPECT_EQ(count(record), 1) << record;
    EXPECT_EQ(count("K13 = 05 ;\n"), 2);
    EXPECT_EQ(count("K13 = 0a ;;\n"), 1);
    EXPECT_EQ(count("K13 = 0f ;;\n"), 1);
    EXPECT_EQ(count("K13 = 0b ;;\n") + count("K13 = 0c ;;\n"), 0);
    // The loop end comes before the NEXT's code.
    const size_t end = IndexOf("K13 = 0a ;;\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(g_AsmLines_tiger[end - 1], "K14 = K14 - 1;;\n");
    EXPECT_EQ(g_AsmLines_tiger[end + 1], "IF NKLE;do, L[K15 += 2] = K13 ;;\n");
}

} // namespace
