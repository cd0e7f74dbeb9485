/*
 * Feeds GLOBAL and DIM lines to CompileDeclarations and checks what it leaves behind: the returned
 * lines, the name maps, the data table, or the error number thrown. These results live in globals
 * that outlast a call, so independent sources are separated by ResetTransputerState. Declare
 * defines the system variables before it compiles, and the processor code then decides the
 * prefixes and the limits that apply.
 */
#include "transputer/tests/transputer_fixture.h"

#include "transputer/front/declarations.h"
#include "transputer/front/system_variables.h"

#include "build_settings.h"

using namespace transputer;
using namespace transputer_test;

namespace {

class DeclarationTest : public TransputerTest {
protected:
    void SetUp() override {
        TransputerTest::SetUp();
        // The flag is a global that some tests raise to 1, so it is cleared on both sides of a
        // test and none depends on the order in which they run.
        transputer::g_DebugChecks = 0;
    }
    void TearDown() override {
        transputer::g_DebugChecks = 0;
        TransputerTest::TearDown();
    }
    // Output of the lines on a processor, after its system variables.
    StringArray Declare(StringArray lines, int processorCode = 800) {
        // The system variables must match the processor code handed to CompileDeclarations below;
        // 200 has its own set.
        if (processorCode == 200)
            DefineSystemVariablesT2(1);
        else
            DefineSystemVariables(1);
        DeclarationInput input{std::move(lines), {}, {}};
        StringArray output;
        CompileDeclarations(input, output, processorCode);
        return output;
    }
    int DeclareError(StringArray lines, int processorCode = 800) {
        return ErrorOf([&] { Declare(std::move(lines), processorCode); });
    }
    // Row 1 is the first structure declared. The access is through at(), so a row that was not
    // created throws and ends the test instead of reading past the table.
    const DataTableRow& Row(int k) { return g_DataTable.at(size_t(k)); }
};

TEST_F(DeclarationTest, DataStructures) {
    Declare({"GLOBAL  DATA[5][1000] AS LONG"});
    EXPECT_EQ(g_VariableMap.at("DATA[5]"), "IGDDATA[5]");
    EXPECT_EQ(g_DataStructCount, 1);
    EXPECT_EQ(Row(1).number, 5);
    EXPECT_EQ(Row(1).type, 4);
    // The count is the declared bound plus one: 1000 gives 1001.
    EXPECT_EQ(Row(1).elementCount, 1001);

    ResetTransputerState();
    Declare({"GLOBAL  DATA[5][1000] AS LONG"}, 200);
    EXPECT_EQ(g_VariableMap.at("DATA[5]"), "LGDDATA[5]");

    ResetTransputerState();
    // FIFO adds code: a length variable filled from the length table through the global heap
    // pointer, then a pointer variable.
    const StringArray fifo = Declare({"GLOBAL  DATA[3][100] AS SHORT AS FIFO"});
    EXPECT_EQ(g_VariableMap.at("DATA[3]"), "JGBDATA[3]");
    EXPECT_EQ(fifo, (StringArray{"ILNBUFFLAENGE_3\n", "\nldl ILNGLOBALHEAP\nldnl IGADATALAENGE[3]\n",
                                 "\nstl ILNBUFFLAENGE_3\n", "ILNBUFFPOINTER_3\n"}));
    EXPECT_EQ(g_VariableMap.at("BUFFPOINTER_3"), "ILNBUFFPOINTER_3");
    EXPECT_EQ(Row(1).elementCount, 101);

    ResetTransputerState();
    // A second dimension multiplies the count, 10 * 20 + 1 = 201, and is also kept as text under
    // the prefixed name. No lines are emitted.
    EXPECT_TRUE(Declare({"GLOBAL  DATA[2][10][20] AS FLOAT"}).empty());
    EXPECT_EQ(g_VariableMap.at("DATA[2]"), "KGTDATA[2]");
    EXPECT_EQ(g_DataTableDimensions.at("KGTDATA[2]"), "20");
    EXPECT_EQ(Row(1).elementCount, 201);

    ResetTransputerState();
    // A length given as PAR_n is stored as -n, without the plus one. The second source line
    // declares two structures, so DATA[7] lands in row 3.
    Declare({"GLOBAL  DATA[1][PAR_4] AS LONG", "GLOBAL  DATA[6][1], DATA[7][2] AS SHORT"});
    EXPECT_EQ(Row(1).elementCount, -4);
    EXPECT_EQ(Row(3).number, 7);
    EXPECT_EQ(g_DataStructCount, 3);

    // Debug mode: the length code for plain structures too.
    ResetTransputerState();
    transputer::g_DebugChecks = 1;
    EXPECT_EQ(Declare({"GLOBAL  DATA[4][10] AS SHORT"}).size(), 3u);
}

TEST_F(DeclarationTest, DeclarationErrorsCarryTheirLine) {
    const struct {
        StringArray lines;
        int code;
        int error;
    } cases[] = {
        {{"GLOBAL  DATA[1][PAR_4][3] AS LONG"}, 800, 8},
        {{"GLOBAL  DATA[1] AS LONG"}, 800, 12},
        {{"GLOBAL  X[1][10] AS LONG"}, 800, 8},
        {{"GLOBAL  DATA[1][10] AS INTEGER"}, 200, 19},
        {{"GLOBAL  DATA[1][10][5] AS SHORT"}, 200, 33},
        {{"GLOBAL  DATA[Q][10] AS SHORT"}, 800, 15},
        {{"GLOBAL  DATA[1][10] AS REAL"}, 800, 9},
        {{"GLOBAL  DATA[1][10] LONG"}, 800, 8},
        {{"X = 1"}, 800, 8},
        {{"DIM F AS FLOAT"}, 400, 17},
        {{"DIM M[4][8] AS LONG"}, 200, 33},
        {{"DIM X AS REAL"}, 800, 9},
        {{"DIM X INTEGER"}, 800, 8},
        {{"DIM A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T AS INTEGER"}, 800, 8},
    };
    for (const auto& c : cases) {
        ResetTransputerState();
        DefineSystemVariables(1);
        // The case is const, so its lines are copied and remain available for the comparisons
        // below. The 17 is the source line number that the exception has to carry.
        DeclarationInput input{c.lines, {17}, {0}};
        StringArray output;
        try {
            CompileDeclarations(input, output, c.code);
            ADD_FAILURE() << c.lines[0];
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, c.error) << c.lines[0];
            EXPECT_EQ(e.m_LineText, c.lines[0]);
            EXPECT_EQ(e.m_LineNumber, 17);
        }
        // The lines are consumed even when the compilation throws.
        EXPECT_TRUE(input.lines.empty());
    }
}

