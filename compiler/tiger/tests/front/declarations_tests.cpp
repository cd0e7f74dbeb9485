// DIM and GLOBAL lines: symbols, declaration lines, addresses and records.
#include "tiger/front/front_state.h"
#include "tiger/program.h"
#include "tiger/state.h"
#include "tiger/tests/front/front_fixture.h"

#include "system_symbols.h"

namespace {

// Fixture that runs the declaration pass over a few lines and looks at what it leaves: declaration
// lines, symbol and address maps, and data records. Errors arrive in two ways. A bad DIM line is
// reported as a message and the pass goes on, so tests read Reported(); a bad GLOBAL line leaves
// the pass, so its number is what Declare returns. Symbols stay between calls until a test resets
// the compiler state.
class TigerDeclarations : public TigerFront {
protected:
    // Runs the declaration pass over `lines`; the error that left it, else 0.
    int Declare(std::vector<std::string> lines, int libraryMode = 0) {
        // System symbols are added only to an empty map, so a second call in the same test still
        // sees the names declared by the first.
        if (g_VariableMap_tiger.empty()) {
            SymbolMap_tiger system;
            DefineSystemSymbols_tiger(system, g_GlobalAddressMap_tiger, 1, 1, 0x6000);
            g_VariableMap_tiger.SetAll(system);
        }
        std::vector<int32_t> numbers(lines.size(), 7), files(lines.size(), 0);
        output.clear();
        messages.BeginBuild();
        const int error = ErrorOf(
            [&] { CompileDeclarations_tiger(lines, numbers, files, output, 1, 0x6000, libraryMode); });
        return error < 0 ? 0 : error;
    }
    // The number of the last message only; earlier ones have to be read from the list.
    int Reported() const { return messages.Messages().empty() ? 0 : messages.Messages().back().errorNumber; }
    std::vector<std::string> output;
};

TEST_F(TigerDeclarations, DimLines) {
    struct Case {
        const char* line;
        std::vector<std::string> output;
        int error;
    };
    // The last alignment line names the memory of the line itself: 2 by default, 0 for PM_LOCAL, E
    // for DRAM_EXTERN. An array adds one of its own, so B[10] brings the E line and S[20] gives E
    // twice. LOCATE writes no lines; 256 is accepted and 258, which is not a multiple of four, is
    // refused.
    const Case cases[] = {
        {"DIM A, B[10] AS LONG",
         {"@ILN@2A;\n", "@ILA@EB[10];\n", ".V_ALLIGN(4,E);;\n", ".V_ALLIGN(4,2);;\n"},
         0},
        {"DIM X AS FLOAT", {"@FLN@2X;\n", ".V_ALLIGN(4,2);;\n"}, 0},
        {"DIM Y AS FLOAT40 AT PM_LOCAL", {"@FLN@0Y;\n", ".V_ALLIGN(4,0);;\n"}, 0},
        {"DIM X AS LONG AT DM_LOCAL", {"@ILN@2X;\n", ".V_ALLIGN(4,2);;\n"}, 0},
        {"DIM S[20] AS STRING AT DRAM_EXTERN",
         {"@SLA@ES[20];\n", ".V_ALLIGN(4,E);;\n", ".V_ALLIGN(4,E);;\n"},
         0},
        {"DIM X[100] AS LONG LOCATE 256", {}, 0},
        {"DIM S AS STRING", {}, 12},
        {"DIM X AT DM_LOCAL AS LONG", {}, 8},
        {"DIM X, Y AS LONG LOCATE 256", {}, 8},
        {"DIM X[100] AS LONG LOCATE 258", {}, 8},
        {"DIM X AS LONG AT SOMEWHERE", {}, 8},
        {"DIM X AS LONG EXTRA", {}, 8},
        {"DIM X LONG", {}, 8},
        {"DIM D AS DOUBLE", {}, 9},
        {"DIM A[5][5] AS LONG", {}, 85},
        // More names than the line table holds.
        {"DIM A1, A2, A3, A4, A5, A6, A7, A8, A9, A10, A11, A12, A13, A14, A15, A16, A17, A18, A19, A20 AS "
         "LONG",
         {},
         8},
    };
    for (const Case& c : cases) {
        // The cases reuse names such as X and S, so each starts without the symbols of the one
        // before.
        ResetCompilerState_tiger();
        EXPECT_EQ(Declare({c.line}), 0) << c.line; // a DIM error is reported, the pass returns
        EXPECT_EQ(Reported(), c.error) << c.line;
        if (!c.error) {
            EXPECT_EQ(output, c.output) << c.line;
        }
    }
    ResetCompilerState_tiger();
    // Nineteen names still fit, one fewer than the refused case above.
    Declare(
        {"DIM A1, A2, A3, A4, A5, A6, A7, A8, A9, A10, A11, A12, A13, A14, A15, A16, A17, A18, A19 AS LONG"});
    EXPECT_EQ(Reported(), 0);
    EXPECT_EQ(g_VariableMap_tiger["A19"], "@ILN@2A19");
}

TEST_F(TigerDeclarations, LocateAddressesAndDebugSizes) {
    Declare({"DIM X[100] AS LONG LOCATE 256", "DIM Z[4] AS LONG LOCATE 0"});
    EXPECT_TRUE(output.empty());
    EXPECT_EQ(g_VariableMap_tiger["X"], "@IGA@AX");
    // The map holds the address less one, in hex: 256 - 1 = 255 is 0ff, and 0 - 1 wraps to
    // 0ffffffff.
    EXPECT_EQ(g_GlobalAddressMap_tiger["@IGA@AX"], "0ff");
    EXPECT_EQ(g_GlobalAddressMap_tiger["@IGA@AZ"], "0ffffffff");

    const int debug = g_DebugMode_tiger;
    g_DebugMode_tiger = 1;
    Declare({"DIM S[20] AS STRING", "DIM B[N] AS LONG"});
    // Put back before the checks, so the Declare calls further down run in the earlier mode.
    g_DebugMode_tiger = debug;
    // The string array is recorded with two more than declared: 20 + 2 = 22.
    EXPECT_EQ(g_ArrayDimensions_tiger["@SLA@ES"], "22");
    // B[N] is reported (84) and declared as written.
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages()[0].errorNumber, 84);
    EXPECT_EQ(messages.Messages()[0].lineNumber, 7);
    EXPECT_NE(std::find(output.begin(), output.end(), "@ILA@EB[N];\n"), output.end());

