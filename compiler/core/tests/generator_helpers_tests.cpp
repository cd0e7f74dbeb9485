#include "arguments.h"
#include "asm_text.h"
#include "compile_error.h"
#include "encoded_symbols.h"
#include "number_literals.h"
#include "test_support.h"
#include "trace_points.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(ArgumentLists, StatementAndCallFormsCutAtTopLevelCommas) {
    EXPECT_EQ(SplitStatementArguments("DAC(1, (A+B))", "DAC", 2), (Args{"1", "A+B"}));
    EXPECT_EQ(SplitStatementArguments("DAC 1,F(X,Y)", "DAC", 2), (Args{"1", "F(X,Y)"}));
    EXPECT_EQ(SplitStatementArguments("WAIT", "WAIT", 0), Args{});
    // A call keeps the blanks behind an argument and its parentheses.
    EXPECT_EQ(SplitCallArguments("PEEK( (ADR) +4 ,\t2)", "PEEK", 2), (Args{"(ADR) +4 ", "2"}));
    EXPECT_EQ(ArgumentKind("0FFH"), 0);
    EXPECT_EQ(ArgumentKind("1+2"), 1);
    EXPECT_EQ(ArgumentKind("X"), 1);
}

TEST(ArgumentLists, MalformedListsRaiseTheirErrors) {
    EXPECT_EQ(ErrorOf([] { SplitStatementArguments("DACX", "DAC", 1); }), 11);
    EXPECT_EQ(ErrorOf([] { SplitStatementArguments("DAC(1,)", "DAC", 2); }), 8);
    EXPECT_EQ(ErrorOf([] { SplitStatementArguments("DAC(1,2", "DAC", 2); }), 8);
    EXPECT_EQ(ErrorOf([] { SplitStatementArguments("DAC(1,2,3,4)", "DAC", 4); }), 1);
    EXPECT_EQ(ErrorOf([] { SplitCallArguments("ABS(1)", "PEEK", 1); }), 1);
    EXPECT_EQ(ErrorOf([] { SplitCallArguments("PEEK(F(1)", "PEEK", 1); }), 8);
}

TEST(NumberLiterals, ValuesAndErrors) {
    EXPECT_EQ(ParseNumberLiteral("0FFH"), 255);
    EXPECT_EQ(ParseNumberLiteral("-10H"), -16);
    EXPECT_EQ(ParseNumberLiteral("101B"), 5);
    EXPECT_EQ(ParseNumberLiteral("1E10"), INT32_MAX);
    EXPECT_EQ(ParseNumberLiteral("1FFFFFFFFH"), -1);
    EXPECT_EQ(ErrorOf([] { ParseNumberLiteral("0FH1"); }), 8);
    EXPECT_EQ(ErrorOf([] { ParseNumberLiteral("12X"); }), 8);
    EXPECT_EQ(IsNumericConstant("-0FFH"), 1);
    EXPECT_EQ(IsNumericConstant("1+2"), 0);
    EXPECT_EQ(IsNumericConstant(""), 0);
}

TEST(TracePoints, ScansStopAtTheLoopsOwnEnds) {
    const Args nested = {"DO", "FOR I = 1 TO 2", "TRACE_MODE_POINT", "NEXT I", "UNTIL X", "TRACE_MODE_POINT"};
    EXPECT_EQ(LoopHasTracePoint(nested, 4, 0), 1);
    EXPECT_EQ(LoopHasTracePointForward(nested, 1, 0), 1);
    EXPECT_EQ(LoopHasTracePoint(nested, 3, 1), 1);
    const Args inner = {"DO", "DO", "TRACE_MODE_POINT", "UNTIL(X)", "UNTIL Y", "TRACE_MODE_POINT"};
    // The outer loop holds the inner one's trace point; the scan from behind the
    // inner DO stops at its UNTIL before the outer loop's end.
    EXPECT_EQ(LoopHasTracePointForward(inner, 1, 0), 1);
    const Args after = {"DO", "DO", "UNTIL(X)", "TRACE_MODE_POINT", "UNTIL Y"};
    EXPECT_EQ(LoopHasTracePointForward(after, 2, 0), 0);
    EXPECT_EQ(LoopHasTracePoint(after, 2, 0), 0);
    EXPECT_EQ(LoopHasTracePoint(after, 9, 0), 0);
    EXPECT_EQ(LoopHasTracePointForward(after, -1, 0), 0);
}

TEST(AssemblyText, SectionsSplitAtTheirMarkersAndJoinInOrder) {
    std::vector<std::string> program = {"a = 1;\n  b = 2;\n\n", "", "@EVT;\nc;", "d;\n@FIN;", "e;"};
    std::vector<std::string> first = {"stale"}, second, third;
    SplitAssemblySections(program, {"@EVT;", "@FIN;"}, {&first, &second, &third});
    EXPECT_TRUE(program.empty());
    EXPECT_EQ(first, (Args{"A = 1;", "B = 2;"}));
    EXPECT_EQ(second, (Args{"@EVT;", "C;", "D;"}));
    EXPECT_EQ(third, (Args{"@FIN;", "E;"}));
    JoinAssemblySections(program, {&first, &second, &third});
    EXPECT_EQ(program, (Args{"A = 1;", "B = 2;", "@EVT;", "C;", "D;", "@FIN;", "E;"}));
    EXPECT_TRUE(first.empty() && second.empty() && third.empty());
}

TEST(EncodedSymbols, BuiltAndReplacedByTheirAddresses) {
    EXPECT_EQ(LocalSymbol('I', 'N', "LD", "COUNT"), "@ILN@LDCOUNT");
    EXPECT_EQ(GlobalSymbol('K', 'D', "ED", "DATA[3]"), "@KGD@ED@DATA[3]");
    EXPECT_TRUE(IsEncodedSymbol("@ILN@LDX"));
    EXPECT_FALSE(IsEncodedSymbol("@ILN@LD"));
    const SymbolAddressMap globals = {{"@IGN@LD@X", "030130"}};
    const SymbolAddressMap locals = {{"@ILA@LDARR", "0100"}};
    EXPECT_EQ(SubstituteSymbolAddresses("R0 = DM(@IGN@LD@X + 2);", globals, locals), "R0 = DM(030132);");
    EXPECT_EQ(SubstituteSymbolAddresses("I4 = @ILA@LDARR ;", globals, locals), "I4 = 0100 ;");
    EXPECT_EQ(SubstituteSymbolAddresses("R0 = DM(@IGN@LD@Y);", globals, locals), "R0 = DM(@IGN@LD@Y);");
}

} // namespace
