// Expression tokens, the expression compiler and its reduction, and the
// INTEGER and FLOAT code they emit.
#include "transputer/tests/support/evaluator.h"
#include "transputer/tests/transputer_fixture.h"

#include "transputer/expr/expression.h"
#include "transputer/front/fpu_t5.h"
#include "transputer/front/registry.h"
#include "transputer/front/system_variables.h"

#include "build_settings.h"
#include "text_utils.h"

#include <sstream>

using namespace transputer;
using namespace transputer_test;

namespace {

// A built-in whose code is its call text in brackets.
class FakeBuiltin : public Cftocken {
public:
    // The type codes are those of an expression: 3 is INTEGER, 4 LONG and 5 FLOAT, so the three
    // built-ins declared below reach three different paths through the compiler.
    FakeBuiltin(const char* keyword, int resultType) : Cftocken(keyword, 1, resultType, 800) {}
    // The brackets show exactly where the call landed in the emitted text and which argument text
    // it was given: ADC(3) becomes <ADC(3)>.
    std::string Generate(const std::string& call) override { return "<" + call + ">"; }
};

class ExpressionTest : public TransputerTest {
protected:
    // The counters number the temporaries and jump marks, and the expected listings spell those
    // numbers out (ILN@TempInt1, MASPRUNGINTERN0). Without the reset a test's texts would depend
    // on what was compiled before it.
    void SetUp() override {
        TransputerTest::SetUp();
        ResetBuildCounters();
        transputer::g_DebugChecks = 0;
        Declare();
    }
    // Several tests switch g_DebugChecks on and leave it on. It is a global, so it has to be
    // cleared here or later division code would carry the zero check.
    void TearDown() override {
        transputer::g_DebugChecks = 0;
        ResetBuildCounters();
        TransputerTest::TearDown();
    }
    // The first letter of a mapped name gives the type (I INTEGER, K FLOAT, L LONG, J data type
    // 2), the second tells a local (L) from a global (G), and the third tells a plain variable (N,
    // symbol kind 0) from an array (A, symbol kind 1).
    static void Declare() {
        // insert leaves a name that is already in the map as it is, so calling Declare again after
        // FreshProcess does no harm.
        g_VariableMap.insert({{"A", "ILNA"},
                              {"B", "ILNB"},
                              {"C", "ILNC"},
                              {"G", "IGNG"},
                              {"S", "JGNS"},
                              {"SL", "JLNSL"},
                              {"F", "KLNF"},
                              {"FG", "KGNFG"},
                              {"L", "LLNL"},
                              {"M", "LLNM"},
                              {"ARR", "ILAARR"},
                              {"PAR_1", "IGNPAR_1"}});
        // Assignment replaces an earlier entry and frees the old object, so a pointer to a
        // built-in must not be kept across a call to Declare.
        g_FunctionMap["ADC"] = std::make_unique<FakeBuiltin>("ADC", 3);
        g_FunctionMap["SIN"] = std::make_unique<FakeBuiltin>("SIN", 5);
        g_FunctionMap["SHL"] = std::make_unique<FakeBuiltin>("SHL", 4);
    }

