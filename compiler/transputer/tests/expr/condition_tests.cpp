// Conditions, and the local array and DATA element accesses with their
// debug-mode range checks.
#include "transputer/tests/support/evaluator.h"
#include "transputer/tests/transputer_fixture.h"

#include "transputer/expr/condition.h"
#include "transputer/expr/element_access.h"
#include "transputer/expr/expression.h"
#include "transputer/front/system_variables.h"

#include "build_settings.h"
#include "text_utils.h"

using namespace transputer;
using namespace transputer_test;

namespace {

// Checks the compiled conditions and element accesses in two ways: as exact listing text, and by
// assembling that text and running the bytes in the Evaluator. Start prepares the symbols for one
// processor, a compile call yields text, and Run wraps that text in a complete process.
// Temporaries and jump labels are numbered by global counters, so an expected text holds only for
// its place in the sequence of compilations since the last Start or ResetBuildCounters.
class ConditionTest : public TransputerTest {
protected:
    void SetUp() override {
        TransputerTest::SetUp();
        Start(800);
    }
    // The debug switch and the counters are globals; left as they are, they would change the code
    // and the numbers the next test sees.
    void TearDown() override {
        transputer::g_DebugChecks = 0;
        ResetBuildCounters();
        TransputerTest::TearDown();
    }
    // Begins a new process for processor `code` (200 is the T2, 800 the T8) and enters the symbols
    // the tests use. The prefix of the encoded name carries the type: ILN for INTEGER, KLN for
    // FLOAT, LLN for LONG, ILA and ILD for local arrays with one and two dimensions.
    void Start(int code) {
        FreshProcess(code);
        // insert keeps an entry that already exists, unlike the assignments below, so these names
        // count on a map that does not hold them yet.
        g_VariableMap.insert({{"A", "ILNA"},
                              {"B", "ILNB"},
                              {"C", "ILNC"},
                              {"D", "ILND"},
                              {"E", "ILNE"},
                              {"K", "ILNK"},
                              {"F", "KLNF"},
                              {"L", "LLNL"},
                              {"M", "LLNM"},
                              {"ARR", "ILAARR"},
                              {"T", "ILDT"},
                              {"DATA[1]", "IGDDATA[1]"},
                              {"DATA[2]", "IGTDATA[2]"},
                              {"DATA[5]", "IGBDATA[5]"},
                              {"DATA[100]", "IGTDATA[100]"}});
        // The row length of the two-dimensional DATA: element [2][3] is at position (2 - 1) * 4 +
        // 3 = 7.
        g_DataTableDimensions["IGTDATA[2]"] = "4";
        g_DataTableDimensions["IGTDATA[100]"] = "4";
        // DIM ARR[10], T[3][4] as the declarations leave them in debug mode.
        g_ArrayDimensions["ILAARR"] = "10";
        g_ArrayDimensions["ILDT"] = "8";
        g_ArraySizes["T"] = "4";
    }

