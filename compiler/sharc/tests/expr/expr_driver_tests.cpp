// The expression driver, folding passes, reduction, string concatenation,
// conditions, target stores and the context routines against their exact texts.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "main_frame.h"
#include "port.h"
#include "sharc/expr/ausdruck.h"
#include "sharc/expr/condition.h"
#include "sharc/expr/context.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/folding.h"
#include "sharc/expr/operand_tests.h"
#include "sharc/expr/store.h"
#include "sharc/tests/expr/expr_fixture.h"

namespace {

// A built-in whose code is one fixed load into its destination.
class FixedBuiltin : public Cftocken_adsp {
public:
    FixedBuiltin(const char* keyword, int resultType, std::string load)
        : Cftocken_adsp(keyword, 1, 21062, resultType), m_Load(std::move(load)) {}
    std::string Generate(const std::string& callText, const std::string& dest) override {
        return m_Load.empty() ? callText : dest + m_Load;
    }

private:
    std::string m_Load;
};

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetExpressionGlobals();
        g_VariableMap["A"] = "@IGN@LD@A";
        g_VariableMap["B"] = "@IGN@LD@B";
        g_VariableMap["C"] = "@IGN@LD@C";
        g_VariableMap["X"] = "@ILN@LDX";
        g_VariableMap["F"] = "@KGN@LD@F";
        g_VariableMap["DV"] = "@DLN@LDDV";
        g_VariableMap["DW"] = "@DLN@LDDW";
        g_VariableMap["S"] = "@SLA@LDS";
        g_VariableMap["SA"] = "@SLA@LDSA";
        g_VariableMap["SB"] = "@SLA@LDSB";
        g_VariableMap["DATA"] = "@JGD@LD@DATA";
    }
    void TearDown() override {
        for (auto& [name, f] : m_Functions)
            g_FunctionMap.Remove(name);
        ResetExpressionGlobals();
    }
    void AddFunction(const char* name, int resultType, std::string load) {
        auto& f = m_Functions[name];
        f = std::make_unique<FixedBuiltin>(name, resultType, std::move(load));
        g_FunctionMap.Lend(name, f.get());
    }
    // Token names of a list made from blank-separated texts, after `pass`.
    static std::string Passed(const char* texts, int type,
                              const std::function<void(CAusdruckList_adsp&, int&)>& pass) {
        CAusdruckList_adsp list;
        std::istringstream in(texts);
        for (std::string t; in >> t;)
            list.push_back(std::make_unique<CAusdruck_adsp>(t, type, 21062));
        pass(list, type);
        std::string out;
        for (auto& t : list)
            out += (out.empty() ? "" : " ") + t->GetName();
        return out;
    }

    std::map<std::string, std::unique_ptr<FixedBuiltin>> m_Functions;
};

TEST_F(DriverTest, OperandTextTests) {
    struct Case {
        const char* text;
        int number;
    } numbers[] = {{"", 0},     {"   ", 0},   {" 1 2 ", 1}, {"-5", 1},  {"- 5", 1}, {"--5", 0},
                   {"-", 0},    {"0FFH", 1},  {"101B", 1},  {"A0", 0},  {"1.5", 1}, {"7/2", 0},
                   {"1E-3", 0}, {"2.5E3", 1}, {"12L", 0},   {"3+4", 0}, {"(1)", 0}};
    for (auto& c : numbers)
        EXPECT_EQ(IsNumericConstant(c.text), c.number) << "[" << c.text << "]";
    g_VariableMap["P"] = "@IRN@LDP";
    g_VariableMap["@IRN@L"] = "@IGN@LD@Q";
    struct Reg {
        const char* name;
        int result;
    } registers[] = {{"@IRN@LDZ", 1}, {"@ILN@LDX", 0}, {"@IGN@LD@A", 0}, {"P", 1},
                     {"P[2]", 1},     {"NOPE", 0},     {"@IRN@L", 0},    {"[P", 0}};
    for (auto& r : registers)
        EXPECT_EQ(IsRegisterVariable_adsp(r.name), r.result) << r.name;
}

TEST_F(DriverTest, DataTypesOfSymbols) {
    g_VariableMap["DATA[4]"] = "@KGD@LD@DATA[4]";
    g_VariableMap["DATA[5]"] = "@SGD@LD@DATA[5]";
    struct Case {
        const char* symbol;
        int type;
    } cases[] = {{"@IGN@LD@A", 3},         {"@KGN@LD@F", 5},          {"@DLN@LDDV", 6},
                 {"@JGN@LD@J", 2},         {"@LGN@LD@L", 4},          {"@SLA@LDS", 10},
                 {"@SLA@LDS[2]", 3},       {"@JGD@LD@DATA[4][1]", 5}, {"@JGD@LD@DATA[5]", 10},
                 {"@JGD@LD@DATA[5][1]", 3}};
    for (auto& c : cases)
        EXPECT_EQ(GetSymbolDataType_adsp(c.symbol), c.type) << c.symbol;
    EXPECT_EQ(ErrorOf([] { GetSymbolDataType_adsp("@XGN@LD@Q"); }), 9);
    EXPECT_EQ(ErrorOf([] { GetSymbolDataType_adsp("@JGD@LD@DATA[9][1]"); }), 16);
    EXPECT_EQ(GetVariableDataType_adsp("S"), 10);
    EXPECT_EQ(GetVariableDataType_adsp("S[2]"), 3);
    EXPECT_EQ(ErrorOf([] { GetVariableDataType_adsp("NOPE"); }), 10);
    EXPECT_EQ(DiffersFromCharacter("+", '+'), 0);
    EXPECT_EQ(DiffersFromCharacter("+A", '+'), 1);
    EXPECT_EQ(DiffersFromCharacter("", '+'), 1);
}

