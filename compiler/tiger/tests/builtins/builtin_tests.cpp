// The built-in functions: the table, the argument splitting, folding at
// compile time and the code of each family around given registers.
#include "tiger/tests/builtins/builtin_fixture.h"

#include "tiger/expr/data_types.h"
#include "tiger/expr/expression.h"
#include "tiger/front/front_state.h"

#include "compile_error.h"
#include "port.h"
#include "text_utils.h"

#include <cmath>
#include <vector>

namespace {

using TigerBuiltins = TigerBuiltinFixture;

TEST_F(TigerBuiltins, TheRegistryHoldsEveryKeywordWithItsProcessorCode) {
    EXPECT_EQ(g_FunctionMap_tiger.size(), 26u);
    for (const FunctionRow_tiger& row : FunctionRows_tiger()) {
        SCOPED_TRACE(row.keyword);
        const Cftocken_tiger& f = Function(row.keyword);
        EXPECT_EQ(f.m_ProcessorCode, 0x6000);
        EXPECT_EQ(f.m_ArgumentCount, row.argumentCount);
        EXPECT_EQ(f.m_ResultType, row.resultType);
    }
    EXPECT_NE(dynamic_cast<CREAD_TIMER_tiger*>(&Function("READ_TIMER")), nullptr);
    EXPECT_NE(dynamic_cast<CAbs_tiger*>(&Function("ABSF")), nullptr);
    EXPECT_EQ(Function("PEEK").m_VolatileFlag, 1);
    EXPECT_EQ(Function("SIN").SupportsIalu(), 0);
    EXPECT_EQ(Function("NOT").SupportsIalu(), 1);
}

TEST_F(TigerBuiltins, CallsSplitIntoArgumentTexts) {
    struct Case {
        const char* call;
        int error;
        std::vector<std::string> texts;
        std::vector<int> kinds;
    };
    const std::vector<Case> cases = {
        {"ABS( \tX)", -1, {"X"}, {1}},
        {"ABS(X )", -1, {"X "}, {1}},
        {"ABS(A,B)", -1, {"A,B"}, {1}},
        {"SHIFT_LEFT(F(A,B),2)", -1, {"F(A,B)", "2"}, {1, 0}},
        {"SHIFT_LEFT(12,0FFH)", -1, {"12", "0FFH"}, {0, 0}},
        {"SHIFT_LEFT(1E3,101B)", -1, {"1E3", "101B"}, {0, 0}},
        {"SHIFT_LEFT(-5,(2))", -1, {"-5", "(2)"}, {1, 1}},
        {"SHIFT_LEFT(A,3*X)", -1, {"A", "3*X"}, {1, 1}},
        {"SHIFT_LEFT(A)", 8, {}, {}},
        {"ABS()", 8, {}, {}},
        {"ABS( )", 8, {}, {}},
        {"NOT(X", 8, {}, {}},
        {"NWTIME", -1, {}, {}},
        {"NWTIME()", -1, {}, {}},
        {"XYZ(1)", 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        std::string keyword = c.call;
        keyword = keyword.substr(0, keyword.find('('));
        Cftocken_tiger& f = Function(keyword == "XYZ" ? "ABS" : keyword);
        ASSERT_EQ(ErrorOf([&] { f.SplitArgumentList(c.call); }), c.error);
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(f.m_ArgumentText[i], c.texts[i]);
            EXPECT_EQ(f.m_ArgumentIsExpression[i], c.kinds[i]);
        }
    }
}

TEST_F(TigerBuiltins, ConstantCallsFoldWhereTheyStand) {
    const std::string zero = FormatConstant_tiger("0.", 7);
    struct Case {
        std::string expression;
        int error;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"SQRT(-1)", 99, ""},
        {"LOG(0)", 99, ""},
        {"LOG(-2)", 99, ""},
        {"LN(0)", 99, ""},
        {"LN(-1)", 99, ""},
        {"ARCSIN(2)", 99, ""},
        {"ARCCOS(-1.5)", 99, ""},
        {"EXP(100)", 99, ""},
        {"EXP(-100)", 99, ""},
        {"EXP(1000)", 99, ""},
        {"EXP(-1000)", -1, zero},
        {"SQRT(0)", -1, zero},
        {"ABS(-2.5)", -1, FormatConstant_tiger("2.5", 7)},
        {"ABSF(-2.5)", -1, FormatConstant_tiger("2.5", 7)},
        {"ABSI(-5)", -1, "05"},
        {"ABSI(-2147483648)", -1, "080000000"},
        {"NOT(0)", -1, "0ffffffff"},
        {"NOT(0FFFFFFF0H)", -1, "0f"},
        // Counts as LSHIFT reads them at run time: the low six bits, signed.
        {"SHIFT_LEFT(1,33)", -1, "00"},
        {"SHIFT_LEFT(5,33)", -1, "00"},
        {"SHIFT_LEFT(8,-1)", -1, "04"},
        {"SHIFT_LEFT(1,64)", -1, "01"},
        {"SHIFT_RIGHT(-1,28)", -1, "0f"},
        {"SHIFT_RIGHT(5,32)", -1, "00"},
        {"SHIFT_RIGHT(8,-17)", -1, "0100000"},
        {"ASC(" + Literal("Z") + ")", -1, "05a"},
        {"ASC(" + Literal("\xe4") + ")", -1, "0e4"},
        {"ASC(" + Literal("") + ")", 8, ""},
        {"ABS()", 8, ""},
        {"SHIFT_LEFT(X)", 8, ""},
        {"ABS(ABS(-3.5))", -1, FormatConstant_tiger("3.5", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        TokenList_tiger list;
        int type = 3;
        ASSERT_EQ(ErrorOf([&] { CompileExpression_tiger(list, c.expression, 0x6000, type); }), c.error);
        if (c.error >= 0) {
            EXPECT_TRUE(list.empty());
            continue;
        }
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->GetKind(), CAusdruck_tiger::kConstant);
        EXPECT_EQ(list[0]->m_Text, c.text);
    }
    EXPECT_EQ(Regs().CountFreeRegisters(1, 1), CRegisterBelegung_tiger(0, 0).CountFreeRegisters(1, 1));
}

TEST_F(TigerBuiltins, FoldedMathsReadBackAsTheHostComputedThem) {
    for (const auto& [text, expected] :
         std::vector<std::pair<std::string, double>>{{"EXP(1)", std::exp(1.0)},
                                                     {"SIN(1)", std::sin(1.0)},
                                                     {"ARCCOS(-1)", std::acos(-1.0)},
                                                     {"LOG(1000)", 3.0},
                                                     {"ARCTAN(1)", std::atan(1.0)}}) {
        SCOPED_TRACE(text);
        TokenList_tiger list;
        int type = 3;
        CompileExpression_tiger(list, text, 0x6000, type);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(type, 7);
        EXPECT_NEAR(ParseConstantText_tiger(list[0]->m_Text), expected, 1e-8 * std::fabs(expected));
    }
}

TEST_F(TigerBuiltins, NestedCallsOfOneKeywordKeepTheirOwnArguments) {
    TokenList_tiger list;
    int type = 3;
    CompileExpression_tiger(list, "ABS(ABS(X)+1)", 0x6000, type);
    ASSERT_EQ(list.size(), 1u);
    CAusdruck_tiger& outer = *list[0];
    ASSERT_EQ(outer.GetKind(), CAusdruck_tiger::kCall);
    ASSERT_EQ(outer.m_Arguments->size(), 1u);
    const TokenList_tiger& argument = *(*outer.m_Arguments)[0]->m_Tokens;
    ASSERT_FALSE(argument.empty());
    const CAusdruck_tiger& inner = *argument[0];
    ASSERT_EQ(inner.GetKind(), CAusdruck_tiger::kCall);
    EXPECT_EQ(inner.m_Text, "ABS(X)");
    ASSERT_EQ(inner.m_Arguments->size(), 1u);
    EXPECT_EQ((*inner.m_Arguments)[0]->m_Tokens->at(0)->GetKind(), CAusdruck_tiger::kValue);
    // Loading splits the outer call again, whatever the inner split left.
    EXPECT_EQ(Function("ABS").m_ArgumentText[0], "X");
    Function("ABS").LoadArguments(outer.m_Text, outer.m_Arguments.get(), 1, 1);
    EXPECT_EQ(Function("ABS").m_ArgumentText[0], "ABS(X)+1");
}

TEST_F(TigerBuiltins, AnArgumentErrorLeavesNoRecords) {
    ArgumentList_tiger args;
    EXPECT_GE(ErrorOf([&] { Function("SHIFT_LEFT").ParseArguments("SHIFT_LEFT(X,1+*2)", args); }), 0);
    EXPECT_TRUE(args.empty());
    TokenList_tiger list;
    int type = 3;
    EXPECT_GE(ErrorOf([&] { CompileExpression_tiger(list, "X+SHIFT_LEFT(X,1+*2)", 0x6000, type); }), 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(TigerBuiltins, EachFamilyWritesItsLinesAroundTheGivenRegisters) {
    struct Case {
        std::string call, result;
        int compute, firstFile, high, debug;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"READTIMER()", "J3", 0, 1, 0, 0, "J3 = CCNT0;;\n"},
        {"READ_TIMER", "XR3", 1, 1, 0, 0, "XR3 = CCNT0;;\n"},
        {"PEEK(100H)", "J3", 0, 1, 0, 0, "J3 = [K31 + 0100];;\n"},
        {"PEEK(4000000H)", "XR3", 1, 1, 0, 0, "XR3 = [K31 + 04000000];;//@INTERN@LESEN@EXTERNE_BANK\n"},
        {"PEEK(X)", "J3", 0, 1, 0, 0, "ld J16\nJ3 = [J31 + J16];;//@INTERN@LESEN@EXTERNE_BANK\n"},
        {"FIFO_FULL(1)", "J4", 0, 1, 0, 0,
         "J16 = [j31 + 10022d ];;\nJ16 = J16 + 1;;\nCOMP( J16 , 1);;\nIF JEQ, jump MASPRUNGINTERN0 (NP);;\n"
         "J23:20 = Q[ J16 + -4 ];;\nJ4 = J20 - J21;;\nIF JLT ; do, J4 = J22 + J4;;\nJ4 = MAX(J4 , 0 );;\n"
         "MASPRUNGINTERN0:\n"},
        {"FIFO_EMPTY(3)", "XR6", 1, 1, 0, 0,
         "J16 = [j31 + 10022f ];;\nJ16 = J16 + 1;;\nCOMP( J16 , 1);;\nIF JEQ, jump MASPRUNGINTERN0 (NP);;\n"
         "J23:20 = Q[ J16 + -4 ];;\nJ23 = J21 - J20;;\nIF JLE ; do, J23 = J23 + J22;;\nJ23 = J23 - 1;;\n"
         "J23 = MAX(J23 , 0 );;\nXR6 = J23;;\nMASPRUNGINTERN0:\n"},
        {"FIFO_FULL(X)", "J4", 0, 1, 0, 0,
         "ld J16\nJ17 = [J16 + 10022c ];;\nJ17 = J17 + 1;;\nCOMP( J17 , 1);;\n"
         "IF JEQ, jump MASPRUNGINTERN0 (NP);;\nJ23:20 = Q[ J17 + -4 ];;\nJ4 = J20 - J21;;\n"
         "IF JLT ; do, J4 = J22 + J4;;\nJ4 = MAX(J4 , 0 );;\nMASPRUNGINTERN0:\n"},
        {"SIN(F)", "FYR13:12", 1, 0, 0, 0,
         "ld FYR1:0\nQ[J30 += 4] = XR7:4;;\nXR5:4 = FYR1:0;;\nCALL @CALL_ADDRESS@10(ABS);;\nFYR13:12 = "
         "XR9:8;;\n"
         "XR7:4 = Q[J30 + -04];;\nJ30 = J30 + -04;;\n"},
        {"EXP(F)", "FYR13:12", 1, 0, 0, 0,
         "ld FYR1:0\nXR5:4 = FYR1:0;;\nCALL @CALL_ADDRESS@15(ABS);;\nFYR13:12 = XR9:8;;\n"},
        {"EXP(F)", "FXR9:8", 1, 1, 0, 0,
         "ld FXR1:0\nQ[J30 += 4] = XR3:0;;\nXR5:4 = FXR1:0;;\nCALL @CALL_ADDRESS@15(ABS);;\n"
         "XR3:0 = Q[J30 + -04];;\nJ30 = J30 + -04;;\n"},
        {"SQRT(F)", "FYR13:12", 1, 0, 0, 1,
         "ld FYR1:0\nFYR1:0 = PASS R1:0;XR0 = 02;;\nIF YALT;do , [j31 + @IGN@2@PROZESS_FEHLER]  = XR0 ;;\n"
         "IF YALT;do ,FYR1:0 = R1:0 - R1:0;;\n[J30 += 4] = YR0;;\nXR1:0 = FYR1:0;;\nCALL "
         "@CALL_ADDRESS@12(ABS);;\n"
         "FYR13:12 = XR11:10;;\nYR0 = [J30 + -04];;\nJ30 = J30 + -04;;\n"},
        {"SQRT(F)", "FYR13:12", 1, 0, 0, 0,
         "ld FYR1:0\n[J30 += 4] = YR0;;\nXR1:0 = FYR1:0;;\nCALL @CALL_ADDRESS@12(ABS);;\nFYR13:12 = "
         "XR11:10;;\n"
         "YR0 = [J30 + -04];;\nJ30 = J30 + -04;;\n"},
        {"ABS(F)", "FXR13:12", 1, 1, 0, 0, "ld FXR1:0\nFXR13:12 = ABS R1:0;;\n"},
        {"ABSI(F)", "XR13", 1, 1, 0, 0, "ld FXR1:0\nXR2 = FIX R1:0(T);;\nXR13 = ABS R2;;\n"},
        {"ABSI(X)", "J13", 0, 1, 0, 0, "ld XR0\nXR1 = ABS R0;;\nJ13 = XR1;;\n"},
        {"NOT(X)", "J13", 0, 1, 0, 0, "ld J16\nJ13 = NOT J16;;\n"},
        {"SHIFT_LEFT(X,3)", "XR7", 1, 1, 0, 0, "ld XR0\nXR7 = LSHIFT R0 BY 03;;\n"},
        {"SHIFT_LEFT(X,32)", "XR7", 1, 1, 0, 0, "ld XR0\nld XR1\nXR7 = LSHIFT R0 BY R1;;\n"},
        {"SHIFT_LEFT(X,31)", "XR7", 1, 1, 0, 0, "ld XR0\nXR7 = LSHIFT R0 BY 01f;;\n"},
        {"SHIFT_LEFT(X,-31)", "XR7", 1, 1, 0, 0, "ld XR0\nXR7 = LSHIFT R0 BY 0ffffffe1;;\n"},
        {"SHIFT_LEFT(X,-32)", "XR7", 1, 1, 0, 0, "ld XR0\nld XR1\nXR7 = LSHIFT R0 BY R1;;\n"},
        {"SHIFT_RIGHT(X,0)", "XR7", 1, 1, 0, 0, "ld XR0\nXR7 = LSHIFT R0 BY 00;;\n"},
        {"SHIFT_RIGHT(X,3)", "XR7", 1, 1, 0, 0, "ld XR0\nXR7 = LSHIFT R0 BY 0fffffffd;;\n"},
        {"SHIFT_RIGHT(X,40)", "XR7", 1, 1, 0, 0, "ld XR0\nXR7 = LSHIFT R0 BY 0ffffffd8;;\n"},
        {"SHIFT_RIGHT(X,Y)", "XR7", 1, 1, 0, 0, "ld XR0\nld XR1\nXR2 = - XR1;;\nXR7 = LSHIFT R0 BY R2;;\n"},
        {"SHIFT_LEFT(X,2)", "J4", 0, 1, 0, 0, "ld J16\nXR1 = J16;;\nXR0 = LSHIFT R1 BY 02;;\nJ4 = XR0;;\n"},
        {"CAST_FLOATTOLONG(F)", "XR5", 1, 1, 0, 0, "ld FXR1:0\nFXR5 = SNGL R1:0;;\n"},
        {"CAST_LONGTOFLOAT(X)", "FYR5:4", 1, 0, 0, 0, "ld YR0\nFYR5:4 = EXTD R0;;\n"},
        {"NWTIME()", "J4", 0, 1, 0, 0, "J16 = [j31 + @IGN@2@@PROCESSSTRUKT];;\nJ4 = [J16 + 8];;\n"},
        {"NWTIME()", "J4", 0, 1, 1, 0, "J4 = [j31 + @IGN@2@NWTIME];;\n"},
    };
    const int freeX = CRegisterBelegung_tiger(0, 0).CountFreeRegisters(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call + " -> " + c.result);
        FreshAllocator();
        g_InternalLabelCounter = 0;
        g_HighPriorityProcess = c.high;
        g_DebugMode_tiger = c.debug;
        EXPECT_EQ(Emit(c.call, c.result, c.compute, c.firstFile), c.expected);
        // Everything but the result register went back.
        EXPECT_EQ(Regs().CountFreeRegisters(1, 1), freeX);
        EXPECT_EQ(Regs().CjmpCount(), 0);
    }
}

TEST_F(TigerBuiltins, AConstantAddressLeavesNoCachedValue) {
    ArgumentList_tiger args;
    Cftocken_tiger& peek = Function("PEEK");
    peek.ParseArguments("PEEK(4000000H)", args);
    EXPECT_EQ(peek.LoadArguments("PEEK(4000000H)", &args, 0, 1), "");
    EXPECT_EQ(Regs().FindCachedVariable("4000000H", 3), 0);
    ReleaseArgumentRecords_tiger(args);
}

TEST_F(TigerBuiltins, CjmpHeldOutsideIsPushedAroundTheCall) {
    Regs().ReserveCjmp();
    const std::string code = Emit("EXP(F)", "FYR13:12", 1, 0);
    EXPECT_EQ(code, "ld FYR1:0\n[J30 += 4] = CJMP;;\nXR5:4 = FYR1:0;;\nCALL @CALL_ADDRESS@15(ABS);;\n"
                    "FYR13:12 = XR9:8;;\nCJMP = [J30+ -4];;\nJ30=J30 + -4;;\n");
    EXPECT_EQ(Regs().CjmpCount(), 1);
}

TEST_F(TigerBuiltins, AscAndAddressGoThroughTheExpressionServices) {
    auto& services = TigerBuiltinServices();
    services.expressionToRegister = [](std::string& code, const std::string& text, int, int compute, int file,
                                       int) {
        code += "load " + text + "\n";
        std::string r;
        g_TigerRegisterAllocator->AllocRegister(&r, compute, file, 3, nullptr, nullptr);
        return r;
    };
    services.elementAddress = [](const std::string& reference, const std::string& reg, int) {
        return reg + " = address of " + reference + "\n";
    };
    EXPECT_EQ(Emit("ASC( S)", "XR3", 1, 1), "load S[2]\nXR3 = XR0;;\n");
    EXPECT_EQ(ErrorOf([&] { Emit("ASC(X)", "XR3", 1, 1); }), 8);
    EXPECT_EQ(Emit("GLOBAL_ADR_POINTER(X)", "J4", 0, 1), "J4 = address of X\n");
    Regs().SetRegisterValue("Y", "XR9", 3);
    EXPECT_EQ(Emit("GLOBAL_ADR_POINTER(X)", "XR3", 1, 1), "K16 = address of X\nXR3 = K16;;\n");
    EXPECT_EQ(Regs().FindCachedVariable("Y", 3), 0);
}

} // namespace