    // A name with an operator is reported and declared with the others.
    Declare({"DIM A.B, C AS LONG"});
    EXPECT_EQ(Reported(), 97);
    EXPECT_EQ(g_VariableMap_tiger["C"], "@ILN@2C");

    Declare({"DIM N AS INTEGER AT REGISTER"});
    EXPECT_EQ(messages.Messages().back().kind, BuildMessage::Warning);
    // AT REGISTER only warns; the variable is declared in memory 2 like one without AT.
    EXPECT_EQ(g_VariableMap_tiger["N"], "@ILN@2N");

    // In library mode the tags change from L to S and the alignment names T or S. DM_LOCAL,
    // accepted in a normal build, is refused below with error 8.
    Declare({"DIM A AS LONG AT STACK1", "DIM B[10] AS LONG"}, 1);
    EXPECT_EQ(output, (std::vector<std::string>{"@ISN@1A;\n", ".V_ALLIGN(4,T);;\n", "@ISA@2B[10];\n",
                                                ".V_ALLIGN(4,S);;\n", ".V_ALLIGN(4,S);;\n"}));
    Declare({"DIM A AS LONG AT DM_LOCAL"}, 1);
    EXPECT_EQ(Reported(), 8);
}

TEST_F(TigerDeclarations, GlobalLinesAndTheDataTable) {
    // AT may stand before or after AS here, as DATA[9] and DATA[2] show; a DIM line refuses AT
    // before AS.
    EXPECT_EQ(Declare({"GLOBAL DATA[3][100] AS FLOAT AS FIFO", "GLOBAL DATA[4][10][20] AS INTEGER",
                       "GLOBAL DATA[2][500] AS LONG AT DM_LOCAL", "GLOBAL DATA[9][10] AT PM_LOCAL AS LONG",
                       "GLOBAL DATA[6][100] AS STRING", "GLOBAL DATA[7][100] AS INT64"}),
              0);
    EXPECT_TRUE(output.empty());
    // The third tag letter follows the form: B for a FIFO, T for two dimensions, D otherwise.
    EXPECT_EQ(g_VariableMap_tiger["DATA[3]"], "@FGB@E@DATA[3]");
    EXPECT_EQ(g_VariableMap_tiger["DATA[4]"], "@IGT@E@DATA[4]");
    EXPECT_EQ(g_DataTableDimensions_tiger["DATA[4]"], "20");
    EXPECT_EQ(g_VariableMap_tiger["DATA[2]"], "@IGD@2@DATA[2]");
    EXPECT_EQ(g_VariableMap_tiger["DATA[9]"], "@IGD@0@DATA[9]");
    EXPECT_EQ(g_VariableMap_tiger["DATA[6]"], "@SGD@E@DATA[6]");
    ASSERT_EQ(g_DataStructCount_tiger, 6);
    // The third value is the size with its extra elements: FIFO 100 + 4 = 104, two dimensions 10 *
    // 20 + 1 = 201, string 100 + 3 = 103, the others one more than declared. Records start at
    // index 1 of the table.
    const DataStructRecord_tiger expected[] = {{3, 5, 104, 3, 1}, {4, 3, 201, 3, 0}, {2, 4, 501, 2, 0},
                                               {9, 4, 11, 0, 0},  {6, 3, 103, 3, 0}, {7, 7, 101, 3, 0}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g_DataStructTable_tiger[static_cast<size_t>(i + 1)], expected[i]) << i;

    struct Case {
        const char* line;
        int error;
    };
    // There is no reset before these cases: DATA[2] is refused with 112 because the lines above
    // have already declared it.
    for (const Case c :
         {Case{"GLOBAL DATA[2][50] AS LONG", 112}, Case{"GLOBAL DATA[5][100] AS SHORT", 54},
          Case{"GLOBAL DATA[5][100] AS STRING AS FIFO", 54},
          Case{"GLOBAL DATA[5][10][10] AS LONG AS FIFO", 8}, Case{"GLOBAL DATA[5][100] AS DOUBLE", 9},
          Case{"GLOBAL FOO[1][10] AS LONG", 8}, Case{"GLOBAL DATA[8][N] AS LONG", 8},
          Case{"GLOBAL DATA[5] AS LONG", 12}, Case{"GLOBAL DATA[5][10 AS LONG", 13},
          Case{"GLOBAL DATA[5][10] AT SOMEWHERE AS LONG", 8}, Case{"PRINT X", 8}}) {
        EXPECT_EQ(Declare({c.line}), c.error) << c.line;
    }
    // More names than the line table holds.
    std::string twenty = "GLOBAL DATA[20][1]";
    // Twenty names in all, DATA[20] to DATA[39], one more than the nineteen that fit.
    for (int n = 21; n < 40; ++n)
        twenty += ", DATA[" + std::to_string(n) + "][1]";
    EXPECT_EQ(Declare({twenty + " AS LONG"}), 8);
}