    // The value the INTEGER expression leaves, run in the evaluator with the
    // locals A, B and C preset.
    int32_t Run(const std::string& expression, int code, int32_t a, int32_t b = 0, int32_t c = 0) {
        // Declare has to follow FreshProcess and precede the compilation, which looks the
        // variables up by name.
        FreshProcess(code);
        Declare();
        const std::string text = CompileIntegerExpression(expression, code);
        // This assignment replaces the whole listing, so the compiled text is held aside and
        // appended after the presets. ILNGLOBALHEAP must stay in the place that makes it local 2,
        // because the evaluator is given the base of the globals in that slot.
        g_AsmLines = {"PRI_HIGH",     "ILNNWTIME", "ILNGLOBALHEAP", "ILNLOCALHEAP",
                      "ILNALTERHEAP", "ILNA",      "ILNB",          "ILNC"};
        for (auto [name, value] : {std::pair{"ILNA", a}, {"ILNB", b}, {"ILNC", c}}) {
            g_AsmLines.push_back(LoadConstant(value));
            g_AsmLines.push_back(std::string("stl ") + name);
        }
        g_AsmLines.push_back(text);
        // The expression leaves its value on top of the stack. Loading the global base pushes it
        // down one place, which is the order stnl needs: address on top, value beneath.
        g_AsmLines.push_back("ldl ILNGLOBALHEAP");
        // On the T2 the first parameter is a LONG of two words, and the one-word result goes to
        // its low half, the name ending in U. The other processors have a plain INTEGER there.
        g_AsmLines.push_back(code == 200 ? "stnl LGNPAR_1U" : "stnl IGNPAR_1");
        const std::string par1 = code == 200 ? "LGNPAR_1U" : "IGNPAR_1";
        // The address map holds decimal text counted in words, not bytes. The offsets are scaled
        // by BytesPerWord when memory is read, so the same lookup serves two-byte and four-byte
        // words. at() throws if a name has no address.
        const uint32_t offset = static_cast<uint32_t>(std::stoi(g_GlobalAddressMap.at(par1)));
        errorOffset = static_cast<uint32_t>(std::stoi(g_GlobalAddressMap.at("IGNPROZESS_FEHLER")));
        int counter = 0;
        const Bytes bytes = AssembleListing(BuildContext{}, code, counter);
        Evaluator e(code);
        // Local 2 is ILNGLOBALHEAP. The listing only reads it, so it must be set before the run.
        e.Local(2) = globals;
        // Run-time routine 5: the INTEGER power of Breg to Creg.
        e.onCall = [&e](int) {
            // The handler ignores the number of the routine called, so any call made by the code
            // is answered as a power. The exponent counts multiplications: 2^10 gives 1024, and an
            // exponent of zero or less gives 1. The result is cut to the word size and returned in
            // Areg.
            int32_t power = 1;
            for (int32_t i = 0; i < e.Signed(e.c); ++i)
                power *= e.Signed(e.b);
            e.a = static_cast<uint32_t>(power) & e.Mask();
        };
        e.Run(bytes);
        // The error word is fetched along with the result because the evaluator and its memory are
        // gone once Run returns.
        errorWord = e.Signed(e.Word(globals + errorOffset * e.BytesPerWord()));
        return e.Signed(e.Word(globals + offset * e.BytesPerWord()));
    }
    // A byte address shared by the runs on all processors here, so it has to fit the 16-bit
    // addresses of the T2.
    const uint32_t globals = 0x4000;
    // A word offset filled in by Run alone. RunLong and RunLongT8 look the same name up for
    // themselves.
    uint32_t errorOffset = 0;
    // Overwritten by each run, so a test must check it before it starts the next one.
    int32_t errorWord = 0;
};

struct TokenCase {
    const char* text;
    int processorCode;
    int kind;
    const char* normalised;
    int type; // the caller's type afterwards, starting at 3
};

// The word size decides when a constant becomes LONG: 1E5 is 186a0 and raises the type on the T2
// but not on the T8. Without floating point, 3E10 is an integer cut to 32 bits: 30000000000 is
// 6FC23AC00 in hex, which leaves fc23ac00. A final H makes the E a hex digit, so 1E0H is 1e0 and
// no exponent.
TEST_F(ExpressionTest, TokensClassifyNormaliseAndRaiseTheType) {
    const TokenCase cases[] = {
        {"40000", 200, kConstant, "9c40", 4},
        {"32767", 200, kConstant, "7fff", 3},
        {"9C40H", 200, kConstant, "9c40", 4}, // by its value in any base
        {"1E5", 200, kConstant, "186a0", 4},
        {"32768", 200, kConstant, "8000", 3}, // the expression decides: -32768 fits
        {"1E5", 800, kConstant, "186a0", 3},
        {"1E-3", 800, kConstant, "1.E-3", 5},
        {"3E10", 800, kConstant, "3.E10", 5},
        {"1E0H", 800, kConstant, "1e0", 3},
        {"1.5", 800, kConstant, "1.5", 5},
        {"1E-3", 450, kConstant, "1.E-3", 5},
        {"3E10", 400, kConstant, "fc23ac00", 3},
        {"0FFH", 800, kConstant, "ff", 3},
        {"101B", 800, kConstant, "5", 3},
        {" 7 ", 800, kConstant, "7", 3},
        {"(", 800, kOpen, "(", 3},
        {")", 800, kClose, ")", 3},
        {"%", 800, kOperator, "%", 3},
        {"A", 800, kVariable, "ILNA", 3},
        {"PAR_1 X", 800, kVariable, "IGNPAR_1", 3},
        {"ARR[1]", 800, kVariable, "ILAARR[1]", 3},
        {"L", 200, kVariable, "LLNL", 4},
        {"F", 800, kVariable, "KLNF", 5},
    };
    for (const TokenCase& c : cases) {
        // Set back for each case, because INTEGER constants, operators and brackets leave the
        // caller's type untouched. A 4 or 5 left over from the previous row would make the check
        // meaningless.
        int type = 3;
        CAusdruck token(c.text, &type, c.processorCode);
        EXPECT_EQ(token.GetKind(), c.kind) << c.text;
        EXPECT_EQ(token.GetText(), c.normalised) << c.text << " on " << c.processorCode;
        EXPECT_EQ(type, c.type) << c.text << " on " << c.processorCode;
    }
    // The last LONG or FLOAT token decides.
    int type = 3;
    CAusdruck f("F", &type, 800);
    CAusdruck l("L", &type, 800);
    // F sets the type to 5 and L then takes it down to 4, so the codes are no ranking and the
    // order in which tokens are built matters.
    EXPECT_EQ(type, 4);
}

// A constant has to start with a digit: FFH is looked up as a name and raises 10, while 0FXH is
// read as a number and raises 8 for its bad digit. An array without an index raises 12, and text
// after the closing bracket of an index raises 8.
TEST_F(ExpressionTest, BadTokensRaiseTheirErrors) {
    const std::pair<const char*, int> cases[] = {
        {"12,5", 49}, {"FFH", 10}, {"NOPE", 10}, {"ARR", 12}, {"ARR[1]X", 8}, {"0FXH", 8},
    };
    for (int code : {200, 400, 800}) {
        for (auto [text, error] : cases) {
            int type = 3;
            // The init-capture gives the lambda a variable of its own, since a structured binding
            // cannot be captured by a plain [&] under the C++17 rules.
            EXPECT_EQ(ErrorOf([&, text = text] { CAusdruck token(text, &type, code); }), error)
                << text << " on " << code;
        }
    }
    // No floating point on the T2 and T4: a FLOAT constant is refused as a
    // FLOAT variable is, instead of loading a wrong integer.
    for (int code : {200, 400}) {
        for (const char* text : {"10.5", "1E-3", "1.5E2"}) {
            int type = 3;
            EXPECT_EQ(ErrorOf([&] { CAusdruck token(text, &type, code); }), 17) << text << " on " << code;
        }
    }
}

TEST_F(ExpressionTest, TokenAccessorsCheckTheKind) {
    int type = 3;
    CAusdruck constant("64", &type, 800);
    constant.NegateConstant();
    // The token keeps its value as hex text, and negating puts a minus sign before it: 64 is held
    // as 40 and becomes -40.
    EXPECT_EQ(constant.GetText(), "-40");
    CAusdruck variable("G", &type, 800);
    EXPECT_TRUE(variable.IsGlobalVariable());
    EXPECT_EQ(variable.GetSymbolKind(), 0);
    EXPECT_EQ(CAusdruck("ARR[2]", &type, 800).GetSymbolKind(), 1);
    EXPECT_EQ(CAusdruck("S", &type, 800).GetDataType(), 2);
    EXPECT_EQ(ErrorOf([&] { variable.NegateConstant(); }), 1);
    EXPECT_EQ(ErrorOf([&] { constant.IsGlobalVariable(); }), 1);
    // Only the kind decides: a bracket or an operator whose text reads like
    // a global or a local is still no variable.
    for (const char* text : {"(G", ")L", "-G", "+L"})
        EXPECT_EQ(ErrorOf([&] { CAusdruck(text, &type, 800).IsGlobalVariable(); }), 1) << text;
    EXPECT_EQ(ErrorOf([&] { constant.GetDataType(); }), 1);
    // ErrorOf returns 0 when nothing was raised, so this line says that an operator is accepted,
    // and the next that a bracket is refused with the wrong-kind error 1.
    EXPECT_EQ(ErrorOf([&] { CAusdruck("+", &type, 800).EmitArithmetic(3); }), 0);
    EXPECT_EQ(ErrorOf([&] { CAusdruck("(", &type, 800).EmitArithmetic(3); }), 1);
}

TEST_F(ExpressionTest, BuiltInsAndProductsGoIntoTemporaries) {
    // Calls and products are worked out first and parked, and the sum then joins two plain
    // variables. A bare name on a line of its own declares the temporary as a local, and that line
    // comes before its first use.
    EXPECT_EQ(CompileIntegerExpression("ADC(3) + A * 2", 800),
              "ILN@TempInt1\n<ADC(3)>\nstl ILN@TempInt1\n"
              "ILN@TempInt2\nldl ILNA\nldc 2\nprod\n\nstl ILN@TempInt2\n"
              "ldl ILN@TempInt1\nldl ILN@TempInt2\nsum\n");
    // A new temporary is also entered as a variable, under its name without the type letters, so
    // the rest of the expression can refer to it like a declared one.
    EXPECT_EQ(g_VariableMap.at("@TempInt2"), "ILN@TempInt2");
    // A lone INTEGER call is the built-in's text alone.
    EXPECT_EQ(CompileIntegerExpression("ADC(1)", 800), "<ADC(1)>");
    // The counters are not reset inside this test. The first expression took numbers 1 and 2 and
    // the lone call took none, so this one gets 3.
    EXPECT_EQ(CompileIntegerExpression("ADC(1)+1", 800),
              "ILN@TempInt3\n<ADC(1)>\nstl ILN@TempInt3\nldl ILN@TempInt3\nldc 1\nsum\n");
    // A FLOAT built-in turns the expression FLOAT and is converted back.
    EXPECT_EQ(CompileIntegerExpression("SIN(A)", 800),
              "KLN@TempDou1\n<SIN(A)>\nldlp KLN@TempDou1\nfpstnlsn\nldlp KLN@TempDou1\nfpldnlsn\n"
              "\nfpurz\nfpint\nldlp 0\nfpstnli32\nldl 0\n");
    // No FLOAT conversion of a LONG value exists.
    EXPECT_EQ(ErrorOf([] { CompileFloatExpression("SHL(A,1)", 800); }), 30);
    // The LONG result of SHL had already been given a temporary when the conversion was refused,
    // so the counter has moved although no code came back.
    EXPECT_EQ(g_TempLongCounter, 1);
}

// Brackets are reduced from the inside out and each pair costs a temporary, even around a lone
// variable, so ((A)) takes two. A minus before a constant goes into the constant, while a minus
// before a variable becomes a product with -1: A*-B is first A*-1 and then that times B. The
// operators &, | and % are taken from left to right in the last row.
TEST_F(ExpressionTest, GroupsAndMinusSigns) {
    const std::pair<const char*, const char*> cases[] = {
        {"(A+B)*C", "ILN@TempInt1\nldl ILNA\nldl ILNB\nsum\n\nstl ILN@TempInt1\n"
                    "ldl ILN@TempInt1\nldl ILNC\nprod\n"},
        {"((A))", "ILN@TempInt1\nldl ILNA\n\nstl ILN@TempInt1\nILN@TempInt2\nldl ILN@TempInt1\n"
                  "\nstl ILN@TempInt2\nldl ILN@TempInt2\n"},
        {"A*-3", "ldl ILNA\nldc -3\nprod\n"},
        {"A*-B", "ILN@TempInt1\nldl ILNA\nldc -1\nprod\n\nstl ILN@TempInt1\n"
                 "ILN@TempInt2\nldl ILN@TempInt1\nldl ILNB\nprod\n\nstl ILN@TempInt2\nldl ILN@TempInt2\n"},
        {"-5", "ldc -5\n"},
        {"-A", "ldc -1\nldl ILNA\nprod\n"},
        {"A-B-C", "ldl ILNA\nldl ILNB\ndiff \nldl ILNC\ndiff \n"},
        {"A&B|C%1", "ldl ILNA\nldl ILNB\nand\nldl ILNC\nor\nldc 1\nxor\n"},
    };
    for (auto [expression, code] : cases) {
        // Each expected text starts counting at ILN@TempInt1, so the counters must go back for
        // each row.
        ResetBuildCounters();
        int type = 3;
        // The two null pointers are the names for the high and low word of a LONG result. These
        // expressions stay INTEGER and leave their value on the stack instead.
        EXPECT_EQ(CompileExpression(expression, 800, &type, nullptr, nullptr), code) << expression;
        EXPECT_EQ(type, 3);
    }
}

TEST_F(ExpressionTest, AFifoReadParksThePendingValueAndWrapsItsIndex) {
    g_VariableMap["DATA"] = "JGDDATA";
    g_VariableMap["DATA[3]"] = "IGBDATA[3]";
    // A must leave the stack first: the index, its copy and the global base need all three
    // registers, and a fourth value would be lost. The read index is then raised by one and
    // stored, and goes back to 1 if it exceeds the buffer length. With a length of 4, index 4
    // becomes 5, 5 > 4 holds, and element 1 is next.
    EXPECT_EQ(CompileIntegerExpression("A+DATA[3]", 800),
              "ldl ILNA\n\nILN@TempInt1\n\nstl ILN@TempInt1\n\nldl ILNGLOBALHEAP\nldnl IGADATAREAD[3]\n"
              "adc 1\ndup\nldl ILNGLOBALHEAP\nstnl IGADATAREAD[3]\ndup\nstl ILNBUFFPOINTER_3\n"
              "ldl ILNBUFFLAENGE_3\ngt\ncj MASPRUNGINTERN0\nldc 1\nldl ILNGLOBALHEAP\nstnl IGADATAREAD[3]\n"
              "ldc 1\nstl ILNBUFFPOINTER_3\nMASPRUNGINTERN0\nldl ILN@TempInt1\n"
              "ldl ILNGLOBALHEAP\nldnl JGDDATA[3]\nsum\n");
}

// Error 8 covers wrong order, missing operands and empty text, and 11 is a bracket left open. A
// closing bracket too many counts as wrong order and raises 8. An unknown name before a bracket
// raises 10, just as a lone unknown name does.
TEST_F(ExpressionTest, MalformedExpressionsRaiseTheirErrors) {
    const std::pair<const char*, int> cases[] = {
        {"A*/B", 8},    {"A+*B", 8},     {"(A", 11}, {"A)", 8},    {"()", 8},  {"ADC(1", 11},
        {"ADC(1))", 8}, {"NAME(3)", 10}, {"", 8},    {"  ", 8},    {"A*-", 8}, {"A+", 8},
        {"*A", 8},      {"A B", 8},      {"F&1", 9}, {"(A+B", 11},
    };
    for (auto [expression, error] : cases) {
        int type = 3;
        // This row enters as a FLOAT expression, for which & has no code, hence error 9 and not
        // the 8 of a malformed text.
        if (std::string(expression) == "F&1") type = 5;
        EXPECT_EQ(ErrorOf([&, expression = expression] {
                      CompileExpression(expression, 800, &type, nullptr, nullptr);
                  }),
                  error)
            << expression;
    }
}

// Floating-point loads work through an address, so a constant is first stored in local 0 as its
// IEEE single pattern: 2.0 is 40000000 and -1.5 is bfc00000. A constant without a point is stored
// as an integer and converted, as in F-2. The global S is copied to an INTEGER temporary first and
// converted from there. For a power both operands are popped into temporaries, the exponent first,
// before routine 6 is called.
TEST_F(ExpressionTest, FloatOperandsAndOperators) {
    const std::pair<const char*, const char*> cases[] = {
        {"F", "ldlp KLNF\nfpldnlsn\n"},
        {"FG", "ldl ILNGLOBALHEAP\nldnlp KGNFG\nfpldnlsn\n"},
        {"2.0", "ldc 40000000\nstl 0\nldlp 0\nfpldnlsn\n"},
        {"-1.5", "ldc bfc00000\nstl 0\nldlp 0\nfpldnlsn\n"},
        {"0.0", "ldc 0\nstl 0\nldlp 0\nfpldnlsn\n"},
        {"A", "ldlp ILNA\nfpi32tor32\n"},
        {"SL", "ldlp JLNSL\nfpi32tor32\n"},
        {"S",
         "\nILN@TempInt1\nldl ILNGLOBALHEAP\nldnl JGNS\nstl ILN@TempInt1\nldlp ILN@TempInt1\nfpi32tor32\n"},
        {"1E-5*F", "ldc 3727c5ac\nstl 0\nldlp 0\nfpldnlsn\nldlp KLNF\nfpldnlsn\nfpmul\n"},
        {"(F+1)*F",
         "KLN@TempDou1\nldlp KLNF\nfpldnlsn\nldc 1\nstl 0\nldlp 0\nfpi32tor32\nfpadd\n"
         "\nldlp KLN@TempDou1\nfpstnlsn\nldlp KLN@TempDou1\nfpldnlsn\nldlp KLNF\nfpldnlsn\nfpmul\n"},
        {"F-2", "ldlp KLNF\nfpldnlsn\nldc 2\nstl 0\nldlp 0\nfpi32tor32\nfpsub\n"},
        {"F^2.0", "ldlp KLNF\nfpldnlsn\nldc 40000000\nstl 0\nldlp 0\nfpldnlsn\n"
                  "KLN@TempDou1\nKLN@TempDou2\nldlp KLN@TempDou1\nfpstnlsn\nldlp KLN@TempDou2\nfpstnlsn\n"
                  "ldl KLN@TempDou1\nldl KLN@TempDou2\nldl ILNLOCALHEAP\ncall 6\n"},
    };
    for (auto [expression, code] : cases) {
        ResetBuildCounters();
        EXPECT_EQ(CompileFloatExpression(expression, 800), code) << expression;
    }
    // The processor is refused before the operand matters: the INTEGER variable A raises 17 on the
    // T2 just as F does on the T4.
    EXPECT_EQ(ErrorOf([] { CompileFloatExpression("F", 400); }), 17);
    EXPECT_EQ(ErrorOf([] { CompileFloatExpression("A", 200); }), 17);
    EXPECT_EQ(ErrorOf([] { CompileFloatExpression("F|1", 800); }), 9);
}

TEST_F(ExpressionTest, DebugDivisionTexts) {
    transputer::g_DebugChecks = 1;
    // cj pops its operand only when it does not jump, and the text is built around that. A divisor
    // other than zero jumps to MASPRUNGINTERN0 with a 0 still on the stack, which stl 0 removes
    // before div. The zero branch loads the largest INTEGER and jumps on a constant 0, which stays
    // on top. The division path pushes a 0 as well, so both arrive at MASPRUNGINTERN1 alike and
    // rev brings the result up.
    EXPECT_EQ(
        CompileIntegerExpression("A/B", 800),
        "ldl ILNA\nldl ILNB\ndup\neqc 0\ncj MASPRUNGINTERN0\nldc 1\nldl ILNGLOBALHEAP\nstnl "
        "IGNPROZESS_FEHLER\n\nldc 7FFFFFFF\nldc 0\ncj MASPRUNGINTERN1\nMASPRUNGINTERN0\nstl 0\ndiv\nldc "
        "0\nMASPRUNGINTERN1\nrev\n");
    ResetBuildCounters();
    // The divisor is tested through its bits: a copy goes to local 0 and is compared as an
    // integer, 0.0 being a word of zeros. The substitute result is converted to FLOAT so that both
    // branches leave one value on the floating-point stack.
    EXPECT_EQ(
        CompileFloatExpression("F/F", 800),
        "ldlp KLNF\nfpldnlsn\nldlp KLNF\nfpldnlsn\nfpdup\nldlp 0\nfpstnlsn\nldl 0\neqc 0\ncj "
        "MASPRUNGINTERN0\nldc 1\nldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\n\nldc 7FFFFFFF\nstl 0\nldlp "
        "0\nfpi32tor32\nldc 0\ncj MASPRUNGINTERN1\nMASPRUNGINTERN0\nfpdiv\nMASPRUNGINTERN1\n");
    // The T5 keeps at most two values on its emulated stack: no fpdup.
    ResetBuildCounters();
    const std::string t5 = CompileFloatExpression("F/F", 450);
    EXPECT_FALSE(Contains(t5, "fpdup"));
    // Storing the divisor for the test takes it off the stack when there is no copy, so the
    // division path has to load it back from local 0 before fpdiv.
    EXPECT_TRUE(Contains(t5, "MASPRUNGINTERN0\nldlp 0\nfpldnlsn\nfpdiv\nMASPRUNGINTERN1\n"));
    // The T5 rewriting takes it; the T8 form would overfill its two slots.
    auto expand = [](const std::string& text) {
        return ErrorOf([&] {
            // The names before the text declare the locals the rewriting needs, and the last two
            // lines store the quotient, so the listing is complete from operands to result.
            g_AsmLines = {"ILNLOCALHEAP", "ILNGLOBALHEAP", "ILN@VERS", "KLNF", text, "ldlp KLNF", "fpstnlsn"};
            ExpandFpuInstructions(450);
        });
    };
    EXPECT_EQ(expand(t5), 0);
    ResetBuildCounters();
    EXPECT_EQ(expand(CompileFloatExpression("F/F", 800)), 1);
}

// These rows run the code instead of comparing text, so they pin the meaning whatever instructions
// are chosen. Quotients are cut towards zero: -7/2 is -3, not -4. Precedence shows in A+B^C*2,
// which is 1 + 9*2 = 19, and order from left to right in A/B*C, which is 12/4*3 = 9.
TEST_F(ExpressionTest, IntegerResultsAtRunTime) {
    struct Case {
        const char* expression;
        int code;
        int32_t a, b, c, value;
    };
    const Case cases[] = {
        {"A+B*C", 800, 2, 3, 4, 14},    {"A-B-C", 800, 10, 3, 2, 5}, {"(A-B)*C", 200, 10, 3, 2, 14},
        {"-A+B", 800, 5, 7, 0, 2},      {"A*-B", 800, 3, 4, 0, -12}, {"A/B*C", 800, 12, 4, 3, 9},
        {"A&B|C", 800, 12, 10, 1, 9},   {"A%B", 800, 12, 10, 0, 6},  {"A^B+C", 800, 2, 10, 1, 1025},
        {"A+B^C*2", 800, 1, 3, 2, 19},  {"A/B", 450, -7, 2, 0, -3},  {"A/B", 450, 7, 2, 0, 3},
        {"C+A/B", 450, -7, 2, 100, 97}, {"A/B", 800, -7, 2, 0, -3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.expression, c.code, c.a, c.b, c.c), c.value) << c.expression << " on " << c.code;
    }
}