TEST_F(DriverTest, LoadedConstantRecognition) {
    struct Case {
        const char* code;
        int result;
        const char* constant;
    } cases[] = {{"R3 = 0A;\n", 1, "0A"},
                 {"F2 = 03F800000;\nF2 = RND F2 ;\n", 1, "03F800000"},
                 {"R3 = -5;", 1, "-5"},
                 {"r3 = 0a;", 1, "0A"},
                 {"F1 = 3;", 1, "3"},
                 {"R3 = R4;", 0, "kept"},
                 // A value starting with A to F is a register or a name, not
                 // a number: the compiler writes numbers with a leading digit.
                 {"R2 = F3;", 0, "kept"},
                 {"F2 = F5;", 0, "kept"},
                 {"F2 = F5;\nF2 = RND F2 ;\n", 0, "kept"},
                 {"R2 = DEAD;", 0, "kept"},
                 {"R2 = -A;", 0, "kept"},
                 {"R2 = 0DEAD;", 1, "0DEAD"},
                 {"R2 = -0F;", 1, "-0F"},
                 {"R2 = 9;", 1, "9"},
                 {"R3 = 5; R4 = 6;", 0, "kept"},
                 {"R3 = 0A;\nR5 = 1;\n", 0, "kept"},
                 {"R3 = 0A;\n\n", 0, "kept"},
                 {"", 0, "kept"}};
    for (auto& c : cases) {
        std::string constant = "kept";
        EXPECT_EQ(ExtractLoadedConstant_adsp(c.code, 21062, constant), c.result) << c.code;
        EXPECT_EQ(constant, c.constant) << c.code;
    }
}

TEST_F(DriverTest, SplittingSignsAndWarnings) {
    MarkRegisterInUse_adsp("R2");
    g_VariableMap["AR"] = "@IGA@LD@AR";
    std::string code = CompileIntegerExpression_adsp("X*2.5", "R4", 21062);
    EXPECT_EQ(code.substr(code.size() - 30), "F4 = RND F4 ;\nR4 = TRUNC F4 ;\n");
    for (const char* ok : {"1E+3*X", "AR[AR[1]+2]*3", "A*-B", "(-B)", "A*--B", "A*-3", "-A+B"})
        EXPECT_EQ(ErrorOf([&] { CompileIntegerExpression_adsp(ok, "R2", 21062); }), 0) << ok;
    struct Bad {
        const char* expression;
        int error;
    } bad[] = {{"2E+*3", 8}, {"AR[1+2", 8}, {"A*+B", 8}, {"A*/B", 8}, {"A*-", 8}, {"   ", 8}, {"A+DV", 88}};
    for (auto& b : bad)
        EXPECT_EQ(ErrorOf([&] { CompileIntegerExpression_adsp(b.expression, "R2", 21062); }), b.error)
            << b.expression;
    // "A*-B" multiplies by the constant -1.
    EXPECT_NE(CompileIntegerExpression_adsp("A*-B", "R2", 21062).find("=-01;"), std::string::npos);
    // The warning on "-" after "/" comes once per expression, never from a dry run.
    int before = MainFrame().WarningCount();
    CompileIntegerExpression_adsp("A/-B+A/-B", "R2", 21062);
    EXPECT_EQ(MainFrame().WarningCount(), before + 1);
    CompileIntegerExpression_adsp("A/-3", "R2", 21062);
    CompileIntegerExpression_adsp("A^-B", "R2", 21062);
    EXPECT_EQ(MainFrame().WarningCount(), before + 2);
    EXPECT_EQ(CheckIntegerExpression_adsp("A*B+C", 21062), 1);
    EXPECT_EQ(CountFreeRRegisters_adsp(), 15);
    EXPECT_EQ(ErrorOf([] { CompileStringExpression_adsp("(SA)", "I5", 21062); }), 96);
}

TEST_F(DriverTest, BuiltinCallsAndNwtime) {
    MarkRegisterInUse_adsp("R2");
    AddFunction("CK", 3, " = 0A;\n");
    AddFunction("NWTIME", 3, "=DM(@IGN@LD@NW);\n");
    // A call whose code only loads a constant becomes that constant.
    EXPECT_EQ(CompileIntegerExpression_adsp("CK(1)+A", "R2", 21062),
              "R0=0a;\nR1=DM(@IGN@LD@A);\nR2=R0+R1;\n");
    // The whole expression one integer call: straight into the target.
    EXPECT_EQ(CompileIntegerExpression_adsp("NWTIME()", "R2", 21062).find("R2=DM(@IGN@LD@NW);\n"), 0u);
    EXPECT_EQ(ErrorOf([] { CompileIntegerExpression_adsp("NWTIME*2", "R2", 21062); }), 0);
    EXPECT_EQ(ErrorOf([] { CompileIntegerExpression_adsp("NWTIME", "R2", 21062); }), 0);
    EXPECT_EQ(ErrorOf([] { CompileIntegerExpression_adsp("NWTIMEX", "R2", 21062); }), 10);
    EXPECT_EQ(ErrorOf([] { CompileIntegerExpression_adsp("CK(1", "R2", 21062); }), 11);
    EXPECT_EQ(ErrorOf([] { CompileIntegerExpression_adsp("CK((1)", "R2", 21062); }), 8);
    AddFunction("DBL", 6, "");
    EXPECT_EQ(ErrorOf([] { CompileIntegerExpression_adsp("DBL(1)+A", "R2", 21062); }), 88);
}

