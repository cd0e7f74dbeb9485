/*
 * Tests the helpers that code generation leans on, from text to device: cutting argument lists,
 * reading and folding numbers, finding trace points, splitting assembly into sections, naming
 * symbols and registers, running a download, growing the statement list and holding keyword
 * generators. Each test calls one helper group directly and compares plain values. Failures are
 * compared as error numbers taken by ErrorOf, which yields -1 when nothing was raised. Where a
 * fast path exists beside a simpler one, both run on the same input and must agree.
 */
#include "arguments.h"
#include "asm_text.h"
#include "compile_error.h"
#include "download.h"
#include "encoded_symbols.h"
#include "keyword_registry.h"
#include "number_literals.h"
#include "register_allocator.h"
#include "statement_walk.h"
#include "test_support.h"
#include "trace_points.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

using Args = std::vector<std::string>;

TEST(ArgumentLists, StatementAndCallFormsCutAtTopLevelCommas) {
    // The statement form drops the blank behind the comma and the parentheses that enclose a whole
    // argument, so (A+B) becomes A+B. The comma inside F(X,Y) is nested and does not cut.
    EXPECT_EQ(SplitStatementArguments("DAC(1, (A+B))", "DAC", 2), (Args{"1", "A+B"}));
    EXPECT_EQ(SplitStatementArguments("DAC 1,F(X,Y)", "DAC", 2), (Args{"1", "F(X,Y)"}));
    EXPECT_EQ(SplitStatementArguments("WAIT", "WAIT", 0), Args{});
    // A call keeps the blanks behind an argument and its parentheses.
    EXPECT_EQ(SplitCallArguments("PEEK( (ADR) +4 ,\t2)", "PEEK", 2), (Args{"(ADR) +4 ", "2"}));
    // Kind 0 is a plain number. An expression is kind 1 even when it is made of constants, as 1+2
    // shows.
    EXPECT_EQ(ArgumentKind("0FFH"), 0);
    EXPECT_EQ(ArgumentKind("1+2"), 1);
    EXPECT_EQ(ArgumentKind("X"), 1);
}

// Error 11 is a keyword that runs straight into another letter, and error 8 an empty argument or
// an unclosed parenthesis. A requested count of four gives error 1 even though the list really
// holds four arguments, and so does a call to another name than the one asked for.
TEST(ArgumentLists, MalformedListsRaiseTheirErrors) {
    EXPECT_EQ(ErrorOf([] { SplitStatementArguments("DACX", "DAC", 1); }), 11);
    EXPECT_EQ(ErrorOf([] { SplitStatementArguments("DAC(1,)", "DAC", 2); }), 8);
    EXPECT_EQ(ErrorOf([] { SplitStatementArguments("DAC(1,2", "DAC", 2); }), 8);
    EXPECT_EQ(ErrorOf([] { SplitStatementArguments("DAC(1,2,3,4)", "DAC", 4); }), 1);
    EXPECT_EQ(ErrorOf([] { SplitCallArguments("ABS(1)", "PEEK", 1); }), 1);
    EXPECT_EQ(ErrorOf([] { SplitCallArguments("PEEK(F(1)", "PEEK", 1); }), 8);
}