TEST_F(DeclarationTest, StructureLimits) {
    StringArray lines;
    for (int k = 1; k <= 20; ++k)
        lines.push_back("GLOBAL  DATA[" + std::to_string(k) + "][1] AS SHORT");
    // Declare works on its own copy of the lines, so the same twenty can be extended to 255 for
    // the next check.
    EXPECT_EQ(DeclareError(lines, 200), 32);
    ResetTransputerState();
    for (int k = 21; k <= 255; ++k)
        lines.push_back("GLOBAL  DATA[" + std::to_string(k) + "][1] AS SHORT");
    EXPECT_EQ(DeclareError(lines, 800), 31);
}

TEST_F(DeclarationTest, NumbersAndLengthsAProcessFileCannotHoldAreRefused) {
    // Numbers 1..65535 or PAR_1..PAR_100; lengths up to 32 bits, never wrapped.
    for (const char* line : {"GLOBAL  DATA[0][10] AS LONG", "GLOBAL  DATA[65536][10] AS LONG",
                             "GLOBAL  DATA[PAR_101][10] AS LONG", "GLOBAL  DATA[4294967297][10] AS LONG",
                             "GLOBAL  DATA[1][999999999999] AS LONG", "GLOBAL  DATA[1][2147483647] AS LONG",
                             "GLOBAL  DATA[1][PAR_101] AS LONG", "GLOBAL  DATA[1][100000][100000] AS FLOAT",
                             "GLOBAL  DATA[1][10][4294967295] AS FLOAT"}) {
        ResetTransputerState();
        // Wrapping would let some of these through: 4294967297 is 2^32 + 1 and would become 1.
        // 2147483647 is refused because its count, one higher, no longer fits a signed 32-bit
        // value.
        EXPECT_EQ(DeclareError({line}), 8) << line;
    }
    ResetTransputerState();
    // The largest values accepted: 2147483646 plus one is exactly the 32-bit maximum.
    Declare({"GLOBAL  DATA[65535][2147483646] AS LONG", "GLOBAL  DATA[PAR_100][PAR_100] AS LONG"});
    EXPECT_EQ(Row(1).elementCount, 2147483647);
    EXPECT_EQ(Row(2).number, -100);
    EXPECT_EQ(Row(2).elementCount, -100);
}

