// DO ... UNTIL and FOR ... NEXT: the loop heads, the tests at the end, and
// the lines each refuses.
#include "tiger/front/front_state.h"
#include "tiger/program.h"
#include "tiger/tests/stmt/stmt_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(TigerStatements, DoLoopsTestAtTheirEnd) {
    Walk({"DO", "NOP", "UNTIL (A = B)"});
    ASSERT_EQ(output.size(), 3u);
    // Cuts the trailing colon and newline, leaving the bare label that the jump in UNTIL must
    // name.
    const std::string head = output[0].substr(0, output[0].size() - 2);
    EXPECT_EQ(output[0], head + ":\n");
    EXPECT_NE(output[2].find("IF NXAEQ, JUMP " + head + " (NP);;\n"), std::string::npos) << output[2];
    EXPECT_EQ(Alloc().LoopDepth(), 0);

    // Constantly false: jump back always; constantly true: the body runs once.
    output.clear();
    g_CurrentSectionMemoryClass_tiger = 3;
    Walk({"DO", "DO", "UNTIL (1 = 2)", "UNTIL (3 = 3) trailing text"});
    // Four lines give three outputs, since the constantly true outer UNTIL adds none.
    ASSERT_EQ(output.size(), 3u);
    EXPECT_EQ(output[0].rfind(".C_ALLIGN(4);;\n", 0), 0u);
    // The alignment line is 15 characters long. Skipping it and dropping the final colon and
    // newline, 17 characters in all, leaves the inner label.
    const std::string inner = output[1].substr(15, output[1].size() - 17);
    EXPECT_EQ(output[2], "jump " + inner + "(NP);;\n");
    EXPECT_TRUE(g_DoLabelStack.empty());
}

TEST_F(TigerStatements, LoopLinesAreChecked) {
    CUntil_tiger until;
    CForTo_tiger loop;
    CNext_tiger next;
    g_VariableMap_tiger["G"] = "@IGN@2@G";
    g_VariableMap_tiger["E"] = "@ILA@2@E";
    struct Case {
        Ctocken_tiger* g;
        const char* line;
        int error;
    };
    // The first UNTIL is well formed and fails with 89 because no DO is open. The others break the
    // syntax or use a loop variable that is refused.
    const std::vector<Case> cases = {
        {&until, "UNTIL (A = B)", 89}, {&until, "UNTIL A = B", 39},
        {&until, "UNTIL (A = B", 11},  {&loop, "FOR G = 1 TO 5", 45},
        {&loop, "FOR E = 1 TO 5", 45}, {&loop, "FOR F = 1 TO 5", 45},
        {&loop, "FOR X = 1 TO 5", 5},  {&loop, "FOR (I) = 1 TO 5", 90},
        {&loop, "FOR I = TO 5", 8},    {&loop, "FOR I 1 TO 5", 8},
        {&loop, "FOR I = 1 5", 8},     {&loop, "FOR", 8},
        {&next, "NEXT I", 20},         {&next, "", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fails(*c.g, c.line), c.error) << c.line;
    // In a branch that never runs the loop statements touch nothing.
    g_SkipCodeGeneration_tiger = 1;
    // The same malformed lines must now all pass, so the skip flag has to be tested before any
    // parsing.
    for (const Case& c : cases)
        EXPECT_EQ(Fails(*c.g, c.line), -1) << c.line;
}

TEST_F(TigerStatements, AFailedNextDropsEveryOpenLoop) {
    CNext_tiger next;
    g_ForNextStack.push_back(std::make_unique<CForNext>("L1", "I", "10", "1"));
    // NEXT works on the back of the stack, so this entry is the one that fails, yet the sound
    // entry below it is dropped as well. The second NEXT then reports 20, the code for no open
    // loop.
    g_ForNextStack.push_back(std::make_unique<CForNext>("L2", "UNDECLARED", "10", "1"));
    EXPECT_NE(Fails(next, "NEXT"), -1);
    EXPECT_TRUE(g_ForNextStack.empty());
    EXPECT_EQ(Fails(next, "NEXT"), 20);
}

} // namespace