// The views cut with the closes of a whole text are the strings' cuts, and
// the same errors come (-1 none): the call stands inside a longer text,
// behind an unmatched ")" and before an unmatched "(".
TEST(ArgumentLists, ViewsCutWithClosesAsTheStringsDo) {
    // One call, the number of arguments asked for, the expected cuts and the expected error. The
    // last argument takes the rest of the list, so F(A,B,C) cut into two gives A and B,C.
    struct Case {
        const char* call;
        int count;
        Args arguments;
        int error;
    };
    const Case cases[] = {
        {"F(A)", 1, {"A"}, -1},
        {"F(G(A+B)*2)", 1, {"G(A+B)*2"}, -1},
        {"F(G(H(A),B),C)", 2, {"G(H(A),B)", "C"}, -1},
        {"F(A,G(B,C),D)", 3, {"A", "G(B,C)", "D"}, -1},
        {"F((A,B),C)", 2, {"(A,B)", "C"}, -1},
        {"F(A)B,C)", 2, {"A)B", "C"}, -1},
        {"F(A,B,C)", 2, {"A", "B,C"}, -1},
        {"F(G(1,2)+H(3),4)", 2, {"G(1,2)+H(3)", "4"}, -1},
        {"F(A))+(B)", 1, {"A"}, -1},
        {"F( A ,  B)", 2, {"A ", "B"}, -1},
        {"F", 0, {}, -1},
        {"F(A,(B)", 2, {}, 8},
        {"F(A,)", 2, {}, 8},
        {"F(,A)", 2, {}, 8},
        {"F()", 1, {}, 8},
        {"F(G(A)", 1, {}, 8},
        {"F((A)", 1, {}, 8},
        {"F(G(A,B)", 2, {}, 8},
        {"F(A)", 4, {}, 1},
        {"G(A)", 1, {}, 1},
    };
    for (const Case& c : cases) {
        // The prefix is four characters long, which is the 4 passed below: it turns a place in the
        // view into a place in the whole text, where the closes were computed. For F(A) the whole
        // text is )(X+F(A)+( and the call starts at index 4.
        const std::string whole = std::string(")(X+") + c.call + "+(";
        const ParenthesisCloses closes(whole);
        // The cut is made on a view of whole, not with whole.substr, which would return a
        // temporary string and leave the view dangling.
        const std::string_view inWhole = std::string_view(whole).substr(4, std::string_view(c.call).size());
        EXPECT_EQ(ErrorOf([&] { SplitCallArguments(c.call, "F", c.count); }), c.error) << c.call;
        EXPECT_EQ(ErrorOf([&] { SplitCallArgumentViews(inWhole, "F", c.count, &closes, 4); }), c.error)
            << c.call;
        // A failing row has no arguments to compare; its error has been checked on both paths by
        // now.
        if (c.error != -1) continue;
        EXPECT_EQ(SplitCallArguments(c.call, "F", c.count), c.arguments) << c.call;
        // The views point into whole, so they are copied into strings before being compared with
        // the expected list.
        Args views;
        for (std::string_view view : SplitCallArgumentViews(inWhole, "F", c.count, &closes, 4))
            views.emplace_back(view);
        EXPECT_EQ(views, c.arguments) << c.call;
    }
}

TEST(NumberLiterals, ValuesAndErrors) {
    EXPECT_EQ(ParseNumberLiteral("0FFH"), 255);
    EXPECT_EQ(ParseNumberLiteral("-10H"), -16);
    EXPECT_EQ(ParseNumberLiteral("101B"), 5);
    // 1E10 is 10000000000, above 2147483647, and saturates. 1FFFFFFFFH needs 33 bits, saturates to
    // FFFFFFFF as an unsigned pattern and so reads as -1.
    EXPECT_EQ(ParseNumberLiteral("1E10"), INT32_MAX);
    EXPECT_EQ(ParseNumberLiteral("1FFFFFFFFH"), -1);
    // Nothing may follow the H suffix, and X is no digit or suffix; both raise error 8.
    EXPECT_EQ(ErrorOf([] { ParseNumberLiteral("0FH1"); }), 8);
    EXPECT_EQ(ErrorOf([] { ParseNumberLiteral("12X"); }), 8);
    EXPECT_EQ(IsNumericConstant("-0FFH"), 1);
    EXPECT_EQ(IsNumericConstant("1+2"), 0);
    EXPECT_EQ(IsNumericConstant(""), 0);
}

// Blanks anywhere are ignored, one "-" may lead.
TEST(NumberLiterals, NumericConstantsAreReadWithoutTheirBlanks) {
    // Blanks are skipped even between the sign and the digits, so " - 5" is numeric, but a second
    // sign is not. A tab is accepted behind the number and refused in front of it.
    const std::pair<const char*, int> cases[] = {
        {"5", 1},   {" - 5", 1}, {"-5 ", 1},     {"0 1F", 1}, {"  ", 0},   {"-", 0},
        {"- ", 0},  {"--5", 0},  {"- -5", 0},    {"5-", 0},   {"5 -1", 0}, {"A5", 0},
        {"5 H", 1}, {"5I", 0},   {"5 (DUP)", 0}, {"\t5", 0},  {"5\t", 1},  {"12345678", 1},
        {"-0", 1},  {"9Z", 0},   {"1%", 0},      {"1^", 0}};
    for (const auto& [text, numeric] : cases)
        EXPECT_EQ(IsNumericConstant(text), numeric) << '"' << text << '"';
}