TEST_F(ExpressionTest, DebugDivisionByZeroSaturatesAndSetsTheErrorWord) {
    struct Case {
        int code;
        int32_t a, b, value, error;
    };
    // The substitute is the largest positive value of the processor's word, 7FFF on the T2 and
    // 7FFFFFFF elsewhere, even when the dividend is negative. The rows with a divisor of 2 show
    // that the check changes neither the quotient nor the error word.
    const Case cases[] = {
        {800, 5, 0, 0x7FFFFFFF, 1}, {200, 5, 0, 0x7FFF, 1}, {450, -7, 0, 0x7FFFFFFF, 1},
        {800, 9, 2, 4, 0},          {200, -9, 2, -4, 0},    {450, -9, 2, -4, 0},
    };
    for (const Case& c : cases) {
        // The switch acts when the expression is compiled, and Run compiles, so it must be set
        // before the call.
        transputer::g_DebugChecks = 1;
        EXPECT_EQ(Run("A/B", c.code, c.a, c.b), c.value) << c.code << " " << c.a << "/" << c.b;
        EXPECT_EQ(errorWord, c.error) << c.code;
    }
}

TEST_F(ExpressionTest, LongOperandsLoadAsWordPairs) {
    struct Case {
        const char* expression;
        const char* code;
    };
    // MATEMP1 takes the high word and MATEMP2 the low: 524280 is 7FFF8, hence 0007 and fff8. In a
    // sum lsum joins the low words with a carry of 0 and leaves the new carry on the stack for
    // ladd on the high words, so the low half must come first. The stl 0 and ldl 0 around it keep
    // a value that was already on the stack, as lsum needs all three registers.
    const Case cases[] = {
        {"524280", "ldc 0007\nstl ILN@MATEMP1\nldc fff8\nstl ILN@MATEMP2\n"},
        {"-1", "ldc ffff\nstl ILN@MATEMP1\nldc ffff\nstl ILN@MATEMP2\n"},
        {"-20000000", "ldc fece\nstl ILN@MATEMP1\nldc d300\nstl ILN@MATEMP2\n"},
        {"L", "ldl LLNLO\nstl ILN@MATEMP1\nldl LLNLU\nstl ILN@MATEMP2\n"},
        {"L+100000", "stl 0\nldc 0\nldl LLNLU\nldc 86a0\nlsum\nstl ILN@MATEMP2\nldl LLNLO\nldc 0001\nladd\n"
                     "stl ILN@MATEMP1\nldl 0\n"},
        // A global INTEGER takes the zero local as its high word.
        // A one-word global has its sign extended like a local.
        {"L-G", "ILN@TempInt1\nldc 0\nstl ILN@TempInt1\nldc 0\nldl ILNGLOBALHEAP\nldnl IGNG\ngt\n"
                "cj MASPRUNGINTERN0\nldc 0\nnot\nstl ILN@TempInt1\nMASPRUNGINTERN0\nstl 0\nldc 0\nldl LLNLU\n"
                "ldl ILNGLOBALHEAP\nldnl IGNG\nldiff\nstl ILN@MATEMP2\nldl LLNLO\nldl ILN@TempInt1\nldiff\n"
                "stl ILN@MATEMP1\nldl 0\n"},
        // A local INTEGER gets a sign word first.
        {"L+A",
         "ILN@TempInt1\nldc 0\nstl ILN@TempInt1\nldc 0\nldl ILNA\ngt\ncj MASPRUNGINTERN0\nldc 0\nnot\n"
         "stl ILN@TempInt1\nMASPRUNGINTERN0\nstl 0\nldc 0\nldl LLNLU\nldl ILNA\nlsum\nstl ILN@MATEMP2\n"
         "ldl LLNLO\nldl ILN@TempInt1\nladd\nstl ILN@MATEMP1\nldl 0\n"},
    };
    for (const Case& c : cases) {
        ResetBuildCounters();
        EXPECT_EQ(CompileLongExpression(c.expression, 200), c.code) << c.expression;
    }
    // A single INTEGER operand is sign-extended into the pair.
    ResetBuildCounters();
    EXPECT_EQ(CompileLongExpression("A", 200),
              "ldc 0\nstl ILN@MATEMP1\nldl ILNA\ndup\nstl ILN@MATEMP2\nldc 0\nrev\n"
              "gt\ncj MASPRUNGINTERN0\nldc 0\nnot\nstl ILN@MATEMP1\n"
              "MASPRUNGINTERN0\nldc 0\n");
    // An element on the right is copied into a LONG temporary first.
    ResetBuildCounters();
    const std::string copy = CompileLongExpression("L*ARR[2]", 200);
    // The length 103 is that of the expected prefix, which ends inside the load of the element, so
    // it must change whenever this text does. The high word is cleared before the element is
    // loaded.
    EXPECT_EQ(copy.substr(0, 103), "ILN@TempIndex1\nldc 2\n\nstl ILN@TempIndex1\n"
                                   "LLN@TempLong1O\nLLN@TempLong1U\nldc 0\nstl LLN@TempLong1O\nldl ILA");
    EXPECT_TRUE(Contains(copy, "ldl LLNLU\nldl LLN@TempLong1U\nlmul\n")) << copy;
    // The variable map knows the LONG temporary by one name, while the listing declares its halves
    // separately with O and U added.
    EXPECT_EQ(g_VariableMap.at("@TempLong1"), "LLN@TempLong1");
}

