// The statement generator base, the assignment and the control-flow
// statements.
#include "transputer/tests/support/evaluator.h"
#include "transputer/tests/transputer_fixture.h"

#include "transputer/expr/expression.h"
#include "transputer/front/declarations.h"
#include "transputer/front/registry.h"
#include "transputer/stmt/statements.h"

#include "build_settings.h"
#include "control_flow.h"

using namespace transputer;
using namespace transputer_test;

namespace {

// Stops after ParseArguments, so a test can read the split texts and kinds from the object's
// fields without generating any code. The empty result is not looked at.
class Probe : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& line) override {
        ParseArguments(line);
        return {};
    }
};

// Each test begins on processor 800 at high priority with a fixed set of variables. The generators
// work on global maps, stacks and a label counter, so the lines inside one test build on each
// other: moving one changes the label and temporary numbers expected further down.
class StatementTest : public TransputerTest {
protected:
    void SetUp() override {
        TransputerTest::SetUp();
        Start(800);
    }
    // These globals outlive the test, so they go back to neutral values here. The base class comes
    // last, mirroring SetUp, where it comes first.
    void TearDown() override {
        ClearControlFlowStacks();
        g_HighPriorityProcess = 0;
        g_DebugChecks = 0;
        ClearGeneratorMakers();
        TransputerTest::TearDown();
    }
    // Also called in the middle of a test to change processor or priority. It drops open loops and
    // branches and makes label numbers begin at 0 again, which is why expected texts after a Start
    // name MASPRUNGINTERN0.
    void Start(int code, int highPriority = 1) {
        ClearControlFlowStacks();
        FreshProcess(code);
        g_HighPriorityProcess = highPriority;
        InstallStatementGenerators();
        RegisterStatementKeywords(code);
        // The value is the name used in generated code. Its first letter steers the type (K leads
        // to floating-point instructions) and its second the scope: L is reached directly with ldl
        // or ldlp, G through ILNGLOBALHEAP. The third letter separates the FIFO DATA[5] (B) from
        // the plain DATA[3] (D). insert leaves a key that is already present as it is.
        g_VariableMap.insert({{"I", "ILNI"},
                              {"X", "ILNX"},
                              {"A", "ILNA"},
                              {"B", "ILNB"},
                              {"S", "JLNS"},
                              {"SG", "JGNSG"},
                              {"G", "IGNG"},
                              {"F", "KLNF"},
                              {"FG", "KGNFG"},
                              {"ARR", "ILAARR"},
                              {"DATA[3]", "IGDDATA[3]"},
                              {"DATA[5]", "IGBDATA[5]"}});
        if (code == 200) {
            g_VariableMap["L"] = "LLNL";
            g_VariableMap["DATA[4]"] = "LGDDATA[4]";
        } else {
            g_VariableMap["L"] = "ILNL";
        }
    }
    // The keyword is passed apart from the line because an assignment is filed under "=", which is
    // not its first word. An unregistered keyword makes at() throw std::out_of_range instead of
    // adding an empty entry.
    std::string Gen(const std::string& keyword, const std::string& line) {
        return g_StatementGenerators.at(keyword)->Generate(line);
    }
    // The line through the generator of its first word.
    std::string GenLine(const std::string& line) {
        // The word ends at the first blank or parenthesis: "WAIT(5)" and "WAIT 5" both give WAIT.
        // With neither, as in "ELSE", find_first_of returns npos and the whole line is the
        // keyword. Assignments have to go through Gen instead.
        return Gen(line.substr(0, line.find_first_of(" (")), line);
    }
};

TEST_F(StatementTest, ArgumentsAreSplitOutsideParentheses) {
    struct Case {
        const char* keyword;
        int count;
        const char* line;
        const char* texts[3];
        // 0 marks a plain number, 1 anything that has to be compiled as an expression.
        int kinds[3];
    };
    // Parentheses around the whole list are dropped, those around one argument of several stay:
    // "DAC 1, (2+3)" gives "1" and "(2+3)", the second of kind 1. Commas split only outside
    // parentheses, and not at all when one argument is expected, so "1,2" stays whole. A keyword
    // without arguments ignores what follows, even an unclosed parenthesis.
    const Case cases[] = {
        {"WAIT", 1, "WAIT(5)", {"5"}, {0}},
        {"WAIT", 1, "WAIT (5)", {"5"}, {0}},
        {"WAIT", 1, "WAIT 5", {"5"}, {0}},
        // Behind the list a single argument runs on: the whole text is the expression.
        {"WAIT", 1, "WAIT(5) 7", {"(5) 7"}, {1}},
        {"WAIT", 1, "WAIT (A+1)*2", {"(A+1)*2"}, {1}},
        {"WAIT", 1, "WAIT 1,2", {"1,2"}, {0}},
        {"WAIT", 1, "WAIT(\t 12 \t)", {"12"}, {0}},
        {"DAC", 2, "DAC 1, (2+3)", {"1", "(2+3)"}, {0, 1}},
        {"MOVE", 3, "MOVE A(1,2), B, C", {"A(1,2)", "B", "C"}, {1, 1, 1}},
        {"END", 0, "END whatever (", {""}, {0}},
    };
    for (const Case& c : cases) {
        Probe p(c.keyword, c.count, 800);
        p.Generate(c.line);
        const std::string texts[] = {p.m_ArgumentText1, p.m_ArgumentText2, p.m_ArgumentText3};
        const int kinds[] = {p.m_ArgumentKind1, p.m_ArgumentKind2, p.m_ArgumentKind3};
        // Compares only as many arguments as the keyword takes. For END that is none, so its row
        // checks just that parsing raises no error.
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(texts[i], c.texts[i]) << c.line << " argument " << i + 1;
            EXPECT_EQ(kinds[i], c.kinds[i]) << c.line << " argument " << i + 1;
        }
    }
    // Kinds: A to H may stand in a plain number.
    const std::pair<const char*, int> kinds[] = {{"100", 0}, {"0FFH", 0}, {"1E3", 0}, {"2.5", 0}, {"2^3", 0},
                                                 {"X", 1},   {"-1", 1},   {"(5)", 1}, {"A+1", 1}, {"10I", 1}};
    for (auto [argument, kind] : kinds) {
        Probe p("WAIT", 1, 800);
        p.Generate(std::string("WAIT(") + argument + ")");
        EXPECT_EQ(p.m_ArgumentKind1, kind) << argument;
    }
    // 11 means that no blank or parenthesis separates the keyword from its arguments, as in
    // "WAITX". 8 means that the separator is there but the list is empty, unclosed, short of an
    // argument or followed by more text.
    const std::pair<const char*, int> errors[] = {{"WAIT", 11},
                                                  {"WAIT ", 8},
                                                  {"WAIT()", 8},
                                                  {"WAIT( \t )", 8},
                                                  {"WAITX", 11},
                                                  {"DAC (1), 2", 8},
                                                  {"DAC(1 2)", 8},
                                                  {"WAIT((1)", 8},
                                                  // Nothing may follow a list of several.
                                                  {"DAC(1,2) 3", 8},
                                                  {"DAC (1, 2)+1", 8}};
    for (auto [line, error] : errors) {
        const std::string text = line;
        Probe p(text.substr(0, 3) == "DAC" ? "DAC" : "WAIT", text.substr(0, 3) == "DAC" ? 2 : 1, 800);
        EXPECT_EQ(ErrorOf([&] { p.Generate(text); }), error) << line;
    }
    // The object has fields for three arguments, so a count of four is refused with error 1 even
    // though the line itself is well formed.
    Probe many("WAIT", 4, 800);
    EXPECT_EQ(ErrorOf([&] { many.Generate("WAIT(1,2,3,4)"); }), 1);
    // The empty statements emit nothing.
    EXPECT_EQ(Gen("MAP_REGISTER", "MAP_REGISTER(1)"), "");
    EXPECT_EQ(Gen("FREE_REGISTER", "FREE_REGISTER"), "");
}