    // Runs `text` after the locals' declarations and presets; the value left
    // in Areg goes to PAR_1, whose value and the error word come back.
    int32_t Run(int code, const std::string& text, const std::vector<std::string>& locals,
                const std::vector<std::pair<std::string, int32_t>>& presets) {
        // The order matters. Slot 0 is scratch space (the compiled code uses it in "stl 0"), so
        // ILNGLOBALHEAP, the second local, is slot 2, which gets the address of the globals below.
        // The tests' own locals follow the fixed ones.
        g_AsmLines = {"PRI_HIGH",    "ILNNWTIME",   "ILNGLOBALHEAP", "ILNLOCALHEAP", "ILNALTERHEAP",
                      "ILN@MATEMP1", "ILN@MATEMP2", "ILN@MATEMP3",   "ILN@REGSAV"};
        g_AsmLines.insert(g_AsmLines.end(), locals.begin(), locals.end());
        for (const auto& preset : presets) {
            g_AsmLines.push_back(LoadConstant(preset.second));
            g_AsmLines.push_back("stl " + preset.first);
        }
        g_AsmLines.push_back(text);
        // On the T2 the result goes to the lower word of a LONG PAR_1; names ending in O are upper
        // words, names ending in U lower ones.
        const std::string par1 = code == 200 ? "LGNPAR_1U" : "IGNPAR_1";
        // Loading the heap address pushes the result from Areg to Breg, which is the register stnl
        // stores.
        g_AsmLines.push_back("ldl ILNGLOBALHEAP");
        g_AsmLines.push_back("stnl " + par1);
        // Addresses are kept as decimal text and count words, so the callers multiply by the word
        // size. A name missing from the map throws.
        const auto offset = [](const std::string& name) {
            return static_cast<uint32_t>(std::stoi(g_GlobalAddressMap.at(name)));
        };
        int counter = 0;
        const Bytes bytes = AssembleListing(BuildContext{}, code, counter);
        Evaluator e(code);
        e.Local(2) = globals;
        // DATA_1 (1-D) and DATA_2 (rows of 4) on the T8: element i at
        // base + 4 i, its value 1000 + i.
        if (code != 200) {
            // The word at table + n holds the address of DATA_n: 0x9000 for DATA_1 and 0xA000 for
            // DATA_2. The 201 elements take 804 bytes, so the two tables do not overlap.
            const uint32_t table = offset("JGDDATA");
            for (uint32_t n : {1u, 2u}) {
                const uint32_t base = 0x8000 + n * 0x1000;
                e.Word(globals + (table + n) * 4) = base;
                for (uint32_t i = 0; i <= 200; ++i)
                    e.Word(base + 4 * i) = 1000 + i;
            }
        }
        e.Run(bytes);
        // Overwritten by each Run, so a test reads it right after the run it belongs to.
        errorWord = e.Signed(e.Word(globals + offset("IGNPROZESS_FEHLER") * e.BytesPerWord()));
        return e.Signed(e.Word(globals + offset(par1) * e.BytesPerWord()));
    }

