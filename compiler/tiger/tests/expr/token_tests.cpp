// Expression tokens: classification, constant negation, precedence and the
// register claims a token owns.
#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/token.h"
#include "tiger/front/front.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"
#include "tiger/state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "string_literals.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture for the token tests. Each test starts from reset compiler state, a small variable map
// and two string literals. Tokens are then built from source text, or with a register claim, and
// their text, type and raised errors are compared. The running type goes in by reference and may
// come back changed, so the tests watch it along with the token.
class TigerTokens : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_tiger();
        // The tag decides what a use may look like: ARR, tagged "@ILA", needs an index (bare:
        // error 12), while A and Q refuse one (error 73).
        g_VariableMap_tiger = {{"A", "@ILN@2@A"},  {"ARR", "@ILA@2@ARR"}, {"D", "@DLN@2@D"},
                               {"S", "@SLN@2@S"},  {"SA", "@SLA@2@SA"},   {"F", "@FLN@2@F"},
                               {"R", "@IRN@2@R"},  {"Q", "@IGB@2@Q"},     {"DT", "@ILD@E@DT"},
                               {"SR", "@SRN@2@SR"}};
        // The literal table is replaced for the test, so the old one is kept here and put back in
        // TearDown. Otherwise the two entries below would reach later tests.
        savedLiterals = g_StringLiteralTable;
        // Index 0 has one character and index 1 has two. In type 3, "@TEXT@0" becomes the
        // character's code 041, while "@TEXT@1" raises error 8.
        g_StringLiteralTable = {"A", "AB"};
    }
    void TearDown() override {
        g_StringLiteralTable = savedLiterals;
        ResetCompilerState_tiger();
    }
    RecordingFrame messages;
    StringArray savedLiterals;
};

TEST_F(TigerTokens, PiecesAreClassified) {
    struct Case {
        const char* text;
        int typeIn;
        int error;
        int kind;
        std::string tokenText;
        int typeOut;
    };
    // Constants are formatted in the type they end in. 5E3 is 5000 and stays in type 3, but 3E10
    // is beyond 32 bits and moves to 7, as any piece with a decimal point does from type 3. In
    // "0E5H" the trailing H makes E a hex digit, not an exponent.
    const std::vector<Case> cases = {
        {"5", 3, 0, 4, "05", 3},
        {"-5", 3, 0, 4, FormatConstant_tiger("-5", 3), 3},
        {"-", 3, 0, 3, "-", 3},
        {" ( ", 3, 0, 1, "(", 3},
        {"^", 3, 0, 3, "^", 3},
        {"1E-5", 3, 0, 4, FormatConstant_tiger("1.E-5", 7), 7},
        {"3E10", 3, 0, 4, FormatConstant_tiger("3.E10", 7), 7},
        {"5E3", 3, 0, 4, FormatConstant_tiger("5E3", 3), 3},
        {"0E5H", 3, 0, 4, "0e5", 3},
        {"1.5", 3, 0, 4, FormatConstant_tiger("1.5", 7), 7},
        {"1,5", 3, 49, 0, "", 0},
        {"1,5", 6, 49, 0, "", 0},
        {"1.5", 6, 0, 4, "1.5", 6},
        {"A", 3, 0, 5, "@ILN@2@A", 3},
        {"A", 7, 0, 5, "@ILN@2@A", 7},
        {"D", 3, 0, 5, "@DLN@2@D", 3}, // a DOUBLE leaves the running type
        {"F", 3, 0, 5, "@FLN@2@F", 7},
        {"ARR[I+1]", 3, 0, 5, "@ILA@2@ARR[I+1]", 3},
        {"ARR", 3, 12, 0, "", 0},
        {"ARR[1]X", 3, 8, 0, "", 0},
        {"A[1]", 3, 73, 0, "", 0},
        {"Q[1]", 3, 73, 0, "", 0},
        {"SA", 3, 87, 0, "", 0},
        {"SA", 10, 0, 5, "@SLA@2@SA", 10},
        {"S", 10, 0, 5, "@SLN@2@S", 10},
        {"NOPE", 3, 10, 0, "", 0},
        {"R", 3, 0, 5, "[@IRN@2@R]", 3},
        {"@TEXT@0", 3, 0, 4, "041", 3},
        {"@TEXT@1", 3, 8, 0, "", 0},
        {"@TEXT@9", 3, 8, 0, "", 0},
        {"X@TEXT@0", 3, 8, 0, "", 0},
        {"@TEXT@1", 10, 0, 7, "AB", 10},
        {"@TEXT@0", 10, 0, 7, "A", 10},
    };
    // A failed ASSERT inside the lambda leaves only the lambda, so the remaining cases still run.
    auto check = [](const Case& c) {
        SCOPED_TRACE(std::string(c.text) + " in type " + std::to_string(c.typeIn));
        // SetFromText may overwrite the type, so each run works on its own copy and the table
        // keeps its input.
        int type = c.typeIn;
        CAusdruck_tiger token;
        const int error = ErrorOf([&] { token.SetFromText(c.text, type, 0x6000, 0, nullptr); });
        // A negative result from ErrorOf means that nothing was raised, and the table writes that
        // as 0.
        ASSERT_EQ(error < 0 ? 0 : error, c.error);
        if (c.error) return;
        EXPECT_EQ(token.GetKind(), c.kind);
        EXPECT_EQ(token.GetText(), c.tokenText);
        EXPECT_EQ(type, c.typeOut);
    };
    for (const Case& c : cases)
        check(c);
    // The one-character literal as a value warns once per use.
    ASSERT_EQ(messages.warnings.size(), 1u);
    EXPECT_NE(messages.warnings[0].text.find("Please use function ASC"), std::string::npos);
    // Each piece again, now right after itself: the same token, and the
    // literal warns again.
    for (const Case& c : cases) {
        check(c);
        check(c);
    }
    // One warning from the first pass plus two from the doubled pass: 1 + 2 = 3. A repeat that
    // reused the token without warning would leave fewer.
    EXPECT_EQ(messages.warnings.size(), 3u);
    // A name declared anew is what the variable map says now.
    g_VariableMap_tiger = {{"A", "@FLN@2@A"}};
    // "A" in type 7 has already given "@ILN@2@A" above, so a result remembered by text and type
    // alone would fail here.
    check({"A", 7, 0, 5, "@FLN@2@A", 7});
}