TEST_F(StatementTest, AssignmentsStoreByTypeAndScope) {
    // The value part comes from the expression compiler itself, so this comparison pins down only
    // the store behind it and the tolerance for blanks around the equals sign.
    const std::string local = CompileIntegerExpression("5", 800) + " \nstl ILNX";
    for (const char* line : {"X=5", "X = 5", "X  =  5"}) {
        EXPECT_EQ(Gen("=", line), local) << line;
    }
    // Locals are stored with stl, globals with stnl behind the heap pointer, floats through an
    // address on the FPU stack. 1.5 is the single-precision pattern 3fc00000, put in workspace
    // word 0 because the FPU loads from memory. An index is worked out into a temporary before the
    // value. The rows share one counter, hence @TempIndex1 and then @TempIndex2: their order
    // matters.
    const std::pair<const char*, const char*> cases[] = {
        {"G=A", "ldl ILNA\n\nldl ILNGLOBALHEAP\nstnl IGNG"},
        {"S=A", "ldl ILNA\n \nstl JLNS"},
        {"F=1.5", "ldc 3fc00000\nstl 0\nldlp 0\nfpldnlsn\n \nldlp KLNF\nfpstnlsn"},
        {"FG=F", "ldlp KLNF\nfpldnlsn\n\nldl ILNGLOBALHEAP\nldnlp KGNFG\nfpstnlsn"},
        {"ARR[I]=A", "ILN@TempIndex1\nldl ILNI\n\nstl ILN@TempIndex1\nldl ILNA\n \nstl ILAARR[@TempIndex1]"},
        {"DATA[3][I]=A", "ILN@TempIndex2\nldl ILNI\n\nstl ILN@TempIndex2\nldl ILNA\n\nldl "
                         "ILNGLOBALHEAP\nstnl JGDDATA[3][@TempIndex2]"},
        // On the T8 a LONG is one word.
        {"L=A", "ldl ILNA\n \nstl ILNL"},
        // A==B hands =B to the expression compiler.
    };
    for (auto [line, code] : cases) {
        EXPECT_EQ(Gen("=", line), code) << line;
    }
    // Some rows fix which check comes first. "NOPE=" gives 5 and not 8, so the target is looked up
    // before the empty right side is noticed. An unknown name is 5 as a target but 10 inside the
    // value, as in "X=Y".
    const std::pair<const char*, int> errors[] = {
        {"", 1},       {"=5", 1},    {"X5", 1},      {"NOPE=1", 5},       {"NOPE=", 5},     {"X=", 8},
        {"A=B=C", 48}, {"A==B", 10}, {"DATA=1", 13}, {"DATA[N][I]=1", 5}, {"DATA[9]=1", 5}, {"X=Y", 10},
    };
    for (auto [line, error] : errors) {
        // The init capture copies the structured binding into the lambda, since not every compiler
        // accepts capturing such a binding directly.
        EXPECT_EQ(ErrorOf([&, line = line] { Gen("=", line); }), error) << line;
    }
    // A float target is refused with 17 on the 400, but an empty right side is still found first
    // and gives 8.
    Start(400);
    EXPECT_EQ(ErrorOf([&] { Gen("=", "F="); }), 8);
    EXPECT_EQ(ErrorOf([&] { Gen("=", "F=1"); }), 17);
}

TEST_F(StatementTest, LongAssignmentsOnTheT2StoreBothWords) {
    Start(200);
    // The long value ends up in two temporaries, @MATEMP1 for the high word (suffix O) and
    // @MATEMP2 for the low word (suffix U). The counters are reset before each following call so
    // that it picks the same temporary names as this reference text.
    const std::string value = CompileLongExpression("A", 200);
    ResetBuildCounters();
    EXPECT_EQ(Gen("=", "L=A"), value + " \nldl ILN@MATEMP1\nstl LLNLO\nldl ILN@MATEMP2\nstl LLNLU\n");
    ResetBuildCounters();
    g_VariableMap["LG"] = "LGNLG";
    EXPECT_EQ(Gen("=", "LG=A"), value +
                                    " \nldl ILN@MATEMP1\nldl ILNGLOBALHEAP\nstnl LGNLGO\nldl ILN@MATEMP2\n"
                                    "ldl ILNGLOBALHEAP\nstnl LGNLGU\n");
    ResetBuildCounters();
    const std::string element = Gen("=", "DATA[4][I]=A");
    EXPECT_TRUE(element.ends_with(" \nldlp ILN@MATEMP2\nldl ILNGLOBALHEAP\nstnl JGDDATA[4][@TempIndex1]\n"))
        << element;
}

TEST_F(StatementTest, FifoWritesMoveTheirPositions) {
    // A ring buffer write. The write position goes up by one and wraps to 1 past the length; at
    // that wrap a read position of 0 becomes 2. If both positions then meet, the read position
    // moves on, so the oldest value is given up. With length 4, write 4 and read 1, write becomes
    // 5, wraps to 1, meets read, and read becomes 2.
    const std::string first = Gen("=", "DATA[5]=A");
    EXPECT_EQ(first,
              "\nldl ILNGLOBALHEAP\nldnl IGADATAWRITE[5]\nadc 1\ndup\nldl ILNGLOBALHEAP\n"
              "stnl IGADATAWRITE[5]\ndup\nstl ILNBUFFPOINTER_5\nldl ILNBUFFLAENGE_5\ngt\ncj MASPRUNGINTERN0\n"
              "ldc 1\nldl ILNGLOBALHEAP\nstnl IGADATAWRITE[5]\nldc 1\nstl ILNBUFFPOINTER_5\n"
              "ldl ILNGLOBALHEAP\nldnl IGADATAREAD[5]\neqc 0\ncj MASPRUNGINTERN1\nldc 2\n"
              "ldl ILNGLOBALHEAP\nstnl IGADATAREAD[5]\nMASPRUNGINTERN1\nldc 0\nMASPRUNGINTERN0\n"
              "ldl ILNGLOBALHEAP\nldnl IGADATAREAD[5]\nldl ILNBUFFPOINTER_5\ndiff\neqc 0\n"
              "cj MASPRUNGINTERN2\nldl ILNBUFFPOINTER_5\nadc 1\ndup\nldl ILNGLOBALHEAP\n"
              "stnl IGADATAREAD[5]\nldl ILNBUFFLAENGE_5\ngt\ncj MASPRUNGINTERN3\nldc 1\n"
              "ldl ILNGLOBALHEAP\nstnl IGADATAREAD[5]\nMASPRUNGINTERN3\nldc 0\nMASPRUNGINTERN2\n"
              "ldl ILNA\n\nldl ILNGLOBALHEAP\nstnl JGDDATA[5]");
    std::string second = Gen("=", "DATA[5]=A");
    // The second write takes labels 4 to 7. Renaming them to 0 to 3 leaves a text that must equal
    // the first, which shows that nothing but the label numbers depends on earlier writes.
    for (int n = 0; n < 4; ++n) {
        const std::string from = "MASPRUNGINTERN" + std::to_string(n + 4);
        for (size_t at = second.find(from); at != std::string::npos; at = second.find(from))
            second.replace(at, from.size(), "MASPRUNGINTERN" + std::to_string(n));
    }
    EXPECT_EQ(second, first);
    // An index on a FIFO target is kept, not compiled.
    EXPECT_TRUE(Gen("=", "DATA[5][I]=A").ends_with("stnl JGDDATA[5][I]"));
}