TEST_F(DriverTest, FoldingPasses) {
    auto leading = [](CAusdruckList_adsp& l, int& t) { FoldLeadingMinus_adsp(l, 21062, t); };
    auto minus = [](CAusdruckList_adsp& l, int& t) { FoldMinusConstant_adsp(l, 21062, t); };
    auto first = [](CAusdruckList_adsp& l, int& t) {
        FoldMinusConstant_adsp(l, 21062, t);
        FoldConstantTokens_adsp(l, 21062, t, 1);
    };
    auto later = [](CAusdruckList_adsp& l, int& t) { FoldConstantTokens_adsp(l, 21062, t, 0); };
    struct Case {
        const char* texts;
        int type;
        std::function<void(CAusdruckList_adsp&, int&)> pass;
        const char* result;
    } cases[] = {
        {"- 5 * A", 3, leading, "-05 * @IGN@LD@A"},
        {"- A * B", 3, leading, "-01 * @IGN@LD@A * @IGN@LD@B"},
        {"A - 5", 3, minus, "@IGN@LD@A + -05"},
        {"A - 5 ^ 2", 3, minus, "@IGN@LD@A - 05 ^ 02"},
        {"( 5 )", 3, first, "05"},
        {"( A )", 3, first, "@IGN@LD@A"},
        {"( A + B )", 3, first, "( @IGN@LD@A + @IGN@LD@B )"},
        {"2 * 3 + A", 3, first, "06 + @IGN@LD@A"},
        {"A + 2 * 3", 3, first, "@IGN@LD@A + 06"},
        {"2 + 3 * A", 3, first, "02 + 03 * @IGN@LD@A"},
        {"A * 2 * 3", 3, first, "@IGN@LD@A * 06"},
        {"A * 2 / 4", 3, first, "@IGN@LD@A * 02 / 03"},
        {"8 / 4 / 2", 3, first, "01"},
        {"8 / 2 * 4", 3, first, "010"},
        {"A - 2 + 3", 3, first, "@IGN@LD@A + 01"},
        // Left to right at one level (a mended fault): A-2^2+3 is (A-4)+3.
        {"A - 2 ^ 2 + 3", 3, first, "@IGN@LD@A - 04 + 03"},
        {"A + 2 & 3", 3, first, "@IGN@LD@A + 02 & 03"},
        {"A / 2 / 4", 3, first, "@IGN@LD@A / 01 / 03"},
        {"X ^ 2", 3, first, "@ILN@LDX * @ILN@LDX"},
        {"X ^ 6", 3, first, "@ILN@LDX ^ 06"},
        {"X ^ 2.5", 5, first, "@ILN@LDX ^ 2.5"},
        {"( A + B ) ^ 2", 3, first, "( @IGN@LD@A + @IGN@LD@B ) ^ 02"},
        {"A / X ^ 3", 3, first, "@IGN@LD@A / ( @ILN@LDX * @ILN@LDX * @ILN@LDX )"},
        {"A / X ^ 3", 3, later, "@IGN@LD@A / @ILN@LDX ^ 03"},
        {"X / 100000", 3, first, "@ILN@LDX / 014f8b589"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Passed(c.texts, c.type, c.pass), c.result) << c.texts;
    // A later call leaves the two divisions by constants alone.
    EXPECT_EQ(Passed("A / 2 / 4", 3,
                     [&](CAusdruckList_adsp& l, int& t) {
                         first(l, t);
                         later(l, t);
                     }),
              "@IGN@LD@A / 01 / 03");
    for (int type : {3, 5})
        EXPECT_EQ(ErrorOf([&] { Passed("X / 0", type, first); }), 99) << type;
    EXPECT_EQ(ErrorOf([&] { Passed("* A", 3, leading); }), 8);
    // FLOAT X/-4: times the constant -0.25, with the rounding mark.
    CAusdruckList_adsp list;
    int type = 5;
    for (const char* t : {"X", "/", "4"})
        list.push_back(std::make_unique<CAusdruck_adsp>(t, type, 21062));
    list.back()->NegateConstant();
    FoldConstantTokens_adsp(list, 21062, type, 1);
    ASSERT_EQ(list.size(), 3u);
    auto op = std::next(list.begin());
    EXPECT_EQ((*op)->GetName(), "*");
    EXPECT_TRUE((*op)->IsFloatReciprocal());
    EXPECT_EQ(port::StrToDouble(list.back()->GetName()), -0.25);
}

TEST_F(DriverTest, ReductionOrderAndTemporaries) {
    MarkRegisterInUse_adsp("R2");
    struct Case {
        const char *expression, *code;
    } cases[] = {
        {"A+B*C", "R1=DM(@IGN@LD@B);\nR3=DM(@IGN@LD@C);\nR0=R1*R3(SSI);\nR1=DM(@IGN@LD@A);\nR2=R1+R0;\n"},
        {"A-B-C", "R1=DM(@IGN@LD@A);\nR3=DM(@IGN@LD@B);\nR0=R1-R3;\nR1=DM(@IGN@LD@C);\nR2=R0-R1;\n"},
        // A local memory operand on the right is addressed first and read last.
        {"A+X", "R1=DM(@IGN@LD@A);\nR0 = DM(@ILN@LDX,I0);\nR2=R1+R0;\n"},
    };
    for (auto& c : cases)
        EXPECT_EQ(CompileIntegerExpression_adsp(c.expression, "R2", 21062), c.code) << c.expression;
    // With six or fewer free registers an intermediate result goes to memory.
    for (const char* r : {"R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10", "R11"})
        MarkRegisterInUse_adsp(r);
    std::string code = CompileIntegerExpression_adsp("A+B*C", "R2", 21062);
    EXPECT_EQ(code, "@ILN@LD@@TempInt1;\nR0=DM(@IGN@LD@B);\nR1=DM(@IGN@LD@C);\nR12=R0*R1(SSI);\n"
                    "DM(@ILN@LD@@TempInt1,I0) = R12;\nR1=DM(@IGN@LD@A);\nR0 = DM(@ILN@LD@@TempInt1,I0);\n"
                    "R2=R1+R0;\n");
    EXPECT_EQ(ErrorOf([] { CompileStringExpression_adsp("SA*SB", "I5", 21062); }), 87);
}

// ---- string assignment built in place ----

std::string Piece(const char* symbol, const char* address, int loop, bool first) {
    std::string l = "MASPRUNGINTERN" + std::to_string(loop), d = "MASPRUNGINTERN" + std::to_string(loop + 1);
    std::string code = std::string("R2 = I0;\nR3 = ") + symbol + " ;\nR2 = R2 + R3 ;\nR2 = R2 + 1 ;\n" +
                       address + " = R2 ;\nR0 =  DM( 0 , " + address + " ) ;\n";
    if (first) code += "R1 = 1;\n";
    return code + "M0 = 1;\nR2 = I5 ;\nR2 = R2 + R1 ;\nI2 = R2 ;\nR2 =  DM( 0 , " + address +
           " ) ;\nR3 = 0;\nCOMP( R2 , R3 );\nIF EQ JUMPR(PC , " + d + " ) ;\nR3 = " + address +
           " ;\nR3 = R3 + 1 ;\n" + address + " = R3 ;\n" + l + ":;\nR3 =  DM( " + address +
           " , M0 ) ;\nDM( I2 , M0 )  = R3 ;\nR2 = R2 - 1 ;\nIF NE JUMPR(PC , " + l + " ) ;\n" + d + ":;\n";
}

TEST_F(DriverTest, StringConcatenationIntoTheTarget) {
    MarkRegisterInUse_adsp("I0");
    MarkRegisterInUse_adsp("I5");
    g_StringAssignTarget = "S";
    EXPECT_EQ(CompileStringExpression_adsp("SA+SB", "I5", 21062),
              Piece("@SLA@LDSA", "I1", 0, true) + "R1 = R1 + R0 ;\n" + Piece("@SLA@LDSB", "I1", 2, false) +
                  "R1 = R1 + R0 ;\nM0 = R1 ;\nR2 = 0 ;\nDM( M0 , I5 ) = R2 ;\nR1 = R1 - 1 ;\n"
                  "DM( 0 , I5 ) = R1 ;\n");
    EXPECT_EQ(CountFreeRRegisters_adsp(), 16);
    EXPECT_EQ(CountFreeIRegisters_adsp(), 6);
    // A literal piece is stored word by word after its length.
    g_StringLiteralTable = {"HI"};
    std::string code = CompileStringExpression_adsp("SA+@TEXT@0", "I5", 21062);
    EXPECT_NE(code.find("R0 =  02 ;\nM0 = 1;\nR2 = I5 ;\nR2 = R2 + R1 ;\nI1 = R2 ;\nDM( I1 , M0 ) = 048;\n"
                        "DM( I1 , M0 ) = 049;\n"),
              std::string::npos)
        << code;
    // The target among the pieces: its old characters move up first (copied
    // backward), the total length is written last.
    code = CompileStringExpression_adsp("SA+S", "I5", 21062);
    size_t backward = code.find("M0 = -1;\n");
    size_t forward = code.find("M0 = 1;\n");
    ASSERT_NE(backward, std::string::npos) << code;
    EXPECT_LT(backward, forward) << code;
    EXPECT_EQ(code.substr(code.size() - 20), "DM( 0 , I5 ) = R0 ;\n");
    EXPECT_EQ(CountFreeRRegisters_adsp(), 16);
    EXPECT_EQ(ErrorOf([] { CompileStringExpression_adsp("SA-SB", "I5", 21062); }), 87);
}

// ---- conditions ----

TEST_F(DriverTest, ConditionsCombinedAndTyped) {
    std::string m;
    EXPECT_EQ(CompileCondition_adsp("(A=1) | (B=2)", 21062, m, 0),
              "R0 = R0 - R0;\nR1=DM(@IGN@LD@A);\nR2=01;\nCOMP(R1,R2);\nIF EQ JUMP (PC, MASPRUNGINTERN0);\n"
              "R1=DM(@IGN@LD@B);\nR2=02;\nCOMP(R1,R2);\nIF NE R0 = R0 + 1;\nMASPRUNGINTERN0: ;\n"
              "R0 = PASS R0;\n");
    EXPECT_EQ(m, "EQ");
    EXPECT_EQ(CompileCondition_adsp("(A=1) & (B=2)", 21062, m, 1),
              "R0 = R0 - R0;\nR1=DM(@IGN@LD@A);\nR2=01;\nCOMP(R1,R2);\nIF NE JUMP (PC, MASPRUNGINTERN1);\n"
              "R1=DM(@IGN@LD@B);\nR2=02;\nCOMP(R1,R2);\nIF EQ R0 = R0 - 1 ;\nMASPRUNGINTERN1: ;\n"
              "R0 = R0 + 1 ;\n");
    EXPECT_EQ(m, "NE");
    EXPECT_EQ(ErrorOf([&] { CompileCondition_adsp("(A=1) & ((B=2) & (C=3))", 21062, m, 0); }), 0);
    struct Mnemonic {
        const char* condition;
        const char* flag0;
    } mnemonics[] = {{"A<B", "LT"}, {"A>B", "GT"}, {"A$B", "LE"}, {"A#B", "GE"}};
    for (auto& c : mnemonics) {
        CompileCondition_adsp(c.condition, 21062, m, 0);
        EXPECT_EQ(m, c.flag0) << c.condition;
    }
    EXPECT_EQ(ErrorOf([&] { CompileCondition_adsp("A=1 & B=2", 21062, m, 0); }), 11);
    // "=." is no operator; with a blank the split finds "=" (the token ".5"
    // itself is then no number, as a constant begins with a digit).
    EXPECT_EQ(ErrorOf([&] { CompileCondition_adsp("A=.5", 21062, m, 0); }), 37);
    EXPECT_EQ(ErrorOf([&] { CompileCondition_adsp("A = 0.5", 21062, m, 0); }), 0);
    // A FLOAT operand makes both sides FLOAT, each with its rounding line.
    EXPECT_EQ(CompileCondition_adsp("1<F", 21062, m, 0),
              "F0= 03f800000;\nF0 = RND F0 ;\nF1=DM(@KGN@LD@F);\nF1 = RND F1 ;\nCOMP(F0,F1);\n");
    // A MAP_REGISTER operand is compared in its own register, which stays bound.
    g_VariableMap["MV"] = "@ILN@LDMV";
    MapVariableToRegister_adsp("MV", "R7");
    EXPECT_EQ(CompileCondition_adsp("MV=1", 21062, m, 0), "R0=01;\nCOMP(R7,R0);\n");
    EXPECT_EQ(IsRegisterFree_adsp("R7"), 0);
}

// A build remembers the compiles of plain texts and the type probes of
// conditions: each is given again only from the state and symbols it was
// made from, so a register binding or another symbol compiles afresh.
TEST_F(DriverTest, RememberedCompilesFollowTheStateAndTheSymbols) {
    std::string m;
    const std::string sum = CompileIntegerExpression_adsp("A+1", "R2", 21062);
    const std::string compare = CompileCondition_adsp("A=1", 21062, m, 0);
    EXPECT_EQ(CompileIntegerExpression_adsp("A+1", "R2", 21062), sum);
    EXPECT_EQ(CompileCondition_adsp("A=1", 21062, m, 0), compare);
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a register binding", [] { MapVariableToRegister_adsp("A", "R7"); }},
        {"a FLOAT symbol", [] { g_VariableMap["A"] = "@KGN@LD@A"; }},
        {"a register in use", [] { MarkRegisterInUse_adsp("R0"); }},
    };
    for (const Case& c : cases) {
        // What a fresh build gives after the change, against the build that
        // compiled the texts before it.
        ResetExpressionGlobals();
        SetUp();
        c.change();
        const std::string freshSum = CompileIntegerExpression_adsp("A+1", "R2", 21160);
        const std::string freshCompare = CompileCondition_adsp("A=1", 21160, m, 0);
        ResetExpressionGlobals();
        SetUp();
        const std::string oldSum = CompileIntegerExpression_adsp("A+1", "R2", 21160);
        const std::string oldCompare = CompileCondition_adsp("A=1", 21160, m, 0);
        EXPECT_TRUE(oldSum != freshSum || oldCompare != freshCompare) << c.what << " changes nothing";
        c.change();
        EXPECT_EQ(CompileIntegerExpression_adsp("A+1", "R2", 21160), freshSum) << c.what;
        EXPECT_EQ(CompileCondition_adsp("A=1", 21160, m, 0), freshCompare) << c.what;
    }
}

