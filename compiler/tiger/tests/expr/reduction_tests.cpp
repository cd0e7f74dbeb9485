// The operator reduction of a token list: folds, powers, divisions, and the
// checks of the list.
#include "tiger/expr/data_types.h"
#include "tiger/expr/reduction.h"
#include "tiger/front/front.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"
#include "tiger/state.h"

#include "compile_error.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds token lists from blank-separated text, lets the reduction rewrite them in place and
// compares what is left as text, marks or error numbers. List and Texts are the two ends of that
// path: one turns pieces into tokens, the other joins the tokens' texts again. The variable map is
// global compiler state, so it is filled after a reset and reset again after each test.
class TigerReduction : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_tiger();
        g_VariableMap_tiger = {{"X", "@ILN@2@X"}, {"A", "@ILN@2@A"}, {"FX", "@FLN@2@FX"}};
    }
    void TearDown() override { ResetCompilerState_tiger(); }
    // The tokens of blank-separated pieces in the running type.
    static TokenList_tiger List(const std::string& pieces, int& type) {
        TokenList_tiger list;
        std::istringstream in(pieces);
        // Splitting is at blanks alone, so "-4" is one constant token while "- 4" gives an
        // operator and a constant; an empty text gives an empty list.
        for (std::string piece; in >> piece;)
            list.push_back(std::make_unique<CAusdruck_tiger>(piece, type, 0x6000, 0, nullptr));
        return list;
    }
    static std::string Texts(const TokenList_tiger& list) {
        std::string out;
        for (const auto& t : list)
            out += (out.empty() ? "" : " ") + t->GetText();
        return out;
    }
    RecordingFrame messages;
};

TEST_F(TigerReduction, FoldsPowersAndDivisions) {
    struct Case {
        const char* in;
        int type;
        int parentheses;
        int error;
        const char* out; // pieces of the expected list, made in the same type
    };
    // Powers group from the left: 2 ^ 3 ^ 2 is 8 ^ 2 = 64, not 2 ^ 9. X - 2 - 1 must stay, since
    // folding 2 - 1 would turn it into X - 1. The copies of A / X ^ 3 need parentheses to stay in
    // the divisor, so with parentheses 0 the power is left alone. In X / 2 ^ 2 the power is folded
    // first, then the division by 4 becomes * 0.25. 2147483647 + 1 leaves the signed 32-bit range
    // and comes out in hexadecimal.
    const std::vector<Case> cases = {
        {"2 * 3 + X", 3, 1, 0, "6 + X"},
        {"X * 2 * 3", 3, 1, 0, "X * 6"},
        {"2 + 3 * X", 3, 1, 0, "2 + 3 * X"},
        {"2 ^ 3 ^ 2", 3, 1, 0, "64"},
        {"FX / 2 * 3", 7, 1, 0, "FX * 0.5 * 3"}, // 2*3 is not folded
        {"X - 2 - 1", 3, 1, 0, "X - 2 - 1"},
        {"X - 3 ^ 2 + 5", 3, 1, 0, "X - 9 + 5"},
        {"( 5 )", 3, 1, 0, "5"},
        {"( ( X ) )", 3, 1, 0, "X"},
        {"( X ) + 1", 3, 1, 0, "X + 1"},
        {"X ^ 2", 3, 1, 0, "X * X"},
        {"X ^ 3", 3, 1, 0, "X * X * X"},
        {"A / X ^ 3", 3, 1, 0, "A / ( X * X * X )"},
        {"A / X ^ 3", 3, 0, 0, "A / X ^ 3"},
        {"X ^ 6", 3, 1, 0, "X ^ 6"},
        {"FX ^ 2.5", 7, 1, 0, "FX ^ 2.5"},
        {"FX / 4", 7, 1, 0, "FX * 0.25"},
        {"FX / -4", 7, 1, 0, "FX * -0.25"},
        {"FX / 0", 7, 1, 99, ""},
        {"X / 0", 3, 1, 99, ""},
        {"X / 70000", 3, 1, 0, "X / 70000"},
        {"1 / 0", 3, 1, 99, ""},
        {"X / 2 ^ 2", 3, 1, 0, "X * 0.25"},
        {"X + 2147483647 + 1", 3, 1, 0, "X + 80000000H"},
        {"2147483647 + 1", 3, 1, 0, "80000000H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        int type = c.type;
        TokenList_tiger list = List(c.in, type);
        const int error = ErrorOf([&] { ReduceOperatorTokens_tiger(list, 0x6000, type, c.parentheses); });
        // ErrorOf gives -1 when nothing was thrown, which the table writes as 0.
        ASSERT_EQ(error < 0 ? 0 : error, c.error);
        if (c.error) continue;
        // List and the reduction get the type by reference, so the expected list starts from a
        // fresh copy; building it through the same constructor gives its numbers the same
        // spelling.
        int expectedType = c.type;
        EXPECT_EQ(Texts(list), Texts(List(c.out, expectedType)));
    }
}

TEST_F(TigerReduction, IntegerDivisionByASmallConstantIsAMarkedMultiplication) {
    int type = 3;
    TokenList_tiger list = List("X / 3", type);
    ReduceOperatorTokens_tiger(list, 0x6000, type, 1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]->GetText(), "*");
    EXPECT_EQ(list[1]->m_Mark, 1);
    EXPECT_EQ(list[2]->m_Mark, 1);
    // The reciprocal has type 7 although the expression is of type 3; the mark text keeps the
    // divisor 3 itself.
    EXPECT_EQ(list[2]->m_ConstantType, 7);
    EXPECT_EQ(list[2]->GetMarkText(), "03");
    EXPECT_NEAR(ParseConstantText_tiger(list[2]->GetText()), 1.0 / 3, 1e-10);
    EXPECT_EQ(type, 3);
    // The marked reciprocal is never folded into a neighbour.
    TokenList_tiger chained = List("X / 3 * 2", type);
    ReduceOperatorTokens_tiger(chained, 0x6000, type, 1);
    // X, *, the reciprocal, * and 2: folding 1/3 * 2 would leave three tokens.
    EXPECT_EQ(chained.size(), 5u);
}