TEST_F(StatementTest, ForNextAndIfElseWorkedExamples) {
    // Starting at 7 keeps the label numbers apart from the other constants in the expected texts.
    g_InternalLabelCounter = 7;
    EXPECT_EQ(Gen("FOR", "FOR I = 1 TO 10"), "ldc 1\n\nstl ILNI\nMASPRUNGINTERN7\n");
    EXPECT_EQ(Gen("NEXT", "NEXT J"), "ldl ILNI\n\nadc 1\ndup\nstl ILNI\nldc a\n\ngt\ncj MASPRUNGINTERN7\n");
    // At low priority the loop head gains a jump to the label right behind it. On a transputer j
    // is a point where a low-priority process can be descheduled while cj is not, so this lets
    // other processes run on each pass.
    g_HighPriorityProcess = 0;
    g_InternalLabelCounter = 7;
    EXPECT_EQ(Gen("FOR", "FOR I = 1 TO 10"),
              "ldc 1\n\nstl ILNI\nMASPRUNGINTERN7\nldc 0\nj MASPRUNGINTERN8\nMASPRUNGINTERN8\nldc 0\n");
    // Steps: a literal from 1 to 9 is added with adc, anything else with sum;
    // a negative constant turns the compare round, a step known only at run
    // time inverts both sides by its sign.
    const std::pair<const char*, const char*> steps[] = {
        {"2", "ldl ILNI\n\nadc 2\ndup\nstl ILNI\nldc a\n\ngt"},
        {"10", "ldl ILNI\n\nadc a\ndup\nstl ILNI\nldc a\n\ngt"},
        {"0", "ldl ILNI\nldc 0\n\nsum\ndup\nstl ILNI\nldc a\n\ngt"},
        {"-1", "ldl ILNI\nldc -1\n\nsum\ndup\nstl ILNI\nldc a\n\nrev\ngt"},
        {"A+1", "ILN@TempInt1\nldl ILNI\nldl ILNA\nldc 1\nsum\n\ndup\nstl ILN@TempInt1\nsum\ndup\nstl ILNI\n"
                "ldc 0\nldl ILN@TempInt1\ngt\nnot\nadc 1\ndup\nstl ILN@TempInt1\nxor\nldc a\n\n"
                "ldl ILN@TempInt1\nxor\ngt"}};
    // For a step known only at run time, 0 > step is turned into a mask: 1 becomes -2 through not
    // and -1 after adc 1, while 0 becomes -1 and then 0. The xor with -1 inverts both sides and so
    // reverses the compare. With step -1, I = 0 and limit 10 it tests -1 > -11, which is true, and
    // the loop ends.
    for (auto [step, code] : steps) {
        Gen("FOR", std::string("FOR I = 1 TO 10 STEP ") + step);
        // At low priority FOR takes two labels and NEXT none, so the loop head is the counter
        // minus 2.
        EXPECT_EQ(Gen("NEXT", "NEXT"), code + std::string("\ncj MASPRUNGINTERN") +
                                           std::to_string(g_InternalLabelCounter - 2) + "\n")
            << step;
    }
    g_HighPriorityProcess = 1;
    g_InternalLabelCounter = 3;
    const std::string condition =
        "ILN@TempVerg1\nldl ILNB\n\nstl ILN@TempVerg1\nldl ILNA\n\nldl ILN@TempVerg1\ndiff\neqc 0\n";
    // The right side is evaluated first into a temporary, then the left. diff and eqc 0 give 1 for
    // equal values, and cj skips to the ELSE label when the result is 0.
    EXPECT_EQ(Gen("IF", "IF (A = B) THEN"), condition + "cj MASPRUNGINTERN3\nldc 0\n");
    // ELSE first jumps over its own branch to a new label, 4, and only then places label 3, where
    // a false condition lands. ENDIF places label 4. The refused second ELSE in between leaves the
    // open IF usable, as the ENDIF after it shows.
    EXPECT_EQ(Gen("ELSE", "ELSE"), "\nldc 0\nj MASPRUNGINTERN4\nldc 0\nMASPRUNGINTERN3\nldc 0\n");
    EXPECT_EQ(ErrorOf([&] { Gen("ELSE", "ELSE"); }), 25);
    EXPECT_EQ(Gen("ENDIF", "ENDIF"), "\nldc 0\nMASPRUNGINTERN4\nldc 0\n");
    // DO in both priorities; UNTIL closes the innermost.
    g_InternalLabelCounter = 0;
    EXPECT_EQ(Gen("DO", "DO"), "\nldc 0\nMASPRUNGINTERN0\nldc 0\n");
    g_HighPriorityProcess = 0;
    EXPECT_EQ(Gen("DO", "DO"),
              "\nldc 0\nMASPRUNGINTERN1\nldc 0\n\nj MASPRUNGINTERN2\nMASPRUNGINTERN2\nldc 0\n");
    // UNTIL returns to the loop label of its DO, here 1, and not to label 2 that the low-priority
    // DO placed as well. The next UNTIL then reaches the outer DO with label 0.
    EXPECT_TRUE(Gen("UNTIL", "UNTIL (A = B)").ends_with("cj MASPRUNGINTERN1\nldc 0\n"));
    EXPECT_TRUE(Gen("UNTIL", "UNTIL (A = B)").ends_with("cj MASPRUNGINTERN0\nldc 0\n"));
    // "ldc 0" followed by cj is an unconditional jump, since cj is taken on 0. END uses the same
    // pair to reach MAINTENDE, the label that INTERNMAINTENDE places, after it has cleared the
    // running flag.
    EXPECT_EQ(Gen("GOTO", "GOTO ENDE"), "\nldc 0\ncj MAENDE\n");
    EXPECT_EQ(Gen("LABEL", "LABEL ENDE"), "\nldc 0\nMAENDE\n");
    EXPECT_EQ(Gen("END", "END"),
              "ldc 0\nldl ILNGLOBALHEAP\nstnl IGNPROZESS_RUNNING\nldc 0\ncj MAINTENDE\nldc 0\n");
    EXPECT_EQ(Gen("INTERNMAINTENDE", "INTERNMAINTENDE"), "\nldc 0\nMAINTENDE\nldc 0\n");
}