// The bitwise operators and the power raise 30 even when a LONG sum or product comes before them.
// A missing right operand is still the ordinary error 8.
TEST_F(ExpressionTest, LongOperatorsWithoutLongCodeRaiseTheirErrors) {
    const std::pair<const char*, int> cases[] = {
        {"L%A", 30},   {"L&A", 30},   {"L^2", 30}, {"L|A", 30},
        {"L+A&B", 30}, {"A*L%B", 30}, {"L+", 8},   {"L/", 8},
    };
    for (auto [expression, error] : cases) {
        ResetBuildCounters();
        EXPECT_EQ(ErrorOf([&, expression = expression] { CompileLongExpression(expression, 200); }), error)
            << expression;
    }
}

class LongExpressionTest : public ExpressionTest {
protected:
    // The shift is done unsigned and the result narrowed to a signed word, as the T2 holds it. For
    // -65537, which is FFFEFFFF, the high word is -2 and the low word -1.
    static int32_t Hi(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) >> 16); }
    static int32_t Lo(int32_t v) { return static_cast<int16_t>(v & 0xFFFF); }
    // Compiles `expression` as LONG and starts the listing with the locals
    // that the prologue and the tests declare.
    std::string Start(const std::string& expression, int code) {
        // The text is returned rather than appended, because the callers still have to declare
        // further locals and set the presets in front of it.
        FreshProcess(code);
        Declare();
        std::string text = CompileLongExpression(expression, code);
        g_AsmLines = {"PRI_HIGH",    "ILNNWTIME",   "ILNGLOBALHEAP", "ILNLOCALHEAP", "ILNALTERHEAP",
                      "ILN@MATEMP1", "ILN@MATEMP2", "ILN@MATEMP3",   "ILN@MATEMP4",  "ILN@MATEMP5",
                      "ILN@MATEMP6", "ILN@MATEMP7", "ILN@LEER",      "ILNA",         "ILNB"};
        return text;
    }
    // The T2 LONG value left in the result pair, with the local LONG L and
    // the INTEGERs A and B preset.
    int32_t RunLong(const std::string& expression, int32_t l, int32_t a, int32_t b = 0, int32_t m = 0) {
        const std::string text = Start(expression, 200);
        // A LONG local is two one-word locals, O for the high and U for the low half. They join
        // the declarations before the first instruction is added.
        g_AsmLines.insert(g_AsmLines.end(), {"LLNLO", "LLNLU", "LLNMO", "LLNMU"});
        const int32_t high = Hi(l);
        const int32_t low = Lo(l);
        const std::pair<const char*, int32_t> presets[] = {
            {"ILN@MATEMP3", 0}, {"LLNLO", high},  {"LLNLU", low},  {"ILNA", a},
            {"ILNB", b},        {"LLNMO", Hi(m)}, {"LLNMU", Lo(m)}};
        for (auto [name, value] : presets) {
            g_AsmLines.push_back(LoadConstant(value));
            g_AsmLines.push_back(std::string("stl ") + name);
        }
        g_AsmLines.push_back(text);
        // The result pair lies in locals, which are copied to the two halves of the global
        // parameter so that it can be read from memory after the run.
        for (const char* half : {"O", "U"}) {
            g_AsmLines.push_back(std::string("ldl ILN@MATEMP") + (half[0] == 'O' ? "1" : "2"));
            g_AsmLines.push_back("ldl ILNGLOBALHEAP");
            g_AsmLines.push_back(std::string("stnl LGNPAR_1") + half);
        }
        const auto word = [](const char* name) { return std::stoi(g_GlobalAddressMap.at(name)); };
        const uint32_t highOffset = static_cast<uint32_t>(word("LGNPAR_1O"));
        const uint32_t lowOffset = static_cast<uint32_t>(word("LGNPAR_1U"));
        int counter = 0;
        const Bytes bytes = AssembleListing(BuildContext{}, 200, counter);
        Evaluator e(200);
        e.Local(2) = globals;
        e.Run(bytes);
        const uint32_t h = e.Word(globals + highOffset * e.BytesPerWord());
        const uint32_t lw = e.Word(globals + lowOffset * e.BytesPerWord());
        const uint32_t error = static_cast<uint32_t>(word("IGNPROZESS_FEHLER"));
        errorWord = e.Signed(e.Word(globals + error * e.BytesPerWord()));
        // The halves are joined unsigned, and the low one is masked so that its sign cannot spill
        // into the high one: FFFE and FFFF give -65537 again.
        return static_cast<int32_t>((h << 16) | (lw & 0xFFFF));
    }
    // The T8 LONG pair (sign word, 32-bit word) left by an expression of
    // the local INTEGERs A and B.
    std::pair<int32_t, int32_t> RunLongT8(const std::string& expression, int32_t a, int32_t b) {
        const std::string text = Start(expression, 800);
        const std::pair<const char*, int32_t> presets[] = {{"ILN@MATEMP3", 0}, {"ILNA", a}, {"ILNB", b}};
        for (auto [name, value] : presets) {
            g_AsmLines.push_back(LoadConstant(value));
            g_AsmLines.push_back(std::string("stl ") + name);
        }
        g_AsmLines.push_back(text);
        // MATEMP1 holds the sign word and MATEMP2 the value. They go to two separate INTEGER
        // parameters here, not to the halves of one LONG as on the T2.
        for (const char* word : {"1", "2"}) {
            g_AsmLines.push_back(std::string("ldl ILN@MATEMP") + word);
            g_AsmLines.push_back("ldl ILNGLOBALHEAP");
            g_AsmLines.push_back(std::string("stnl IGNPAR_") + word);
        }
        const auto offset = [](const char* name) {
            return static_cast<uint32_t>(std::stoi(g_GlobalAddressMap.at(name)));
        };
        int counter = 0;
        const Bytes bytes = AssembleListing(BuildContext{}, 800, counter);
        Evaluator e(800);
        e.Local(2) = globals;
        e.Run(bytes);
        const auto at = [&](const char* name) {
            return e.Signed(e.Word(globals + offset(name) * e.BytesPerWord()));
        };
        errorWord = at("IGNPROZESS_FEHLER");
        return {at("IGNPAR_1"), at("IGNPAR_2")};
    }
};