// Generated numbers, source literals and listings read hexadecimal the same
// way: a "-" negates modulo 2^32, more than 32 bits saturate whatever the sign.
TEST(NumberLiterals, OneHexadecimalRuleForGeneratedNumbersAndLiterals) {
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {{"0FFFFFFFC", 0xFFFFFFFCu}, {"-4", 0xFFFFFFFCu},         {"1F ;", 0x1Fu},
                 {"1FFFFFFFF", 0xFFFFFFFFu}, {"-1FFFFFFFF", 0xFFFFFFFFu}, {"", 0u}};
    // Without a sign the value may fill 32 bits, so 0FFFFFFFC read as signed is -4. -1FFFFFFFF
    // must give FFFFFFFF: saturation wins, whereas negating modulo 2^32 after it would give 1.
    // Reading stops at the blank in "1F ;", and empty text is 0.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseHexUnsigned(c.text), c.value) << c.text;
        EXPECT_EQ(ParseHexSigned(c.text), static_cast<int32_t>(c.value)) << c.text;
    }
    EXPECT_EQ(ParseHexSigned("0FFFFFFFC"), -4); // the pattern, not strtol's clamp
    EXPECT_EQ(ReadHexLiteral("-1FFFFFFFFH", false), 0xFFFFFFFFu);
    EXPECT_EQ(ReadHexLiteral("-0H", false), 0u);
}

// The SHARC folds with the default rules, the TigerSHARC with a power below the
// range saturating; they part only where 32 bits hold no power. A value row; an error row gives -error.
TEST(NumberLiterals, IntegerFoldsPartOnlyWhereThirtyTwoBitsHoldNoResult) {
    // The fields are wide enough to hold a 32-bit result as well as a negated error number, so one
    // column serves for both.
    struct Row {
        int32_t a, b;
        char op;
        int64_t wrapping, strict;
    };
    // Sums and products wrap: 65536 * 65536 is 2^32 and leaves 0. Division truncates towards zero,
    // so -7 / 2 is -3. (-3)^21 is -10460353203; adding 2 * 2^32 gives -1870418611 under the
    // default rules, while the saturating rules stop at INT32_MIN. 2^31 lies above the range and
    // is error 99 under both. The operator % is an exclusive or here: 6 % 3 is 5.
    const Row rows[] = {
        {INT32_MAX, 1, '+', INT32_MIN, INT32_MIN},
        {INT32_MIN, 1, '-', INT32_MAX, INT32_MAX},
        {65536, 65536, '*', 0, 0},
        {-7, 2, '/', -3, -3},
        {7, 0, '/', -99, -99},
        {INT32_MIN, -1, '/', INT32_MIN, INT32_MIN},
        {-2, 31, '^', INT32_MIN, INT32_MIN},
        {2, 31, '^', -99, -99},
        {-3, 21, '^', -1870418611, INT32_MIN},
        {-2, 63, '^', -99, INT32_MIN},
        {6, 3, '%', 5, 5},
        {6, 3, '&', 2, 2},
        {6, 3, '?', -1, -1},
    };
    auto fold = [](const Row& row, Int32FoldRules rules) -> int64_t {
        int32_t v = 0;
        // v is set inside the lambda, so it is used only if no error was raised; otherwise the
        // error number is returned negated.
        const int error = ErrorOf([&] { v = FoldInt32Constants(row.a, row.b, row.op, rules); });
        return error >= 0 ? -error : v;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.a) + row.op + std::to_string(row.b));
        EXPECT_EQ(fold(row, {}), row.wrapping);
        EXPECT_EQ(fold(row, {.powerBelowRangeSaturates = true}), row.strict);
    }
    // Starting from true shows that the call writes the flag in both directions. The magnitude of
    // INT32_MIN, 2147483648, does not fit a signed 32-bit number, so its text is the bit pattern
    // in hexadecimal and the flag stays false.
    bool negative = true;
    EXPECT_EQ(Int32ConstantText(INT32_MIN, negative), "80000000H");
    EXPECT_FALSE(negative);
    EXPECT_EQ(Int32ConstantText(-5, negative), "5");
    EXPECT_TRUE(negative);
    EXPECT_EQ(Int32ConstantText(12, negative), "12");
    EXPECT_FALSE(negative);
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
    // An index outside the list, past the end or negative, means no trace point rather than an
    // access.
    EXPECT_EQ(LoopHasTracePoint(after, 9, 0), 0);
    EXPECT_EQ(LoopHasTracePointForward(after, -1, 0), 0);
}