TEST_F(StatementTest, ControlFlowErrors) {
    // A closing statement without its opener has its own number: 25 for ELSE, 24 for ENDIF, 20 for
    // NEXT, 89 for UNTIL. TO needs a blank before it, so "1TO" is 8. The loop variable must be
    // declared (5), and both the global G and the float F are refused with 45.
    const std::pair<const char*, int> cases[] = {
        {"ELSE", 25},           {"ENDIF", 24},          {"NEXT", 20},          {"UNTIL (A = B)", 89},
        {"UNTIL A = B", 39},    {"UNTIL (A = B", 11},   {"IF A = B THEN", 11}, {"FOR", 8},
        {"FOR I 1 TO 2", 8},    {"FOR I = 1TO 2", 8},   {"FOR I =  TO 2", 8},  {"FOR Q = 1 TO 2", 5},
        {"FOR G = 1 TO 2", 45}, {"FOR F = 1 TO 2", 45}, {"GOTO", 11},          {"IF (A) THEN", 37},
    };
    for (auto [line, error] : cases) {
        // Clearing before each row keeps a block opened by an earlier line from satisfying a later
        // ELSE, ENDIF, NEXT or UNTIL.
        ClearControlFlowStacks();
        EXPECT_EQ(ErrorOf([&, line = line] { GenLine(line); }), error) << line;
    }
    // An error inside NEXT drops every open FOR.
    ClearControlFlowStacks();
    Gen("FOR", "FOR I = 1 TO 10");
    // FOR accepts the undeclared limit because it is compiled only in NEXT. That is where error 10
    // appears, and the outer, valid FOR is dropped together with the inner one.
    Gen("FOR", "FOR I = 1 TO NOPE");
    EXPECT_EQ(ErrorOf([&] { Gen("NEXT", "NEXT"); }), 10);
    EXPECT_TRUE(g_ForNextStack.empty());
}

using Lines = std::vector<std::pair<std::string, std::string>>;

// Runs the lines' code on `code` with the locals I, A and B preset.
Evaluator RunCode(const Lines& lines, int32_t a, int32_t b, int code = 800) {
    std::vector<std::string> listing = {
        "PRI_HIGH", "ILNNWTIME", "ILNGLOBALHEAP", "ILNLOCALHEAP", "ILNALTERHEAP",  "ILN@MATEMP1", "ILNI",
        "ILNA",     "ILNB",      LoadConstant(a), "stl ILNA",     LoadConstant(b), "stl ILNB"};
    for (const auto& line : lines)
        listing.push_back(g_StatementGenerators.at(line.first)->Generate(line.second));
    // The assembler reads its input from this global, so the listing must be complete before
    // AssembleListing is called. The lines are generated in order because openers and closers meet
    // through the shared stacks.
    g_AsmLines = listing;
    int counter = 0;
    const Bytes bytes = AssembleListing(BuildContext{}, code, counter);
    Evaluator e(code);
    e.Run(bytes);
    return e;
}

// Looks the address up in the map left by the latest assembly, so it has to be called before
// another listing is assembled. A name that was not declared makes at() throw.
int32_t LocalValue(Evaluator& e, const char* name) {
    return e.Signed(e.Local(std::stoi(g_LocalAddressMap.at(name))));
}

// The values of I and A after the lines.
std::pair<int32_t, int32_t> RunLines(const Lines& lines, int32_t a, int32_t b) {
    Evaluator e = RunCode(lines, a, b);
    return {LocalValue(e, "ILNI"), LocalValue(e, "ILNA")};
}

TEST_F(StatementTest, LoopsAndBranchesAtRunTime) {
    // FOR runs its body at least once and leaves the variable one step on.
    const Lines down = {{"FOR", "FOR I = 5 TO 1"}, {"=", "A = A + 1"}, {"NEXT", "NEXT I"}};
    EXPECT_EQ(RunLines(down, 0, 0), std::make_pair(6, 1));
    for (int high : {1, 0}) {
        Start(800, high);
        const Lines loop = {{"FOR", "FOR I = 1 TO B STEP 2"}, {"=", "A = A + I"}, {"NEXT", "NEXT"}};
        // The body sees I = 1, 3, 5, 7 and 9, which add up to 25; the next step gives 11, which
        // exceeds B = 9. Low priority must give the same values in spite of its additional jumps.
        EXPECT_EQ(RunLines(loop, 0, 9), std::make_pair(11, 1 + 3 + 5 + 7 + 9)) << high;
        Start(800, high);
        const Lines repeat = {
            {"DO", "DO"}, {"=", "A = A * 2"}, {"=", "I = I + 1"}, {"UNTIL", "UNTIL (A > B)"}};
        // A doubles from 1. After six passes it is 64, not yet above 100; the seventh gives 128
        // and ends the loop with I = 7.
        EXPECT_EQ(RunLines(repeat, 1, 100), std::make_pair(7, 128)) << high;
    }
    // Each branch of IF ... ELSE ... ENDIF alone.
    for (int32_t b : {3, 4}) {
        Start(800);
        const Lines branch = {{"IF", "IF (A = B) THEN"},
                              {"=", "I = 10"},
                              {"ELSE", "ELSE"},
                              {"=", "A = 20"},
                              {"ENDIF", "ENDIF"}};
        EXPECT_EQ(RunLines(branch, 3, b), b == 3 ? std::make_pair(10, 3) : std::make_pair(0, 20)) << b;
    }
}