TEST_F(LongExpressionTest, LongPairsOfThirtyTwoBitWordsOnTheT8) {
    struct Case {
        const char* expression;
        int32_t a, b, high, low;
    };
    // The high word is expected to be 0 or -1, the sign of the low one, since these results fit 32
    // bits. 70000 * -3 gives -210000 with -1 above it, and -7 / -2 gives 3 with 0.
    const Case cases[] = {
        {"A+100000", -5, 0, 0, 99995},   {"A-100000", 5, 0, -1, -99995},
        {"A*B", 70000, -3, -1, -210000}, {"A/B", -7, 2, -1, -3},
        {"A/B", 7, -2, -1, -3},          {"A/B", -7, -2, 0, 3},
        {"A/B", 3000000, 7, 0, 428571},  {"-20000000+A", 1, 0, -1, -19999999},
    };
    for (const Case& c : cases) {
        const auto [high, low] = RunLongT8(c.expression, c.a, c.b);
        EXPECT_EQ(high, c.high) << c.expression << " " << c.a << "," << c.b;
        EXPECT_EQ(low, c.low) << c.expression << " " << c.a << "," << c.b;
    }
    transputer::g_DebugChecks = 1;
    EXPECT_EQ(RunLongT8("A/B", 5, 0), std::make_pair(0, 0x7FFFFFFF));
    EXPECT_EQ(errorWord, 1);
    // What an INTEGER expression then yields.
    ResetBuildCounters();
    // Inside an INTEGER expression a LONG result is not kept as a pair: only its low word is
    // loaded, which on the T8 is a full INTEGER.
    EXPECT_TRUE(CompileIntegerExpression("A/B+L", 800).ends_with("ldl ILN@MATEMP2\n"));
}

