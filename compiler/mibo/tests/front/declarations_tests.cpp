// DIM and GLOBAL lines: encoded names, declaration lines, DATA records and
// the three ways an error leaves the pass.
#include "mibo/tests/front/mibo_front_fixture.h"

#include <map>

namespace {

class MiboDeclarations : public MiboFront {
protected:
    // The error that left the pass, 0 when it returned.
    int Declare(std::vector<std::string> lines, int process = 1, int libraryMode = 0) {
        std::vector<int32_t> numbers(lines.size()), files(lines.size(), 0);
        for (size_t i = 0; i < lines.size(); ++i)
            numbers[i] = static_cast<int32_t>(20 + i);
        output.clear();
        const int error = ErrorOf(
            [&] { CompileDeclarations_mibo(context, lines, numbers, files, output, process, libraryMode); });
        return error < 0 ? 0 : error;
    }
    std::vector<std::string> output;
};

struct DeclarationCase {
    std::vector<std::string> lines;
    int process;
    int libraryMode;
    std::vector<std::string> output;
    std::map<std::string, std::string> symbols;
    int thrown;                // left the pass
    std::vector<int> reported; // reported in the pane
};

TEST_F(MiboDeclarations, EveryLineGivesItsNamesOrItsError) {
    const DeclarationCase cases[] = {
        {{}, 1, 0, {}, {}, 0, {}},
        {{"DIM A, B AS LONG"},
         2,
         0,
         {"@ILN@2_2_A\n", "@ILN@2_2_B\n"},
         {{"A", "@ILN@2_2_A"}, {"B", "@ILN@2_2_B"}},
         0,
         {}},
        {{"DIM COUNT AS LONG"}, 1, 0, {"@ILN@2_1_COUNT\n"}, {{"COUNT", "@ILN@2_1_COUNT"}}, 0, {}},
        {{"DIM BUF[100] AS INTEGER"}, 2, 0, {"@ILA@E_2_BUF[100]\n"}, {{"BUF", "@ILA@E_2_BUF"}}, 0, {}},
        {{"DIM BUF[100] AS INTEGER AT DM_LOCAL"},
         2,
         0,
         {"@ILA@2_2_BUF[100]\n"},
         {{"BUF", "@ILA@2_2_BUF"}},
         0,
         {}},
        {{"DIM X AS FLOAT AT DRAM_EXTERN"}, 1, 0, {"@FLN@E_1_X\n"}, {{"X", "@FLN@E_1_X"}}, 0, {}},
        {{"DIM X AS FLOAT AT DRAM_EXTERN"}, 0, 1, {}, {}, 0, {8}},
        {{"DIM X AS FLOAT"}, 0, 1, {"@FSN@2_0_X\n"}, {{"X", "@FSN@2_0_X"}}, 0, {}},
        {{"DIM S AS STRING"}, 1, 0, {}, {}, 0, {12}},
        {{"DIM S[20] AS STRING"}, 1, 0, {"@SLA@E_1_S[20]\n"}, {{"S", "@SLA@E_1_S"}}, 0, {}},
        {{"DIM X AS INT64, Y AS SHORT"}, 1, 0, {}, {}, 0, {8}},
        {{"DIM X AS INT64"}, 1, 0, {"@HLN@2_1_X\n"}, {}, 0, {}},
        {{"DIM X AS SHORT"}, 1, 0, {"@JLN@2_1_X\n"}, {}, 0, {}},
        {{"DIM X AS DOUBLE"}, 1, 0, {"@DLN@2_1_X\n"}, {}, 0, {}},
        {{"DIM X AS BYTE"}, 1, 0, {}, {}, 0, {9}},
        // An unclosed size would reach the assembly text as it stands.
        {{"DIM B[10 AS LONG"}, 1, 0, {}, {}, 0, {13}},
        {{"DIM B[] AS LONG"}, 1, 0, {}, {}, 0, {84, 13}},
        {{"DIM M[2][3] AS LONG"}, 1, 0, {}, {}, 0, {85}},
        {{"DIM A[N] AS LONG"}, 1, 0, {"@ILA@E_1_A[N]\n"}, {{"A", "@ILA@E_1_A"}}, 0, {84}},
        {{"DIM A[0FFH] AS LONG"}, 1, 0, {"@ILA@E_1_A[0FFH]\n"}, {{"A", "@ILA@E_1_A"}}, 0, {84}},
        {{"DIM A[99999999999] AS LONG"}, 1, 0, {}, {}, 0, {84}},
        // The largest int is a size (the assembler finds it does not fit); one more is none.
        {{"DIM A[2147483647] AS LONG"}, 1, 0, {"@ILA@E_1_A[2147483647]\n"}, {}, 0, {}},
        {{"DIM A[2147483648] AS LONG"}, 1, 0, {}, {}, 0, {84}},
        {{"DIM A AS LONG X"}, 1, 0, {}, {}, 0, {8}},
        {{"DIM A LONG"}, 1, 0, {}, {}, 0, {8}},
        {{"DIM  AS LONG"}, 1, 0, {}, {}, 0, {8}},
        {{"DIM A.B AS LONG"}, 1, 0, {"@ILN@2_1_A.B\n"}, {{"A.B", "@ILN@2_1_A.B"}}, 0, {97}},
        {{"@DIM Q AS LONG"}, 1, 0, {"@ILN@2_1_Q\n"}, {{"Q", "@ILN@2_1_Q"}}, 0, {}},
        // A second declaration of a name replaces the first (two routines'
        // locals of one name); both lines reach the output.
        {{"DIM A AS LONG", "DIM A AS FLOAT"},
         1,
         0,
         {"@ILN@2_1_A\n", "@FLN@2_1_A\n"},
         {{"A", "@FLN@2_1_A"}},
         0,
         {}},
        {{"DIM T AS LONG", "DIM T[8] AS SHORT AT DM_LOCAL"},
         1,
         0,
         {"@ILN@2_1_T\n", "@JLA@2_1_T[8]\n"},
         {{"T", "@JLA@2_1_T"}},
         0,
         {}},
        // After a fatal DIM error the rest of the pass is not handled.
        {{"DIM X LONG", "GLOBAL DATA[1][5] AS LONG"}, 1, 0, {}, {}, 0, {8}},
        {{"GLOBAL DATA[1][100] AS LONG"}, 1, 0, {"@IGD@E@DATA[1]\n"}, {{"DATA[1]", "@IGD@E@DATA[1]"}}, 0, {}},
        {{"GLOBAL DATA[2][10][20] AS FLOAT AT DM_LOCAL"}, 1, 0, {"@FGT@2@DATA[2]\n"}, {}, 0, {}},
        // The second item is declared before its number is found taken.
        {{"GLOBAL DATA[1][5], DATA[1][6] AS LONG"},
         1,
         0,
         {"@IGD@E@DATA[1]\n", "@IGD@E@DATA[1]\n"},
         {},
         112,
         {}},
        {{"GLOBAL DATA[1][5] AS LONG, DATA[2][6] AS LONG"}, 1, 0, {}, {}, 8, {}},
        {{"GLOBAL DATA[0][5] AS LONG"}, 1, 0, {}, {}, 8, {}},
        {{"GLOBAL DATA[17][5] AS LONG"}, 1, 0, {}, {}, 8, {}},
        {{"GLOBAL DATA[1][5] AS SHORT"}, 1, 0, {}, {}, 54, {}},
        {{"GLOBAL DATA[1][5] AS DOUBLE"}, 1, 0, {}, {}, 9, {}},
        {{"GLOBAL DATA[1][5] AS FIFO"}, 1, 0, {}, {}, 8, {}},
        {{"GLOBAL DATA[1] AS LONG"}, 1, 0, {}, {}, 12, {}},
        {{"GLOBAL DATA[1 AS LONG"}, 1, 0, {}, {}, 13, {}},
        {{"GLOBAL DATA AS LONG"}, 1, 0, {}, {}, 8, {}},
        {{"GLOBAL DATA[1][N] AS LONG"}, 1, 0, {}, {}, 8, {84}},
        {{"GLOBAL DATA[1][5][X] AS LONG"}, 1, 0, {}, {}, 8, {84}},
        {{"GLOBAL DATA[1][99999][99999] AS LONG"}, 1, 0, {}, {}, 84, {}},
        {{"GLOBAL DATA[1][2147483646] AS LONG"}, 1, 0, {"@IGD@E@DATA[1]\n"}, {}, 0, {}},
        {{"GLOBAL DATA[1][2147483647] AS LONG"}, 1, 0, {}, {}, 84, {}},
        {{"GLOBAL DATA[1][5] AS LONG AT SOMEWHERE"}, 1, 0, {}, {}, 8, {}},
        {{"REDIM A AS LONG"}, 1, 0, {}, {}, 8, {}},
    };
    for (const DeclarationCase& c : cases) {
        Fresh();
        std::string what;
        for (const std::string& l : c.lines)
            what += l + " | ";
        EXPECT_EQ(Declare(c.lines, c.process, c.libraryMode), c.thrown) << what;
        EXPECT_EQ(Reported(), c.reported) << what;
        EXPECT_EQ(output, c.output) << what;
        for (const auto& [key, value] : c.symbols)
            EXPECT_EQ(g_VariableMap_mibo[key], value) << what;
    }
}

TEST_F(MiboDeclarations, DataRecordsFieldByField) {
    ASSERT_EQ(Declare({"GLOBAL DATA[1][100] AS LONG", "GLOBAL DATA[2][10][20] AS FLOAT AT DM_LOCAL",
                       "GLOBAL DATA[3][7] AS INTEGER, DATA[4][7] AS STRING",
                       "GLOBAL DATA[5][0] AS INT64 AT DRAM_EXTERN"}),
              8); // the third line has "AS" twice
    Fresh();
    ASSERT_EQ(Declare({"GLOBAL DATA[1][100] AS LONG", "GLOBAL DATA[2][10][20] AS FLOAT AT DM_LOCAL",
                       "GLOBAL DATA[3][7], DATA[4][8] AS STRING", "GLOBAL DATA[5][0] AS INT64 AT DRAM_EXTERN",
                       "GLOBAL DATA[6][1] AS INTEGER"}),
              0);
    const DataStructRecord_mibo expected[] = {
        {1, 4, 101, 3, 0, 0, 0}, {2, 5, 201, 2, 0, 0, 0}, {3, 3, 8, 3, 0, 0, 0},
        {4, 3, 9, 3, 0, 0, 0},   {5, 7, 1, 3, 0, 0, 0},   {6, 3, 2, 3, 0, 0, 0},
    };
    ASSERT_EQ(g_DataStructCount_mibo, 6);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(g_DataStructTable_mibo[i + 1], expected[i]) << "record " << i + 1;
}

TEST_F(MiboDeclarations, SixteenDataArraysAtMost) {
    std::vector<std::string> lines;
    for (int n = 1; n <= 16; ++n)
        lines.push_back("GLOBAL DATA[" + std::to_string(n) + "][4] AS LONG");
    EXPECT_EQ(Declare(lines), 0);
    EXPECT_EQ(g_DataStructCount_mibo, 16);
    // The seventeenth can only repeat a number: 112 before 31.
    EXPECT_EQ(Declare({"GLOBAL DATA[16][4] AS LONG"}), 112);
}

TEST_F(MiboDeclarations, ManyNamesOnOneLine) {
    std::string line = "DIM ";
    for (int n = 1; n <= 40; ++n)
        line += (n > 1 ? ", V" : "V") + std::to_string(n);
    EXPECT_EQ(Declare({line + " AS LONG"}), 0);
    EXPECT_TRUE(Reported().empty());
    EXPECT_EQ(output.size(), 40u);
    EXPECT_EQ(g_VariableMap_mibo["V40"], "@ILN@2_1_V40");
}

TEST_F(MiboDeclarations, WarningsForKeywordsAndSystemNames) {
    FillReservedWords();
    DefineSystemSymbols_mibo(1, 1, 0x9001);
    EXPECT_EQ(Declare({"DIM GOTO AS LONG", "DIM PAR_1 AS LONG"}), 0);
    EXPECT_TRUE(Reported().empty());
    ASSERT_EQ(frame.warnings.size(), 2u);
    EXPECT_EQ(frame.warnings[1].lineNumber, 21);
    EXPECT_EQ(g_VariableMap_mibo["PAR_1"], "@ILN@2_1_PAR_1");
    // A name the program declares again hides no system variable.
    Fresh();
    DefineSystemSymbols_mibo(1, 1, 0x9001);
    EXPECT_EQ(Declare({"DIM I AS LONG", "DIM I AS LONG"}), 0);
    EXPECT_TRUE(frame.warnings.empty());
}

TEST_F(MiboDeclarations, AReportedErrorCarriesItsLine) {
    EXPECT_EQ(Declare({"DIM A AS LONG", "DIM B AS WORD"}), 0);
    ASSERT_EQ(frame.errors.size(), 1u);
    EXPECT_EQ(frame.errors[0].lineNumber, 21);
    EXPECT_EQ(frame.errors[0].lineText, "DIM B AS WORD");
}

} // namespace
