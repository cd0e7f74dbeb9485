// The expression core: cutting a text into tokens and the rewrites of unary
// minus signs and outer parentheses.
#include "tiger/expr/data_types.h"
#include "tiger/expr/expression.h"
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"
#include "tiger/state.h"
#include "tiger/stmt/generator.h"

#include "build_settings.h"
#include "compile_error.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compiles expression texts into token lists and compares the tokens, the resulting type and the
// error number. SetUp clears the compiler state and declares a small set of integer variables and
// one array, whose names are picked to collide with exponents and with a built-in.
// CompileExpression_tiger fills a list and may raise the type passed to it, so the tests set both
// up before a call whose result depends on them. The priority flag decides how NWTIME is read, and
// TearDown restores it.
class TigerExpression : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_tiger();
        savedHigh = g_HighPriorityProcess;
        // XE ends in the letter of an exponent, so "XE-1" must not be cut like "1E-1". NWTIME is
        // declared as a variable as well as registered as a function in a later test, and
        // NWTIMEOUT merely starts with its name.
        g_VariableMap_tiger = {{"A", "@ILN@2@A"},           {"B", "@ILN@2@B"},
                               {"X", "@ILN@2@X"},           {"Y", "@ILN@2@Y"},
                               {"XE", "@ILN@2@XE"},         {"I", "@ILN@2@I"},
                               {"J", "@ILN@2@J"},           {"ARR", "@ILA@2@ARR"},
                               {"NWTIME", "@ILN@2@NWTIME"}, {"NWTIMEOUT", "@ILN@2@NWTIMEOUT"}};
    }
    void TearDown() override {
        g_HighPriorityProcess = savedHigh;
        ResetCompilerState_tiger();
    }
    // The token texts, a constant shown by its literal made in `type`.
    static std::string Texts(const TokenList_tiger& list) {
        std::string out;
        for (const auto& t : list)
            out += (out.empty() ? "" : " ") + t->GetText();
        return out;
    }
    // Expected constants go through the same formatter as the compiled ones, so these cases fix
    // the tokens and not the way a number is written.
    static std::string C(const char* literal, int type = 3) { return FormatConstant_tiger(literal, type); }
    int savedHigh = 0;
    RecordingFrame messages;
};