    const uint32_t globals = 0x4000;
    int32_t errorWord = 0;
};

// The right operand is computed first and kept in a temporary, then the left one is loaded and the
// temporary on top of it. That leaves the left operand in Breg and the right in Areg, and gt tests
// Breg > Areg. Inverting takes "not" and a mask with 1, since "not" flips all bits: 1 becomes
// FFFFFFFE and then 0, 0 becomes FFFFFFFF and then 1.
TEST_F(ConditionTest, ComparisonTexts) {
    EXPECT_EQ(CompileCondition("A=B", 800),
              "ILN@TempVerg1\nldl ILNB\n\nstl ILN@TempVerg1\nldl ILNA\n\nldl ILN@TempVerg1\ndiff\neqc 0\n");
    EXPECT_EQ(g_VariableMap.at("@TempVerg1"), "ILN@TempVerg1");
    // "<" and "#" exchange the operands; "§", "$", "#" invert.
    const std::pair<const char*, const char*> cases[] = {
        {"A \xA7 B", "ILN@TempVerg2\nldl ILNB\n\nstl ILN@TempVerg2\nldl ILNA\n\nldl ILN@TempVerg2\n"
                     "diff\neqc 0\nnot\nldc 1\nand\n"},
        {"A<B", "ILN@TempVerg3\nldl ILNA\n\nstl ILN@TempVerg3\nldl ILNB\n\nldl ILN@TempVerg3\ngt\n"},
        {"A$B", "ILN@TempVerg4\nldl ILNB\n\nstl ILN@TempVerg4\nldl ILNA\n\nldl ILN@TempVerg4\n"
                "gt\nnot\nldc 1\nand\n"},
        {"A#1", "ILN@TempVerg5\nldl ILNA\n\nstl ILN@TempVerg5\nldc 1\n\nldl ILN@TempVerg5\n"
                "gt\nnot\nldc 1\nand\n"},
        {"F>1.5", "KLN@TempVerg6\nldc 3fc00000\nstl 0\nldlp 0\nfpldnlsn\n\nldlp KLN@TempVerg6\nfpstnlsn\n"
                  "ldlp KLNF\nfpldnlsn\n\nldlp KLN@TempVerg6\nfpldnlsn\nfpgt\n"},
        // An INTEGER compared with a FLOAT is compared as FLOAT.
        {"A=F", "KLN@TempVerg7\nldlp KLNF\nfpldnlsn\n\nldlp KLN@TempVerg7\nfpstnlsn\n"
                "ldlp ILNA\nfpi32tor32\n\nldlp KLN@TempVerg7\nfpldnlsn\nfpeq\n"},
        // Inside one comparison "&" is the bitwise AND.
        {"A&1=1", "ILN@TempVerg8\nldc 1\n\nstl ILN@TempVerg8\nldl ILNA\nldc 1\nand\n\nldl ILN@TempVerg8\n"
                  "diff\neqc 0\n"},
    };
    // The counters run on from the first comparison, so the cases use temporaries 2 to 8 and
    // depend on their order. A constant such as 1.5 (3fc00000 as a 32-bit float) passes through
    // slot 0 because the floating-point unit loads from memory.
    for (auto [condition, code] : cases) {
        EXPECT_EQ(CompileCondition(condition, 800), code) << condition;
    }
}

// The operands decide the comparison's type: constants past the T2's
// INTEGER range and LONG or FLOAT variables on either side.
TEST_F(ConditionTest, TheOperandsDecideTheComparisonType) {
    struct Case {
        int code;
        const char* condition;
        const char* kind; // "I", "L" (the LONG comparison), "F"
    };
    // 32767 is the largest 16-bit INTEGER, so on the T2 32768 makes the comparison LONG, on either
    // side of the operator, while 123456 stays INTEGER on the T8. In A<B*F the FLOAT inside the
    // product decides.
    const Case cases[] = {
        {800, "A<B", "I"},     {800, "A>123456", "I"}, {800, "7=A", "I"},     {800, "A<F", "F"},
        {800, "F>A", "F"},     {800, "A=2.5", "F"},    {800, "A<L", "L"},     {800, "L=A", "L"},
        {200, "A>32767", "I"}, {200, "A>32768", "L"},  {200, "40000<A", "L"}, {200, "A=L", "L"},
        {200, "A<(B+1)", "I"}, {800, "A<B*F", "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        Start(c.code);
        const std::string code = CompileCondition(c.condition, c.code);
        // The type is read off the temporaries. "I" stands for neither marker being found, not for
        // an INTEGER temporary being seen.
        const std::string kind = Contains(code, "@TempLong")      ? "L"
                                 : Contains(code, "KLN@TempVerg") ? "F"
                                                                  : "I";
        EXPECT_EQ(kind, c.kind) << code;
        ResetBuildCounters();
    }
}

// The temporary that keeps the left side's truth value is numbered and declared before either side
// is compiled: it is 1, the comparison A>B gets 2 and C<D gets 3. After the right side it is
// loaded again and joined with "and".
TEST_F(ConditionTest, CompoundConditionsNumberTheirTemporariesOuterFirst) {
    const std::string expected =
        "ILN@TempVerg1\nILN@TempVerg2\nldl ILNB\n\nstl ILN@TempVerg2\nldl ILNA\n\nldl ILN@TempVerg2\ngt\n"
        "\nstl ILN@TempVerg1\nILN@TempVerg3\nldl ILNC\n\nstl ILN@TempVerg3\nldl ILND\n\nldl "
        "ILN@TempVerg3\ngt\n"
        "\nldl ILN@TempVerg1\nand\n";
    EXPECT_EQ(CompileCondition("(A>B)&(C<D)", 800), expected);
    // Parentheses around the whole condition and blanks change nothing in the code.
    for (const char* same : {"((A>B)&(C<D))", " ( (A > B) & (C < D) ) "}) {
        ResetBuildCounters();
        EXPECT_EQ(CompileCondition(same, 800), expected) << same;
    }
    ResetBuildCounters();
    // The right side may stand without parentheses; the left one may not, see "A>B&C<D" among the
    // malformed conditions.
    EXPECT_EQ(CompileCondition("(A>B)&C<D", 800), expected);
    ResetBuildCounters();
    // Here 1 belongs to the outer AND, 2 to A>B and 3 to the inner OR, so the code ends with the
    // OR on 3 followed by the AND on 1.
    const std::string nested = CompileCondition("(A>B)&((C<D)|(E=A))", 800);
    EXPECT_TRUE(nested.ends_with("\nldl ILN@TempVerg3\nor\n\nldl ILN@TempVerg1\nand\n")) << nested;
    // Only the operand code depends on the processor.
    ResetBuildCounters();
    EXPECT_EQ(CompileCondition("(A>B)&(C<D)", 400), expected);
    // The trial compilation leaves the expression temporaries' numbers.
    ResetBuildCounters();
    EXPECT_TRUE(Contains(CompileCondition("A*B+C>D", 800), "ILN@TempInt1\n"));
    // One temporary in the code and a counter of 1: compiling an operand on trial uses up no
    // number.
    EXPECT_EQ(g_TempIntCounter, 1);
}

// Several entries are close to valid input. "(A>B)&(C<D)|(E=A)" fails because a chain of two joins
// needs inner parentheses, and a single comparison is rejected inside parentheses although a
// compound one is accepted there.
TEST_F(ConditionTest, MalformedConditionsRaiseTheirErrors) {
    const std::pair<const char*, int> cases[] = {
        {"FLAG", 37},
        {"", 37},
        {"A", 37},
        {"(A>B", 11},
        {"A>B)", 39},
        {"A< =B", 38},
        {"A=<B", 1},
        {"A==B", 1},
        {"A>", 8},
        {"A>B=C", 38},
        {"(A>B)&(C<D)|(E=A)", 11},
        {"A>B&C<D", 11},
        {"(A>B)C<D", 38},
        {"(A>B)", 11},
        {"A>NOPE", 10},
    };
    for (auto [condition, error] : cases) {
        ResetBuildCounters();
        // The init-capture gives the lambda an ordinary variable, since not every compiler lets a
        // lambda capture a structured binding.
        EXPECT_EQ(ErrorOf([&, condition = condition] { CompileCondition(condition, 800); }), error)
            << condition;
    }
}

// Compiles and runs each operator for each pair on both processors. The pairs cover less, greater,
// equal negative values and both mixes of signs.
TEST_F(ConditionTest, IntegerComparisonsAtRunTime) {
    // \xA7 is the single byte for "§". A hex escape takes in every hex digit that follows, so
    // "\xA7B" in one literal would not be "§" and B; here the operand is appended separately.
    const char* operators[] = {"=", "\xA7", "<", ">", "$", "#"};
    const std::pair<int32_t, int32_t> pairs[] = {{1, 2}, {2, 1}, {-3, -3}, {-5, 4}, {7, -7}};
    for (int code : {200, 800}) {
        for (auto [a, b] : pairs) {
            // In the order of `operators`, which makes "$" less-or-equal and "#" greater-or-equal.
            const bool expected[] = {a == b, a != b, a<b, a> b, a <= b, a >= b};
            for (int i = 0; i < 6; ++i) {
                Start(code);
                const std::string text = CompileCondition(std::string("A") + operators[i] + "B", code);
                EXPECT_EQ(Run(code, text, {"ILNA", "ILNB"}, {{"ILNA", a}, {"ILNB", b}}), expected[i] ? 1 : 0)
                    << a << " " << operators[i] << " " << b << " on " << code;
            }
        }
    }
    // AND and OR of the truth values.
    const std::pair<const char*, int> compounds[] = {
        {"(A>B)&(C<D)", 1}, {"(A>B)&(C>D)", 0}, {"(A<B)|(C<D)", 1}, {"(A<B)|(C>D)", 0}};
    // With A = 5, B = 3, C = 1 and D = 2, A>B and C<D are true and their opposites false, so each
    // join is seen giving both 1 and 0.
    for (auto [condition, value] : compounds) {
        Start(800);
        const std::string text = CompileCondition(condition, 800);
        EXPECT_EQ(Run(800, text, {"ILNA", "ILNB", "ILNC", "ILND"},
                      {{"ILNA", 5}, {"ILNB", 3}, {"ILNC", 1}, {"ILND", 2}}),
                  value)
            << condition;
    }
}

// The upper words are compared as signed values, and only when they are equal do the lower words
// decide, as unsigned ones. On the T2, 1:0 is 65536 and 0:FFFF is 65535, so the first is greater
// although its lower word is smaller.
TEST_F(ConditionTest, LongComparisonsOrderEqualUpperHalvesByUnsignedLowerHalves) {
    const char* operators[] = {"=", "\xA7", "<", ">", "$", "#"};
    struct Pair {
        int code;
        int32_t lHigh, lLow, mHigh, mLow; // the two words of each operand
        int order;                        // -1, 0, 1: L against M
    };
    // 0x8000 - 0x10000 is -32768, the signed value of the 16-bit pattern 8000. In the T8 rows the
    // upper word repeats the sign of the lower: 0 or -1.
    const Pair pairs[] = {
        // T2: 16-bit halves; 8000 and FFFF are large lower halves.
        {200, 0, 0x8000 - 0x10000, 0, 1, 1},
        {200, 0, -1, 0, 0x7FFF, 1},
        {200, -1, -1, -1, 0x8000 - 0x10000, 1},
        {200, 0, 5, 0, 5, 0},
        {200, 1, 0, 0, -1, 1},
        {200, -1, 5, 0, 5, -1},
        {200, 3, 2, 3, 7, -1},
        // T8: a sign word and a 32-bit word.
        {800, 0, 5, -1, -3, 1},
        {800, -1, -1, -1, -7, 1},
        {800, 0, 0x7FFFFFFF, 0, 1, 1},
        {800, -1, INT32_MIN, -1, -1, -1},
        {800, 0, 9, 0, 9, 0},
    };
    for (const Pair& p : pairs) {
        // Derived from `order` in the sequence of `operators`; both lists have to change together.
        const bool expected[] = {p.order == 0, p.order != 0, p.order<0, p.order> 0, p.order <= 0,
                                 p.order >= 0};
        for (int i = 0; i < 6; ++i) {
            Start(p.code);
            const std::string text = CompileCondition(std::string("L") + operators[i] + "M", p.code);
            // The O names take the upper words and the U names the lower ones; swapping them would
            // compare different numbers.
            const int32_t value =
                Run(p.code, text, {"LLNLO", "LLNLU", "LLNMO", "LLNMU"},
                    {{"LLNLO", p.lHigh}, {"LLNLU", p.lLow}, {"LLNMO", p.mHigh}, {"LLNMU", p.mLow}});
            EXPECT_EQ(value, expected[i] ? 1 : 0) << p.code << ": " << p.lHigh << ":" << p.lLow << " "
                                                  << operators[i] << " " << p.mHigh << ":" << p.mLow;
        }
    }
    Start(200);
    const std::string text = CompileCondition("L<M", 200);
    EXPECT_TRUE(text.starts_with("LLN@TempLong1O\nLLN@TempLong1U\nldl LLNLO\nstl ILN@MATEMP1\n")) << text;
    // gt is a signed comparison, so 7FFF + 1 = 8000 is added to both lower words first. That turns
    // unsigned order into signed order in 16 bits: 0 becomes -32768, 7FFF becomes -1 and 8000
    // becomes 0.
    EXPECT_TRUE(
        Contains(text, "\nldl ILN@MATEMP2\nldc 7FFF\nsum\nldc 1\nsum\nldl LLN@TempLong1U\nldc 7FFF\n"))
        << text;
    // Both paths reach MASPRUNGINTERN1 with a dummy on top of the truth value. "ldc 0" makes cj
    // jump every time, and a taken cj leaves that 0 on the stack; the other path pushes a 1 to
    // match. The final "stl 0" drops the dummy, so the truth value is in Areg.
    EXPECT_TRUE(text.ends_with("gt\nldc 0\ncj MASPRUNGINTERN1\nldc 0\nMASPRUNGINTERN0\nldl ILN@MATEMP1\n"
                               "ldl LLN@TempLong1O\ngt\nldc 1\nMASPRUNGINTERN1\nstl 0\n"))
        << text;
}

// ExpandArrayAccesses returns the text with each index replaced by a temporary and appends the
// code that computes the index to `code`. As it appends, the test clears `code` before it compares
// the whole of it.
TEST_F(ConditionTest, ArrayIndexesGoIntoIndexTemporaries) {
    std::string code;
    EXPECT_EQ(ExpandArrayAccesses("ARR[K]", code, 800), "ARR[@TempIndex1]");
    EXPECT_EQ(code, "ILN@TempIndex1\nldl ILNK\n\nstl ILN@TempIndex1\n");
    EXPECT_EQ(g_VariableMap.at("@TempIndex1"), "ILN@TempIndex1");
    code.clear();
    EXPECT_EQ(ExpandArrayAccesses("ARR[A]+ARR[B]", code, 800), "ARR[@TempIndex2]+ARR[@TempIndex3]");
    // The outer temporary first; the inner access is compiled inside.
    code.clear();
    EXPECT_EQ(ExpandArrayAccesses("ARR[ARR[K]+2]", code, 800), "ARR[@TempIndex4]");
    // Temporary 4, for the outer index, is declared before the inner access gets 5, but it is
    // stored last: K goes to 5, then ARR[5] + 2 goes to 4.
    EXPECT_EQ(code, "ILN@TempIndex4\nILN@TempIndex5\nldl ILNK\n\nstl ILN@TempIndex5\n"
                    "ldl ILAARR[@TempIndex5]\nldc 2\nsum\n\nstl ILN@TempIndex4\n");
    code.clear();
    EXPECT_EQ(ExpandArrayAccesses("T[A][B]", code, 800), "T[@TempIndex6][@TempIndex7]");
    code.clear();
    // The DATA access passes through unchanged; only the local array's index is replaced.
    EXPECT_EQ(ExpandArrayAccesses("DATA[3][@TempIndex1]+ARR[K]", code, 800),
              "DATA[3][@TempIndex1]+ARR[@TempIndex8]");
    // An encoded target.
    code.clear();
    EXPECT_EQ(ExpandArrayAccesses("ILAARR[K]", code, 800), "ILAARR[@TempIndex9]");
    // An empty index and an unclosed bracket, outer or inner, give the same error.
    for (const char* bad : {"ARR[]", "ARR[K", "ARR[ARR[K]"}) {
        EXPECT_EQ(ErrorOf([&] { ExpandArrayAccesses(bad, code, 800); }), 8) << bad;
    }
}

TEST_F(ConditionTest, DataIndexesGoIntoIndexTemporaries) {
    std::string code;
    // DATA[5] is a FIFO and has no element index, so text and code stay as they were.
    EXPECT_EQ(CompileDataElementIndex("DATA[5]", code, 800, 0), "DATA[5]");
    EXPECT_EQ(code, "");
    EXPECT_EQ(CompileDataElementIndex("DATA[1][K]", code, 800, 0), "DATA[1][@TempIndex1]");
    EXPECT_EQ(code, "ILN@TempIndex1\nldl ILNK\n\nstl ILN@TempIndex1\n");
    // The first bracket is the DATA number and stays; each later one is an index with a temporary
    // of its own, numbered from left to right.
    EXPECT_EQ(CompileDataElementIndex("DATA[5]+DATA[1][A]+DATA[2][B][C]", code, 800, 0),
              "DATA[5]+DATA[1][@TempIndex2]+DATA[2][@TempIndex3][@TempIndex4]");
    code.clear();
    EXPECT_EQ(CompileDataElementIndex("DATA[100][A][B]", code, 800, 0),
              "DATA[100][@TempIndex5][@TempIndex6]");
    EXPECT_TRUE(code.ends_with("ILN@TempIndex6\nldl ILNB\n\nstl ILN@TempIndex6\n")) << code;
    EXPECT_EQ(CompileDataElementIndex("IGDDATA[1][K]", code, 800, 0), "IGDDATA[1][@TempIndex7]");
    // The number of indexes has to fit the declaration: DATA[1] without one and DATA[2] with one
    // of its two both give 26. A local array access inside a DATA index gives 23.
    const std::pair<const char*, int> bad[] = {
        {"DATA[1]", 26},  {"DATA[2][A]", 26}, {"MYDATA[A]", 26}, {"DATA[1][ARR[A]]", 23},
        {"DATA[1][]", 8}, {"DATA[1][A", 13},  {"A+B", 1},
    };
    for (auto [text, error] : bad) {
        EXPECT_EQ(ErrorOf([&, text = text] { CompileDataElementIndex(text, code, 800, 0); }), error) << text;
    }
    // The expression compiler hands both kinds of access over.
    ResetBuildCounters();
    const std::string expression = CompileIntegerExpression("DATA[1][A]+ARR[B]", 800);
    // The code for both indexes comes before the first operand is loaded, so computing an index
    // cannot disturb values already on the register stack.
    EXPECT_EQ(expression, "ILN@TempIndex1\nldl ILNA\n\nstl ILN@TempIndex1\n"
                          "ILN@TempIndex2\nldl ILNB\n\nstl ILN@TempIndex2\n"
                          "ldl ILNGLOBALHEAP\nldnl JGDDATA[1][@TempIndex1]\nldl ILAARR[@TempIndex2]\nsum\n");
}

// Each check clamps the index temporary and stores an error number in IGNPROZESS_FEHLER. The upper
// bound comes first, then the lower: 0C and 0D for local arrays, 0A and 0B for DATA.
TEST_F(ConditionTest, DebugChecksFollowTheIndexCode) {
    transputer::g_DebugChecks = 1;
    std::string code;
    ExpandArrayAccesses("ARR[K]", code, 800);
    // Listing constants are hexadecimal, so "ldc a" is the bound 10. gt leaves 0 for an index in
    // range and cj then skips the correction. The lower check loads 1 before the index and so asks
    // whether 1 > index.
    EXPECT_EQ(code, "ILN@TempIndex1\nldl ILNK\n\nstl ILN@TempIndex1\n"
                    "ldl ILN@TempIndex1\nldc a\ngt\ncj MASPRUNGINTERN0\nldc a\nstl ILN@TempIndex1\nldc 0C\n"
                    "ldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\nMASPRUNGINTERN0\n"
                    "ldc 1\nldl ILN@TempIndex1\n\ngt\ncj MASPRUNGINTERN1\nldc 1\nstl ILN@TempIndex1\nldc 0D\n"
                    "ldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\nMASPRUNGINTERN1\n");
    code.clear();
    CompileDataElementIndex("DATA[1][K]", code, 800, 0);
    // The length of a DATA is read at run time from ILNBUFFLAENGE_1, where ARR has a constant.
    // Index and label numbers go on from the access above.
    EXPECT_EQ(code, "ILN@TempIndex2\nldl ILNK\n\nstl ILN@TempIndex2\n"
                    "ldl ILN@TempIndex2\nldl ILNBUFFLAENGE_1\ngt\ncj MASPRUNGINTERN2\nldl ILNBUFFLAENGE_1\n"
                    "stl ILN@TempIndex2\nldc 0A\nldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\nMASPRUNGINTERN2\n"
                    "ldc 1\nldl ILN@TempIndex2\n\ngt\ncj MASPRUNGINTERN3\nldc 1\nstl ILN@TempIndex2\nldc 0B\n"
                    "ldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\nMASPRUNGINTERN3\n");
    code.clear();
    CompileDataElementIndex("DATA[2][A][B]", code, 800, 0);
    // With two indexes the check works on the position, (row - 1) * 4 + column, and compares it
    // with the total length.
    EXPECT_TRUE(Contains(code,
                         "ILN@TempInt1\nldl ILN@TempIndex3\nldc 1\ndiff\nldc 4\nprod\nldl ILN@TempIndex4\n"
                         "sum\nstl ILN@TempInt1\nldl ILN@TempInt1\nldl ILNBUFFLAENGE_2\ngt\n"))
        << code;
    // No check for FIFOs, nor without a rewritten local array access.
    code.clear();
    CompileDataElementIndex("DATA[5]", code, 800, 0);
    ExpandArrayAccesses("DATA[1][@TempIndex2]", code, 800);
    EXPECT_EQ(code, "");
    // A DATA access before a local array no longer ends the checks.
    ExpandArrayAccesses("DATA[1][@TempIndex2]+ARR[K]", code, 800);
    EXPECT_TRUE(Contains(code, "ldc 0C\n")) << code;
    code.clear();
    transputer::g_DebugChecks = 0;
    ExpandArrayAccesses("ARR[K]", code, 800);
    EXPECT_FALSE(Contains(code, "0C"));
}

// Runs the checks with indexes inside, on and beyond the bounds, and compares both the value read
// and the error number left behind.
TEST_F(ConditionTest, DebugChecksCorrectIndexesAtRunTime) {
    const std::vector<std::string> locals = {"ILNK",       "ILNJ",      "ILNBUFFLAENGE_1", "ILNBUFFLAENGE_2",
                                             "ILAARR[10]", "ILDT[3][4]"};
    g_VariableMap["J"] = "ILNJ";
    auto run = [&](const char* expression, int32_t k, int32_t j) {
        Start(800);
        // J is not among the names Start enters, so it is added after each Start.
        g_VariableMap["J"] = "ILNJ";
        // The checks are part of the generated code, so the switch has to be on before the
        // expression is compiled.
        transputer::g_DebugChecks = 1;
        const std::string text = CompileIntegerExpression(expression, 800);
        std::vector<std::pair<std::string, int32_t>> presets = {
            {"ILNK", k}, {"ILNJ", j}, {"ILNBUFFLAENGE_1", 100}, {"ILNBUFFLAENGE_2", 20}};
        // The values name their place: ARR[10] holds 110 and T[3][4] holds 34, so a wrong element
        // shows in the result.
        for (int i = 1; i <= 10; ++i)
            presets.push_back({"ILAARR[" + std::to_string(i) + "]", 100 + i});
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 4; ++c)
                presets.push_back({"ILDT[" + std::to_string(r) + "][" + std::to_string(c) + "]", 10 * r + c});
        return Run(800, text, locals, presets);
    };
    // k and j are the indexes put in before the run; value is what PAR_1 receives and error what
    // the error word holds, 0 if no check fired.
    struct Case {
        const char* expression;
        int32_t k, j, value, error;
    };
    // One index is clamped to the nearest bound: ARR[11] reads ARR[10]. A pair falls back to
    // [1][1]: DATA[2][6][1] is position 5 * 4 + 1 = 21, past 20, and reads 1001. T rejects [1][5]
    // although position 5 lies within its 12 elements, so there each index counts by itself.
    const Case cases[] = {
        // DATA length 100: element i holds 1000 + i.
        {"DATA[1][K]", 101, 0, 1100, 0x0A},
        {"DATA[1][K]", 0, 0, 1001, 0x0B},
        {"DATA[1][K]", 1, 0, 1001, 0},
        {"DATA[1][K]", 100, 0, 1100, 0},
        // Rows of 4, length 20: [2][3] is position 7.
        {"DATA[2][K][J]", 2, 3, 1007, 0},
        {"DATA[2][K][J]", 6, 1, 1001, 0x0A},
        {"DATA[2][K][J]", 1, 0, 1001, 0x0B},
        // ARR of 10.
        {"ARR[K]", 11, 0, 110, 0x0C},
        {"ARR[K]", 0, 0, 101, 0x0D},
        {"ARR[K]", 1, 0, 101, 0},
        {"ARR[K]", 10, 0, 110, 0},
        // T[3][4]: every pair inside passes, every pair outside gives [1][1].
        {"T[K][J]", 3, 4, 34, 0},
        {"T[K][J]", 3, 1, 31, 0},
        {"T[K][J]", 1, 4, 14, 0},
        {"T[K][J]", 1, 5, 11, 0x0C},
        {"T[K][J]", 4, 1, 11, 0x0C},
        {"T[K][J]", 0, 2, 11, 0x0D},
        {"T[K][J]", 2, 0, 11, 0x0D},
        // Past a DATA access the array is still checked.
        {"DATA[1][J]+ARR[K]", 12, 3, 1003 + 110, 0x0C},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.expression, c.k, c.j), c.value) << c.expression << " " << c.k << "," << c.j;
        // Has to follow the line above, whose call to run sets errorWord.
        EXPECT_EQ(errorWord, c.error) << c.expression << " " << c.k << "," << c.j;
    }
}

} // namespace