TEST_F(LongExpressionTest, LongResultsOnTheT2) {
    struct Case {
        const char* expression;
        int32_t l, a, b, value;
    };
    // The rows aim at the border between the words: 65535+1 needs the carry, 65536-1 the borrow,
    // and -5 must be sign-extended before it is added. (L+A)*2 passes through 32768, too large for
    // a T2 INTEGER, so the bracket has to be kept as a LONG.
    const Case cases[] = {
        {"L+B", 100000, 0, -5, 99995},
        {"L+A", 65535, 1, 0, 65536},
        {"L-A", 65536, 1, 0, 65535},
        {"L-A", -65536, 1, 0, -65537},
        {"L*A", 70000, -3, 0, -210000},
        {"L*1000", -1234, 0, 0, -1234000},
        {"A+L+B", 65536, -1, 2, 65537},
        {"L-100000+B", 0, 0, 1, -99999},
        {"-L+5", 70000, 0, 0, -69995},
        {"L*2+L*3", 40000, 0, 0, 200000},
        {"(L+A)*2", 32767, 1, 0, 65536},
        {"A", 0, -7, 0, -7},
        {"L*L", 300, 0, 0, 90000},
        {"B-L", 1, 0, -32768, -32769},
        {"L-A-B", 200000, 100000 % 32768, 0, 200000 - 100000 % 32768},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunLong(c.expression, c.l, c.a, c.b), c.value) << c.expression << " L=" << c.l;
    }
}