TEST_F(DriverTest, DoubleComparisonCallsTheLibrary) {
    MarkRegisterInUse_adsp("I0");
    LibFunction toFloat("DOUBLE_TO_FLOAT", 1);
    g_FunctionMap.Lend("DOUBLE_TO_FLOAT", &toFloat);
    AddFunction("DOUBLE_GT", 3, "");
    AddFunction("DOUBLE_EQ", 3, "");
    std::string m;
    std::string code = CompileCondition_adsp("DV<DW", 21062, m, 0);
    EXPECT_EQ(m, "EQ");
    EXPECT_EQ(
        code.find("@DLN@LD@@TempDouble1;\n@DLN@LD@@TempDouble2;\nR0 = I0;\nR1 = @DLN@LD@@TempDouble1 ;\n"
                  "R0 = R0 + R1 ;\nI1 = R0 ;\n"),
        0u)
        << code;
    EXPECT_EQ(code.substr(code.find("R1 = 1;\n")),
              "R1 = 1;\nDOUBLE_GT(@@TempDouble2,@@TempDouble1)COMP(R0,R1);\n");
    code = CompileCondition_adsp("DV\xA7"
                                 "DW",
                                 21062, m, 1);
    EXPECT_EQ(m, "EQ");
    EXPECT_NE(code.find("R1 = 1;\nDOUBLE_EQ(@@TempDouble"), std::string::npos) << code;
    EXPECT_EQ(g_VariableMap["@@TempDouble1"], "@DLN@LD@@TempDouble1");
    g_FunctionMap.Remove("DOUBLE_TO_FLOAT");
}