// Two markers need three section lists. A marker's line becomes the first line of the section it
// opens, and a section's old content is dropped, as "stale" shows. The split empties the program
// and the join empties the sections, so the text is in one place at a time.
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

// One-line elements are taken over whole; they must come out as the cut
// lines do: upper case, leading blanks gone only behind a leading space.
TEST(AssemblyText, OneLineElementsSplitLikeCutLines) {
    const std::vector<std::string> source = {
        "r0 = dm(@iln@ldcounter, i0);", "\tjump mae;", "   \tnop;", " ", "x;\n", "@evt;"};
    // The split empties its input, so it works on a copy and source stays whole for the line
    // cutter below.
    std::vector<std::string> program = source;
    std::vector<std::string> first, second;
    SplitAssemblySections(program, {"@EVT;"}, {&first, &second});
    // The tab before JUMP stays because the line starts with it. The line starting with a space
    // loses its tab as well, and the element of one blank gives no line.
    EXPECT_EQ(first, (Args{"R0 = DM(@ILN@LDCOUNTER, I0);", "\tJUMP MAE;", "NOP;", "X;"}));
    EXPECT_EQ(second, (Args{"@EVT;"}));
    std::vector<std::string> cut;
    CutAssemblyLines(source, [&](std::string line) { cut.push_back(std::move(line)); });
    // Joining the two sections restores the order of the source, which is what the plain line
    // cutter yields.
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(cut, first);
}

// A cut element keeps its first non-empty line in its own buffer; the lines
// and the section a marker on a later line opens must not change for it.
TEST(AssemblyText, CutElementsSplitLikeCutLines) {
    // Here the marker stands on a later line of its element, behind a blank and with text after
    // it. The line A; before it stays in the first section, while @EVT; B; and the rest of the
    // element go to the second.
    const std::vector<std::string> source = {"\n\n  \tfirst;\nsecond;", " \n", "a;\n @evt; b;\n  c;", "\n",
                                             " d;\n\n@fin;\ne;\n"};
    std::vector<std::string> program = source;
    std::vector<std::string> first, second, third;
    SplitAssemblySections(program, {"@EVT;", "@FIN;"}, {&first, &second, &third});
    EXPECT_EQ(first, (Args{"FIRST;", "SECOND;", "A;"}));
    EXPECT_EQ(second, (Args{"@EVT; B;", "C;", "D;"}));
    EXPECT_EQ(third, (Args{"@FIN;", "E;"}));
    std::vector<std::string> cut;
    CutAssemblyLines(source, [&](std::string line) { cut.push_back(std::move(line)); });
    // Joined behind lines the program already holds, and into it directly.
    std::vector<std::string> joined = {"HEAD;"};
    JoinAssemblySections(joined, {&first, &second, &third});
    cut.insert(cut.begin(), "HEAD;");
    EXPECT_EQ(joined, cut);
    EXPECT_TRUE(first.empty() && second.empty() && third.empty());
}