TEST_F(ExpressionTest, LongDivisionTexts) {
    ResetBuildCounters();
    const std::string plain = CompileLongExpression("L/M", 200);
    // The dividend goes to MATEMP4 and MATEMP6 and the divisor to MATEMP5 and MATEMP7, high word
    // first in each pair. The divisor is loaded last and so is stored first. The 178 is again the
    // length of the expected prefix.
    EXPECT_EQ(plain.substr(0, 178),
              "\nstl 0\nldl LLNLO\nldl LLNMO\nstl ILN@MATEMP5\nstl ILN@MATEMP4\nldl LLNLU\n"
              "ldl LLNMU\nstl ILN@MATEMP7\nstl ILN@MATEMP6\n\nldc 0\nstl ILN@LEER\nldc 0\n"
              "stl ILN@MATEMP1\nldc 0\nldl ILN@MATEMP4\ngt\n");
    EXPECT_TRUE(plain.ends_with("MASPRUNGINTERN4\nldl 0\n")) << plain;
    // Unsigned magnitudes: the most negative value's is 8000 0000.
    EXPECT_TRUE(Contains(plain, "ldl ILN@MATEMP5\neqc 0\neqc 0\ncj MASPRUNGINTERN2\n")) << plain;
    // With nothing in the divisor's high word the code comes here and divides word by word,
    // starting with 0 and the dividend's high word. For 196608/2 that step is 3/2, quotient 1 and
    // remainder 1.
    EXPECT_TRUE(Contains(plain, "MASPRUNGINTERN2\nldc 0\nldl ILN@MATEMP4\nldl ILN@MATEMP7\nldiv\n")) << plain;
    ResetBuildCounters();
    const std::string constant = CompileLongExpression("L/2", 200);
    EXPECT_TRUE(
        Contains(constant, "ldl LLNLO\nldc 0000\nstl ILN@MATEMP5\nstl ILN@MATEMP4\nldl LLNLU\nldc 0002\n"));
    ResetBuildCounters();
    transputer::g_DebugChecks = 1;
    const std::string debug = CompileLongExpression("L/M", 200);
    // The low word is tested first, and one that is not zero goes straight to the division at
    // MASPRUNGINTERN1. A zero there settles nothing yet, since 65536 has a zero low word too.
    EXPECT_TRUE(Contains(debug, "stl ILN@MATEMP6\n\nldl ILN@MATEMP7\neqc 0\ncj MASPRUNGINTERN1\n")) << debug;
    EXPECT_TRUE(Contains(debug, "ldc 0\ncj MASPRUNGINTERN0\nldc 0\nMASPRUNGINTERN2\nldc 0\nMASPRUNGINTERN1\n"
                                "ldc 0\nstl ILN@LEER\n"));
    EXPECT_TRUE(debug.ends_with("ldl 0\nMASPRUNGINTERN0\nldc 0\n")) << debug;
}