// A DOUBLE made FLOAT comes back from DOUBLE_TO_FLOAT rounded to single,
// subnormals included: no RND follows it, which would flush those to zero.
TEST_F(DriverTest, ADoubleMadeFloatIsNotRoundedAgain) {
    MarkRegisterInUse_adsp("I0");
    LibFunction toFloat("DOUBLE_TO_FLOAT", 1);
    g_FunctionMap.Lend("DOUBLE_TO_FLOAT", &toFloat);
    const struct {
        const char* expression;
        bool rounded;
    } cases[] = {{"DV", false}, {"DW", false}, {"F", true}, {"F*2.0", true}};
    for (const auto& c : cases) {
        const std::string code = CompileFloatExpression_adsp(c.expression, "F2", 21062);
        EXPECT_EQ(code.find("RND") != std::string::npos, c.rounded) << c.expression << "\n" << code;
    }
    g_FunctionMap.Remove("DOUBLE_TO_FLOAT");
}

// ---- target stores ----

TEST_F(DriverTest, ReferenceAndUnusualTargets) {
    MarkRegisterInUse_adsp("I0");
    MarkRegisterInUse_adsp("R2");
    g_VariableMap["Q"] = "@IRN@LDQ";
    g_VariableMap["QM"] = "@IRN@LDQM";
    g_VariableMap["QA"] = "@IRA@UDQA";
    g_VariableMap["Z"] = "@IGX@LD@Z";
    g_VariableMap["ZU"] = "@ILN@UDZU";
    g_VariableMap["MV"] = "@ILN@LDMV";
    MapVariableToRegister_adsp("QM", "I3");
    MapVariableToRegister_adsp("MV", "R7");
    struct Case {
        const char* target;
        int processor;
        const char *store, *setup, *first, *second;
    } cases[] = {
        {"MV", 21062, "", "", "", ""},
        {"Q", 21062, "DM( 0 , I1 ) = R2;\n", "R0 = DM( @IRN@LDQ , I0) ;\nI1 = R0;\n", "I1", ""},
        {"QM", 21062, "DM( 0 , I3 ) = R2;\n", "", "", ""},
        {"QA[B]", 21160, "DM( M0 , I1 ) = R2;\n",
         "R0=DM(@IGN@LD@B);\nR1 = DM( @IRA@UDQA , I0) ;\nR3 = 10800000H ;\nCOMP( R1 , R3 );\n"
         "IF GE R0 = LSHIFT R0 BY 1 ;\nM0 = R0;\nI1 = R1;\n",
         "M0", "I1"},
        {"QA[B]", 21062, "DM( M0 , I1 ) = R2;\n",
         "R0=DM(@IGN@LD@B);\nR1 = DM( @IRA@UDQA , I0) ;\nM0 = R0;\nI1 = R1;\n", "M0", "I1"},
    };
    for (auto& c : cases) {
        std::string setup = "x", a1 = "x", a2 = "x";
        EXPECT_EQ(EmitStoreToVariable_adsp("R2", c.target, setup, a1, a2, c.processor), c.store) << c.target;
        EXPECT_EQ(setup, c.setup) << c.target;
        EXPECT_EQ(a1, c.first) << c.target;
        EXPECT_EQ(a2, c.second) << c.target;
        FreeRegister_adsp(a1);
        FreeRegister_adsp(a2);
        EXPECT_EQ(CountFreeRRegisters_adsp(), 14) << c.target;
    }
    // An unknown kind letter or memory class is refused, never an empty store.
    for (const char* target : {"Z", "ZU"}) {
        std::string setup, a1, a2;
        EXPECT_EQ(ErrorOf([&] { EmitStoreToVariable_adsp("R2", target, setup, a1, a2, 21062); }), 1)
            << target;
    }
}