// The split upper-cases whole words at a time: every byte value, at every
// place in a word and around line breaks, must come out as the cut lines do
// (only a-z change; bytes from 0x80 on, whose low bits may look like a
// letter or a line break, stay).
TEST(AssemblyText, EveryByteSplitsLikeCutLines) {
    // 254 byte values remain: zero is left out, and a line break would cut the text at places not
    // chosen below.
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\n') bytes += static_cast<char>(b);
    std::vector<std::string> source;
    // Rotating by 0 to 8 moves a byte through the eight places of a word and back to the first.
    // The line breaks start at 3 + shift and follow at a distance of 11 + shift, so they fall at
    // changing places too, and a byte overwritten in one element survives in others.
    for (size_t shift = 0; shift < 9; ++shift) {
        std::string element = bytes.substr(shift) + bytes.substr(0, shift);
        for (size_t at = 3 + shift; at < element.size(); at += 11 + shift)
            element[at] = '\n';
        source.push_back(element);
    }
    // E1, 8A and FA carry the low seven bits of a, a line break and z. None may change or cut the
    // line, and the marker in the middle of the line still opens the second section with the whole
    // line.
    source.push_back("x\xe1\x8a\xfay@evt;z\n");
    std::vector<std::string> program = source;
    std::vector<std::string> first, second;
    SplitAssemblySections(program, {"@EVT;"}, {&first, &second});
    ASSERT_EQ(second, (Args{"X\xe1\x8a\xfaY@EVT;Z"}));
    std::vector<std::string> cut;
    CutAssemblyLines(source, [&](std::string line) { cut.push_back(std::move(line)); });
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, cut);
}

TEST(EncodedSymbols, BuiltAndReplacedByTheirAddresses) {
    // A local symbol joins its name directly to the scope text, a global one puts an @ between
    // them. Text that ends behind the scope has no name and is no symbol.
    EXPECT_EQ(LocalSymbol('I', 'N', "LD", "COUNT"), "@ILN@LDCOUNT");
    EXPECT_EQ(GlobalSymbol('K', 'D', "ED", "DATA[3]"), "@KGD@ED@DATA[3]");
    EXPECT_TRUE(IsEncodedSymbol("@ILN@LDX"));
    EXPECT_FALSE(IsEncodedSymbol("@ILN@LD"));
    EXPECT_EQ(SymbolKindOf("@ILN@LDX"), 0);
    EXPECT_EQ(SymbolKindOf("@IGB@LD@F"), 3);
    EXPECT_EQ(SymbolKindOf("@IGT@LD@T"), 4);
    EXPECT_EQ(SymbolKindOf("@IGX@LD@X"), -1);
    EXPECT_EQ(SymbolKindOf("@IG"), -1);
    const SymbolAddressMap globals = {{"@IGN@LD@X", "030130"}};
    const SymbolAddressMap locals = {{"@ILA@LDARR", "0100"}};
    // The offset is folded into the address, 030130 + 2 giving 030132 with its leading zero kept.
    // A symbol found in neither map leaves the line as it was.
    EXPECT_EQ(SubstituteSymbolAddresses("R0 = DM(@IGN@LD@X + 2);", globals, locals), "R0 = DM(030132);");
    EXPECT_EQ(SubstituteSymbolAddresses("I4 = @ILA@LDARR ;", globals, locals), "I4 = 0100 ;");
    EXPECT_EQ(SubstituteSymbolAddresses("R0 = DM(@IGN@LD@Y);", globals, locals), "R0 = DM(@IGN@LD@Y);");
}