TEST_F(LongExpressionTest, LongQuotientsOnTheT2) {
    struct Case {
        int32_t l, m, value;
    };
    // Signs are handled apart from the magnitudes and the quotient is cut towards zero, so -7/2
    // and 7/-2 are both -3. In 2000000/40000 the divisor fits one word only if that word is taken
    // as unsigned. The most negative value is written as a difference because its digits alone do
    // not fit an int.
    const Case cases[] = {
        {-7, 2, -3},
        {7, -2, -3},
        {-7, -2, 3},
        {196608, 2, 98304},
        {100000, 7, 14285},
        {-100000, 300, -333},
        {2000000, 40000, 50},
        {1000000, 100000, 10},
        {1234567, 1, 1234567},
        {5, 70000, 0},
        // Divisors wider than a word: the exact quotient.
        {131072, 65537, 1},
        {-131072, 65537, -1},
        {2147483647, 65536, 32767},
        {2147483647, 65537, 32767},
        {2147483647, 2147483647, 1},
        {2147483646, 2147483647, 0},
        {1000000000, 99999, 10000},
        {-2147483647 - 1, 65537, -32767},
        {-2147483647 - 1, -2147483647 - 1, 1},
        {99999, 100000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunLong("L/M", c.l, 0, 0, c.m), c.value) << c.l << "/" << c.m;
    }
    // A quotient inside a sum goes through a LONG temporary.
    EXPECT_EQ(RunLong("A+L/M", 196608, 5, 0, 2), 98309);
    transputer::g_DebugChecks = 1;
    // The substitute for a LONG is the largest LONG, with both words filled, not the 7FFF of a T2
    // INTEGER.
    EXPECT_EQ(RunLong("L/M", 5, 0, 0, 0), 2147483647);
    EXPECT_EQ(errorWord, 1);
    // The checks are still on here, and each run has an evaluator of its own, so the error word
    // set by the division by zero does not carry over.
    EXPECT_EQ(RunLong("L/M", -9, 0, 0, 2), -4);
    EXPECT_EQ(errorWord, 0);
}

} // namespace

// A lone operand: its code, the type it leaves, or its error, as any longer
// expression would have them.
TEST_F(ExpressionTest, LoneOperandsTakeTheTypeAndErrorsOfTheWholeRoad) {
    struct Case {
        const char* text;
        int processorCode;
        int type; // in
        // Whether the caller names the two locals for a LONG result. Without them a LONG has
        // nowhere to go and raises 30, as the second row shows.
        bool longNames;
        // Checked after failures too: the token raises the type before the error comes, so L
        // without names still leaves 4, while 1.5 on the T2 is refused with the type still at 3.
        int typeAfter;
        int error;
        // Empty in the failing rows, because the error leaves the lambda before its assignment to
        // the result is made.
        const char* code;
    };
    const Case cases[] = {
        // On the T2 a lone 8000 is a LONG: nothing negates it.
        {"32768", 200, 3, true, 4, 0, "ldc 0000\nstl ILN@MATEMP1\nldc 8000\nstl ILN@MATEMP2\n"},
        {"32768", 200, 3, false, 4, 30, ""},
        {"40000", 200, 3, true, 4, 0, "ldc 0000\nstl ILN@MATEMP1\nldc 9c40\nstl ILN@MATEMP2\n"},
        {"32767", 200, 3, false, 3, 0, "ldc 7fff\n"},
        {"L", 200, 3, true, 4, 0, "ldl LLNLO\nstl ILN@MATEMP1\nldl LLNLU\nstl ILN@MATEMP2\n"},
        {"L", 800, 3, false, 4, 30, ""},
        {"A", 800, 3, false, 3, 0, "ldl ILNA\n"},
        {"G", 800, 5, false, 5, 0, "ldl ILNGLOBALHEAP\nldnlp IGNG\nfpi32tor32\n"},
        {"F", 450, 3, false, 5, 0, "ldlp KLNF\nfpldnlsn\n"},
        {"3E10", 450, 3, false, 5, 0, "ldc 50df8476\nstl 0\nldlp 0\nfpldnlsn\n"},
        {"1.5", 200, 3, false, 3, 17, ""},
        {"12,5", 800, 3, false, 3, 49, ""},
        {"NAME", 800, 3, false, 3, 10, ""},
        {"PAR_1", 400, 3, false, 3, 0, "ldl ILNGLOBALHEAP\nldnl IGNPAR_1\n"},
        {" 0FFH ", 800, 3, false, 3, 0, "ldc ff\n"},
        {"S", 800, 5, false, 5, 0,
         "\nILN@TempInt1\nldl ILNGLOBALHEAP\nldnl JGNS\nstl ILN@TempInt1\nldlp ILN@TempInt1\nfpi32tor32\n"},
    };
    // CompileExpression takes pointers to these names, so they have to be named objects that
    // outlive the call.
    const std::string high = "ILN@MATEMP1", low = "ILN@MATEMP2";
    for (const Case& c : cases) {
        ResetBuildCounters();
        int type = c.type;
        std::string code;
        const int error = ErrorOf([&] {
            code = CompileExpression(c.text, c.processorCode, &type, c.longNames ? &high : nullptr,
                                     c.longNames ? &low : nullptr);
        });
        EXPECT_EQ(error, c.error) << c.text << " on " << c.processorCode;
        EXPECT_EQ(type, c.typeAfter) << c.text << " on " << c.processorCode;
        EXPECT_EQ(code, c.code) << c.text << " on " << c.processorCode;
    }
}