TEST_F(TigerReduction, PowerCopiesGiveTheRegisterBackOnce) {
    InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
    CRegisterBelegung_tiger& a = *g_TigerRegisterAllocator;
    a.ReserveSystemRegisters();
    for (const char* exponent : {"2", "3", "5"}) {
        SCOPED_TRACE(exponent);
        int type = 3;
        std::string code;
        TokenList_tiger list;
        list.push_back(std::make_unique<CAusdruck_tiger>(type, 0x6000, 1, 1, code));
        const std::string reg = list[0]->GetText();
        list.push_back(std::make_unique<CAusdruck_tiger>("^", type, 0x6000, 0, nullptr));
        list.push_back(std::make_unique<CAusdruck_tiger>(exponent, type, 0x6000, 0, nullptr));
        ReduceOperatorTokens_tiger(list, 0x6000, type, 1);
        // An exponent n leaves n operands and n - 1 operators: 3, 5 and 9 tokens for 2, 3 and 5.
        EXPECT_EQ(list.size(), 2u * static_cast<size_t>(std::stoi(exponent)) - 1);
        // Destroying the tokens is what gives the register back, however many copies name it.
        list.clear();
        EXPECT_EQ(a.IsRegisterInUse(reg), 0);
        EXPECT_EQ(ErrorOf([&] { a.ReleaseRegister(reg); }), 1); // nothing left to give back
    }
}

TEST_F(TigerReduction, ChecksOfTheList) {
    int type = 3;
    EXPECT_EQ(ErrorOf([&] { CheckParentheses_tiger(List("( X + ( 1 )", type)); }), 11);
    EXPECT_EQ(ErrorOf([&] { CheckParentheses_tiger(List("X ) + 1", type)); }), 39);
    EXPECT_EQ(ErrorOf([&] { CheckParentheses_tiger(List("", type)); }), -1);
    EXPECT_TRUE(IsSingleOperandExpression_tiger(List("5", type), 0x6000));
    EXPECT_FALSE(IsSingleOperandExpression_tiger(List("X", type), 0x6000));
    EXPECT_FALSE(IsSingleOperandExpression_tiger(List("5 + 1", type), 0x6000));
    EXPECT_EQ(GetSingleConstant_tiger(List("5", type), 0x6000, 3), "05");
    EXPECT_EQ(ErrorOf([&] { GetSingleConstant_tiger(List("5", type), 0x6000, 7); }), 1);
    EXPECT_EQ(ErrorOf([&] { GetSingleConstant_tiger(List("X", type), 0x6000, 3); }), 1);

    int slash = 0, caret = 0;
    // The list has three "/ -" pairs and one "^ -" pair, yet each counter ends at 1 and two
    // warnings are recorded: a kind already counted does not warn again.
    WarnOperatorPairs_tiger(List("X / - X / - X ^ - - X / - 5", type), 0x6000, slash, caret);
    EXPECT_EQ(slash, 1);
    EXPECT_EQ(caret, 1);
    ASSERT_EQ(messages.warnings.size(), 2u);
    EXPECT_NE(messages.warnings[0].text.find("after the \"/\""), std::string::npos);
    EXPECT_NE(messages.warnings[1].text.find("after the \"^\""), std::string::npos);
    int none = 0, none2 = 0;
    WarnOperatorPairs_tiger(List("X / -5", type), 0x6000, none, none2);
    EXPECT_EQ(none + none2, 0);
}

} // namespace
