// FOR and NEXT on the instruction list: the loop layout, the step's
// direction, the errors and the open-loop list; the loops run on the ring
// machine.
#include "mibo/tests/stmt/statement_fixture.h"

namespace {

using MiboLoops = StmtFixture_mibo;

Lines_mibo Join(std::initializer_list<Lines_mibo> parts) {
    Lines_mibo all;
    for (const Lines_mibo& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(MiboLoops, TheLoopTestsAtItsEnd) {
    const Lines_mibo head = {"<1>", "STI @ILN@2@I", InternalLabel(0) + ":"};
    const Lines_mibo addOne = {"<I>", "ADD 1", "STI @ILN@2@I"};
    auto test = [](const std::string& end, const char* jump, const std::string& label) {
        return Lines_mibo{"<I>", "<" + end + ">", std::string(jump) + " " + label};
    };
    struct Row {
        Lines_mibo program;
        Lines_mibo code;
    };
    const Row rows[] = {
        {{"FOR I = 1 TO 10", "X = 1", "NEXT"},
         Join({head, {"<1>", "STI @IGN@2@X"}, addOne, test("10", "JGE", InternalLabel(0))})},
        {{"FOR I = 1 TO 10 STEP 1", "NEXT"}, Join({head, addOne, test("10", "JGE", InternalLabel(0))})},
        // Another spelling of one is a step to load.
        {{"FOR I = 1 TO 10 STEP 01", "NEXT"},
         Join({head, {"<I>", "<01>", "ADD", "STI @ILN@2@I"}, test("10", "JGE", InternalLabel(0))})},
        // A negative constant counts down: on while the end is at or below I.
        {{"FOR I = 1 TO N + 1 STEP -1", "NEXT"},
         Join({head, {"<I>", "<-1>", "ADD", "STI @ILN@2@I"}, test("N + 1", "JLE", InternalLabel(0))})},
        {{"FOR I = 1 TO 0 STEP - 2", "NEXT"},
         Join({head, {"<I>", "<- 2>", "ADD", "STI @ILN@2@I"}, test("0", "JLE", InternalLabel(0))})},
        // Without a blank behind STEP it belongs to the end.
        {{"FOR I = 1 TO 5 STEP2", "NEXT"}, Join({head, addOne, test("5 STEP2", "JGE", InternalLabel(0))})},
        // NEXT closes the innermost loop whatever it names.
        {{"FOR I = 1 TO 2", "FOR LOCAL=1 TO 3", "NEXT I", "NEXT J"},
         Join({head,
               {"<1>", "ADDS @ISN@2@LOCAL", "STI", InternalLabel(1) + ":", "<LOCAL>", "ADD 1",
                "ADDS @ISN@2@LOCAL", "STI", "<LOCAL>", "<3>", "JGE " + InternalLabel(1)},
               addOne,
               test("2", "JGE", InternalLabel(0))})},
    };
    for (const Row& r : rows) {
        Fresh();
        Record();
        EXPECT_EQ(Compile(r.program), r.code) << ::testing::PrintToString(r.program);
        EXPECT_TRUE(g_ForNextStack.empty());
    }
}

TEST_F(MiboLoops, AStepKnownOnlyAtRunTimeIsTestedByItsSign) {
    // The optimiser takes the step for the sign test from the ring (UP2).
    EXPECT_EQ(Compile({"FOR I = 1 TO N STEP K", "NEXT"}), (Lines_mibo{"LDC 01",
                                                                      "STI @ILN@2@I",
                                                                      InternalLabel(0) + ":",
                                                                      "LDI @ILN@2@I",
                                                                      "LDI @ILN@2@K",
                                                                      "ADD",
                                                                      "STI @ILN@2@I",
                                                                      "NOP (UP2)",
                                                                      "LDC 00",
                                                                      "JG " + InternalLabel(1),
                                                                      "LDI @ILN@2@I",
                                                                      "LDI @ILN@2@N",
                                                                      "JGE " + InternalLabel(0),
                                                                      "NOP",
                                                                      "JMP " + InternalLabel(2),
                                                                      InternalLabel(1) + ":",
                                                                      "LDI @ILN@2@I",
                                                                      "LDI @ILN@2@N",
                                                                      "JLE " + InternalLabel(0),
                                                                      InternalLabel(2) + ":"}));
}

TEST_F(MiboLoops, LoopsRunUntilTheVariablePassesTheEnd) {
    struct Run {
        const char* loop;
        int32_t k, passes, last;
    };
    const Run runs[] = {
        {"FOR I = 1 TO 10", 0, 10, 11},          {"FOR I = 10 TO 1", 0, 1, 11},
        {"FOR I = 10 TO 1 STEP -1", 0, 10, 0},   {"FOR I = 1 TO 10 STEP -1", 0, 1, 0},
        {"FOR I = 0 TO -10 STEP -5", 0, 3, -15}, {"FOR I = 1 TO 10 STEP K", 3, 4, 13},
        {"FOR I = 10 TO 1 STEP K", -2, 5, 0},    {"FOR I = 1 TO 10 STEP K", -2, 1, -1},
        {"FOR I = 2 TO 2 STEP K", 0, 1, 3}, // the step is read anew at every pass
    };
    for (const Run& r : runs) {
        Fresh();
        Lines_mibo program = {"N = 0", r.loop, "N = N + 1", "NEXT"};
        if (r.k == 0 && std::string(r.loop).find('K') != std::string::npos)
            program = {"N = 0", r.loop, "N = N + 1", "K = 1", "NEXT"};
        RingMachine_mibo m = Execute(Compile(program), {{"@ILN@2@K", r.k}});
        EXPECT_EQ(m.Load("@ILN@2@N"), r.passes) << r.loop << " K=" << r.k;
        EXPECT_EQ(m.Load("@ILN@2@I"), r.last) << r.loop << " K=" << r.k;
    }
    Fresh();
    RingMachine_mibo m = Execute(
        Compile({"N = 0", "FOR I = 1 TO 3", "FOR J = 4 TO 1 STEP -1", "N = N + 1", "NEXT", "NEXT"}), {});
    EXPECT_EQ(m.Load("@ILN@2@N"), 12);
}

TEST_F(MiboLoops, Errors) {
    const std::pair<Lines_mibo, int> cases[] = {
        {{"FOR I=1TO 5"}, 8},
        {{"FOR"}, 8},
        {{"FOR I 1 TO 5"}, 8},
        {{"FOR I = TO 5"}, 8},
        {{"FOR I =  TO 5"}, 8},
        {{"FOR G = 1 TO 5"}, 45},
        {{"FOR P = 1 TO 5"}, 45},
        {{"FOR Q = 1 TO 5"}, 5},
        {{"FOR TABLE[1] = 1 TO 5"}, 5},
        {{"FOR (I) = 1 TO 5"}, 90},
        {{"NEXT"}, 20},
    };
    for (const auto& [program, error] : cases) {
        Fresh();
        EXPECT_EQ(ErrorIn(program), error) << ::testing::PrintToString(program);
        EXPECT_TRUE(g_ForNextStack.empty()) << ::testing::PrintToString(program);
    }
}

TEST_F(MiboLoops, AFaultyNextForgetsEveryOpenLoop) {
    EXPECT_EQ(ErrorIn({"FOR I = 1 TO 5", "FOR J = 1 TO 5 STEP2"}), 0);
    EXPECT_EQ(g_ForNextStack.size(), 2u);
    EXPECT_NE(ErrorIn({"NEXT"}), 0);
    EXPECT_TRUE(g_ForNextStack.empty());
    EXPECT_EQ(ErrorIn({"NEXT"}), 20);
}

TEST_F(MiboLoops, NothingInADeadBranch) {
    Record();
    g_SkipCodeGeneration_mibo = 1;
    EXPECT_EQ(Compile({"FOR I = 1 TO 10", "NEXT", "NEXT", "FOR Q"}), Lines_mibo{});
    EXPECT_TRUE(g_ForNextStack.empty());
}

} // namespace