TEST_F(DriverTest, ArrayTargets) {
    MarkRegisterInUse_adsp("R5");
    g_VariableMap["LA"] = "@ILA@LDLA";
    g_VariableMap["EA"] = "@ILA@EDEA";
    g_VariableMap["PA"] = "@ILA@LPPA";
    g_VariableMap["UA"] = "@ILA@UDUA";
    g_VariableMap["GA"] = "@IGA@LD@GA";
    g_VariableMap["GP"] = "@IGA@LP@GP";
    struct Case {
        const char* target;
        int processor;
        const char *store, *setup, *first, *second;
    } cases[] = {
        {"LA[3]", 21062, "DM(M0,I0) = R5;\n", "M0 = @ILA@LDLA + 03;\n", "M0", ""},
        {"EA[3]", 21160, "DM(M0,I1) = R5;\n", "M0 = @ILA@EDEA + 06;\n", "M0", ""},
        {"EA[B]", 21160, "DM(M0,I1) = R5;\n",
         "R0=DM(@IGN@LD@B);\nR1 = @ILA@EDEA;\nR0 = LSHIFT R0 BY 1 ;\nR0 = R0 + R1;\nM0 = R0;\n", "M0", ""},
        {"PA[B]", 21062, "PM(M9,I9) = R5;\n", "R0=DM(@IGN@LD@B);\nR1 = @ILA@LPPA;\nR0 = R0 + R1;\nM9 = R0;\n",
         "M9", ""},
        {"GA[B]", 21062, "DM(M0,I0) = R5;\n", "R0=DM(@IGN@LD@B);\nM0 = R0;\nI0 = @IGA@LD@GA;\n", "M0", "I0"},
        {"GP[1]", 21062, "PM(M9,I9) = R5;\n", "R0=01;\nM9 = R0;\nI9 = @IGA@LP@GP;\n", "M9", "I9"},
    };
    for (auto& c : cases) {
        std::string setup, a1, a2;
        EXPECT_EQ(EmitStoreToVariable_adsp("R5", c.target, setup, a1, a2, c.processor), c.store) << c.target;
        EXPECT_EQ(setup, c.setup) << c.target;
        EXPECT_EQ(a1, c.first) << c.target;
        EXPECT_EQ(a2, c.second) << c.target;
        FreeRegister_adsp(a1);
        FreeRegister_adsp(a2);
        EXPECT_EQ(CountFreeRRegisters_adsp(), 15) << c.target;
    }
    // Debug Mode keeps the index computation and checks it; no folding.
    g_ExprState_adsp.debugMode = 1;
    g_ArrayDimensions["@ILA@LDLA"] = "10";
    std::string setup, a1, a2;
    EXPECT_EQ(ErrorOf([&] { EmitStoreToVariable_adsp("R5", "UA[2]", setup, a1, a2, 21062); }), 1);
    ResetRegisterPool_adsp();
    EmitStoreToVariable_adsp("R5", "LA[3]", setup, a1, a2, 21062);
    EXPECT_EQ(setup.substr(0, 27), "R0=03;\nR1 = 0a ;\ncomp( R1 ,");
    EXPECT_EQ(setup.substr(setup.size() - 59),
              "MASPRUNGINTERN1 : ;\nR1 = @ILA@LDLA;\nR0 = R0 + R1;\nM0 = R0;\n");
    EXPECT_EQ(ErrorOf([&] { EmitStoreToVariable_adsp("R5", "LA[ ]", setup, a1, a2, 21062); }), 8);
    EXPECT_EQ(ErrorOf([&] { EmitStoreToVariable_adsp("R5", "LA", setup, a1, a2, 21062); }), 12);
}