TEST_F(TigerTokens, NegationPrecedenceAndSymbols) {
    // This variable is shared by many constructors below and has to stay 3. The pieces that may
    // change their type get variables of their own.
    int type = 3;
    CAusdruck_tiger five("5", type, 0x6000, 0, nullptr);
    five.NegateConstant();
    EXPECT_EQ(five.GetText(), FormatConstant_tiger("-5", 3));
    five.NegateConstant();
    EXPECT_EQ(five.GetText(), "05");
    CAusdruck_tiger lowest("-2147483648", type, 0x6000, 0, nullptr);
    const std::string before = lowest.GetText();
    lowest.NegateConstant(); // wraps onto itself, no overflow
    EXPECT_EQ(lowest.GetText(), before);
    // The decimal point moves the running type from 5 to 7, and the negation is then formatted in
    // 7. The "4" below has no point and keeps 5.
    int floatType = 5;
    CAusdruck_tiger half("0.5", floatType, 0x6000, 0, nullptr);
    EXPECT_EQ(floatType, 7);
    half.NegateConstant();
    EXPECT_EQ(half.GetText(), FormatConstant_tiger("-0.5", 7));
    int single = 5;
    CAusdruck_tiger quarter("4", single, 0x6000, 0, nullptr);
    ASSERT_EQ(quarter.m_ConstantType, 5);
    quarter.NegateConstant();
    EXPECT_EQ(quarter.GetText(), FormatConstant_tiger("-4", 5));

    CAusdruck_tiger a("A", type, 0x6000, 0, nullptr), power("^", type, 0x6000, 0, nullptr),
        times("*", type, 0x6000, 0, nullptr), plus("+", type, 0x6000, 0, nullptr),
        mod("%", type, 0x6000, 0, nullptr);
    EXPECT_EQ(power.GetPrecedence(), 1000);
    EXPECT_EQ(times.GetPrecedence(), 100);
    EXPECT_EQ(mod.GetPrecedence(), 10);
    EXPECT_EQ(a.GetPrecedence(), -1);
    EXPECT_EQ(plus.HasLowerPrecedence(times), 1);
    EXPECT_EQ(times.HasLowerPrecedence(plus), 0);
    // "+" ranks below "*" (100) but not below "%" (10).
    EXPECT_EQ(plus.HasLowerPrecedence(mod), 0);
    // An operand's precedence reads as -1, yet comparing an operator with one raises error 1
    // instead of using that value.
    EXPECT_EQ(ErrorOf([&] { plus.HasLowerPrecedence(a); }), 1);
    EXPECT_EQ(ErrorOf([&] { a.NegateConstant(); }), 1);
    EXPECT_EQ(ErrorOf([&] { a.SetMark(); }), 1);
    EXPECT_EQ(ErrorOf([&] { times.SetMarkText("x"); }), 1);
    // SetMark has to come first: the same SetMarkText call raised error 1 on this token just
    // above.
    times.SetMark();
    times.SetMarkText("03e800000");
    EXPECT_EQ(times.GetMarkText(), "03e800000");
    EXPECT_EQ(ErrorOf([&] { five.GetMarkText(); }), 1);
    EXPECT_EQ(ErrorOf([&] { plus.GetDataType(); }), 1);

    EXPECT_EQ(a.GetSymbolKind(), 0);
    CAusdruck_tiger arr("ARR[1]", type, 0x6000, 0, nullptr), dt("DT[2]", type, 0x6000, 0, nullptr),
        d("D", type, 0x6000, 0, nullptr);
    EXPECT_EQ(arr.GetSymbolKind(), 1);
    EXPECT_EQ(dt.GetSymbolKind(), 2);
    // Of the two indexed arrays only DT, tagged "@E", counts as external; ARR is tagged "@2".
    EXPECT_EQ(dt.IsExternalMemoryOperand(), 1);
    EXPECT_EQ(arr.IsExternalMemoryOperand(), 0);
    // This query answers 0 for an operator, whereas GetSymbolKind raises error 1 for one.
    EXPECT_EQ(times.IsExternalMemoryOperand(), 0);
    EXPECT_EQ(d.IsDoubleVariable(), 1);
    EXPECT_EQ(a.IsDoubleVariable(), 0);
    EXPECT_EQ(ErrorOf([&] { a.RejectOperand(); }), 1);
    EXPECT_EQ(ErrorOf([&] { plus.GetSymbolKind(); }), 1);
    // A register variable of the "@SR" kind stays unwrapped.
    int stringType = 10;
    CAusdruck_tiger sr("SR", stringType, 0x6000, 0, nullptr);
    EXPECT_EQ(sr.GetText(), "@SRN@2@SR");
}