TEST_F(StatementTest, TimingPriorityAndProcessTexts) {
    // The wait adds 100 (hex 64) to the stored wake time and not to the current timer, so the
    // running time of the code between two waits does not add up as drift. tin then sleeps until
    // that moment.
    EXPECT_EQ(Gen("WAIT", "WAIT 100"), "ldl ILNNWTIME\nldc 64\n\nsum \ndup \nstl ILNNWTIME\ntin");
    EXPECT_EQ(Gen("WAIT", "WAIT(A+1)"),
              "ldl ILNNWTIME\nldl ILNA\nldc 1\nsum\n\nsum \ndup \nstl ILNNWTIME\ntin");
    // Checks first whether the new wake time is still at least 4 ticks away. For a target of 1000
    // and a timer of 996 the difference is 0 and the normal wait follows. At 997 it is 1, so error
    // 14 is stored, the timer error counter goes up and the wait is set to 997 + 8 = 1005. The
    // modular diff keeps this right when the timer wraps.
    const std::string saveWait =
        "ldl ILNNWTIME\nldc 64\n\nsum\ndup\nstl 0\nldc 4\ndiff\nldtimer\nrev\ndiff\nldc 0\ngt\n"
        "cj MASPRUNGINTERN0\nldc 14\nldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\n"
        "ldl ILNGLOBALHEAP\nldnl IGNPROZESS_TIMERFEHLER_COUNT\nldc 1\nsum\nldl ILNGLOBALHEAP\n"
        "stnl IGNPROZESS_TIMERFEHLER_COUNT\nldc 8\nldtimer\nsum\nstl 0\nMASPRUNGINTERN0\n"
        "ldl 0\ndup\nstl ILNNWTIME\ntin";
    EXPECT_EQ(Gen("SAVE_WAIT", "SAVE_WAIT(100)"), saveWait);
    // SET_PRI_LOW holds for every later line: SAVE_WAIT re-bases by 1, DO
    // takes its second label.
    const std::string low = Gen("SET_PRI_LOW", "SET_PRI_LOW");
    // ldpri gives 0 at high priority, and code that already runs low skips the change. Otherwise
    // the address of the label is stored one word below the workspace and runp starts the process
    // there. Bit 0 of its descriptor selects low priority, which is what the adc 1 sets;
    // SET_PRI_HIGH leaves it out.
    EXPECT_EQ(
        low, "\nldpri\neqc 0\ncj MASPRUNGINTERN1\nldc 9\nldpi\nldlp 0\nstnl -1\nldlp 0\nadc 1\nrunp\nldlp 0\n"
             "endp\nMASPRUNGINTERN1\nPRI_LOW\n");
    EXPECT_EQ(g_HighPriorityProcess, 0);
    EXPECT_TRUE(Contains(Gen("SAVE_WAIT", "SAVE_WAIT(100)"), "\nldc 1\nldtimer\n"));
    EXPECT_TRUE(Contains(Gen("DO", "DO"), "\nj MASPRUNGINTERN4\n"));
    const std::string high = Gen("SET_PRI_HIGH", "SET_PRI_HIGH");
    EXPECT_EQ(high, "\nldpri\ncj MASPRUNGINTERN5\nldc 8\nldpi\nldlp 0\nstnl -1\nldlp 0\nrunp\nldlp 0\nendp\n"
                    "MASPRUNGINTERN5\nPRI_HIGH\n");
    EXPECT_EQ(g_HighPriorityProcess, 1);
    // ldpi yields the label's address: the constant is the byte count from
    // after ldpi to the label, which ends both texts.
    for (const auto& [text, length] : {std::pair{low, 9u}, {high, 8u}}) {
        // Each text is assembled as a listing of its own, because the byte count depends on how
        // long the assembler makes each instruction. The low text is one byte longer, 9 against 8,
        // for its additional adc 1.
        ResetAsmState();
        g_AsmLines = {"PRI_HIGH", "ILNNWTIME", "ILNGLOBALHEAP", "ILNLOCALHEAP", "ILNALTERHEAP", text};
        int counter = 0;
        const Bytes bytes = AssembleListing(BuildContext{}, 800, counter);
        // The two bytes of ldpi: a prefix with 1, then operate with B, together operation 1B. The
        // subtraction of 2 below takes off exactly these bytes.
        const uint8_t ldpiBytes[] = {0x21, 0xFB};
        const auto ldpi = std::search(bytes.begin(), bytes.end(), std::begin(ldpiBytes), std::end(ldpiBytes));
        ASSERT_NE(ldpi, bytes.end()) << Hex(bytes);
        EXPECT_EQ(static_cast<size_t>(bytes.end() - ldpi - 2), length) << Hex(bytes);
    }
    // The parameter is loaded first, then the local heap pointer, then the call follows. Processor
    // 200 uses other call operands for START_PROCESS and STOP_PROCESS, 1 and 2, while REDIM calls
    // 9 on both.
    const std::pair<const char*, const char*> calls[] = {
        {"START_PROCESS(2)", "\nldl ILNLOCALHEAP\ncall 13\n"},
        {"STOP_PROCESS 2", "\nldl ILNLOCALHEAP\ncall 14\n"}};
    for (auto [line, call] : calls) {
        EXPECT_EQ(GenLine(line), "ldc 2\n" + std::string(call)) << line;
    }
    EXPECT_EQ(Gen("REDIM", "REDIM(1, A)"), "ldc 1\nldl ILNA\n\nldl ILNLOCALHEAP\ncall 9\n");
    // Both positions go to 0. For the read position this is the state that a later FIFO write
    // recognises when it wraps.
    EXPECT_EQ(Gen("FIFO_CLEAR", "FIFO_CLEAR(3)"), "\nldc 0\nldl ILNGLOBALHEAP\nstnl IGADATAREAD[3]\n"
                                                  "\nldc 0\nldl ILNGLOBALHEAP\nstnl IGADATAWRITE[3]\n");
    EXPECT_EQ(Gen("ACTIVATE_PC", "ACTIVATE_PC"), "\nldc 1\nldl ILNGLOBALHEAP\nstnl IGNINTPRIVREADY\n");
    EXPECT_EQ(Gen("OPT_CALC_ON", "OPT_CALC_ON"), "\nopt_calc_on\n");
    EXPECT_EQ(Gen("OPT_CALC_OFF", "OPT_CALC_OFF"), "\nopt_calc_off\n");
    EXPECT_EQ(Gen("NOP", "NOP"), "\nnop\n");
    // The keyword emits no code on either processor tried here; it sets the flag on the 450 and
    // leaves it at 0 on the 800.
    EXPECT_EQ(Gen("PROCESS_2_INTERN", "PROCESS_2_INTERN"), "");
    EXPECT_EQ(g_Process2Internal, 0);
    EXPECT_EQ(ErrorOf([&] { Gen("REDIM", "REDIM(1)"); }), 8);
    // Both arguments wrong: one of them is named, the same one whichever compiler built this.
    EXPECT_EQ(ErrorOf([&] { Gen("REDIM", "REDIM(NOTDECLARED, 1 +)"); }), 8);
    // REDIM reports the error of its second argument in both orders: 8 for the incomplete "1 +",
    // 10 for the unknown name.
    EXPECT_EQ(ErrorOf([&] { Gen("REDIM", "REDIM(1 +, NOTDECLARED)"); }), 10);
    Start(200);
    EXPECT_EQ(Gen("START_PROCESS", "START_PROCESS(2)"), "ldc 2\n\nldl ILNLOCALHEAP\ncall 1\n");
    EXPECT_EQ(Gen("STOP_PROCESS", "STOP_PROCESS(2)"), "ldc 2\n\nldl ILNLOCALHEAP\ncall 2\n");
    EXPECT_EQ(Gen("REDIM", "REDIM(1, A)"), "ldc 1\nldl ILNA\n\nldl ILNLOCALHEAP\ncall 9\n");
    Start(450);
    Gen("PROCESS_2_INTERN", "PROCESS_2_INTERN");
    EXPECT_EQ(g_Process2Internal, 1);
}

TEST_F(StatementTest, DacLimitsItsValueAndStartsTheConversion) {
    struct Case {
        int32_t value, written;
    };
    // The value is limited to 0 up to FFF before it is written: 5000 and 4096 both become 4095,
    // and -3 becomes 0.
    const Case cases[] = {{5000, 0xFFF}, {-3, 0}, {0, 0}, {4095, 4095}, {4096, 4095}, {17, 17}};
    for (const Case& c : cases) {
        Start(800);
        Evaluator e = RunCode({{"DAC", "DAC(1, A)"}}, c.value, 0);
        // Channel 1 lies at 40 + 1 * 16 = 50 hex. The start word 3 goes to 10 hex, so one DAC
        // statement writes the value and also triggers the output.
        EXPECT_EQ(e.Word(0x50), static_cast<uint32_t>(c.written)) << c.value;
        EXPECT_EQ(e.Word(0x10), 3u) << c.value;
    }
    // A channel expression: 16 bytes (8 on the T2) per channel.
    Start(400);
    EXPECT_EQ(RunCode({{"DACX", "DACX B, A"}}, 123, 3, 400).Word(0x78), 123u);
    Start(200);
    Evaluator t2 = RunCode({{"DACY", "DACY(B, A)"}}, 99, 2, 200);
    EXPECT_EQ(t2.Word(0x7F36), 99u);
    EXPECT_EQ(t2.Word(0x7F0E), 3u);
    Start(200);
    // A literal channel is worked into the address while compiling: channel 6 on the T2 adds 6 * 8
    // = 30 hex to the base 7F24, which gives 7F54. The limit still works at run time and uses
    // three labels.
    const std::string text = Gen("DACX", "DACX(6, A)");
    EXPECT_TRUE(text.ends_with("\nldc 7F54\nstnl 0\nldc 3\nldc 7F0C\nstnl 0")) << text;
    EXPECT_TRUE(text.starts_with("ldl ILNA\n\nILN@TempInt1\ndup\nldc FFF\ngt\ncj MASPRUNGINTERN0\n")) << text;
    EXPECT_EQ(g_InternalLabelCounter, 3);
    Start(450);
    EXPECT_TRUE(Gen("DACY", "DACY(6, A)").ends_with("\nldc AC\nstnl 0\nldc 3\nldc 1C\nstnl 0"));
    // The same text on every 32-bit processor.
    std::string texts[3];
    const int codes[] = {400, 450, 800};
    for (int i = 0; i < 3; ++i) {
        Start(codes[i]);
        texts[i] = Gen("DAC", "DAC(B, A)");
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[0], texts[2]);
    EXPECT_TRUE(Contains(texts[0], "\nldc 4\nshl\nadc 40\n"));
    // A literal channel is checked while compiling, so 0, 7, 9 and 12 raise error 6.
    for (const char* line : {"DAC(0, A)", "DAC(7, A)", "DAC(12, A)", "DAC 9, 1"}) {
        EXPECT_EQ(ErrorOf([&] { Gen("DAC", line); }), 6) << line;
    }
    EXPECT_EQ(ErrorOf([&] { Gen("DAC", "DAC(1)"); }), 8);
}

