/*
 * Pins the assembly text and the error numbers that the SHARC expression compiler produces, from
 * register allocation up to conditions and stores. The compiler state is global, so the fixture
 * resets it before each test, and tests then mark or reset registers themselves because the
 * expected names depend on what is taken at that moment. Emitted code is compared as literal text,
 * so a change of allocation order, spacing or letter case fails here even if the program would run
 * the same. Failures are read through ErrorOf, which turns a CCompilerexception into its number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "compile_error.h"
#include "ide_globals.h"
#include "sharc/expr/ausdruck.h"
#include "sharc/expr/condition.h"
#include "sharc/expr/context.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_internal.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/operand_tests.h"
#include "sharc/expr/store.h"
#include "sharc/front/front_state.h"
#include "sharc/tests/expr/expr_fixture.h"
#include "string_literals.h"
#include "text_utils.h"

namespace {

// Gives the tests a common variable table. DATA[n] entries are keyed with their number, so DATA[3]
// and DATA[7] are separate variables, and the table width of DATA[3] sits in its own map as
// decimal text.
class ExprTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetExpressionGlobals();
        g_VariableMap["A"] = "@IGN@LD@A";
        g_VariableMap["B"] = "@IGN@LD@B";
        g_VariableMap["X"] = "@ILN@LDX";
        g_VariableMap["F"] = "@KGN@LD@F";
        g_VariableMap["STR"] = "@SLA@LDSTR";
        g_VariableMap["ARR"] = "@ILA@LDARR";
        g_VariableMap["DATA"] = "@JGD@LD@DATA";
        g_VariableMap["DATA[10]"] = "@IGD@LD@DATA[10]";
        g_VariableMap["DATA[3]"] = "@IGT@LD@DATA[3]";
        g_VariableMap["DATA[7]"] = "@IGB@ED@DATA[7]";
        g_DataTableDimensions["DATA[3]"] = "20";
    }
    // debugMode is a global that outlives the test object, and one test below sets it to 1.
    // Clearing it here also covers later tests that do not use this fixture.
    void TearDown() override { g_ExprState_adsp.debugMode = 0; }
};

TEST_F(ExprTest, RegisterPoolAllocatesLowestFreeAndSnapshots) {
    // Argument 0 only asks for the lowest free register, so the answer repeats. Argument 1 also
    // reserves it, so the next call moves on to R1.
    EXPECT_EQ(AllocRRegister_adsp(0), "R0");
    EXPECT_EQ(AllocRRegister_adsp(0), "R0");
    EXPECT_EQ(AllocRRegister_adsp(1), "R0");
    EXPECT_EQ(AllocRRegister_adsp(1), "R1");
    // F2 and R2 name the same slot, so marking one takes the other.
    MarkRegisterInUse_adsp("F2");
    EXPECT_EQ(IsRegisterFree_adsp("R2"), 0);
    EXPECT_EQ(AllocDag2IRegister_adsp(0), "I9");
    EXPECT_EQ(AllocDag2MRegister_adsp(0), "M9");
    // Eight reserving calls succeed and use up the supply; the ninth raises error 1 instead of
    // returning an empty name.
    for (int i = 0; i < 8; ++i)
        AllocIRegister_adsp(1);
    EXPECT_EQ(ErrorOf([] { AllocIRegister_adsp(1); }), 1);
    // R0 to R2 are taken at this point, so the two allocations get R3 and R4. The pop must undo
    // both the in-use state and the g_RegisterUsed_adsp mark. A pop without a matching push raises
    // error 1.
    PushRegisterPoolState_adsp();
    AllocRRegister_adsp(1);
    AllocRRegister_adsp(1);
    PopRegisterPoolState_adsp();
    EXPECT_EQ(IsRegisterFree_adsp("R3"), 1);
    EXPECT_EQ(g_RegisterUsed_adsp[3], 0);
    EXPECT_EQ(ErrorOf([] { PopRegisterPoolState_adsp(); }), 1);
    // Names outside the 81 slots touch nothing.
    FreeRegister_adsp("R16");
    MarkRegisterInUse_adsp("B16");
    // An unknown name reads as not free, so the 0 does not mean that the mark took hold.
    EXPECT_EQ(IsRegisterFree_adsp("B16"), 0);
    // A mapped variable pins its register: FreeRegister_adsp leaves R5 taken until
    // UnmapRegister_adsp drops the mapping. The lookup finds Y under its prefixed form too.
    MapVariableToRegister_adsp("Y", "R5");
    FreeRegister_adsp("R5");
    EXPECT_EQ(IsRegisterFree_adsp("R5"), 0);
    std::string reg;
    EXPECT_TRUE(LookupVariableRegister_adsp("@ILN@LD@Y", reg));
    EXPECT_EQ(reg, "R5");
    UnmapRegister_adsp("R5");
    EXPECT_EQ(IsRegisterFree_adsp("R5"), 1);
    EXPECT_FALSE(LookupVariableRegister_adsp("Y", reg));
}

TEST_F(ExprTest, ContextSaveWorkedExample) {
    for (const char* r : {"R0", "R1", "I0", "I4", "I8", "I9", "M4", "M8", "MR"})
        MarkRegisterUsed_adsp(r);
    std::vector<std::string> lines;
    // The 11 is the number of saved words: ASTAT, MODE1, R0, R1, I0, I4, I9, M4 and three for MR.
    // I8 and M8 are marked but not saved.
    EXPECT_EQ(EmitContextSaveRestore_adsp(lines, 21062), 11);
    std::string all;
    for (auto& l : lines)
        all += l;
    // Save and restore start from the same address and step by M0 = 1, so both halves must list
    // the registers in the same order. I0, I4 and M4 travel through R2, while I9 is moved
    // directly.
    const char* expected =
        "@SAVECONTEXTPOINTER;\nBIT SET USTAT1 21;\nI1= DM( @IGN@LD@@PROCESSSTRUKT);\nR2= DM( 10 , I1 );\nI1= "
        "R2;\n"
        "M0= 1;\nDM( I1 , M0 ) = ASTAT;\nDM( I1 , M0 ) = MODE1;\nDM( I1 , M0 ) = R0;\nDM( I1 , M0 ) = R1;\n"
        "R2 = I0;\nDM( I1 , M0 ) = R2;\nR2 = I4;\nDM( I1 , M0 ) = R2;\nDM( I1 , M0 ) = I9;\nR2 = M4;\n"
        "DM( I1 , M0 ) = R2;\nR2 = MR0F ;\nDM( I1 , M0 ) = R2 ;\nR2 = MR1F ;\nDM( I1 , M0 ) = R2 ;\n"
        "R2 = MR2F ;\nDM( I1 , M0 ) = R2 ;\nr7 = DM(@IGN@LD@SAVE_R7) ;\nrti(DB);\nBIT CLR USTAT1 21;\n"
        "BIT SET IRPTL 10000000;\n"
        "@RESTORECONTEXTPOINTER;\nBIT SET USTAT1 21;\nBIT CLR USTAT1 40 ;\nDM(@IGN@LD@SAVE_R7) = r7 ;\n"
        "I1= DM( @IGN@LD@@PROCESSSTRUKT);\nR2= DM( 10 , I1 );\nI10= DM( 0C , I1 );\nI1= R2;\nM0= 1;\n"
        "ASTAT = DM( I1 , M0 );\nMODE1 = DM( I1 , M0 );\nR0 = DM( I1 , M0 );\nR1 = DM( I1 , M0 );\n"
        "R2 = DM( I1 , M0 );\nI0 = R2;\nR2 = DM( I1 , M0 );\nI4 = R2;\nI9 = DM( I1 , M0 );\n"
        "R2 = DM( I1 , M0 );\nM4 = R2;\nR2 = DM( I1 , M0 );\nMR0F = R2;\nR2 = DM( I1 , M0 );\nMR1F = R2;\n"
        "R2 = DM( I1 , M0 );\nMR2F = R2;\nm8 = 0;\njumpr(m8 , I10 )(DB);\nnop;\nBIT CLR USTAT1 20;\n";
    EXPECT_EQ(all, expected);
    std::vector<std::string> none;
    ResetRegisterPool_adsp();
    // With no register marked, just ASTAT and MODE1 remain, hence 2.
    EXPECT_EQ(EmitContextSaveRestore_adsp(none, 21160), 2);
    EXPECT_EQ(ErrorOf([&] { EmitContextSaveRestore_adsp(none, 21065); }), 1);
}

// Integers become lower-case hex with a leading 0, and -1 becomes its 32-bit two's complement
// form. 2147483648 (2^31) is still accepted as 080000000; one more raises error 6.
TEST_F(ExprTest, NumberLiterals) {
    struct Case {
        const char* literal;
        const char* text;
    } cases[] = {{"10", "0a"},   {"0FFH", "0ff"},     {"101B", "05"},
                 {"1.5", "1.5"}, {"-1", "0ffffffff"}, {"2147483648", "080000000"}};
    for (auto& c : cases)
        EXPECT_EQ(FormatIntegerConstant_adsp(c.literal), c.text) << c.literal;
    EXPECT_EQ(ErrorOf([] { FormatIntegerConstant_adsp("0FH1"); }), 8);
    EXPECT_EQ(ErrorOf([] { FormatIntegerConstant_adsp("1G"); }), 8);
    EXPECT_EQ(ErrorOf([] { FormatIntegerConstant_adsp("2147483649"); }), 6);
    EXPECT_EQ(ParseNumberLiteral("3.9"), 3);
    EXPECT_EQ(ParseNumberLiteral("-3.9"), -3);
    EXPECT_EQ(ParseNumberLiteral("0FFH"), 255);
    EXPECT_EQ(ParseNumberLiteral("-10H"), -16);
    EXPECT_EQ(ParseNumberLiteral("11B"), 3);
    EXPECT_EQ(ErrorOf([] { ParseNumberLiteral("2B"); }), 8);
    // Blanks are ignored here, even between digits, unlike in IsConstantIndex_adsp, which rejects
    // "1 2".
    EXPECT_EQ(IsNumericConstant(" 1 2 "), 1);
    EXPECT_EQ(IsNumericConstant("--5"), 0);
    EXPECT_EQ(IsNumericConstant("0FFH"), 1);
    EXPECT_EQ(IsNumericConstant("1E-3"), 0);
}

TEST_F(ExprTest, TemporariesAreReusedPerStatement) {
    std::string decl;
    EXPECT_EQ(NewIntTemporary_adsp(decl), "@ILN@LD@@TempInt1");
    EXPECT_EQ(decl, "@ILN@LD@@TempInt1;\n");
    // Zeroing the counter makes the names available again. TempInt1 is then handed out without a
    // second declaration, and the next request creates TempInt2 and enters it in g_VariableMap.
    g_IntTempsInUse_adsp = 0;
    decl.clear();
    EXPECT_EQ(NewIntTemporary_adsp(decl), "@ILN@LD@@TempInt1");
    EXPECT_EQ(decl, "");
    EXPECT_EQ(NewIntTemporary_adsp(decl), "@ILN@LD@@TempInt2");
    EXPECT_EQ(g_VariableMap["@TempInt2"], "@ILN@LD@@TempInt2");
}

TEST_F(ExprTest, TokenClassification) {
    struct Case {
        const char* text;
        // The wanted type goes in and may come back changed: 2.5 turns 3 into 5 but leaves 6
        // alone. 1E5 fits an integer and becomes 0186a0 (100000), while 1E10 does not fit and
        // switches to 5.
        int wantedIn, kind, wantedOut;
        const char* canonical;
    } cases[] = {{"12", 3, 4, 3, "0c"},       {"0FFH", 3, 4, 3, "0ff"},
                 {"101B", 3, 4, 3, "05"},     {"2.5", 3, 4, 5, "2.5"},
                 {"2.5", 6, 4, 6, "2.5"},     {"1E5", 3, 4, 3, "0186a0"},
                 {"1E10", 3, 4, 5, "1.E10"},  {"1E-3", 3, 4, 5, "1.E-3"},
                 {"F", 3, 5, 5, "@KGN@LD@F"}, {"ARR[I+1]", 3, 5, 3, "@ILA@LDARR[I+1]"}};
    for (auto& c : cases) {
        int wanted = c.wantedIn;
        CAusdruck_adsp t(c.text, wanted, 21062);
        EXPECT_EQ(t.GetKind(), c.kind) << c.text;
        EXPECT_EQ(t.GetText(), c.canonical) << c.text;
        EXPECT_EQ(wanted, c.wantedOut) << c.text;
    }
    struct Bad {
        const char* text;
        int error;
    } bad[] = {{"1,5", 49}, {"A[1]", 73}, {"ARR", 12}, {"ARR[1]X", 8}, {"NOPE", 10}};
    for (auto& b : bad) {
        int wanted = 3;
        EXPECT_EQ(ErrorOf([&] { CAusdruck_adsp t(b.text, wanted, 21062); }), b.error) << b.text;
    }
    // The number after @TEXT@ is a zero-based index into this table. A one-character string acts
    // as its character code, so "A" gives 041; "AB" raises error 8.
    g_StringLiteralTable = {"A", "AB"};
    int wanted = 3;
    CAusdruck_adsp literal("@TEXT@0", wanted, 21062);
    EXPECT_EQ(literal.GetText(), "041");
    EXPECT_EQ(ErrorOf([&] { CAusdruck_adsp t("@TEXT@1", wanted, 21062); }), 8);
}

TEST_F(ExprTest, ConstantFolding) {
    int w = 3;
    auto fold = [&](const char* l, const char* op, const char* r, int type) {
        // The tokens take t by reference and may change it, so type keeps the value that the fold
        // itself is asked for.
        int t = type;
        CAusdruck_adsp L(l, t, 21062), O(op, t, 21062), R(r, t, 21062);
        return O.FoldConstants(L, R, type)->GetText();
    };
    EXPECT_EQ(fold("7", "/", "2", 3), "03");
    EXPECT_EQ(fold("40000000H", "*", "2", 3), "080000000");
    EXPECT_EQ(fold("2", "^", "30", 3), "040000000");
    // The % sign is exclusive or, not remainder: 101 XOR 011 is 110, which is 6.
    EXPECT_EQ(fold("5", "%", "3", 3), "06");
    EXPECT_EQ(fold("1.5", "*", "4.0", 5), "6.");
    EXPECT_EQ(fold("2.0", "-", "5.0", 5), "-3.");
    EXPECT_EQ(ErrorOf([&] { fold("2", "^", "31", 3); }), 99);
    EXPECT_EQ(ErrorOf([&] { fold("1.0", "/", "0.0", 5); }), 99);
    EXPECT_EQ(ErrorOf([&] { fold("1.5", "&", "2.0", 5); }), 54);
    EXPECT_EQ(ErrorOf([&] { fold("1", "+", "2", 4); }), 1);
    (void)w;
}

TEST_F(ExprTest, IntegerExpressionsCompileToExactText) {
    // R2 is the destination. Marking it keeps the allocator from handing it out as scratch while
    // operands are still being loaded.
    MarkRegisterInUse_adsp("R2");
    struct Case {
        const char* expression;
        const char* code;
    } cases[] = {
        {"A+B", "R0=DM(@IGN@LD@A);\nR1=DM(@IGN@LD@B);\nR2=R0+R1;\n"},
        {"5", "R2=05;\n"},
        {"2*3+A", "R0=06;\nR1=DM(@IGN@LD@A);\nR2=R0+R1;\n"},
        // Left to right at one level: A-2^2+3 is A-1, not A-7.
        {"A-2^2+3", "R1=DM(@IGN@LD@A);\nR3=04;\nR0=R1-R3;\nR1=03;\nR2=R0+R1;\n"},
        {"A*A", "R0=DM(@IGN@LD@A);\nR2=R0*R0(SSI);\n"},
    };
    // Constant parts are folded before code is emitted, so 2*3 arrives as 06, and A*A loads A
    // once.
    for (auto& c : cases)
        EXPECT_EQ(CompileIntegerExpression_adsp(c.expression, "R2", 21062), c.code) << c.expression;
    struct Bad {
        const char* expression;
        int error;
    } bad[] = {{"1,5", 49}, {"2^31", 99}, {"(A+B", 11}, {"A+B)", 8}, {"()", 8},
               {"", 8},     {"A*+B", 8},  {"A+B+", 8},  {"X/0", 99}};
    for (auto& b : bad)
        EXPECT_EQ(ErrorOf([&] { CompileIntegerExpression_adsp(b.expression, "R2", 21062); }), b.error)
            << b.expression;
    // Everything taken by a compile is given back.
    EXPECT_EQ(CountFreeRRegisters_adsp(), 15);
}

TEST_F(ExprTest, IntegerDivisionSequence) {
    int w = 3;
    CAusdruck_adsp op("/", w, 21062);
    // Dividend, divisor and destination are reserved, which pushes the scratch registers to R3 and
    // up.
    for (const char* r : {"R0", "R1", "R2"})
        MarkRegisterInUse_adsp(r);
    // -|y| in R3, the Newton constant and then -|x| in R4, remainders in R5,
    // the reciprocal in F6; the quotient is built in R2.
    EXPECT_EQ(
        op.LoadIntoRegister(3, "R2", "R0", "R1"),
        "R3 = ABS R1;\nR3 = -R3;\nF4 = 3FFFFFE0;\nF2 = FLOAT R3;\nF6 = RECIPS F2;\n"
        "F5 = F2 * F6;\nF5 = F4 - F5;\nF6 = F6 * F5;\nF5 = F2 * F6;\nF5 = F4 - F5;\nF6 = F6 * F5;\n"
        "R4 = ABS R0;\nR4 = -R4;\nF5 = FLOAT R4;\nF5 = F5 * F6;\nR2 = TRUNC F5;\n"
        "R5 = R2 * R3 (SSI);\nR5 = R4 - R5;\nF5 = FLOAT R5;\nF5 = F5 * F6;\nR5 = TRUNC F5;\nR2 = R2 + R5;\n"
        "R5 = R2 * R3 (SSI);\nR5 = R4 - R5;\nCOMP( R5 , R3 );\nIF LE R2 = R2 + 1;\n"
        "R5 = R0 XOR R1;\nIF LT R2 = -R2;\n");
    EXPECT_EQ(IsRegisterFree_adsp("R3"), 1);
    // Debug Mode: the zero test must not overwrite the dividend held in the destination.
    g_ExprState_adsp.debugMode = 1;
    std::string code = op.LoadIntoRegister(3, "R0", "R0", "R1");
    EXPECT_EQ(code.find("R0 = 0 ;"), std::string::npos) << code;
    EXPECT_NE(code.find("comp( R1 , R3 ) ;"), std::string::npos) << code;
}

TEST_F(ExprTest, Conditions) {
    std::string m;
    std::string code = CompileCondition_adsp("A=1", 21062, m, 0);
    EXPECT_EQ(m, "EQ");
    EXPECT_EQ(code, "R0=DM(@IGN@LD@A);\nR1=01;\nCOMP(R0,R1);\n");
    CompileCondition_adsp("((A<B))", 21062, m, 0);
    EXPECT_EQ(m, "LT");
    // The literal is split because a hex escape takes every hex digit that follows, and B is one.
    CompileCondition_adsp("A\xA7"
                          "B",
                          21062, m, 0);
    EXPECT_EQ(m, "NE");
    // The last argument 1 asks for the inverted condition, so A=1 reports NE.
    CompileCondition_adsp("A=1", 21062, m, 1);
    EXPECT_EQ(m, "NE");
    struct Bad {
        const char* condition;
        int error;
    } bad[] = {{"(A<B", 11},    {"A<B)", 39}, {"A", 37},
               {"A=1 B=2", 38}, {"A=.5", 37}, {"(A=1) & (B=2) & (C=3)", 11},
               {"STR=STR", 87}};
    for (auto& b : bad)
        EXPECT_EQ(ErrorOf([&] { CompileCondition_adsp(b.condition, 21062, m, 0); }), b.error) << b.condition;
    // The text checked below names R0, so the pool must be empty again after the failed compiles.
    ResetRegisterPool_adsp();
    code = CompileCondition_adsp("(A=1) & (B=2)", 21062, m, 0);
    EXPECT_EQ(m, "EQ");
    EXPECT_NE(code.find("IF NE JUMP (PC, MASPRUNGINTERN"), std::string::npos) << code;
    EXPECT_NE(code.find("IF EQ R0 = R0 - 1 ;"), std::string::npos) << code;
}

TEST_F(ExprTest, Stores) {
    std::string setup, a1, a2;
    EXPECT_EQ(EmitStoreToVariable_adsp("R2", "X", setup, a1, a2, 21062), "DM(@ILN@LDX,I0) = R2;\n");
    EXPECT_EQ(setup, "");
    EXPECT_EQ(EmitStoreToVariable_adsp("R2", "A", setup, a1, a2, 21062), "DM(@IGN@LD@A) = R2;\n");
    // An array element needs set-up code that runs before the store: M0 receives the array base
    // plus the index.
    EXPECT_EQ(EmitStoreToVariable_adsp("R2", "ARR[3]", setup, a1, a2, 21062), "DM(M0,I0) = R2;\n");
    EXPECT_EQ(setup, "M0 = @ILA@LDARR + 03;\n");
    EXPECT_EQ(IsRegisterFree_adsp("R0"), 1);
    // The register named in a1 stays reserved for the store, so the caller has to free it
    // afterwards.
    FreeRegister_adsp(a1);
    g_VariableMap["DATA[4]"] = "@IGD@ED@DATA[4]";
    struct Bad {
        const char* target;
        // A missing index is reported before an unknown name: DATA[9] gives 12, while DATA[9][1]
        // gives 5.
        int error;
    } bad[] = {{"DATA[7][5]", 113}, {"DATA[4]", 12}, {"DATA[9][1]", 5},
               {"DATA[9]", 12},     {"A[1]", 5},     {"NOPE", 5}};
    for (auto& b : bad)
        EXPECT_EQ(ErrorOf([&] { EmitStoreToVariable_adsp("R2", b.target, setup, a1, a2, 21062); }), b.error)
            << b.target;
    ResetRegisterPool_adsp();
    std::string store = EmitStoreToVariable_adsp("R5", "DATA[7]", setup, a1, a2, 21062);
    EXPECT_EQ(store, "DM( M0 , I0 ) = R5;\n");
    // The address is hex 30130 plus the DATA number, so DATA[7] reads 30137 and DATA[10] reads
    // 3013a.
    EXPECT_EQ(setup.substr(0, setup.find('\n')), "I0 = DM(30137 ) ;");
    EXPECT_EQ(std::count(setup.begin(), setup.end(), '\n'), 19);
}

TEST_F(ExprTest, DataElementReads) {
    int w = 3;
    MarkRegisterInUse_adsp("R2");
    CAusdruck_adsp t("DATA[10][3]", w, 21062);
    EXPECT_EQ(t.LoadIntoRegister(3, "R2", "", ""), "M0 = 03 ;\nI0 = DM(3013a ) ;\nR2=DM( M0 , I0 ) ;\n");
    // The first index counts from 1 and the row width is 20: (2 - 1) * 20 + 5 = 25, hex 19.
    CAusdruck_adsp two("DATA[3][2][5]", w, 21062);
    EXPECT_EQ(two.LoadIntoRegister(3, "R2", "", ""), "M0 = 019 ;\nI0 = DM(30133 ) ;\nR2=DM( M0 , I0 ) ;\n");
    // Index 0 is not rejected: (0 - 1) * 20 + 5 = -15, emitted as 0fffffff1.
    CAusdruck_adsp neg("DATA[3][0][5]", w, 21062);
    EXPECT_EQ(neg.LoadIntoRegister(3, "R2", "", ""),
              "M0 = 0fffffff1 ;\nI0 = DM(30133 ) ;\nR2=DM( M0 , I0 ) ;\n");
    CAusdruck_adsp single("DATA[3][2]", w, 21062);
    // Building the token with one index too few succeeds; error 26 comes only with the load.
    EXPECT_EQ(ErrorOf([&] { single.LoadIntoRegister(3, "R2", "", ""); }), 26);
}

// An index is a constant only when it is one number; AND, OR and XOR come
// here as & | %, and they make it an expression like any other operator.
TEST_F(ExprTest, ConstantIndexIsOneNumber) {
    // Outer blanks are allowed, but brackets or a foldable sum such as 3+1 already make the index
    // non-constant.
    const struct {
        const char* index;
        bool constant;
    } rows[] = {{"5", true},       {" 12 ", true},   {"0FFH", true},   {"101B", true},     {"2.5", true},
                {"12 & 6", false}, {"9 | 2", false}, {"9 % 8", false}, {"63615&7", false}, {"1 2", false},
                {"I", false},      {"3+1", false},   {"(4)", false},   {"A", false},       {"", false},
                {"4 $ 5", false},  {"4 = 5", false}};
    for (const auto& row : rows)
        EXPECT_EQ(IsConstantIndex_adsp(row.index), row.constant) << row.index;
}

} // namespace