TEST_F(TigerTokens, RegisterClaimsFollowTheToken) {
    InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
    // The allocator is now owned by the global pointer. Tokens claim and release there, and the
    // test watches the same object through this reference.
    CRegisterBelegung_tiger& a = *g_TigerRegisterAllocator;
    a.ReserveSystemRegisters();
    std::string code;
    int type = 3;
    std::string reg;
    {
        // Held by pointer so that it can be destroyed before its copy, which shows whose claim
        // keeps the register in use.
        auto source = std::make_unique<CAusdruck_tiger>(type, 0x6000, 1, 1, code);
        ASSERT_EQ(source->HoldsRegister(), 1);
        reg = source->GetText();
        EXPECT_EQ(source->GetDataType(), 3);
        CAusdruck_tiger copy(*source);
        EXPECT_EQ(copy.GetText(), reg);
        source.reset();
        EXPECT_EQ(a.IsRegisterInUse(reg), 1); // the copy's own claim
    }
    // The register is free only once both the token and its copy are gone.
    EXPECT_EQ(a.IsRegisterInUse(reg), 0);
    {
        CAusdruck_tiger kept(type, 0x6000, 1, 1, code);
        reg = kept.GetText();
        // After this call the destructor leaves the claim in place, so the test has to release the
        // register itself.
        kept.KeepRegister();
    }
    EXPECT_EQ(a.IsRegisterInUse(reg), 1);
    a.ReleaseRegister(reg);

    // Five free registers: a register; four: a memory temporary.
    std::vector<std::string> taken;
    // Takes registers until five are left. The next token gets one of them, which leaves four, so
    // the token after it goes to memory.
    while (a.CountFreeRegisters(1, 1) > 5) {
        std::string r;
        a.AllocRegister(&r, 1, 1, 3, nullptr, nullptr);
        taken.push_back(r);
    }
    {
        CAusdruck_tiger fifth(type, 0x6000, 1, 1, code);
        EXPECT_EQ(fifth.HoldsRegister(), 1);
        CAusdruck_tiger fourth(type, 0x6000, 1, 1, code);
        EXPECT_EQ(fourth.HoldsRegister(), 0);
        EXPECT_EQ(fourth.m_IsTemporary, 1);
        EXPECT_FALSE(code.empty()); // the temporary's declaration
    }
    int str = 10;
    // Type 10 gets no register temporary: the request raises error 87.
    EXPECT_EQ(ErrorOf([&] { CAusdruck_tiger t(str, 0x6000, 1, 1, code); }), 87);
    int dbl = 6;
    // The single registers go back first, so that the loop below starts from the pairs they free.
    for (const std::string& r : taken)
        a.ReleaseRegister(r);
    while (a.CountFreePairs(1, 1) > 4) {
        std::string r;
        a.AllocRegister(&r, 1, 1, 7, nullptr, nullptr);
        taken.push_back(r);
    }
    // With no more than four free pairs a type 6 temporary raises error 1; it does not move to
    // memory as the type 3 one did.
    EXPECT_EQ(ErrorOf([&] { CAusdruck_tiger t(dbl, 0x6000, 1, 1, code); }), 1);
}

} // namespace