TEST_F(StatementTest, ConversionStatementsWriteAndPollTheirRegisters) {
    const std::string five = CompileIntegerExpression("5", 800);
    // The T8 sets a global flag before it writes the multiplexer value to address 0. The T2 text
    // ends with a store through the pointer @MUX instead.
    EXPECT_EQ(Gen("SET_MUX", "SET_MUX(5)"),
              "ldc 1\nldl ILNGLOBALHEAP\nstnl IGNMZ_WAR_DA\n" + five + "\nldc 0\nstnl 0\n");
    Start(200);
    EXPECT_TRUE(Gen("SET_MUX", "SET_MUX(5)").ends_with("\nldl ILN@MUX\nstnl 0\n"));
    EXPECT_TRUE(Gen("SET_MUXY", "SET_MUXY(5)").ends_with("\nldc 7F06\nstnl 0\n"));
    // A polling loop: the status is inverted and masked, and cj jumps back while the result is 0.
    // For mask 1 that means it waits as long as bit 0 of the status is set.
    EXPECT_EQ(Gen("WAIT_EOC", "WAIT_EOC(1)"), "MASPRUNGINTERN0\nldl ILN@EOC\nldnl 0\nnot 0\nldc 1\n\nand 0\n"
                                              "cj MASPRUNGINTERN0\n");
    EXPECT_TRUE(Gen("START_CONVX", "START_CONVX(1)").ends_with("\nldc 7F0C\nstnl 0\n"));
    Start(400);
    // The start first waits on the same mask and then writes (NOT 3) AND 7 = 4. A literal 3 is
    // folded to that word, while START_CONVY(8) computes it at run time.
    EXPECT_EQ(Gen("START_CONV", "START_CONV(3)"), "MASPRUNGINTERN0\nldc 20\nldnl 0\nnot 0\nldc 3\n\nand 0\n"
                                                  "cj MASPRUNGINTERN0\n\nldc 4\n\nldc 10\nstnl 0\n");
    EXPECT_TRUE(Gen("START_CONV", "START_CONV(7)").ends_with("\nldc 0\n\nldc 10\nstnl 0\n"));
    EXPECT_TRUE(Gen("START_CONVY", "START_CONVY(8)").ends_with("ldc 8\n\nnot\nldc 7\nand\nldc 1C\nstnl 0\n"));
    const std::pair<const char*, const char*> sixes[] = {{"START_CONV", "START_CONV(8)"},
                                                         {"START_CONV", "START_CONV(0)"},
                                                         {"START_CONVX", "START_CONVX(0)"},
                                                         {"WAIT_EOC", "WAIT_EOC(0)"},
                                                         {"WAIT_EOCY", "WAIT_EOCY 0H"}};
    for (auto [keyword, line] : sixes) {
        EXPECT_EQ(ErrorOf([&, keyword = keyword, line = line] { Gen(keyword, line); }), 6) << line;
    }
    // At run time: a free converter (status 0) passes the wait; the start
    // words are (NOT mask) AND 7.
    for (const auto& [line, address, word] : {std::tuple{"START_CONVX(3)", 0x18u, 4u},
                                              {"START_CONVX(8)", 0x18u, 7u},
                                              {"START_CONV B", 0x10u, 2u},
                                              {"SET_MUXX(A)", 0x8u, 9u}}) {
        Start(400);
        const std::string text = line;
        Evaluator e = RunCode({{text.substr(0, text.find_first_of(" (")), text}}, 9, 5, 400);
        // Mask 3 gives 4, mask 8 gives 7, and B = 5 gives 2. The multiplexer value is not inverted
        // or masked, so A = 9 arrives as 9.
        EXPECT_EQ(e.Word(address), word) << line;
    }
}

TEST_F(StatementTest, DigitalOutputAndCounterTexts) {
    EXPECT_EQ(Gen("SET_DIGOUT", "SET_DIGOUT 0"), "ldc 1\nldc C0\nldnl 0\nor\nldc C0\nstnl 0");
    EXPECT_EQ(Gen("SET_DIGOUT", "SET_DIGOUT 16"), "ldc 0\nldc C0\nldnl 0\nor\nldc C0\nstnl 0");
    EXPECT_EQ(Gen("CLEAR_DIGOUT", "CLEAR_DIGOUT 16"), "ldc 0\nldc C0\nldnl 0\nand\nldc C0\nstnl 0");
    EXPECT_EQ(Gen("SET_DIGOUT", "SET_DIGOUT 03"), "ldc 8\nldc C0\nldnl 0\nor\nldc C0\nstnl 0");
    // The argument is a decimal bit number and the mask is printed in hex: bit 10 gives 400. When
    // the bit number is a variable, as for SET_DIGOUTX A, the mask is built at run time by
    // shifting 1.
    EXPECT_EQ(Gen("SET_DIGOUT", "SET_DIGOUT 10"), "ldc 400\nldc C0\nldnl 0\nor\nldc C0\nstnl 0");
    EXPECT_EQ(Gen("SET_DIGOUTX", "SET_DIGOUTX A"),
              "ldc 1\nldl ILNA\n\nshl\n\nldc C8\nldnl 0\nor\nldc C8\nstnl 0");
    for (const char* line : {"SET_DIGOUT 17", "CLEAR_DIGOUTX 99", "SET_DIGOUTY 100000"}) {
        EXPECT_EQ(ErrorOf([&] { GenLine(line); }), 6) << line;
    }
    const std::string word = Gen("SET_DIGOUT_REGISTER", "SET_DIGOUT_REGISTER(A)");
    EXPECT_EQ(word, "ldl ILNA\n\nldc C0\nstnl 0");
    EXPECT_EQ(Gen("SET_DIGOUT_WORD", "SET_DIGOUT_WORD(A)"), word);
    EXPECT_EQ(Gen("DIGOUT_WORD", "DIGOUT_WORD(A)"), word);
    // Clearing a word keeps the register bits that are not set in the value: register AND NOT
    // value, written back to the address it was read from.
    EXPECT_EQ(Gen("CLEAR_DIGOUT_WORDY", "CLEAR_DIGOUT_WORDY(A)"),
              "ldl ILNA\n\nnot\nldc CC\nldnl 0\nand\nldc CC\nstnl 0");
    EXPECT_EQ(Gen("CLEAR_DIGOUT_REGISTERY", "CLEAR_DIGOUT_REGISTERY(A)"),
              Gen("CLEAR_DIGOUT_WORDY", "CLEAR_DIGOUT_WORDY(A)"));
    // The value is loaded before the address because stnl expects the address on top of the stack.
    // Errors are nevertheless reported for the address first, as the next two checks show, which
    // is the reverse of REDIM.
    EXPECT_EQ(Gen("POKE", "POKE 100, 5"), "ldc 5\nldc 64\n\nstnl 0");
    EXPECT_EQ(ErrorOf([&] { Gen("POKE", "POKE NOTDECLARED, 1 +"); }), 10);
    EXPECT_EQ(ErrorOf([&] { Gen("POKE", "POKE 1 +, NOTDECLARED"); }), 8);
    Start(450);
    EXPECT_EQ(Gen("CO4_START", "CO4_START"), "ldc 2\nldc E0\nstnl 0\n");
    EXPECT_EQ(Gen("VR6_SETMODE", "VR6_SETMODE(A)"), "ldl ILNA\n\nldc 34\nstnl 0\n");
    Start(200);
    // The T2 register has 16 bits, so the mask for bit 15 is FFFF without 8000, that is 7FFF.
    EXPECT_EQ(Gen("CLEAR_DIGOUTY", "CLEAR_DIGOUTY 15"), "ldc 7FFF\nldc 7F66\nldnl 0\nand\nldc 7F66\nstnl 0");
    EXPECT_EQ(Gen("CO4_START", "CO4_START"), "ldc 2\nldc 7F70\nstnl 0\n");
    EXPECT_EQ(Gen("CO4_STOP", "CO4_STOP whatever"), "ldc 0\nldc 7F70\nstnl 0\n");
    EXPECT_EQ(Gen("CO4_CLEAR", "CO4_CLEAR"), "ldc 1\nldc 7F70\nstnl 0\n");
    // VR6_STOP writes the inverted value to 7F0A, the address that VR6_START writes unchanged.
    EXPECT_EQ(Gen("VR6_STOP", "VR6_STOP(A)"), "ldl ILNA\n\nnot\nldc 7F0A\nstnl 0\n");
    const std::pair<const char*, const char*> vr6[] = {
        {"VR6_START", "7F0A"}, {"VR6_CLEAR", "7F02"}, {"VR6_SETMODE", "7F1A"}, {"VR6_LATCH", "7F12"}};
    for (auto [keyword, address] : vr6) {
        EXPECT_EQ(Gen(keyword, std::string(keyword) + "(A)"),
                  "ldl ILNA\n\nldc " + std::string(address) + "\nstnl 0\n");
    }
}