TEST_F(DriverTest, DataAndFifoTargets) {
    MarkRegisterInUse_adsp("R5");
    g_VariableMap["DATA[2]"] = "@IGD@ED@DATA[2]";
    g_VariableMap["DATA[4]"] = "@IGT@LD@DATA[4]";
    g_VariableMap["DATA[6]"] = "@JGD@ED@DATA[6]";
    g_VariableMap["DATA[7]"] = "@IGB@ED@DATA[7]";
    g_VariableMap["DATA[8]"] = "@JGB@LD@DATA[8]";
    g_DataTableDimensions["DATA[4]"] = "10";
    std::string setup, a1, a2;
    auto store = [&](const char* target, int processor) {
        ResetRegisterPool_adsp();
        MarkRegisterInUse_adsp("R5");
        g_InternalLabelCounter = 0;
        return EmitStoreToVariable_adsp("R5", target, setup, a1, a2, processor);
    };
    EXPECT_EQ(store("DATA[2][5]", 21062), "DM( M0 , I0 ) = R5;\n");
    EXPECT_EQ(setup, "M0 = 05 ;\nI0 = DM(30132 ) ;\n");
    EXPECT_EQ(a1 + a2, "I0M0");
    EXPECT_EQ(store("DATA[2][5]", 21160), "DM( M0 , I0 ) = R5;\n");
    EXPECT_EQ(setup, "M0 = 0a ;\nI0 = DM(50132 ) ;\n");
    EXPECT_EQ(store("DATA[4][2][3]", 21062), "DM( M0 , I0 ) = R5;\n");
    EXPECT_EQ(setup, "M0 = 0d ;\nI0 = DM(30134 ) ;\n");
    EXPECT_EQ(ErrorOf([&] { store("DATA[4][2][ ]", 21062); }), 8);
    EXPECT_EQ(ErrorOf([&] { store("DATA[4][ ][1]", 21062); }), 26);
    // FIFO: 19 set-up lines on the 21062, 20 with the doubled index on the 21160.
    EXPECT_EQ(store("DATA[7]", 21062), "DM( M0 , I0 ) = R5;\n");
    EXPECT_EQ(std::count(setup.begin(), setup.end(), '\n'), 19);
    store("DATA[7]", 21160);
    EXPECT_EQ(setup.substr(0, 18), "I0 = DM(50137 ) ;\n");
    EXPECT_EQ(std::count(setup.begin(), setup.end(), '\n'), 20);
    // A SHORT FIFO in local memory reads its descriptor through half the table entry.
    store("DATA[8]", 21062);
    EXPECT_EQ(setup.rfind("I0 = DM(30138 ) ;\nR3 = I0 ;\nR3 = LSHIFT R3 BY 0FFFFFFFF;\nI1 = R3 ;\nR3 = R3 - "
                          "R3 , R0 = DM(4 , I1 );\n",
                          0),
              0u)
        << setup;
    EXPECT_NE(setup.find("R0 = DM(0,I1 ) ;\nI0 = R0 ;\n"), std::string::npos) << setup;
    // Packed SHORT elements: read-modify-write of one half of a word.
    EXPECT_EQ(
        store("DATA[6][3]", 21062),
        "R0 = M0;\nR1 = 1;\nR1 = R1 AND R0 ;\nR0 = 0FFFF;\nR5 = R5 AND R0 ;\nR0 = 0;\nCOMP( R1 , R0 );\n"
        "IF EQ JUMPR(PC , MASPRUNGINTERN0 ) ;\nR0 = M0;\nR0 = LSHIFT R0 BY 0FFFFFFFF;\nR0 = R0 + 1;\n"
        "M0 = R0;\nR0 = DM( M0 , I0 );\nR1 = 0FFFF0000;\nR0 = R0 AND R1 ;\nR5 = R5 OR R0 ;\n"
        "DM( M0 , I0 ) = R5;\nJUMPR(PC, MASPRUNGINTERN1 );\nMASPRUNGINTERN0:;\nR0 = M0;\n"
        "R0 = LSHIFT R0 BY 0FFFFFFFF;\nM0 = R0;\nR5 = LSHIFT R5 BY 10;\nR0 = DM( M0 , I0 );\nR1 = 0FFFF;\n"
        "R0 = R0 AND R1 ;\nR5 = R5 OR R0 ;\nDM( M0 , I0 ) = R5;\nMASPRUNGINTERN1:;\n");
    EXPECT_EQ(setup, "M0 = 03 ;\nI0 = DM(30136 ) ;\n");
    // Debug Mode: the index check follows the table load.
    g_ExprState_adsp.debugMode = 1;
    store("DATA[2][5]", 21062);
    EXPECT_EQ(setup.rfind("M0 = 05 ;\nI0 = DM(30132 ) ;\nR0 = M0 ;\nR1 = 1 ;\ncomp( R0 , R1 ) ;\n", 0), 0u)
        << setup;
    EXPECT_NE(setup.find("R0 = 0B ;\n"), std::string::npos);
    EXPECT_NE(setup.find("R0 = 0A ;\n"), std::string::npos);
}

