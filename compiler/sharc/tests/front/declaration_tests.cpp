// Local (DIM) and global (DATA structure) declarations: encoded symbols,
// declaration lines, workspace flags, the DATA structure table and errors.
#include "compiler_state.h"
#include "sharc/front/front.h"

#include "compile_error.h"
#include "ide_globals.h"
#include "main_frame.h"
#include "sharc/chip/chip_tables.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/register_pool.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Runs short lists of declaration lines through CompileDeclarations_adsp and checks what the pass
// leaves in global tables, in the output text and in the message list. SetUp puts that shared
// state back to a known start, Compile runs the pass, and a test then reads the globals directly.
// Errors arrive by two routes: one that is thrown becomes the return value of Compile, and one
// that is only reported is seen through Reported, so a result of 0 alone does not mean the lines
// were accepted. A test that compiles unrelated lines in turn calls SetUp in between, because
// Compile clears nothing but its own vectors.
class DeclarationTest : public ::testing::Test {
protected:
    // Also called by hand inside tests to start over. It leaves the fixture's own fields alone, so
    // `error` and `lines` still hold the values of the last Compile until the next one.
    void SetUp() override {
        g_FrontState_adsp = FrontState_adsp{};
        g_Program_adsp = ProgramState_adsp{};
        ResetRegisterPool_adsp();
        MainFrame().BeginBuild();
        g_ExprState_adsp.debugMode = 0;
        g_CoreBuildState.languageEnglish = 1;
        g_SourceFileNames = {"MAIN.BAS"};
        // The system symbols depend on the processor code, here 21062; a test for another chip has
        // to define them again.
        DefineSystemSymbols_adsp(g_VariableMap, g_GlobalAddressMap, 1, 1, 21062);
    }
    // The globals outlive the fixture, so the debug switch and the file names are put back for
    // whichever test runs next.
    void TearDown() override {
        g_ExprState_adsp.debugMode = 0;
        g_SourceFileNames.clear();
    }
    // Compiles the lines; returns the number of the error that left, 0 if none.
    int Compile(Lines text, int processorCode = 21062, int libraryMode = 0) {
        // The pass gets the member itself, not a copy, so a test can see afterwards whether lines
        // were rewritten or removed.
        lines = std::move(text);
        numbers.assign(lines.size(), 0);
        // Numbers start at 10 so that a reported line number cannot be mistaken for an index: the
        // first line is 10, the second 11.
        for (size_t k = 0; k < numbers.size(); ++k)
            numbers[k] = static_cast<int32_t>(10 + k);
        // Index 0 for every line, which an error turns into the file name "MAIN.BAS".
        files.assign(lines.size(), 0);
        output.clear();
        try {
            CompileDeclarations_adsp(lines, numbers, files, output, 1, processorCode, libraryMode);
        } catch (CCompilerexception& e) {
            // Kept for checks of line text, number and file. It is set only here, so it means
            // something only after a result other than 0.
            error = e;
            return e.m_ErrorNumber;
        }
        return 0;
    }
    // Error numbers in the order they were reported, with warnings left out. They add up over
    // several Compile calls until SetUp begins a new build.
    std::vector<int> Reported() const {
        std::vector<int> n;
        for (const BuildMessage& m : MainFrame().Messages())
            if (m.kind == BuildMessage::Error) n.push_back(m.errorNumber);
        return n;
    }

    Lines lines;
    LineNumbers_adsp numbers;
    LineNumbers_adsp files;
    Lines output;
    CCompilerexception error{0};
};