TEST_F(TigerExpression, TextsBecomeTokenLists) {
    struct Case {
        const char* text;
        int error;
        std::string tokens;
        int type;
    };
    // A minus before a constant becomes a plus with a negative constant, as in X-5, but a power
    // binds first: X-5^2 keeps its minus and 25 = 019. Constants fold where the operators allow
    // it: 3 & 5 gives 1, and +3-1 gives +2. ARR without an index, A with one, and 5000000000,
    // which exceeds 32 bits, are errors, while a trailing minus passes here as a token.
    const std::vector<Case> cases = {
        {"A+B", 0, "@ILN@2@A + @ILN@2@B", 3},
        {"A+-B", 0, "@ILN@2@A + " + C("-1") + " * @ILN@2@B", 3},
        {"A*-3", 0, "@ILN@2@A * " + C("-3"), 3},
        {"1.5E-3+X", 0, C("1.5E-3", 7) + " + @ILN@2@X", 7},
        {"XE-1", 0, "@ILN@2@XE + " + C("-1"), 3},
        {"ARR[I+1][J]*2", 0, "@ILA@2@ARR[I+1][J] * 02", 3},
        {"ARR[I+1]", 0, "@ILA@2@ARR[I+1]", 3},
        {"ARR[I+1", 8, "", 0},
        {"((A+B))", 0, "@ILN@2@A + @ILN@2@B", 3},
        {"(A)+(B)", 0, "@ILN@2@A + @ILN@2@B", 3}, // the reduction drops the pairs round single operands
        {"-5+X", 0, C("-5") + " + @ILN@2@X", 3},
        {"-X+Y", 0, C("-1") + " * @ILN@2@X + @ILN@2@Y", 3},
        {"X-5^2", 0, "@ILN@2@X - 019", 3},
        {"X-5", 0, "@ILN@2@X + " + C("-5"), 3},
        {"2*3+X", 0, "06 + @ILN@2@X", 3},
        // Bit operators run left to right with the sums: only a chain of one of them folds.
        {"X&255|16%3", 0, "@ILN@2@X & 0ff | 010 % 03", 3},
        {"X+3&1", 0, "@ILN@2@X + 03 & 01", 3},
        {"X&3&5", 0, "@ILN@2@X & 01", 3},
        {"X+3-1", 0, "@ILN@2@X + 02", 3},
        {" A + B ", 0, "@ILN@2@A + @ILN@2@B", 3},
        {"1,5", 49, "", 0},
        {"A[1]", 73, "", 0},
        {"ARR", 12, "", 0},
        {"A*/B", 8, "", 0},
        {"A-", 0, "@ILN@2@A -", 3},
        {"A+(", 11, "", 0},
        {"A+)", 39, "", 0},
        {"(A+B", 11, "", 0},
        {"A+B)", 39, "", 0},
        {"1E+X", 8, "", 0},
        {"NOPE+1", 10, "", 0},
        // Lone operands, as the conditions' sides mostly are.
        {"X", 0, "@ILN@2@X", 3},
        {" X ", 0, "@ILN@2@X", 3},
        {"07H", 0, C("07H"), 3},
        {"2.5", 0, C("2.5", 7), 7},
        {"(X)", 0, "@ILN@2@X", 3},
        {"-5", 0, C("-5"), 3},
        {"-X", 0, C("-1") + " * @ILN@2@X", 3},
        {"5000000000", 6, "", 0},
        {"ARR[1]", 0, "@ILA@2@ARR[1]", 3},
        {"NOPE", 10, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TokenList_tiger list;
        // The type starts as integer in each round, as the call raises it to 7 when a float
        // operand turns up. A value carried over from an earlier case would hide that.
        int type = 3;
        const int error = ErrorOf([&] { CompileExpression_tiger(list, c.text, 0x6000, type); });
        // ErrorOf gives a negative number when nothing was thrown, which the table writes as 0.
        ASSERT_EQ(error < 0 ? 0 : error, c.error);
        if (c.error) {
            // An expression that fails must not leave the tokens cut before the error in the list.
            EXPECT_TRUE(list.empty());
            continue;
        }
        EXPECT_EQ(Texts(list), c.tokens);
        EXPECT_EQ(type, c.type);
    }
}

TEST_F(TigerExpression, NwtimeIsACallOnlyInALowPriorityProcess) {
    g_FunctionMap_tiger["NWTIME"] = new Cftocken_tiger("NWTIME", 0x6000, 0, {}, 3);
    g_FunctionMap_tiger["SQRT"] = new Cftocken_tiger("SQRT", 0x6000, 1, {7}, 7);
    g_HighPriorityProcess = 0;
    TokenList_tiger list;
    int type = 3;
    CompileExpression_tiger(list, "NWTIME+1", 0x6000, type);
    ASSERT_EQ(list.size(), 3u);
    // Both readings of NWTIME are possible here. In low priority the function wins, and the
    // token's text gains its empty parentheses.
    EXPECT_EQ(list[0]->GetKind(), CAusdruck_tiger::kCall);
    EXPECT_EQ(list[0]->GetText(), "NWTIME()");
    list.clear();
    CompileExpression_tiger(list, "NWTIMEOUT+1", 0x6000, type);
    EXPECT_EQ(Texts(list), "@ILN@2@NWTIMEOUT + 01");
    list.clear();
    // A float built-in raises an integer expression's type.
    CompileExpression_tiger(list, "A+SQRT(X*(Y+1))", 0x6000, type);
    EXPECT_EQ(type, 7);
    // The call is one token however long its argument is: A, the plus and SQRT with its nested
    // parentheses kept as text.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2]->GetText(), "SQRT(X*(Y+1))");
    list.clear();
    // A call that is never closed gives 11 and one closing parenthesis too many gives 39, the same
    // numbers as for plain parentheses.
    EXPECT_EQ(ErrorOf([&] { CompileExpression_tiger(list, "SQRT(X", 0x6000, type); }), 11);
    EXPECT_EQ(ErrorOf([&] { CompileExpression_tiger(list, "SQRT(X)+B)", 0x6000, type); }), 39);
    EXPECT_TRUE(list.empty());
    g_HighPriorityProcess = 1;
    // The SQRT expression has raised the type to 7, so it is set back before the next compile.
    type = 3;
    CompileExpression_tiger(list, "NWTIME+1", 0x6000, type);
    EXPECT_EQ(Texts(list), "@ILN@2@NWTIME + 01");
    EXPECT_EQ(GetExpressionType_tiger("A+1.5", 0x6000), 7);
    EXPECT_EQ(GetExpressionType_tiger("A+1", 0x6000), 3);
}

} // namespace