TEST_F(TigerDeclarations, NumbersAndSizesTheImageCannotHoldAreRefused) {
    struct Case {
        const char* line;
        int error;
    };
    // Numbers run from 1 to 32767. A size has to hold with its extra elements: 2147483647 + 3 for
    // a string passes the 32-bit limit, and so does 100000 * 100000 before anything is added.
    for (const Case c :
         {Case{"GLOBAL DATA[0][10] AS LONG", 8}, Case{"GLOBAL DATA[32768][10] AS LONG", 8},
          Case{"GLOBAL DATA[5][99999999999] AS LONG", 8}, Case{"GLOBAL DATA[5][2147483647] AS STRING", 8},
          Case{"GLOBAL DATA[5][2147483640] AS LONG AS FIFO", 8},
          Case{"GLOBAL DATA[5][100000][100000] AS FLOAT", 8}, Case{"GLOBAL DATA[5][10][-3] AS LONG", 8},
          Case{"GLOBAL DATA[32767][10] AS LONG", 0}, Case{"GLOBAL DATA[5][2000000000] AS LONG AS FIFO", 0}}) {
        ResetCompilerState_tiger();
        EXPECT_EQ(Declare({c.line}), c.error) << c.line;
    }
    // Reads the record of the last case, since each case resets the state: 2000000000 + 4 for the
    // FIFO. A case added after it would change this value.
    EXPECT_EQ(g_DataStructTable_tiger[1].size, 2000000004);
}

TEST_F(TigerDeclarations, TheTwoHundredFiftyFifthStructureIsRefused) {
    std::vector<std::string> lines;
    for (int n = 1; n <= 255; ++n)
        lines.push_back("GLOBAL DATA[" + std::to_string(n) + "][10] AS LONG");
    // The same lines without the last one: 254 structures are accepted, and the 255th raises error
    // 31.
    std::vector<std::string> first(lines.begin(), lines.end() - 1);
    EXPECT_EQ(Declare(first), 0);
    EXPECT_EQ(g_DataStructCount_tiger, 254);
    // Without the reset the second run would meet numbers that are already declared.
    ResetCompilerState_tiger();
    EXPECT_EQ(Declare(lines), 31);
}

} // namespace
