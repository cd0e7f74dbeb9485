/*
 * Runs statement lines through CompileStatementLines with recording generators, so that the output
 * shows which registry row took each line. The fixture first installs makers by class name, and
 * RegisterStatementKeywords then fills g_StatementGenerators for one processor code. The tests
 * follow a line from the choice of its keyword through the splitting of a one-line IF and the
 * priority sections to the error that names its source line.
 */
#include "transputer/tests/recording_generator.h"
#include "transputer/tests/transputer_fixture.h"

#include "transputer/front/registry.h"

#include "build_settings.h"
#include "preprocessor.h"

using namespace transputer;
using namespace transputer_test;

namespace {

std::unique_ptr<Ctocken> MakeRecording(const StatementRow& row, int code) {
    return std::make_unique<Recording>(row.keyword, row.arguments, code);
}

class RegistryTest : public TransputerTest {
protected:
    void SetUp() override {
        TransputerTest::SetUp();
        for (const char* c :
             {"Cgleicht", "CIft", "CEndift", "CWaitt", "CSET_PRI_LOW", "CNext", "CForTo", "Cuntilt"})
            SetStatementMaker(c, MakeRecording);
        RegisterStatementKeywords(800);
    }
    void TearDown() override {
        // The makers are global, so they are removed here to keep recordings out of other tests.
        ClearGeneratorMakers();
        g_HighPriorityProcess = 0;
        TransputerTest::TearDown();
    }
    StringArray Compile(StringArray texts) {
        IntArray numbers(texts.size(), 20), files(texts.size(), 0);
        StringArray output;
        CompileStatementLines(texts, numbers, files, output);
        return output;
    }
};

TEST_F(RegistryTest, RowsAndPrototypes) {
    // The rows below are picked by index, so a row inserted or moved in either table breaks these
    // checks.
    EXPECT_EQ(StatementRows().size(), 80u);
    EXPECT_EQ(FunctionRows().size(), 51u);
    EXPECT_STREQ(StatementRows()[5].keyword, "=");
    EXPECT_STREQ(FunctionRows()[50].className, "Clinkindbl");
    EXPECT_EQ(FunctionRows()[31].resultType, 4);
    // Two objects of one class for the two register keywords.
    ASSERT_TRUE(g_StatementGenerators.count("MAP_REGISTER"));
    EXPECT_NE(g_StatementGenerators.at("MAP_REGISTER").get(),
              g_StatementGenerators.at("FREE_REGISTER").get());
    EXPECT_EQ(g_StatementGenerators.at("WAIT")->m_Arguments, 1);
    EXPECT_EQ(g_StatementGenerators.at("WAIT")->m_ProcessorCode, 800);
}

TEST_F(RegistryTest, Dispatch) {
    // The IF, UNTIL and FOR lines contain an equals sign too, so the leading keyword has to win
    // over the "=" row. MAP_REGISTER has no recording maker and yields an empty line, while an
    // @asm@ line passes through with just its prefix cut off.
    EXPECT_EQ(
        Compile({"IF A = 1 THEN", "UNTIL A = 1", "FOR I = 1 TO 10", "X = 5", "WAIT(GLOBALDELAY)",
                 "SET_PRI_LOW()", "NEXT I", "MAP_REGISTER X", "@asm@ldc 1"}),
        (StringArray{"IF:IF A = 1 THEN", "UNTIL:UNTIL A = 1", "FOR:FOR I = 1 TO 10", "=:X = 5",
                     "WAIT:WAIT(GLOBALDELAY)", "SET_PRI_LOW:SET_PRI_LOW()", "NEXT:NEXT I", "", "ldc 1"}));
}

TEST_F(RegistryTest, SingleLineIfBecomesABlock) {
    StringArray texts = {"IF A = 1 THEN B = 2", "X = 1"};
    IntArray numbers = {20, 21}, files = {0, 0};
    StringArray output;
    // The split is made in the caller's arrays as well: one line becomes three, and each of them
    // inherits number 20, so later errors still point at the IF.
    CompileStatementLines(texts, numbers, files, output);
    EXPECT_EQ(output, (StringArray{"IF:IF A = 1 THEN", "=:B = 2", "ENDIF:ENDIF", "=:X = 1"}));
    EXPECT_EQ(texts, (StringArray{"IF A = 1 THEN", "B = 2", "ENDIF", "X = 1"}));
    EXPECT_EQ(numbers, (IntArray{20, 20, 20, 21}));
}

TEST_F(RegistryTest, PriorityBranches) {
    const StringArray section = {"@TESTPRI_HIGH", "X = 1", "@asm@rev",     "@TESTPRI_END",
                                 "@TESTPRI_LOW",  "Y = 2", "@TESTPRI_END", "Z = 3"};
    // At priority 0 the high block is dropped and the low one kept; setting the flag turns that
    // round. The marker lines never reach the output, and Z stands outside both blocks.
    EXPECT_EQ(Compile(section), (StringArray{"=:Y = 2", "=:Z = 3"}));
    g_HighPriorityProcess = 1;
    EXPECT_EQ(Compile(section), (StringArray{"=:X = 1", "rev", "=:Z = 3"}));
}

TEST_F(RegistryTest, ErrorsCarryTheLine) {
    g_SourceFileNames = {"main.bas", "lib.inc"};
    for (const char* line : {"IF A = 1", "SIN(X)", ""}) {
        StringArray texts = {"X = 1", line};
        IntArray numbers = {5, 6}, files = {0, 1};
        StringArray output;
        try {
            CompileStatementLines(texts, numbers, files, output);
            ADD_FAILURE() << line;
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, 8) << line;
            EXPECT_EQ(e.m_LineText, line);
            EXPECT_EQ(e.m_LineNumber, 6);
            EXPECT_EQ(e.m_FileName, "lib.inc");
        }
        // "X = 1" compiles before the bad line is reached, yet a failure leaves neither input
        // lines nor partial output behind.
        EXPECT_TRUE(texts.empty());
        EXPECT_TRUE(output.empty());
    }
    g_SourceFileNames.clear();
}

} // namespace
