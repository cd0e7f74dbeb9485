/*
 * Checks ExpandSqrtForT2, which for processor code 200 replaces an assignment from SQRT by a block
 * of plain statements. The argument is looked up in g_VariableMap, and the first letter of its
 * encoded name decides between the integer block, the LONG block and no change. Lines, numbers and
 * files are parallel arrays that must grow together, so that each new line keeps the origin of the
 * line it replaces.
 */
#include "transputer/tests/transputer_fixture.h"

#include "transputer/front/sqrt_t2.h"
#include "transputer/front/system_variables.h"

using namespace transputer;
using namespace transputer_test;

namespace {

class SqrtTest : public TransputerTest {
protected:
    void SetUp() override {
        TransputerTest::SetUp();
        DefineSystemVariablesT2(1);
        g_VariableMap["Y"] = "ILNY";
        g_VariableMap["S"] = "JLNS";
        g_VariableMap["F"] = "KLNF";
    }
};

TEST_F(SqrtTest, IntegerAndLongBlocks) {
    StringArray lines = {"A = 1", "X = SQRT (Y) ", "B = 2"};
    IntArray numbers = {14, 15, 16}, files = {0, 1, 0};
    ExpandSqrtForT2(lines, numbers, files, 200);
    // The one SQRT line becomes 34 lines between its two neighbours: 1 + 34 + 1 = 36.
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[1], "IF(Y>0) THEN");
    EXPECT_EQ(lines[3], "@REST=SHIFT_RIGHT(@STARTWERT,1)");
    EXPECT_EQ(lines[5], "IF (@REST\xA7"
                        "0) THEN");
    EXPECT_EQ(lines[11], "UNTIL (@MATEMP3 < 2)");
    // In this spelling $ means <=, so this loop ends once @REST no longer exceeds Y. The later
    // loop ends when @REST is above Y or has turned negative.
    EXPECT_EQ(lines[20], "UNTIL (@REST$Y)");
    EXPECT_EQ(lines[27], "UNTIL ((@REST >Y)|(@REST<0))");
    EXPECT_EQ(lines[31], "X=@STARTWERT");
    EXPECT_EQ(lines[33], "X=0");
    EXPECT_EQ(lines[35], "B = 2");
    EXPECT_EQ(numbers, (IntArray{14, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
                                 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 16}));
    EXPECT_EQ(files[34], 1);
    EXPECT_EQ(files[35], 0);

    lines = {"PAR_2 = SQRT (PAR_1) ", "Z = SQRT (S) "};
    numbers = {1, 2};
    files = {0, 0};
    ExpandSqrtForT2(lines, numbers, files, 200);
    // The LONG step is tested as a LONG, and a square past the range counts
    // as too large.
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(lines[2], "@LREST=SHIFT_RIGHT_LONG(@LSTARTWERT,1)");
    EXPECT_EQ(lines[9], "UNTIL ((@LREST < 2)&(@LREST > -2))");
    EXPECT_EQ(lines[13], "IF ((@LREST > PAR_1)|(@LREST < 0)) THEN");
    EXPECT_EQ(lines[17], "UNTIL ((@LREST$PAR_1)&(@LREST#0))");
    EXPECT_EQ(lines[18], "@MATEMP3=0");
    EXPECT_EQ(lines[28], "PAR_2=@LSTARTWERT");
    EXPECT_EQ(lines[32], "IF(S>0) THEN");
}

TEST_F(SqrtTest, LinesThatStayOrFail) {
    for (int code : {400, 450, 800}) {
        StringArray lines = {"X = SQRT (Y) "};
        IntArray numbers = {1}, files = {0};
        ExpandSqrtForT2(lines, numbers, files, code);
        EXPECT_EQ(lines, StringArray{"X = SQRT (Y) "});
    }
    StringArray lines = {"X = SQRT (F) "};
    IntArray numbers = {1}, files = {0};
    ExpandSqrtForT2(lines, numbers, files, 200);
    EXPECT_EQ(lines, StringArray{"X = SQRT (F) "});
    lines = {"SQRT (Y) "};
    ExpandSqrtForT2(lines, numbers, files, 200);
    // The block now starts at index 0, so the assignment found at 31 above is at 30.
    EXPECT_EQ(lines[30], "=@STARTWERT");

    // Error 5 is for an argument that is not one known name, error 8 for text after the closing
    // parenthesis.
    const struct {
        const char* line;
        int error;
    } cases[] = {{"X = SQRT (A+B) ", 5},
                 {"X = SQRT (Q) ", 5},
                 {"X = SQRT (Y) + 1", 8},
                 {"X = SQRT (Y) +SQRT (Y) ", 8}};
    for (const auto& c : cases) {
        StringArray section = {c.line};
        IntArray n = {1}, f = {0};
        try {
            ExpandSqrtForT2(section, n, f, 200);
            ADD_FAILURE() << c.line;
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, c.error) << c.line;
            EXPECT_EQ(e.m_LineText, c.line);
        }
        EXPECT_TRUE(section.empty());
    }
}

} // namespace