TEST_F(DeclarationTest, LocalVariables) {
    // Plain variables are cleared with "ldc 0", while arrays and NWTIME are only declared. A LONG
    // on processor 200 becomes two words, LU and LO, each cleared on its own.
    const struct {
        const char* line;
        int code;
        StringArray output;
    } cases[] = {
        {"DIM X, Y AS INTEGER", 800, {"ILNX", "\nldc 0\nstl ILNX", "ILNY", "\nldc 0\nstl ILNY"}},
        {"DIM NWTIME AS INTEGER", 800, {"ILNNWTIME"}},
        {"DIM ALTERHEAP AS LONG", 800, {"ILNALTERHEAP", "\nldc 0\nstl ILNALTERHEAP"}},
        {"DIM L AS LONG", 200, {"LLNLU", "\nldc 0\nstl LLNLU", "LLNLO", "\nldc 0\nstl LLNLO"}},
        {"DIM A[10] AS SHORT", 800, {"JLAA[10]"}},
        {"DIM M[4][8] AS INTEGER", 800, {"ILDM[4][8]"}},
        {"DIM X Y AS INTEGER", 800, {"ILNX", "\nldc 0\nstl ILNX"}},
        {"DIM A[] AS INTEGER", 800, {"ILAA[]"}},
        {"DIM F AS FLOAT", 450, {"KLNF", "\nldc 0\nstl KLNF"}},
    };
    for (const auto& c : cases) {
        ResetTransputerState();
        EXPECT_EQ(Declare({c.line}, c.code), c.output) << c.line;
    }
    ResetTransputerState();
    Declare({"DIM L AS LONG"}, 200);
    // The map holds the name without the U or O of the two words.
    EXPECT_EQ(g_VariableMap.at("L"), "LLNL");
    ResetTransputerState();
    Declare({"DIM M[4][8] AS INTEGER"});
    EXPECT_EQ(g_ArraySizes.at("M"), "8");
    // Array dimensions are recorded only while the debug checks are on.
    EXPECT_TRUE(g_ArrayDimensions.empty());
    ResetTransputerState();
    transputer::g_DebugChecks = 1;
    Declare({"DIM M[4][8] AS INTEGER", "DIM A[10] AS SHORT"});
    // M[4][8] is recorded as 24, which is 3 * 8, whereas the one-dimensional A[10] keeps its 10.
    EXPECT_EQ(g_ArrayDimensions.at("ILDM"), "24");
    EXPECT_EQ(g_ArrayDimensions.at("JLAA"), "10");
    // Empty brackets compile in the table above; with the debug checks still on they raise error
    // 13.
    EXPECT_EQ(DeclareError({"DIM A[] AS INTEGER"}), 13);
}

} // namespace