TEST_F(DeclarationTest, LocalSymbolsAndDeclarationLines) {
    struct Case {
        const char* line;
        const char* name;
        const char* symbol;
        const char* declaration;
    };
    const Case cases[] = {
        {"DIM I1 AS INTEGER", "I1", "@ILN@LDI1", "@ILN@LDI1;\n"},
        {"DIM COUNT AS LONG", "COUNT", "@ILN@LDCOUNT", "@ILN@LDCOUNT;\n"},
        {"DIM S1 AS SHORT", "S1", "@JLN@LDS1", "@JLN@LDS1;\n"},
        {"DIM BUF[100] AS FLOAT", "BUF", "@KLA@EDBUF", "@KLA@EDBUF[100];\n"},
        {"DIM T[20] AS STRING", "T", "@SLA@EDT", "@SLA@EDT[20];\n"},
        {"DIM X AS FLOAT AT SRAM_EXTERN", "X", "@KLN@FDX", "@KLN@FDX;\n"},
        {"DIM X AS FLOAT AT DRAM_EXTERN", "X", "@KLN@EDX", "@KLN@EDX;\n"},
        {"DIM @TRAC_ENABLED AS INTEGER", "@TRAC_ENABLED", "@ILN@LD@TRAC_ENABLED", "@ILN@LD@TRAC_ENABLED;\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(Compile({c.line}), 0) << c.line;
        EXPECT_EQ(g_VariableMap[c.name], c.symbol) << c.line;
        EXPECT_EQ(output, Lines{c.declaration}) << c.line;
    }
}

TEST_F(DeclarationTest, WorkspaceFlags) {
    ASSERT_EQ(Compile({"DIM I1 AS INTEGER"}), 0);
    EXPECT_EQ(g_DmLocalUsed, 1);
    EXPECT_EQ(g_DramExternUsed, 0);

    SetUp();
    ASSERT_EQ(Compile({"DIM BUF[100] AS FLOAT"}), 0);
    EXPECT_EQ(g_DramExternUsed, 1);

    SetUp();
    ASSERT_EQ(Compile({"DIM A, B AS LONG AT PM_LOCAL"}), 0);
    EXPECT_EQ(g_VariableMap["A"], "@ILN@LPA");
    EXPECT_EQ(g_VariableMap["B"], "@ILN@LPB");
    EXPECT_EQ(output, (Lines{"@ILN@LPA;\n", "@ILN@LPB;\n"}));
    EXPECT_EQ(g_PmLocalUsed, 1);
    EXPECT_EQ(g_DmLocalUsed, 0);

    SetUp();
    // In library mode (last argument 1) an array without AT is placed in LD instead of ED.
    ASSERT_EQ(Compile({"DIM BUF[10] AS INTEGER"}, 21062, 1), 0);
    EXPECT_EQ(g_VariableMap["BUF"], "@ILA@LDBUF");
}

TEST_F(DeclarationTest, RegisterVariables) {
    // With R0 taken beforehand, the variable has to get the next register, R1.
    MarkRegisterInUse_adsp("R0");
    ASSERT_EQ(Compile({"DIM V AS FLOAT AT REGISTER"}), 0);
    // A register variable gets no declaration line, yet its symbol is still entered in the map.
    EXPECT_TRUE(output.empty());
    EXPECT_EQ(g_VariableMap["V"], "@KLN@LDV");
    EXPECT_EQ(g_RegisterVariableRegisters_adsp, Lines{"R1"});
    EXPECT_EQ(g_RegisterVariableCount_adsp, 1);
    std::string reg;
    EXPECT_TRUE(LookupVariableRegister_adsp("V", reg));
    EXPECT_EQ(reg, "R1");

    // The sixth register variable of a compile fails after its line.
    EXPECT_EQ(Compile({"DIM A, B, C, D AS INTEGER AT REGISTER", "DIM E AS INTEGER AT REGISTER"}), 0);
    // There is no SetUp before this compile, so V still counts: V and A to D make five, and E is
    // the sixth. The error is reported, not thrown, and E is entered all the same.
    EXPECT_EQ(Reported(), std::vector<int>{55});
    EXPECT_EQ(g_VariableMap["E"], "@ILN@LDE");
}

TEST_F(DeclarationTest, LocalErrors) {
    struct Case {
        const char* line;
        int error;
    };
    const Case cases[] = {
        {"DIM X AT DM_LOCAL AS INTEGER", 8},
        {"DIM X AS INTEGER AT NOWHERE", 8},
        {"DIM X INTEGER", 8},
        {"DIM X AS INTEGER FLOAT", 8},
        {"DIM AS INTEGER", 8},
        {"DIM X AS BYTE", 9},
        {"DIM D AS DOUBLE", 9},
        {"DIM S AS STRING", 12},
        {"DIM M[2][3] AS INTEGER", 85},
    };
    for (const Case& c : cases) {
        SetUp();
        // A local error is reported by the declaration pass, which then ends.
        EXPECT_EQ(Compile({c.line, "DIM LATER AS INTEGER"}), 0) << c.line;
        EXPECT_EQ(Reported(), std::vector<int>{c.error}) << c.line;
        EXPECT_EQ(MainFrame().Messages()[0].lineText, c.line);
        EXPECT_EQ(MainFrame().Messages()[0].lineNumber, 10);
        // count() is used because operator[] would insert the name being looked for.
        EXPECT_EQ(g_VariableMap.count("LATER"), 0u) << c.line;
        EXPECT_TRUE(lines.empty());
    }
    SetUp();
    // With the library imported DOUBLE is a known type, so error 9 gives way to the narrower ones:
    // 86 for an array, 54 for a register variable.
    g_DoubleLibraryImported = 1;
    EXPECT_EQ(Compile({"DIM D[4] AS DOUBLE"}), 0);
    EXPECT_EQ(Reported(), std::vector<int>{86});
    SetUp();
    g_DoubleLibraryImported = 1;
    EXPECT_EQ(Compile({"DIM D AS DOUBLE AT REGISTER"}), 0);
    EXPECT_EQ(Reported(), std::vector<int>{54});
    SetUp();
    // Library mode refuses this AT clause, although the same memory can be named in a normal
    // compile.
    EXPECT_EQ(Compile({"DIM X AS INTEGER AT DM_LOCAL"}, 21062, 1), 0);
    EXPECT_EQ(Reported(), std::vector<int>{8});
}

TEST_F(DeclarationTest, ReportedErrorsLetTheDeclarationGoOn) {
    ASSERT_EQ(Compile({"DIM A[N] AS INTEGER", "DIM X-1 AS INTEGER", "DIM OK AS INTEGER"}), 0);
    // Unlike the errors in LocalErrors, these two do not end the pass: the symbols are still made,
    // the size N is copied as written, and the third line compiles.
    EXPECT_EQ(Reported(), (std::vector<int>{84, 97}));
    EXPECT_EQ(g_VariableMap["A"], "@ILA@EDA");
    EXPECT_EQ(g_VariableMap["X-1"], "@ILN@LDX-1");
    EXPECT_EQ(output, (Lines{"@ILA@EDA[N];\n", "@ILN@LDX-1;\n", "@ILN@LDOK;\n"}));
}

TEST_F(DeclarationTest, DoubleNeedsTheLibraryAndDebugModeRecordsSizes) {
    g_DoubleLibraryImported = 1;
    ASSERT_EQ(Compile({"DIM D AS DOUBLE"}), 0);
    EXPECT_EQ(g_VariableMap["D"], "@DLN@LDD");
    EXPECT_EQ(g_DoubleTypeUsed, 1);

    SetUp();
    g_ExprState_adsp.debugMode = 1;
    ASSERT_EQ(Compile({"DIM S[20] AS STRING", "DIM B[7] AS INTEGER"}), 0);
    // A string is recorded with two words more than its declared size (20 gives 22), an integer
    // array with the size itself.
    EXPECT_EQ(g_ArrayDimensions["@SLA@EDS"], "22");
    EXPECT_EQ(g_ArrayDimensions["@ILA@EDB"], "7");
}

TEST_F(DeclarationTest, ReservedWordGivesAWarning) {
    g_ReservedWords.insert("SIN");
    ASSERT_EQ(Compile({"DIM SIN AS INTEGER"}), 0);
    EXPECT_EQ(MainFrame().WarningCount(), 1);
    EXPECT_EQ(MainFrame().Messages()[0].text,
              "Variable has same name as Orvel keyword. Syntax color may not be correct.");
    EXPECT_EQ(g_VariableMap["SIN"], "@ILN@LDSIN");
}

TEST_F(DeclarationTest, DataStructures) {
    struct Case {
        const char* line;
        const char* key;
        const char* symbol;
        DataStructRecord_adsp record;
        const char* second;
    };
    // The element count is the product of the dimensions plus 1, so [10][20] gives 201; a string
    // adds 3, so 16 gives 19. In the symbol, D marks one dimension, T two and B a FIFO. A STRING
    // has the same type number as an INTEGER, 3.
    const Case cases[] = {
        {"GLOBAL  DATA[3][100] AS FLOAT", "DATA[3]", "@KGD@ED@DATA[3]", {3, 5, 101, 2, 0}, nullptr},
        {"GLOBAL  DATA[1][10][20] AS INTEGER AT DM_LOCAL",
         "DATA[1]",
         "@IGT@LD@DATA[1]",
         {1, 3, 201, 0, 0},
         "20"},
        {"GLOBAL  DATA[2][500] AS LONG AS FIFO AT SRAM_EXTERN",
         "DATA[2]",
         "@IGB@FD@DATA[2]",
         {2, 4, 501, 3, 1},
         nullptr},
        {"GLOBAL  DATA[4][16] AS STRING", "DATA[4]", "@SGD@ED@DATA[4]", {4, 3, 19, 2, 0}, nullptr},
        {"GLOBAL  DATA[10][10][20] AS FLOAT", "DATA[10]", "@KGT@ED@DATA[10]", {10, 5, 201, 2, 0}, "20"},
        {"GLOBAL  DATA[5][8] AS INTEGER AT PM_LOCAL", "DATA[5]", "@IGD@LP@DATA[5]", {5, 3, 9, 1, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(Compile({c.line}), 0) << c.line;
        EXPECT_EQ(g_VariableMap[c.key], c.symbol) << c.line;
        ASSERT_EQ(g_DataStructCount, 1) << c.line;
        // The table is filled from entry 1, not 0.
        const DataStructRecord_adsp& r = g_DataStructTable[1];
        EXPECT_EQ(r.number, c.record.number);
        EXPECT_EQ(r.type, c.record.type);
        EXPECT_EQ(r.elementCount, c.record.elementCount) << c.line;
        EXPECT_EQ(r.memoryClass, c.record.memoryClass);
        EXPECT_EQ(r.fifo, c.record.fifo);
        if (c.second)
            EXPECT_EQ(g_DataTableDimensions[c.key], c.second);
        else
            EXPECT_EQ(g_DataTableDimensions.count(c.key), 0u);
    }
}

TEST_F(DeclarationTest, StringStructureInitialisation) {
    ASSERT_EQ(Compile({"GLOBAL  DATA[7][16] AS STRING"}), 0);
    // A string structure also emits code that stores 1 in its first word. The address is
    // hexadecimal text whose last digit follows the structure number: 7 ends in 7, and 10 below
    // ends in a.
    EXPECT_EQ(output, (Lines{"I0 = DM( 30137 ) ;\n", "R0 = 1 ;\n", "DM( 0, I0) = R0 ;\n"}));
    SetUp();
    // SetUp has filled the map for 21062; it is emptied before the symbols are defined for 21160.
    g_GlobalAddressMap.clear();
    DefineSystemSymbols_adsp(g_VariableMap, g_GlobalAddressMap, 1, 1, 21160);
    ASSERT_EQ(Compile({"GLOBAL  DATA[10][16] AS STRING"}, 21160), 0);
    EXPECT_EQ(output[0], "I0 = DM( 5013a ) ;\n");
}

TEST_F(DeclarationTest, SeveralStructuresInOneLine) {
    ASSERT_EQ(Compile({"GLOBAL  DATA[1][10],DATA[2][20] AS INTEGER"}), 0);
    ASSERT_EQ(g_DataStructCount, 2);
    EXPECT_EQ(g_DataStructTable[1].elementCount, 11);
    EXPECT_EQ(g_DataStructTable[2].elementCount, 21);
    EXPECT_EQ(g_DataStructTable[2].type, 3);
}

TEST_F(DeclarationTest, GlobalErrorsEndThePass) {
    struct Case {
        const char* line;
        int error;
    };
    // The order of clauses matters: AS FIFO comes after the type, and a FIFO has one dimension.
    // FFH fails as it starts with a letter, whereas 0FFH gets past this check.
    const Case cases[] = {
        {"GLOBAL  DATA[1][10] AS FIFO AS INTEGER", 8},
        {"GLOBAL  DATA[1][10] AS SHORT", 54},
        {"GLOBAL  DATA[1][10] AS DOUBLE", 9},
        {"GLOBAL  DATA[1][10][5] AS INTEGER AS FIFO", 8},
        {"GLOBAL  DATA[5] AS INTEGER", 12},
        {"GLOBAL  DATA[5][10 AS INTEGER", 13},
        {"GLOBAL  DATA[1][10] AS STRING AS FIFO", 54},
        {"GLOBAL  DATA[1][10] AS INTEGER AT NOWHERE", 8},
        {"GLOBAL  DATA[1][10] AS INTEGER AS LONG", 8},
        {"GLOBAL  BUF[1][10] AS INTEGER", 8},
        {"GLOBAL  DATA[X][10] AS INTEGER", 8},
        {"GLOBAL  DATA[1][FFH] AS INTEGER", 8},
        // The pointer table has entries 1 to 254.
        {"GLOBAL  DATA[0][10] AS INTEGER", 8},
        {"GLOBAL  DATA[300][10] AS INTEGER", 8},
        {"NONSENSE", 8},
    };
    for (const Case& c : cases) {
        SetUp();
        // Errors in global lines are thrown, so the number is the result of Compile itself.
        EXPECT_EQ(Compile({c.line, "DIM LATER AS INTEGER"}), c.error) << c.line;
        EXPECT_EQ(error.m_LineText, c.line);
        EXPECT_EQ(error.m_LineNumber, 10);
        EXPECT_EQ(error.m_FileName, "MAIN.BAS");
        // The three parallel vectors are emptied together before the exception leaves the pass.
        EXPECT_TRUE(lines.empty() && numbers.empty() && files.empty());
        EXPECT_EQ(g_VariableMap.count("LATER"), 0u);
    }
}

TEST_F(DeclarationTest, DataNumberTwiceAndHexSize) {
    EXPECT_EQ(Compile({"GLOBAL  DATA[3][10] AS INTEGER", "GLOBAL  DATA[3][20] AS FLOAT"}), 112);
    EXPECT_EQ(error.m_LineNumber, 11);

    SetUp();
    EXPECT_EQ(Compile({"GLOBAL  DATA[3][0FFH] AS INTEGER"}), 0);
    EXPECT_EQ(Reported(), std::vector<int>{84});
    // The refused hex size counts as 0, and the extra element makes it 1; the record is still
    // added.
    EXPECT_EQ(g_DataStructTable[1].elementCount, 1);
}

TEST_F(DeclarationTest, At254StructuresTheTableIsFull) {
    Lines text;
    for (int n = 1; n <= 254; ++n)
        text.push_back("GLOBAL  DATA[" + std::to_string(n) + "][4] AS INTEGER");
    ASSERT_EQ(Compile(text), 0);
    EXPECT_EQ(g_DataStructCount, 254);
    EXPECT_EQ(g_DataStructTable[254].number, 254);
    // The throw comes before the count is raised, so a full table stays as it was.
    EXPECT_THROW(AddDataStructRecord_adsp(255, 3, 5, 2, 0), CCompilerexception);
    EXPECT_EQ(g_DataStructCount, 254);
}

TEST_F(DeclarationTest, AtDimLineStandsAnywhere) {
    ASSERT_EQ(Compile({"@DIM X AS INTEGER"}), 0);
    // The leading @ is removed in the caller's own line, which stays in the list.
    EXPECT_EQ(lines[0], "DIM X AS INTEGER");
    EXPECT_EQ(g_VariableMap["X"], "@ILN@LDX");
}

// The string copies keep within the declared size, so it is known whether or
// not Debug Mode is on; a new build forgets the sizes of the last one.
TEST_F(DeclarationTest, StringCapacitiesAreRecordedAlways) {
    for (int debug : {0, 1}) {
        SetUp();
        // Planted after SetUp, so only the compile itself can remove it.
        g_StringCapacities_adsp["@SLA@EDOLD"] = 9;
        g_ExprState_adsp.debugMode = debug;
        ASSERT_EQ(Compile({"DIM S[20] AS STRING", "DIM T[5] AS STRING AT DM_LOCAL", "DIM B[7] AS INTEGER",
                           "GLOBAL  DATA[4][16] AS STRING", "GLOBAL  DATA[5][16] AS INTEGER"}),
                  0)
            << debug;
        EXPECT_EQ(StringCapacity_adsp("@SLA@EDS"), 20);
        EXPECT_EQ(StringCapacity_adsp(g_VariableMap["T"]), 5);
        // The declared size is kept here, not the 19 elements of the structure's record.
        EXPECT_EQ(StringCapacity_adsp("@SGD@ED@DATA[4]"), 16);
        EXPECT_EQ(StringCapacity_adsp("@ILA@EDB"), -1);
        EXPECT_EQ(StringCapacity_adsp(g_VariableMap["DATA[5]"]), -1);
        EXPECT_EQ(StringCapacity_adsp("@SLA@EDOLD"), -1);
        // The debug value doubles as the expected count: the dimension is recorded only in Debug
        // Mode, the capacity in both.
        EXPECT_EQ(g_ArrayDimensions.count("@SLA@EDS"), static_cast<size_t>(debug));
    }
    // A size that is no plain number leaves the capacity unknown (no guess).
    SetUp();
    Compile({"DIM S[N] AS STRING"});
    EXPECT_EQ(StringCapacity_adsp("@SLA@EDS"), -1);
}

} // namespace