TEST(RegisterPools, TableNamesSlotsAndClassesHandThemOut) {
    // A small table: XR0-XR3 in slots 0-3, an accumulator named ACC in slot 4.
    const auto slot = [](const std::string& name) {
        // An entry gives a name, its first slot and a count. With count 0 the name must match as a
        // whole; XR with count 4 takes the numbers 0 to 3.
        return RegisterSlotIn({{"ACC", 4, 0}, {"XR", 0, 4}}, name);
    };
    EXPECT_EQ(slot("XR3"), 3);
    EXPECT_EQ(slot("XR4"), -1);
    EXPECT_EQ(slot("XRA"), -1);
    EXPECT_EQ(slot("ACC"), 4);
    EXPECT_EQ(slot("Y1"), -1);
    // The number is read as atoi reads it: its leading digits, a value past
    // the long range as LONG_MAX, then cut to int.
    for (const char* name : {"XR02", "XR3X", "XR1 ", "XR4294967298", "XR4294967296", "XR99999999999999999999",
                             "XR18446744073709551618", "XR-1"})
        EXPECT_EQ(slot(name), [&] {
            // The expected slot is computed with atoi itself, so the test follows the width of
            // long on the platform. Where long has 64 bits, XR4294967298 is 2^32 + 2 and is cut to
            // 2. The digit test in front excludes XR-1.
            const int number = std::atoi(name + 2);
            return name[2] >= '0' && name[2] <= '9' && number >= 0 && number < 4 ? number : -1;
        }()) << name;
    RegisterPool<5> pool;
    const RegisterClass upper{2, 3, 0, "XR"};
    // A second argument of 1 takes the register; 0 merely names the next free one. XR3 is
    // therefore still counted as free after the second call.
    EXPECT_EQ(pool.Allocate(upper, 1), "XR2");
    EXPECT_EQ(pool.Allocate(upper, 0), "XR3");
    EXPECT_EQ(pool.CountFree(upper), 1);
    // Push saves the state of the pool. XR3 is taken inside and the class runs out, which is error
    // 1; Pop brings back the one free register. A Pop without a Push raises error 1 too.
    pool.Push();
    EXPECT_EQ(pool.Allocate(upper, 1), "XR3");
    EXPECT_EQ(ErrorOf([&] { pool.Allocate(upper, 1); }), 1);
    pool.Pop();
    EXPECT_EQ(pool.CountFree(upper), 1);
    EXPECT_EQ(ErrorOf([&] { pool.Pop(); }), 1);
    // Binding also pins the slot. The variable is found under its bare name and under its encoded
    // local symbol alike.
    pool.Bind("COUNT", "XR0", 0);
    std::string reg, variable;
    EXPECT_TRUE(pool.RegisterOf("@ILN@LDCOUNT", reg));
    EXPECT_EQ(reg, "XR0");
    EXPECT_TRUE(pool.VariableOf("XR0", variable));
    EXPECT_EQ(variable, "COUNT");
    EXPECT_EQ(pool.pinned[0], 1);
    pool.Reset();
    EXPECT_FALSE(pool.RegisterOf("COUNT", reg));
    EXPECT_EQ(pool.inUse[2], 0);
}

// The log fixes the order of a download: poll until the process has stopped, load, write delay and
// loops, then start. With running at 2 the reads return 2, 1 and 0, so two polls lie between three
// reads. Writing the settings behind the load and before the start is the one order the test
// accepts.
TEST(Download, WaitsLoadsSetsAndStartsInOrder) {
    std::vector<std::string> log;
    int running = 2;
    DownloadDeviceCalls calls;
    calls.readSystemValue = [&](int, int number, int32_t* value) {
        log.push_back("read " + std::to_string(number));
        *value = running > 0 ? running-- : 0;
        return 1;
    };
    calls.writeSystemValue = [&](int, int number, int32_t value) {
        log.push_back("write " + std::to_string(number) + "=" + std::to_string(value));
        return 1;
    };
    calls.startProcess = [&](int, int code) { log.push_back("start " + std::to_string(code)); };
    calls.waitForStopPoll = [&](int poll) {
        log.push_back("poll " + std::to_string(poll));
        return false;
    };
    DownloadRequest request;
    request.processNumber = 12;
    request.delay = 7;
    request.loops = 3;
    EXPECT_TRUE(RunDownload(calls, request, [&] {
        log.push_back("load");
        return 1;
    }));
    EXPECT_EQ(log, (Args{"read 5902", "poll 0", "read 5902", "poll 1", "read 5902", "load", "write 5912=7",
                         "write 5922=3", "start 123"}));
    // A refused load sets nothing; a device without a write call fails the download.
    log.clear();
    // running has reached 0, so one read is enough and the load is tried at once. Its result 3
    // becomes error 53 before anything is written or started.
    EXPECT_EQ(ErrorOf([&] { RunDownload(calls, request, [] { return 3; }); }), 53);
    EXPECT_EQ(log, Args{"read 5902"});
    calls.writeSystemValue = nullptr;
    EXPECT_EQ(ErrorOf([&] { RunDownload(calls, request, [] { return 1; }); }), 18);
    // A poll that answers true ends the wait, and RunDownload returns false instead of raising an
    // error. running must be above 0 again, or no poll would be made. The write call is still
    // null, yet error 18 does not come, because the stop takes effect first.
    calls.waitForStopPoll = [](int) { return true; };
    running = 1;
    EXPECT_FALSE(RunDownload(calls, request, [] { return 1; }));
}