TEST_F(StatementTest, DigitalOutputsChangeOnlyTheirBits) {
    // A plain CLEAR also clears bits 16 to 31 of a 32-bit register word; a
    // computed one clears only its bit.
    Start(800);
    // 10003 becomes 10013 through bit 4, and the computed clear of bit 1 leaves 10011. The plain
    // CLEAR_DIGOUT 0 further down uses the mask FFFE, so 10003 shrinks to 2.
    Evaluator e = RunCode({{"DIGOUT_WORD", "DIGOUT_WORD(A)"},
                           {"SET_DIGOUT", "SET_DIGOUT 4"},
                           {"CLEAR_DIGOUT", "CLEAR_DIGOUT B"},
                           {"POKE", "POKE 300H, A"}},
                          0x10003, 1, 800);
    EXPECT_EQ(e.Word(0xC0), 0x10011u);
    EXPECT_EQ(e.Word(0x300), 0x10003u);
    Start(800);
    EXPECT_EQ(RunCode({{"DIGOUT_WORD", "DIGOUT_WORD(A)"}, {"CLEAR_DIGOUT", "CLEAR_DIGOUT 0"}}, 0x10003, 0)
                  .Word(0xC0),
              0x2u);
    Start(200);
    Evaluator t2 =
        RunCode({{"DIGOUT_WORDX", "DIGOUT_WORDX(A)"}, {"CLEAR_DIGOUT_WORDX", "CLEAR_DIGOUT_WORDX(B)"}}, 0xF0F,
                0x101, 200);
    // F0F AND NOT 101 leaves E0E.
    EXPECT_EQ(t2.Word(0x7F64), 0xE0Eu);
}