// ---- context save and restore ----

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (auto& l : lines)
        all += l;
    return all;
}

TEST_F(DriverTest, ContextRoutinesEdgeCases) {
    std::vector<std::string> lines;
    EXPECT_EQ(EmitContextSaveRestore_adsp(lines, 21062), 2);
    EXPECT_EQ(
        Joined(lines),
        "@SAVECONTEXTPOINTER;\nBIT SET USTAT1 21;\nI0= DM( @IGN@LD@@PROCESSSTRUKT);\nR0= DM( 10 , I0 );\n"
        "I0= R0;\nM0= 1;\nDM( I0 , M0 ) = ASTAT;\nDM( I0 , M0 ) = MODE1;\nr7 = DM(@IGN@LD@SAVE_R7) ;\n"
        "rti(DB);\nBIT CLR USTAT1 21;\nBIT SET IRPTL 10000000;\n"
        "@RESTORECONTEXTPOINTER;\nBIT SET USTAT1 21;\nBIT CLR USTAT1 40 ;\nDM(@IGN@LD@SAVE_R7) = r7 ;\n"
        "I0= DM( @IGN@LD@@PROCESSSTRUKT);\nR0= DM( 10 , I0 );\nI8= DM( 0C , I0 );\nI0= R0;\nM0= 1;\n"
        "ASTAT = DM( I0 , M0 );\nMODE1 = DM( I0 , M0 );\nm8 = 0;\njumpr(m8 , I8 )(DB);\nnop;\n"
        "BIT CLR USTAT1 20;\n");
    // MR alone: three words.
    MarkRegisterUsed_adsp("MR");
    lines.clear();
    EXPECT_EQ(EmitContextSaveRestore_adsp(lines, 21160), 5);
    std::string all = Joined(lines);
    int mrLines = 0;
    for (size_t p = all.find("MR"); p != std::string::npos; p = all.find("MR", p + 1))
        ++mrLines;
    EXPECT_EQ(mrLines, 6);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 12 + 15 + 12);
    EXPECT_NE(all.find("BIT SET IRPTL 08000000;\n"), std::string::npos);
    // Every R register used: R0 is borrowed and parked in M1.
    ResetRegisterPool_adsp();
    for (int r = 0; r < 16; ++r)
        MarkRegisterUsed_adsp("R" + std::to_string(r));
    lines.clear();
    EXPECT_EQ(EmitContextSaveRestore_adsp(lines, 21062), 19);
    all = Joined(lines);
    EXPECT_NE(
        all.find("BIT SET USTAT1 21;\nM1 = R0;\nI0= DM( @IGN@LD@@PROCESSSTRUKT);\nR0= DM( 10 , I0 );\n"),
        std::string::npos)
        << all;
    EXPECT_NE(all.find("r7 = DM(@IGN@LD@SAVE_R7) ;\nR0 = M1 ;\nDM( I0 , M0 ) = R0;\nrti(DB);\n"),
              std::string::npos);
    EXPECT_NE(all.find("R15 = DM( I0 , M0 );\nR0 = DM( I0 , M0 );\nm8 = 0;\n"), std::string::npos);
    // Every I0-I7 used: I0 is the area pointer, parked in M1, which is then saved.
    ResetRegisterPool_adsp();
    for (int i = 0; i < 8; ++i)
        MarkRegisterUsed_adsp("I" + std::to_string(i));
    lines.clear();
    EXPECT_EQ(EmitContextSaveRestore_adsp(lines, 21062), 10);
    all = Joined(lines);
    EXPECT_NE(all.find("BIT SET USTAT1 21;\nM1 = I0;\nI0= DM("), std::string::npos) << all;
    EXPECT_EQ(all.find("R0 = I0;\n"), std::string::npos);
    EXPECT_NE(all.find("R0 = M1;\nDM( I0 , M0 ) = R0;\n"), std::string::npos);
    EXPECT_NE(all.find("M1 = R0;\nI0 = M1 ;\nm8 = 0;\n"), std::string::npos) << all;
    std::vector<std::string> used = {"stale"};
    ListUsedRegisters_adsp(used);
    EXPECT_EQ(used, (std::vector<std::string>{"I0", "I1", "I2", "I3", "I4", "I5", "I6", "I7", "M1"}));
    ResetRegisterPool_adsp();
    ListUsedRegisters_adsp(used);
    EXPECT_TRUE(used.empty());
}

} // namespace
