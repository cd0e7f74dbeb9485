// IF, ELSE, ENDIF, DO and UNTIL on the instruction list: the side-buffer
// layout of ordinary IFs, constant IFs without code, the bookkeeping of
// faulty IFs and the errors; the layouts run on the ring machine.
#include "mibo/tests/stmt/statement_fixture.h"

namespace {

using MiboBlocks = StmtFixture_mibo;

struct BlockRow {
    Lines_mibo program;
    Lines_mibo code;
};

class MiboBlocksTable : public StmtFixture_mibo {
protected:
    void Check(const std::vector<BlockRow>& rows) {
        for (const BlockRow& r : rows) {
            Fresh();
            Record();
            EXPECT_EQ(Compile(r.program), r.code) << ::testing::PrintToString(r.program);
            EXPECT_TRUE(StacksEmpty()) << ::testing::PrintToString(r.program);
            EXPECT_EQ(g_SkipCodeGeneration_mibo, 0) << ::testing::PrintToString(r.program);
        }
    }
    static bool StacksEmpty() {
        return g_IfLabelStack.empty() && g_IfReturnBufferStack_mibo.empty() &&
               g_IfElseSeenStack_mibo.empty() && g_IfConstantStack_mibo.empty() && g_DoLabelStack.empty();
    }
};

TEST_F(MiboBlocksTable, OrdinaryIfsPutTheirThenBranchInASideBuffer) {
    const std::string cond[] = {"LDI @IGN@2@B", "LDI @IGN@2@A"};
    Check({
        // Condition jump, end label in line; branch label, body, jump back aside.
        {{"IF (A>B) THEN", "X = 1", "ENDIF", "Y = 2"},
         {cond[0], cond[1], "JG " + InternalLabel(0), InternalLabel(1) + ":", "<2>", "STI @IGN@2@Y", "|",
          InternalLabel(0) + ":", "<1>", "STI @IGN@2@X", "JMP " + InternalLabel(1)}},
        // The ELSE branch between condition and end label; ENDIF adds no jump.
        {{"IF (A>B) THEN", "X = 1", "ELSE", "X = 2", "ENDIF"},
         {cond[0], cond[1], "JG " + InternalLabel(0), "<2>", "STI @IGN@2@X", InternalLabel(1) + ":", "|",
          InternalLabel(0) + ":", "<1>", "STI @IGN@2@X", "JMP " + InternalLabel(1)}},
        // The inner IF's branch in a buffer of its own; its ENDIF returns to the outer buffer.
        {{"IF (A>B) THEN", "IF (A>B) THEN", "X = 1", "ENDIF", "Y = 1", "ENDIF"},
         {cond[0], cond[1], "JG " + InternalLabel(0), InternalLabel(1) + ":", "|", InternalLabel(0) + ":",
          cond[0], cond[1], "JG " + InternalLabel(2), InternalLabel(3) + ":", "<1>", "STI @IGN@2@Y",
          "JMP " + InternalLabel(1), "|", InternalLabel(2) + ":", "<1>", "STI @IGN@2@X",
          "JMP " + InternalLabel(3)}},
        // Blanks around the parts.
        {{"IF   ( A > B )  THEN  ", "ENDIF"},
         {cond[0], cond[1], "JG " + InternalLabel(0), InternalLabel(1) + ":", "|", InternalLabel(0) + ":",
          "NOP", "JMP " + InternalLabel(1)}},
    });
}

TEST_F(MiboBlocksTable, ConstantIfsEmitOnlyTheBranchThatRuns) {
    Check({
        {{"IF (1=2) THEN", "X = 1", "ENDIF"}, {}},
        {{"IF (1=1) THEN", "X = 1", "ENDIF"}, {"<1>", "STI @IGN@2@X"}},
        {{"IF (1=2) THEN", "X = 1", "ELSE", "X = 2", "ENDIF"}, {"<2>", "STI @IGN@2@X"}},
        {{"IF (1=1) THEN", "X = 1", "ELSE", "X = 2", "ENDIF"}, {"<1>", "STI @IGN@2@X"}},
        // A dead branch takes no jump and no NOP; its label stays for a GOTO elsewhere.
        {{"IF (1=2) THEN", "GOTO L1", "NOP", "LABEL L2", "ENDIF"}, {"MAL2:"}},
        // Blocks inside a dead branch emit nothing and stay balanced.
        {{"IF (1=2) THEN", "IF (A>B) THEN", "X = 1", "ELSE", "IF (1=1) THEN", "ENDIF", "ENDIF", "DO",
          "UNTIL (A>B)", "ELSE", "Y = 1", "ENDIF"},
         {"<1>", "STI @IGN@2@Y"}},
    });
}

TEST_F(MiboBlocksTable, DoUntilJumpsBackWhileTheConditionFails) {
    Check({
        {{"DO", "X = X + 1", "UNTIL (X>10)"},
         {InternalLabel(0) + ":", "<X+1>", "STI @IGN@2@X", "LDC 0a", "LDI @IGN@2@X",
          "JLE " + InternalLabel(0)}},
        {{"DO", "UNTIL (1=2)"}, {InternalLabel(0) + ":", "NOP", "JMP " + InternalLabel(0)}},
        {{"DO", "UNTIL (1=1)"}, {InternalLabel(0) + ":"}},
        {{"DO", "UNTIL (X>10) AND MORE"},
         {InternalLabel(0) + ":", "LDC 0a", "LDI @IGN@2@X", "JLE " + InternalLabel(0)}},
    });
}

TEST_F(MiboBlocks, TheLayoutsRunAsWritten) {
    struct Run {
        int32_t a;
        Lines_mibo program;
        int32_t x;
    };
    const Lines_mibo ifElse = {"X = 5", "IF (A>3) THEN", "X = 1", "ELSE", "X = 2", "ENDIF", "X = X * 10"};
    const Lines_mibo nested = {"X = 0", "IF (A>1) THEN", "X = X + 1", "IF (A>2) THEN", "X = X + 10",
                               "ENDIF", "X = X + 100",   "ENDIF",     "X = X + 1000"};
    const Run runs[] = {
        {4, ifElse, 10},   {3, ifElse, 20},   {1, nested, 1000},
        {2, nested, 1101}, {3, nested, 1111}, {3, {"X = 0", "DO", "X = X + A", "UNTIL (X>10)"}, 12},
    };
    for (const Run& r : runs) {
        Fresh();
        RingMachine_mibo m = Execute(Compile(r.program), {{"@IGN@2@A", r.a}});
        EXPECT_EQ(m.Load("@IGN@2@X"), r.x) << ::testing::PrintToString(r.program) << " A=" << r.a;
    }
}

TEST_F(MiboBlocks, Errors) {
    struct Case {
        Lines_mibo program;
        int error;
    };
    const Case cases[] = {
        {{"IF A>B THEN"}, 11},
        {{"IF (A>B)"}, 8},
        {{"IF (A>B) THAN"}, 8},
        {{"IF (A>B) THEN X = 1"}, 8}, // the driver splits a one-line IF first
        {{"IF X=(A+B) THEN"}, 37},    // the condition starts behind the first "("
        {{"ELSE"}, 24},
        {{"ENDIF"}, 24},
        {{"IF (A>B) THEN", "ELSE", "ELSE"}, 25},
        {{"UNTIL X>10"}, 39},
        {{"UNTIL (X>10)"}, 89},
        {{"DO", "UNTIL (X>10"}, 11},
        {{"DO", "UNTIL (X)"}, 37},
    };
    for (const Case& c : cases) {
        Fresh();
        EXPECT_EQ(ErrorIn(c.program), c.error) << ::testing::PrintToString(c.program);
    }
}

TEST_F(MiboBlocks, AFaultyIfStillOpensItsBlock) {
    for (const char* line : {"IF (A>B)", "IF (A>B) THAN", "IF (A=<B) THEN"}) {
        Fresh();
        EXPECT_NE(ErrorIn({line}), 0) << line;
        EXPECT_EQ(g_IfConstantStack_mibo, std::vector<int>{0}) << line;
        EXPECT_EQ(ErrorIn({"ELSE", "ENDIF"}), 0) << line;
        EXPECT_TRUE(g_IfConstantStack_mibo.empty() && g_IfLabelStack.empty()) << line;
    }
    // Without a ")" the IF opens nothing, and its ENDIF finds no IF.
    Fresh();
    EXPECT_EQ(ErrorIn({"IF (A>B THEN"}), 11);
    EXPECT_EQ(ErrorIn({"ENDIF"}), 24);
}

TEST_F(MiboBlocks, ConstantEntriesSwitchOnlyTheSkipFlag) {
    // True: the ELSE branch is suppressed, ENDIF compiles on.
    g_IfConstantStack_mibo = {-3};
    Statement("ELSE");
    EXPECT_EQ(g_SkipCodeGeneration_mibo, 1);
    Statement("ENDIF");
    EXPECT_EQ(g_SkipCodeGeneration_mibo, 0);
    // Met in a suppressed branch: the flag stays for the outer IF.
    g_IfConstantStack_mibo = {-2, -10};
    g_SkipCodeGeneration_mibo = 1;
    Statement("ELSE");
    Statement("ENDIF");
    EXPECT_EQ(g_SkipCodeGeneration_mibo, 1);
    EXPECT_EQ(g_IfConstantStack_mibo, (std::vector<int>{-2}));
    EXPECT_EQ(Written(), Lines_mibo{});
}

TEST_F(MiboBlocks, BookkeepingOutOfStep) {
    struct Case {
        std::vector<int> constants;
        int skip;
        const char* keyword;
        int error;
    };
    const Case cases[] = {
        {{-2}, 0, "ELSE", 1}, {{-3}, 1, "ELSE", 1}, {{-10}, 0, "ENDIF", 1}, {{-5}, 0, "ELSE", 1},
        {{0}, 1, "ENDIF", 1}, {{0}, 0, "ELSE", 25}, {{0}, 0, "ENDIF", 24},
    };
    for (const Case& c : cases) {
        Fresh();
        g_IfConstantStack_mibo = c.constants;
        g_SkipCodeGeneration_mibo = c.skip;
        EXPECT_EQ(ErrorOf([&] { Statement(c.keyword); }), c.error)
            << c.keyword << " after " << c.constants.back() << " skip " << c.skip;
    }
}

TEST_F(MiboBlocks, DoOpensALoopHead) {
    Statement("DO");
    Statement("DO");
    g_SkipCodeGeneration_mibo = 1;
    Statement("DO");
    EXPECT_EQ(g_DoLabelStack, (std::vector<std::string>{"MA_1_SPRUNGINTERN0", "MA_1_SPRUNGINTERN1"}));
    EXPECT_EQ(Written(), (Lines_mibo{"MA_1_SPRUNGINTERN0:", "MA_1_SPRUNGINTERN1:"}));
}

} // namespace