TEST_F(StatementTest, LinkTransfersAndChannelWords) {
    // The byte count is computed first and parked in a temporary. in and out need the data
    // address, the channel and the count on the three-word stack, and evaluating an expression
    // last could push the other two out.
    const std::string count = "ldc 4\n\nstl ILN@MATEMP7\n";
    // Channel words start at the lowest address: four outputs, then four inputs, then the event
    // channel. Input of link 1 is word 5, 14 hex bytes up, hence -80000000 + 14 = -7fffffec.
    // Number 4 selects the event channel, which can only be read, so LINKOUT refuses it with error
    // 6.
    EXPECT_EQ(Gen("LINKIN", "LINKIN(1, X, 4)"), count + "ldlp ILNX\nldc -7fffffec\nldl ILN@MATEMP7\nin\n");
    EXPECT_EQ(Gen("LINKIN", "LINKIN(1, G, 4)"),
              count + "ldl ILNGLOBALHEAP\nldnlp IGNG\nldc -7fffffec\nldl ILN@MATEMP7\nin\n");
    EXPECT_EQ(Gen("LINKIN", "LINKIN(4, X, 4)"), count + "ldlp ILNX\nldc -7fffffe0\nldl ILN@MATEMP7\nin\n");
    EXPECT_EQ(Gen("LINKIN", "LINKIN(SYNC3, X, 4)"),
              count + "ldlp ILNX\nldl ILNGLOBALHEAP\nldnlp IGNSYNC3\nldl ILN@MATEMP7\nin\n");
    EXPECT_EQ(Gen("LINKOUT", "LINKOUT(12, ARR[I], 4)"),
              count + "ldlp ILAARR[I]\nldc -7ffffffc\nldl ILN@MATEMP7\nout\n");
    EXPECT_TRUE(Gen("LINKOUT", "LINKOUT(SYNC12, X, 4)").ends_with("ldnlp IGNSYNC1\nldl ILN@MATEMP7\nout\n"));
    // "LINKIN(9, NOPE, *)" gives 8 where a proper count gives 5, so the count is compiled before
    // the variable is looked up. INC takes an index only in a simple form and refuses "I+1" with
    // 22.
    const std::pair<const char*, int> errors[] = {
        {"LINKOUT(4, X, 4)", 6},    {"LINKIN(5, X, 4)", 6},
        {"LINKIN(SYNC5, X, 4)", 6}, {"LINKIN(SYNC0, X, 4)", 6},
        {"LINKIN(SYNC, X, 4)", 6},  {"LINKIN(A, X, 4)", 6},
        {"LINKIN(9, NOPE, 4)", 5},  {"LINKIN(9, NOPE, *)", 8},
        {"LINKIN(1, X)", 8},        {"RESET_SYNC(1)", 6},
        {"RESET_LINK 4", 6},        {"LINKOUTDBL(4, F)", 6},
        {"MOVE(G, X, 4)", 27},      {"MOVE(NOPE, Q, 4)", 5},
        {"INC ARR[I+1]", 22},       {"DEC NOPE", 5},
        {"INC DATA[9][I]", 5},      {"SCSI_WRITE(NOPE, 4)", 5},
    };
    for (auto [line, error] : errors) {
        EXPECT_EQ(ErrorOf([&, line = line] { GenLine(line); }), error) << line;
    }
    EXPECT_EQ(Gen("RESET_EVENT", "RESET_EVENT now"), "\nldc -7fffffe0\nresetch\n");
    EXPECT_EQ(Gen("RESET_SYNC", "RESET_SYNC(SYNC2)"), "\nldl ILNGLOBALHEAP\nldnlp IGNSYNC2\nresetch\n");
    // move expects the source deepest, then the destination, then the count on top. The
    // destination is loaded first, so rev is needed to swap the two addresses before the count
    // follows.
    EXPECT_EQ(Gen("MOVE", "MOVE(A, G, 10)"), "ldl ILNGLOBALHEAP\nldnlp IGNG\nldlp ILNA\nrev\nldc 10\nmove\n");
    EXPECT_EQ(Gen("INC", "INC S"), "ldl JLNS\nldc 1\nsum\nstl JLNS\n");
    // The element's address is computed once and duplicated: one copy serves the load, the other
    // the store after rev.
    EXPECT_EQ(Gen("INC", "INC ARR[I]"), "ldlp ILAARR[I]\ndup\nldnl 0\nldc 1\nsum\nrev\nstnl 0\n");
    EXPECT_EQ(Gen("DEC", "DEC DATA[3][I]"),
              "ldl ILNGLOBALHEAP\nldnlp JGDDATA[3][I]\ndup\nldnl 0\nldc 1\ndiff\nrev\nstnl 0\n");
    // Three transfers on the link: the command word 2, the length, then the data. out reads from
    // memory, so the command and the length pass through @LSTARTWERT one after the other; the last
    // transfer reads its byte count from there.
    const std::string scsi = Gen("SCSI_WRITE", "SCSI_WRITE(X, A)");
    EXPECT_EQ(scsi, "ldc 2\nstl ILN@LSTARTWERT\nldlp ILN@LSTARTWERT\nldl ILN@LINK1OUT\nldc 4\nout\nldl ILNA\n"
                    "\nstl ILN@LSTARTWERT\nldlp ILN@LSTARTWERT\nldl ILN@LINK1OUT\nldc 4\nout\nldlp ILNX\n"
                    "ldl ILN@LINK1OUT\nldl ILN@LSTARTWERT\nout\n");
    // The float is widened to 64 bits and stored in two adjoining temporaries, from which 8 bytes
    // are sent. Every use declares a fresh pair, so the next call has @TempInt3 and @TempInt4.
    const std::string dbl = Gen("LINKOUTDBL", "LINKOUTDBL(2, F)");
    EXPECT_EQ(dbl, "ILN@TempInt1\nILN@TempInt2\nldl ILN@TempInt1\nldl ILN@TempInt2\nstl ILN@TempInt1\n"
                   "ldlp KLNF\nfpldnlsn\n\nfpur32tor64\nldlp ILN@TempInt1\nfpstnldb\nldlp ILN@TempInt1\n"
                   "ldc -7ffffff8\nldc 8\n\nout\n");
    EXPECT_TRUE(Contains(Gen("LINKOUTDBL", "LINKOUTDBL(0, F)"), "ILN@TempInt3\nILN@TempInt4\n"));
    for (int code : {200, 400, 450}) {
        Start(code);
        // The processor is checked before the arguments: the line lacks its second argument, yet
        // the error is 17 and not 8.
        EXPECT_EQ(ErrorOf([&] { Gen("LINKOUTDBL", "LINKOUTDBL(9)"); }), 17) << code;
    }
    Start(400);
    EXPECT_TRUE(Gen("LINKOUT", "LINKOUT(0, X, 4)").ends_with("\nldc -80000000\nldl ILN@MATEMP7\nout\n"));
    EXPECT_EQ(Gen("DEC", "DEC SG"),
              "ldl ILNGLOBALHEAP\nldnl JGNSG\nldc 1\ndiff\nldl ILNGLOBALHEAP\nstnl JGNSG\n");
    Start(450);
    EXPECT_EQ(Gen("RESET_LINK", "RESET_LINK 1"), "\nldc -7fffffec\nresetch\n");
}

TEST_F(StatementTest, OnTheT2LongsMoveFromTheirLowWord) {
    Start(200);
    EXPECT_TRUE(Gen("LINKOUT", "LINKOUT(0, X, 4)").ends_with("\nldc -8000\nldl ILN@MATEMP7\nout\n"));
    // The layout of the channel words is the same, but a word has 2 bytes here: the event channel
    // is word 8, so -8000 + 10 hex = -7ff0.
    EXPECT_TRUE(Gen("LINKIN", "LINKIN(4, X, 4)").ends_with("\nldc -7ff0\nldl ILN@MATEMP7\nin\n"));
    EXPECT_EQ(Gen("RESET_EVENT", "RESET_EVENT"), "\nldc -7ff0\nresetch\n");
    // A two-word LONG is addressed by its low half, suffix U. A transfer of 4 bytes from there
    // covers both halves, so starting at the O half would run past the variable.
    EXPECT_TRUE(Contains(Gen("LINKIN", "LINKIN(1, L, 4)"), "ldlp LLNLU\nldc -7ff6\n"));
    g_VariableMap["LA"] = "LLALA";
    EXPECT_TRUE(Contains(Gen("LINKOUT", "LINKOUT(1, LA[2], 4)"), "ldlp LLALA[2]U\nldc -7ffe\n"));
    EXPECT_TRUE(Gen("MOVE", "MOVE(L, X, 4)").starts_with("ldlp ILNX\nldlp LLNLU\n"));
    EXPECT_EQ(ErrorOf([&] { Gen("INC", "INC L"); }), 30);
    EXPECT_EQ(Gen("INC", "INC S"), "ldlp JLNS\ndup\nldnl 0\nldc 1\nsum\nrev\nstnl 0\n");
    // The command is 3 for reading, where SCSI_WRITE sends 2. It is stored as a LONG with a high
    // word of 0, so the transfer again starts at the low word.
    const std::string read = Gen("SCSI_READ", "SCSI_READ(X, 8)");
    EXPECT_TRUE(
        read.starts_with("ldc 0\nstl LLN@LSTARTWERTO\nldc 3\nstl LLN@LSTARTWERTU\nldlp LLN@LSTARTWERTU\n"))
        << read;
    EXPECT_TRUE(read.ends_with("ldlp ILNX\nldl ILN@LINK1IN\nldl LLN@LSTARTWERTU\nin\n")) << read;
    // 4 bytes from the low word take the high word with them: the two
    // halves of a declared LONG lie side by side, low word first.
    DeclarationInput dim{{"DIM L, @LSTARTWERT AS LONG"}, {1}, {0}};
    StringArray output;
    CompileLocalDeclarations(dim, output, 200, 0, 0);
    // The declaration output follows the fixed header lines, and assembling the whole fills the
    // address map that is read below. The addresses count words, so the high half is expected at
    // exactly one more than the low half.
    g_AsmLines = {"PRI_HIGH", "ILNNWTIME", "ILNGLOBALHEAP", "ILNLOCALHEAP", "ILNALTERHEAP"};
    g_AsmLines.insert(g_AsmLines.end(), output.begin(), output.end());
    int counter = 0;
    AssembleListing(BuildContext{}, 200, counter);
    for (const char* name : {"LLNL", "LLN@LSTARTWERT"}) {
        const int low = std::stoi(g_LocalAddressMap.at(std::string(name) + "U"));
        EXPECT_EQ(std::stoi(g_LocalAddressMap.at(std::string(name) + "O")), low + 1) << name;
    }
}

} // namespace
