// Control-flow statements through whole TigerSHARC builds: open blocks at a
// section's end, the folded THEN branch, nested SELECTs and the loop tests.
#include "tiger/front/front_state.h"
#include "tiger/tests/front/front_fixture.h"

namespace {

// The tests build a short process and then look at the generated text in g_AsmLines_tiger or at
// the messages, so a build's results have to be read before the next one.
class TigerStatementBuilds : public TigerFront {
protected:
    // Counts occurrences, not elements, as one element may hold several instructions. A search
    // text that ends in ";;\n" also pins the end of the instruction line.
    static int Count(const std::string& part) {
        int n = 0;
        for (const std::string& element : g_AsmLines_tiger)
            for (size_t at = element.find(part); at != std::string::npos; at = element.find(part, at + 1))
                ++n;
        return n;
    }
    static const char* Declarations() { return "DIM A AS INTEGER\nDIM B AS INTEGER\nDIM I AS INTEGER\n"; }
};

TEST_F(TigerStatementBuilds, BlocksLeftOpenAreReportedAtTheSectionEnd) {
    struct Case {
        const char* body;
        int error;
    };
    // The last case leaves a FOR open in LOWINIT while INIT and EVENT still follow: the error has
    // to come from the end of its own section, and not be hidden by the later ones.
    for (const Case& c :
         {Case{"EVENT:\nSELECTCASE A\nCASE 1\nB = 1\n", 62}, Case{"EVENT:\nFOR I = 1 TO 2\n", 34},
          Case{"EVENT:\nIF (A = 1) THEN\n", 35}, Case{"EVENT:\nDO\n", 36},
          Case{"LOWINIT:\nFOR I = 1 TO 2\nINIT:\nB = 1\nEVENT:\n", 34}}) {
        EXPECT_EQ(Build(std::string(Declarations()) + c.body), c.error) << c.body;
    }
    // The counterpart: the same kinds of loop, properly closed, build without an error.
    EXPECT_EQ(Build(std::string(Declarations()) + "EVENT:\nFOR I = 1 TO 2\nNEXT I\nDO\nUNTIL (A = 1)\n"), 0);
}

// The transputers' register directives are unknown statements here, with the
// error of any other.
TEST_F(TigerStatementBuilds, AnotherChipsDirectiveIsAnUnknownStatement) {
    for (const char* line : {"NOSUCH_STATEMENT(1)", "FREE_REGISTER(1)", "MAP_REGISTER(1)"}) {
        Build(std::string(Declarations()) + "EVENT:\n" + line + "\n");
        std::vector<std::pair<int, int>> errors;
        for (const BuildMessage& m : messages.Messages())
            errors.push_back({m.lineNumber, m.errorNumber});
        // The whole list is compared, so a second message for the same statement fails too.
        EXPECT_EQ(errors, (std::vector<std::pair<int, int>>{{5, 8}})) << line;
    }
}

TEST_F(TigerStatementBuilds, OneAssignmentInAThenBranchIsFolded) {
    ASSERT_EQ(Build(std::string(Declarations()) +
                    "EVENT:\nIF (A = 1) THEN NOP\nIF (B = 1) THEN GOTO 10\nLABEL 10\n"),
              0);
    // The condition and the single statement share one instruction line, with no jump around the
    // branch. A GOTO goes further: its own jump to MA10 becomes the conditional instruction.
    EXPECT_EQ(Count("EQ;do, NOP;;\n"), 1);
    EXPECT_EQ(Count("EQ, JUMP MA10(NP);;\n"), 1);
    EXPECT_TRUE(Has("MA10:\n"));
}

TEST_F(TigerStatementBuilds, AnInnerSelectKeepsCjmp) {
    ASSERT_EQ(Build(std::string(Declarations()) +
                    "EVENT:\nSELECTCASE A\nCASE 0\nSELECTCASE B\nCASE 1\nA = 2\nENDSELECT\nCASE 2\nA = 3\n"
                    "ENDSELECT\n"),
              0);
    // The inner SELECTCASE stands inside CASE 0 of the outer one and needs CJMP for its own jump,
    // so the register is pushed on J30 once and popped once. Both selects still make their call,
    // hence two of CJMP_CALL.
    EXPECT_EQ(Count("[J30 += 4] = CJMP;;\n"), 1);
    EXPECT_EQ(Count("CJMP = [J30+ -4];;\n"), 1);
    EXPECT_EQ(Count("CJMP_CALL(NP);;\n"), 2);
    // Both tables stand in front of EVENT's code, the one of the last
    // ENDSELECT (the outer) first.
    const size_t second = IndexOf(".V_ALLIGN(4,C);;\n@ILA@C@CALL2[3];\n"
                                  "CONST_TABELLE(@ILA@C@CALL2[0],MASELECT2ENDE - MASELECT2START);;\n"
                                  "CONST_TABELLE(@ILA@C@CALL2[1],MASELECT2CASE1 - MASELECT2START);;\n"
                                  "CONST_TABELLE(@ILA@C@CALL2[2],MASELECT2ENDE - MASELECT2START);;\n");
    // Case 1 is the inner select's only case: entry 1 leads to it, while entries 0 and 2, the
    // values on either side, lead to the end.
    ASSERT_NE(second, std::string::npos);
    // The next check reads the element before this one, which index 0 would not have.
    ASSERT_GT(second, 0u);
    // A match of rfind at position 0 means that the element begins with this text.
    EXPECT_EQ(g_AsmLines_tiger[second - 1].rfind(".V_ALLIGN(4,C);;\n@ILA@C@CALL1[4];\n", 0), 0u);
    EXPECT_LT(second, IndexOf("@EVENTPOINTER:\n"));
}

TEST_F(TigerStatementBuilds, LoopsTestAtTheirEnd) {
    // The end value lies below the start value, yet no extra test in front of the loop is expected
    // in the text.
    ASSERT_EQ(Build(std::string(Declarations()) + "EVENT:\nFOR I = 5 TO 1\nB = B + 1\nNEXT I\n"), 0);
    // The head label, the body, then the one test that jumps back.
    EXPECT_EQ(Count("LE, jump MASPRUNGINTERN"), 1);
    EXPECT_EQ(Count(" + 1 ;;\n") + Count(" = INC "), 1);
}

TEST_F(TigerStatementBuilds, IncDecAndSteppedLoops) {
    // Where an operation can be written in more than one way, the counts of the spellings are
    // added up, so the checks hold whichever register kind the variable gets.
    ASSERT_EQ(Build(std::string(Declarations()) +
                    "DIM F AS FLOAT\nEVENT:\nINC A\nDEC B\nINC F\nFOR I = 10 TO 1 STEP -1\nNEXT I\n"
                    "FOR I = 1 TO 4 STEP 1\nNEXT I\n"),
              0);
    // INC A and the NEXT of the loop whose step is exactly 1.
    EXPECT_EQ(Count(" = INC R") + Count(" + 1;;\n") + Count(" + 1 ;;\n"), 2);
    // Only DEC B counts here: the loop with STEP -1 adds its step register and has no decrement of
    // its own.
    EXPECT_EQ(Count(" = DEC R") + Count(" - 1;;\n"), 1);
    // The float 1 and its addition.
    EXPECT_EQ(Count(" = 03f800000;;\n"), 1);
    // A loop with a step register adds it; the one counting up jumps back on
    // LE, the one counting down while the variable has not fallen below the end.
    EXPECT_EQ(Count("LE, jump MASPRUNGINTERN"), 1);
    EXPECT_EQ(Count("NJLT, jump MASPRUNGINTERN") + Count("NXALT, jump MASPRUNGINTERN"), 1);
}

TEST_F(TigerStatementBuilds, ProcessStatementsCallTheRunTimeSystem) {
    ASSERT_EQ(Build(std::string(Declarations()) + "EVENT:\nSTART_PROCESS A\nSTOP_PROCESS 3\nACTIVATE_PC\n"
                                                  "START_PROCESS_DELAYED 2, B\nUSER_TIMESTAMP 5, 1\nEND\n"),
              0);
    EXPECT_EQ(Count("CALL @CALL_ADDRESS@20(ABS)(NP);;\n"), 1);
    EXPECT_EQ(Count("CALL @CALL_ADDRESS@6(ABS);;\n"), 1);
    EXPECT_EQ(Count(" + @IGN@2@PROZESS0_RUNNING];;\n"), 1);
    EXPECT_EQ(Count("jump MAINTENDE(NP);;\n"), 1);
    // The build returns 0 although an error was reported: this error goes into the messages
    // without ending the build, so both values are checked.
    EXPECT_EQ(Build(std::string(Declarations()) + "EVENT:\nRESTART_PROCESS\n"), 0);
    EXPECT_EQ(messages.ErrorCount(), 1);
}

TEST_F(TigerStatementBuilds, AnErrorInsideAnIfOfACaseIsReportedOnce) {
    Build(std::string(Declarations()) + "EVENT:\nSELECTCASE A\nCASE 1\nIF (A = 1) THEN\nSTOP_PROCESS "
                                        "NOTHERE\nENDIF\nCASE 2\nBREAK\nENDSELECT\n");
    std::vector<std::pair<int, int>> errors;
    for (const BuildMessage& m : messages.Messages())
        errors.push_back({m.lineNumber, m.errorNumber});
    EXPECT_EQ(errors, (std::vector<std::pair<int, int>>{{8, 10}}));
}

TEST_F(TigerStatementBuilds, ConverterParameterTestsMakeNoCode) {
    const std::string head = std::string(Declarations()) + "DIM ARR[10] AS INTEGER\nEVENT:\n";
    ASSERT_EQ(Build(head), 0);
    // The length of the text without the test statements; the build with three valid ones has to
    // come out exactly as long.
    const size_t plain = g_AsmLines_tiger.size();
    ASSERT_EQ(
        Build(head +
              "AD_TEST_AD_PARA_ARRAY ARR\nAD_TEST_AD_PARA_L_VALUE ARR[2]\nAD_TEST_AD_PARA_NORMAL A + 1\n"),
        0);
    EXPECT_EQ(messages.ErrorCount(), 0);
    EXPECT_EQ(g_AsmLines_tiger.size(), plain);
    // Each statement gets a parameter of the wrong kind: a constant where a variable is needed, a
    // number where an array is needed, and an unknown name. Three errors in the order of the lines
    // show that the build carries on after each.
    Build(head + "AD_TEST_AD_PARA_L_VALUE 5\nAD_TEST_AD_PARA_ARRAY 7\nAD_TEST_AD_PARA_NORMAL NOTHERE\n");
    std::vector<int> errors;
    for (const BuildMessage& m : messages.Messages())
        errors.push_back(m.errorNumber);
    EXPECT_EQ(errors, (std::vector<int>{65, 66, 67}));
}

} // namespace