TEST(StatementWalk, LinesGrowBehindTheCurrentLineAndFaultsAreReported) {
    std::vector<std::string> texts = {"IF A THEN B", "C"};
    // The lists may be shorter than the texts: line C has no number of its own and reads as 0.
    std::vector<int32_t> numbers = {10}, files = {};
    {
        // The inner scope matters: the grown lists are compared after lines has been destroyed,
        // when the vectors hold the complete result.
        StatementLines lines(texts, numbers, files);
        lines.MoveGapTo(1);
        lines.Insert(1, "B", 10, 0);
        lines.Insert(2, "ENDIF", 10, 0);
        EXPECT_EQ(lines.Size(), 4u);
        EXPECT_EQ(lines.Text(3), "C");
        EXPECT_EQ(lines.Number(3), 0);
    }
    EXPECT_EQ(texts, (Args{"IF A THEN B", "B", "ENDIF", "C"}));
    EXPECT_EQ(numbers, (std::vector<int32_t>{10, 10, 10, 0}));

    // A one-line IF inside another's statement: its lines go in front of the outer ENDIF.
    texts = {"IF A THEN IF B THEN C", "D"};
    {
        StatementLines lines(texts, numbers, files);
        // The outer IF's ENDIF is inserted first, at index 2. Inserting C and the inner ENDIF at 2
        // and 3 pushes it back to 4, so the inner block closes before the outer one.
        lines.Insert(1, "IF B THEN C", 10, 0);
        lines.Insert(2, "ENDIF", 10, 0);
        lines.Insert(2, "C", 10, 0);
        lines.Insert(3, "ENDIF", 10, 0);
    }
    EXPECT_EQ(texts, (Args{"IF A THEN IF B THEN C", "IF B THEN C", "C", "ENDIF", "ENDIF", "D"}));

    RecordingFrame frame;
    int recovered = 0;
    const std::string text = GenerateStatement(
        BuildContext{}, []() -> std::string { RaiseCompileError(8); }, [&] { ++recovered; }, "X = ", "A.BAS",
        7);
    EXPECT_EQ(text, "");
    EXPECT_EQ(recovered, 1);
    ASSERT_EQ(frame.errors.size(), 1u);
    EXPECT_EQ(frame.errors[0].lineNumber, 7);
    EXPECT_EQ(GenerateStatement(
                  BuildContext{}, [] { return std::string("R0 = 1;\n"); }, [] {}, "X = 1", "A.BAS", 8),
              "R0 = 1;\n");
}

TEST(KeywordRegistries, OwnedPrototypesAreDeletedLentOnesStayTheirOwners) {
    // Counts its living instances through a shared counter, so that a missing or a doubled
    // deletion shows up as a wrong number.
    struct Generator {
        explicit Generator(int* alive) : alive(alive) { ++*alive; }
        ~Generator() { --*alive; }
        int* alive;
    };
    int alive = 0;
    Generator library(&alive);
    {
        KeywordRegistry<Generator> registry;
        registry.Own("DAC", std::make_unique<Generator>(&alive));
        registry.Own("DAC", std::make_unique<Generator>(&alive)); // the first one goes
        // The library's generator and the second DAC are alive; owning the same keyword again
        // deleted the first DAC.
        EXPECT_EQ(alive, 2);
        // A lent generator cannot displace one already under the keyword, and the refusal is
        // reported by the return value.
        EXPECT_FALSE(registry.Lend("DAC", &library));
        EXPECT_TRUE(registry.Lend("MYSUB", &library));
        EXPECT_EQ(registry.Find("MYSUB"), &library);
        registry.Withdraw("DAC", &library); // not lent under that keyword
        EXPECT_TRUE(registry.Contains("DAC"));
        registry.Withdraw("MYSUB", &library);
        EXPECT_EQ(registry.Find("MYSUB"), nullptr);
        // Lent again so that the registry is destroyed while it holds a borrowed pointer. library
        // is a local variable, and deleting it there would be an error.
        registry.Lend("MYSUB", &library);
    }
    EXPECT_EQ(alive, 1); // only the library's own generator is left
}

} // namespace
