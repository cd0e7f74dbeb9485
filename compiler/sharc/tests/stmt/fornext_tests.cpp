// FOR ... NEXT: the loop head, the increment and test at NEXT, the errors.
#include "sharc/tests/stmt/stmt_fixture.h"

#include "port.h"
#include "sharc/tests/support/sharc_text_machine.h"

namespace {

// Checks FOR and NEXT as a pair that works through g_ForNextStack: FOR emits the start value and
// the loop label and pushes variable, limit and step as text, and NEXT pops that entry and emits
// increment, comparison and jump back. FOR therefore has to be generated before its NEXT. Some
// tests compare parts of the text, and one runs the generated code on a text machine and compares
// sums.
class ForNextTest : public StmtTest {};

TEST_F(ForNextTest, CountsUpToTheEndValue) {
    DeclareInt("I");
    DeclareInt("N");
    const std::string head = Gen<CForTo_adsp>("FOR I = 1 TO N + 1");
    EXPECT_TRUE(EndsWith(head, "MASPRUNGINTERN0:;\n")) << head;
    ASSERT_EQ(g_ForNextStack.size(), 1u);
    EXPECT_EQ(g_ForNextStack[0]->m_Variable, "I");
    // The limit stays source text and is compiled again at NEXT, so it is evaluated on each pass
    // and a change of N inside the loop moves the end.
    EXPECT_EQ(g_ForNextStack[0]->m_Limit, "N + 1");
    EXPECT_EQ(g_ForNextStack[0]->m_Step, "1");
    EXPECT_TRUE(PoolIsEmpty());
    // The name after NEXT is not compared with the loop variable: NEXT J closes the loop over I.
    const std::string next = Gen<CNext_adsp>("NEXT J");
    EXPECT_NE(next.find("R0 = R0 + 1 ;\n"), std::string::npos) << next;
    // R0 holds the counter during the comparison, so the limit has to be compiled into R1 with R0
    // reserved.
    EXPECT_TRUE(
        EndsWith(next, Int("N + 1", "R1", {"R0"}) + "comp( R0 , R1 ) ;\nif LE jump (PC,MASPRUNGINTERN0);\n"))
        << next;
    EXPECT_TRUE(g_ForNextStack.empty());
    EXPECT_TRUE(PoolIsEmpty());
}

TEST_F(ForNextTest, StepsOtherThanOne) {
    DeclareInt("I");
    struct {
        const char* line;
        // The step is kept as written, without leading blanks. "(1)" is therefore not the plain
        // "1" and takes the general addition R1 + R0 instead of R0 + 1.
        const char* step;
        const char* test;
    } cases[] = {
        {"FOR I = 1 TO 10 STEP 2", "2", "if LE jump (PC,"},
        {"FOR I = 1 TO 10 STEP  (1)", "(1)", "if LE jump (PC,"},
        {"FOR I = 10 TO 1 STEP -1", "-1", "if GE jump (PC,"}, // counts down until it passes 1
    };
    for (const auto& c : cases) {
        Gen<CForTo_adsp>(c.line);
        ASSERT_EQ(g_ForNextStack.back()->m_Step, c.step);
        const std::string next = Gen<CNext_adsp>("NEXT");
        EXPECT_NE(next.find("R0 = R1 + R0;\n"), std::string::npos) << c.line << "\n" << next;
        EXPECT_NE(next.find(c.test), std::string::npos) << c.line;
    }
}

// The loop run on the text machine: the sum of the values the variable took.
TEST_F(ForNextTest, LoopsCountInTheDirectionOfTheirStep) {
    DeclareInt("I");
    DeclareInt("S");
    DeclareInt("N");
    // A sum shows both direction and last pass: 10 TO 1 STEP -3 adds 10 + 7 + 4 + 1 = 22, and -5
    // TO 5 by 5 adds -5 + 0 + 5 = 0. With STEP N the sign is known only at run time. The test sits
    // at NEXT, so a loop that starts past its end still runs once.
    const struct {
        const char* range;
        int32_t n; // the run-time step N
        uint32_t sum;
    } cases[] = {
        {"10 TO 1 STEP -3", 0, 22},    {"10 TO 1 STEP - 3", 0, 22}, {"10 TO 1 STEP (-3)", 0, 22},
        {"10 TO 1 STEP -03", 0, 22},   {"10 TO 1 STEP -1", 0, 55},  {"10 TO 1 STEP 2-3", 0, 55},
        {"1 TO 10 STEP 3", 0, 22},     {"1 TO 10", 0, 55},          {"1 TO 10 STEP (1)", 0, 55},
        {"10 TO 1 STEP N", -3, 22},    {"10 TO 1 STEP N", -1, 55},  {"1 TO 10 STEP N", 3, 22},
        {"1 TO 10 STEP N * 1", 1, 55}, {"-5 TO 5 STEP N", 5, 0},    {"5 TO -5 STEP N", -5, 0},
        {"10 TO 1 STEP N", 1, 10}, // counts up past the end: one pass
    };
    for (const auto& c : cases) {
        // Clears what a failed earlier case may have left, so that NEXT closes this case's loop.
        ResetRegisterPool_adsp();
        g_ForNextStack.clear();
        // N is stored by plain assembly as its 32-bit pattern, FFFFFFFD for -3, before the loop
        // reads it.
        std::vector<std::string> code = {"R0 = " + port::HexZero(static_cast<uint32_t>(c.n)) + ";\n",
                                         "DM(@ILN@LDN,I0) = R0;\n", Gen<Cgleicht_adsp>("S = 0")};
        code.push_back(Gen<CForTo_adsp>(std::string("FOR I = ") + c.range));
        code.push_back(Gen<Cgleicht_adsp>("S = S + I"));
        code.push_back(Gen<CNext_adsp>("NEXT I"));
        SharcTextMachine m;
        std::string unknown;
        ASSERT_TRUE(m.Load(code, unknown)) << c.range << ": " << unknown;
        ASSERT_TRUE(m.Run()) << c.range << ": the loop does not end";
        EXPECT_EQ(m.dm["@ILN@LDS"], c.sum) << c.range << " with N = " << c.n;
        EXPECT_TRUE(PoolIsEmpty()) << c.range;
    }
}

TEST_F(ForNextTest, MappedLoopVariableCountsInItsRegister) {
    DeclareInt("I");
    MapVariableToRegister_adsp("I", "R3");
    Gen<CForTo_adsp>("FOR I = 0 TO 5");
    const std::string next = Gen<CNext_adsp>("NEXT");
    // R3 is the variable itself, so it is counted in place and the limit can use R0. It must stay
    // reserved after NEXT, because the binding outlives the loop.
    EXPECT_NE(next.find("R3 = R3 + 1 ;\n"), std::string::npos) << next;
    EXPECT_NE(next.find("comp( R3 , R0 ) ;\n"), std::string::npos) << next;
    EXPECT_FALSE(IsRegisterFree_adsp("R3"));
}

TEST_F(ForNextTest, TracedLoopWritesVariableAndLineNumber) {
    DeclareInt("I");
    g_TraceEnabled = 1;
    g_TraceThisLoop = 1;
    g_CurrentLineNumber = 26;
    const std::string head = Gen<CForTo_adsp>("FOR I = 1 TO 3");
    const std::string tail = "MASPRUNGINTERN0:;\nR9 = R9 - 1;\n" + Int("I", "R0") +
                             "IF GT DM(I4,M4) = R0;\nR0 = 01a ;\nR9 = R9 - 1;\nIF GT DM(I4,M4) = R0;\n";
    EXPECT_TRUE(EndsWith(head, tail)) << head;
    // g_TraceEnabled is still on; this flag alone decides about the loop's trace code.
    g_TraceThisLoop = 0;
    EXPECT_TRUE(EndsWith(Gen<CForTo_adsp>("FOR I = 1 TO 3"), "MASPRUNGINTERN1:;\n"));
}

TEST_F(ForNextTest, Errors) {
    DeclareInt("I");
    DeclareFloat("X");
    // The map entry of G differs from a local integer's only in its prefix, @IGN for @ILN, and is
    // refused with 45 like the float X.
    g_VariableMap["G"] = "@IGN@LD@G";
    const struct {
        const char* line;
        int error;
    } cases[] = {
        {"FOR", 8},
        {"FOR I 1 TO 3", 8},
        {"FOR I = 1 TO", 8},
        {"FOR I =  TO 3", 8},
        {"FOR J = 1 TO 3", 5},
        {"FOR (J = 1 TO 3", 90},
        {"FOR X = 1 TO 3", 45},
        {"FOR G = 1 TO 3", 45},
        {"FOR I[2] = 1 TO 3", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf<CForTo_adsp>(c.line), c.error) << c.line;
    // Each failed FOR opens an empty loop, which its NEXT closes without a
    // second error about the block.
    EXPECT_EQ(g_ForNextStack.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(ErrorOf<CNext_adsp>("NEXT I"), 0);
    EXPECT_TRUE(g_ForNextStack.empty());
    // With the stack empty a NEXT has no loop to close, which is error 20; an empty line is
    // refused earlier with 1.
    EXPECT_EQ(ErrorOf<CNext_adsp>("NEXT"), 20);
    EXPECT_EQ(ErrorOf<CNext_adsp>(""), 1);
}

} // namespace
