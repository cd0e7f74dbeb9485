// The built-in function generators: their registration, argument
// splitting, exact texts, refusals and, run in the evaluator, their values.
#include "transputer/tests/support/evaluator.h"
#include "transputer/tests/transputer_fixture.h"

#include "transputer/builtins/builtins.h"
#include "transputer/expr/expression.h"
#include "transputer/front/declarations.h"
#include "transputer/front/fpu_t5.h"
#include "transputer/front/registry.h"
#include "transputer/front/system_variables.h"
#include "transputer/image/post_normalise_t5.h"
#include "transputer/stmt/statements.h"
#include "transputer/target.h"

#include "build_settings.h"
#include "compiler_state.h"
#include "port.h"
#include "text_utils.h"

#include <bit>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

using namespace transputer;
using namespace transputer_test;

namespace {

using Lines = std::vector<std::string>;

// The ldc line for a preset, as sign and magnitude in hexadecimal: 300 gives ldc 12c and -7 gives
// ldc -7. Sixteen digits, the sign and the mnemonic fit the buffer with its terminator.
std::string Literal(int64_t value) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "ldc %s%llx", value < 0 ? "-" : "",
                  static_cast<unsigned long long>(value < 0 ? -value : value));
    return digits;
}

// The locals of the test listings, in slot order from 1.
const Lines kLocals = {"ILNNWTIME",   "ILNGLOBALHEAP", "ILNLOCALHEAP", "ILNALTERHEAP", "ILN@VERS",
                       "ILN@MATEMP1", "ILN@MATEMP2",   "ILN@MATEMP3",  "ILN@LINK1OUT", "ILN@LINK1IN",
                       "ILNA",        "ILNK",          "ILNV",         "ILNR",         "KLNX",
                       "KLNY",        "ILABUF[4]"};
// The workspace words of the locals declared by `lines` (FLOAT locals take
// two), from 1 in the order of their declaration lines.
std::map<std::string, int> Slots(const Lines& lines) {
    std::map<std::string, int> slots;
    int slot = 1;
    for (const std::string& element : lines) {
        // An element may hold several lines, as the body does that Run appends in one piece, so it
        // is split at its line feeds. The last line has no line feed and ends at the element's
        // size, which also ends the loop.
        size_t start = 0;
        for (size_t end = element.find('\n'); start <= element.size();
             start = end + 1, end = element.find('\n', start)) {
            if (end == std::string::npos) end = element.size();
            const std::string line = element.substr(start, end - start);
            LocalDeclaration declaration;
            // A line with a blank is an instruction with its operand and declares nothing. What is
            // left, labels and mnemonics without an operand included, is decided by
            // ParseLocalDeclaration.
            if (line.find(' ') != std::string::npos || !ParseLocalDeclaration(line, declaration)) continue;
            // Keyed without the dimension, so that ILABUF[4] is found as ILABUF. The next slot
            // depends on the words of this declaration: KLNX at 15 takes two, which puts KLNY at
            // 17.
            slots[line.substr(0, line.find('['))] = slot;
            slot += declaration.words;
        }
    }
    return slots;
}

// Offers two ways to examine a built-in. Gen returns the text that one prototype makes from a
// call; Value compiles a whole expression, runs it in the evaluator and returns what arrived in R.
// Both start with Prepare, which clears the maps and counters, so labels and temporaries count
// from their start in the expected texts. Run does not prepare: its caller has just compiled the
// body, and the names and counters of that compilation must survive until assembly.
class BuiltinTest : public TransputerTest {
protected:
    void SetUp() override {
        TransputerTest::SetUp();
        Prepare(800);
    }
    void TearDown() override {
        // These switches are set by single tests and are put back here, also when an assertion has
        // left the test early.
        transputer::g_DebugChecks = 0;
        g_HighPriorityProcess = 0;
        ResetBuildCounters();
        TransputerTest::TearDown();
    }
    // A fresh build on `code`: system variables, the 51 prototypes and the
    // test's variables.
    void Prepare(int code) {
        // The resets come first because the definitions below write into the maps they empty. The
        // counters have a reset of their own; without it a second Prepare in one test would go on
        // numbering labels where the last text stopped.
        ResetTransputerState();
        ResetBuildCounters();
        if (code == 200)
            DefineSystemVariablesT2(1);
        else if (code == 450)
            DefineSystemVariablesT5(1);
        else
            DefineSystemVariables(1);
        RegisterStatementKeywords(code);
        for (const std::string& name : kLocals) {
            // Cuts the three-letter prefix and the dimension: ILABUF[4] becomes BUF. Without a
            // bracket find returns npos, and npos - 3 is still long enough to take the rest of the
            // name.
            const std::string plain = name.substr(3, name.find('[') - 3);
            // Names with @ are not made visible as BASIC variables, and a name that the system
            // variables have already defined keeps its mapping.
            if (!plain.starts_with("@") && !g_VariableMap.count(plain))
                g_VariableMap[plain] = name.substr(0, name.find('['));
        }
        g_VariableMap["G"] = "IGNG";
        // No FLOAT locals on the T2 and T4.
        if (code == 200 || code == 400) g_VariableMap["X"] = "ILNX";
        if (code == 200) g_VariableMap["L"] = "LLNL";
    }
    std::string Gen(int code, const std::string& call) {
        Prepare(code);
        // The keyword is the text before the parenthesis. A call without one, such as SCSI_CLOSE,
        // is looked up whole, since find returns npos.
        return g_FunctionMap.at(call.substr(0, call.find('(')))->Generate(call);
    }
    int GenError(int code, const std::string& call) {
        return ErrorOf([&] { Gen(code, call); });
    }

    // Runs `body` after the test's locals and `presets` (name, value); the
    // board registers and the global area lie in the evaluator's memory.
    Evaluator Run(int code, const std::string& body,
                  const std::vector<std::pair<std::string, int64_t>>& presets,
                  const std::function<void(Evaluator&)>& prepare = {}) {
        // The listing is put together in the order that it runs: locals, presets, body.
        // Declarations come first because a local's place in the workspace follows from its
        // position, and Slots counts them the same way afterwards.
        g_AsmLines = {"PRI_HIGH"};
        g_AsmLines.insert(g_AsmLines.end(), kLocals.begin(), kLocals.end());
        // The transfer word of the SCSI calls is a LONG on the T2, declared as two halves with the
        // low one first; elsewhere one INTEGER is enough. The halves must stay adjacent because
        // four bytes are sent from the address of the first.
        if (code == 200) g_AsmLines.insert(g_AsmLines.end(), {"LLN@LSTARTWERTU", "LLN@LSTARTWERTO"});
        if (code != 200) g_AsmLines.push_back("ILN@LSTARTWERT");
        for (const auto& preset : presets) {
            g_AsmLines.push_back(Literal(preset.second));
            // A global is stored through the heap pointer, so the value is loaded first and the
            // pointer above it, as stnl expects. A local takes a plain stl.
            if (preset.first.starts_with("IG")) {
                g_AsmLines.push_back("ldl ILNGLOBALHEAP");
                g_AsmLines.push_back("stnl " + preset.first);
            } else {
                g_AsmLines.push_back("stl " + preset.first);
            }
        }
        g_AsmLines.push_back(body);
        // The T5 takes its floating-point code only after these rewritings, which work on the
        // finished listing; the presets and the body must already be in it.
        if (code == 450) {
            ExpandFpuInstructions(450);
            ExpandFloatSupportInstructions();
        }
        // The word offset of the error variable is read from the map of this build, because the
        // three definitions of the system variables need not agree on it.
        errorOffset = static_cast<uint32_t>(std::stoi(g_GlobalAddressMap.at("IGNPROZESS_FEHLER")));
        // Counted after the rewriting, so that the slots describe the listing that is really
        // assembled.
        slots = Slots(g_AsmLines);
        int counter = 0;
        const Bytes bytes = AssembleListing(BuildContext{}, code, counter);
        Evaluator e(code);
        e.workspace = 0x1000;
        // The program itself never sets the heap pointer, so it is placed in its local before the
        // start. Workspace at 1000 and globals at 4000 lie apart, and the board registers used by
        // the tests are outside both.
        e.Local(Slot("ILNGLOBALHEAP")) = globals;
        // Runs last before the start, so it can fill memory and install handlers. The handlers
        // usually capture this evaluator by reference, which holds good while e.Run is active;
        // they are not meant to be called on the returned object.
        if (prepare) prepare(e);
        e.Run(bytes);
        return e;
    }
    // The INTEGER value of `expression` stored into R.
    int32_t Value(int code, const std::string& expression,
                  const std::vector<std::pair<std::string, int64_t>>& presets = {},
                  const std::function<void(Evaluator&)>& prepare = {}) {
        Prepare(code);
        // The arguments of Run are evaluated after Prepare, so the compilation sees fresh maps,
        // and the temporaries it declares travel inside the body. The error word is saved because
        // the evaluator is gone once the value is returned.
        Evaluator e =
            Run(code, CompileIntegerExpression(expression, code) + "\nstl ILNR\n", presets, prepare);
        errorWord = ErrorWord(e);
        return e.Signed(e.Local(Slot("ILNR")));
    }
    // The offset counts words, so the byte address depends on the processor: offset 10 lies at
    // 4028 with four-byte words and at 4014 on the T2 (addresses in hexadecimal).
    int32_t ErrorWord(Evaluator& e) { return e.Signed(e.Word(globals + errorOffset * e.BytesPerWord())); }

    // Throws for a name that the last run did not declare, so a misspelt local cannot be read as
    // slot 0.
    int Slot(const std::string& name) const { return slots.at(name); }

    std::map<std::string, int> slots; // of the last run
    const uint32_t globals = 0x4000;
    std::vector<uint8_t> sent; // bytes sent on the link
    uint32_t errorOffset = 0;
    int32_t errorWord = 0;
};

TEST_F(BuiltinTest, TheRegistryMakesAllFiftyOneWithTheirResultTypes) {
    for (int code : {200, 400, 450, 800}) {
        Prepare(code);
        // One map entry for each row of the table: a keyword given twice would make the map
        // smaller and fail here.
        ASSERT_EQ(g_FunctionMap.size(), 51u) << code;
        for (const FunctionRow& row : FunctionRows()) {
            const Cftocken& f = *g_FunctionMap.at(row.keyword);
            EXPECT_EQ(f.m_Keyword, row.keyword);
            EXPECT_EQ(f.m_ProcessorCode, code);
            EXPECT_EQ(f.m_Arguments, row.arguments) << row.keyword;
        }
        const bool fpu = code == 800 || code == 450;
        EXPECT_EQ(g_FunctionMap.at("SQRT")->GetResultType(), fpu ? 5 : 3) << code;
        // The type codes are 3 for INTEGER, 4 for LONG and 5 for FLOAT. ABS answers in three ways:
        // FLOAT with a floating-point unit, INTEGER on the T4, LONG on the T2, whose INTEGER has
        // only 16 bits.
        EXPECT_EQ(g_FunctionMap.at("ABS")->GetResultType(), fpu ? 5 : code == 400 ? 3 : 4) << code;
        EXPECT_EQ(g_FunctionMap.at("VR6_READ")->GetResultType(), code == 200 ? 4 : 3) << code;
        EXPECT_EQ(g_FunctionMap.at("VR6_READLATCH")->GetResultType(), code == 200 ? 4 : 3) << code;
        EXPECT_EQ(g_FunctionMap.at("LINKINDBL")->GetResultType(), 5);
        EXPECT_EQ(g_FunctionMap.at("SHIFT_LEFT_LONG")->GetResultType(), 4);
        EXPECT_EQ(g_FunctionMap.at("DIGIN")->GetResultType(), 3);
    }
}

TEST_F(BuiltinTest, ArgumentsSplitAtTheirDelimitersOutsideParentheses) {
    struct Case {
        const char* keyword;
        int count;
        const char* call;
        const char* first;
        int firstFlag;
        const char* second;
        int secondFlag;
    };
    // The flag separates plain unsigned constants (0) from anything that has to be compiled (1):
    // 3E2 is a constant, while -1, 1E-3 and (3) are not, because of the sign or the parenthesis.
    // With one argument the comma in PEEK(1,2) is no delimiter. Leading blanks go, the blank
    // behind the last argument stays, as in "3 ", and a tab inside becomes a blank.
    const Case cases[] = {
        {"PEEK", 1, "PEEK(1,2)", "1,2", 0, "", 0},
        {"SHIFT_LEFT", 2, "SHIFT_LEFT(SHIFT_RIGHT(A,1),2)", "SHIFT_RIGHT(A,1)", 1, "2", 0},
        {"PEEK", 1, "PEEK(ABS(X))", "ABS(X)", 1, "", 0},
        {"SHIFT_LEFT", 2, "SHIFT_LEFT( 12, 3 )", "12", 0, "3 ", 0},
        {"PEEK", 1, "PEEK(\t7)", "7", 0, "", 0},
        {"PEEK", 1, "PEEK(1\t2)", "1 2", 0, "", 0},
        {"PEEK", 1, "PEEK(0FFH)", "0FFH", 0, "", 0},
        {"PEEK", 1, "PEEK(1.5)", "1.5", 0, "", 0},
        {"PEEK", 1, "PEEK(3E2)", "3E2", 0, "", 0},
        {"PEEK", 1, "PEEK(-1)", "-1", 1, "", 0},
        {"PEEK", 1, "PEEK(1E-3)", "1E-3", 1, "", 0},
        {"PEEK", 1, "PEEK((3))", "(3)", 1, "", 0},
        {"PEEK", 1, "PEEK(PAR_1)", "PAR_1", 1, "", 0},
    };
    for (const Case& c : cases) {
        CPook f(800);
        // ParseArguments works from the keyword and the count held in the object, so one generator
        // class can stand for any row of the table.
        f.m_Keyword = c.keyword;
        f.m_Arguments = c.count;
        EXPECT_EQ(f.ParseArguments(c.call), 1);
        EXPECT_EQ(f.m_ArgumentTexts[0], c.first) << c.call;
        EXPECT_EQ(f.m_ArgumentFlags[0], c.firstFlag) << c.call;
        if (c.count == 2) {
            EXPECT_EQ(f.m_ArgumentTexts[1], c.second) << c.call;
            EXPECT_EQ(f.m_ArgumentFlags[1], c.secondFlag) << c.call;
        }
    }
    const std::pair<const char*, int> errors[] = {
        {"SHIFT_LEFT(A)", 8}, {"SHIFT_LEFT(,3)", 8}, {"PEEK()", 8}, {"PEEK(( 1)", 8},
        {"PEEK", 8},          {"ABS( )", 8},         {"NOT(1", 8},  {"SIN()", 8},
    };
    for (auto [call, error] : errors)
        EXPECT_EQ(GenError(800, call), error) << call;
    // Without arguments nothing behind the keyword is examined.
    EXPECT_EQ(Gen(800, "READTIMER(5)"), "\nldtimer\n");
    EXPECT_EQ(Gen(800, "READ_TIMER(7"), "\nldtimer\n");
    EXPECT_EQ(Gen(800, "DIGIN_WORD(3)"), Gen(800, "DIGIN_WORD()"));
    EXPECT_EQ(Gen(800, "SCSI_CLOSE(X)"), Gen(800, "SCSI_CLOSE()"));
    // A call that does not hold its keyword.
    CPook peek(800);
    EXPECT_EQ(ErrorOf([&] { peek.ParseArguments("POKE(1)"); }), 1);
    // Four arguments are refused before they are split, although the call itself holds four.
    peek.m_Arguments = 4;
    EXPECT_EQ(ErrorOf([&] { peek.ParseArguments("PEEK(1,2,3,4)"); }), 1);
}

TEST_F(BuiltinTest, AdcTexts) {
    // Low priority, constant channel: the whole sequence repeats while the
    // interlock word is set afterwards.
    EXPECT_EQ(Gen(800, "ADC(3)"),
              "\nldc 0\nMASPRUNGINTERN0\nldc 0\nldl ILNGLOBALHEAP\nstnl IGNMZ_WAR_DA\nldc 1\nldc 0\nstnl 0\n"
              "MASPRUNGINTERN1\nldc 20\nldnl 0\nnot 0\nldc 1\nand 0\ncj MASPRUNGINTERN1\n"
              "\nldc 2\nldc 1\ndiv\nstl 0\nldc 4\nldc 12\nshl\nstl 0\n"
              "ldc 4\nldc 10\nstnl 0\n"
              "MASPRUNGINTERN2\nldc 20\nldnl 0\nnot 0\nldc 1\nand 0\ncj MASPRUNGINTERN2\n"
              "ldc 30\nldnl 0\nldl ILNGLOBALHEAP\nldnl IGNMZ_WAR_DA\neqc 0\ncj MASPRUNGINTERN0\n");
    // An even channel goes to converter 2: (4 - 2) * 4 = 8, to which factor 8 adds 300; converter
    // 1 would add C0 for the same factor. The result is then read at 40, which is register 16 and
    // therefore 7F00 + 2 * 16 = 7F20 on the T2.
    const std::string four = Gen(800, "ADC(4,8)");
    EXPECT_TRUE(Contains(four, "stnl IGNMZ_WAR_DA\nldc 8\nldc 300\nsum\n\nldc 0\nstnl 0\n")) << four;
    EXPECT_TRUE(Contains(four, "and 0\ncj MASPRUNGINTERN2\nldc 40\nldnl 0\n")) << four;
    EXPECT_TRUE(Contains(Gen(200, "ADC(4,8)"), "ldc 7F20\nldnl 0\n"));
    EXPECT_TRUE(Contains(Gen(800, "ADC(1,8)"), "ldc 0\nldc C0\nsum\n"));
    // ADCX on the T2 and elsewhere.
    for (int code : {200, 800}) {
        const std::string x = Gen(code, "ADCX(1)");
        const bool t2 = code == 200;
        EXPECT_TRUE(Contains(x, t2 ? "ldc 7F04\nstnl 0\n" : "ldc 8\nstnl 0\n")) << x;
        EXPECT_TRUE(Contains(x, t2 ? "ldc 7F14\nldnl 0\n" : "ldc 28\nldnl 0\n")) << x;
        EXPECT_TRUE(Contains(x, t2 ? "ldc 7F1C\nldnl 0\n" : "ldc 38\nldnl 0\n")) << x;
    }
    // High priority: no interlock test, the delay test, and the mark only
    // where the delay is made.
    g_HighPriorityProcess = 1;
    EXPECT_EQ(
        Gen(800, "ADC(3)"),
        "ldc 1\nldc 0\nstnl 0\n\nldl ILNGLOBALHEAP\nldnl IGNGLOBALDELAY\nldc 1E\ngt\ncj MASPRUNGINTERN0\n"
        "ldc 1\nldl ILNGLOBALHEAP\nstnl IGNMZ_WAR_DA\n"
        "MASPRUNGINTERN1\nldc 20\nldnl 0\nnot 0\nldc 1\nand 0\ncj MASPRUNGINTERN1\n"
        "\nldc 2\nldc 1\ndiv\nstl 0\nldc 4\nldc 12\nshl\nstl 0\nMASPRUNGINTERN0\n"
        "ldc 4\nldc 10\nstnl 0\n"
        "MASPRUNGINTERN2\nldc 20\nldnl 0\nnot 0\nldc 1\nand 0\ncj MASPRUNGINTERN2\nldc 30\nldnl 0\n");
    const std::string expressionHigh = Gen(800, "ADC(PAR_1,2)");
    EXPECT_TRUE(expressionHigh.starts_with("ldc 1\nldl ILNGLOBALHEAP\nstnl IGNMZ_WAR_DA\n\n"));
    EXPECT_FALSE(Contains(expressionHigh, "eqc 0"));
    g_HighPriorityProcess = 0;
    // A channel expression: both converters, each with its factor code.
    const std::string both = Gen(800, "ADC(PAR_1,2)");
    EXPECT_TRUE(both.starts_with("ldc 0\nMASPRUNGINTERN0\nldc 0\nldl ILNGLOBALHEAP\nstnl IGNMZ_WAR_DA\n\n"
                                 "ldl ILNGLOBALHEAP\nldnl IGNPAR_1\n\ndup\nldc 1\nand\ncj MASPRUNGINTERN1\n"
                                 "ldc 80\nsum\n\nldc 1\nshr\nldc 0\nstnl 0\n"))
        << both;
    EXPECT_TRUE(Contains(both, "ldc 30\nldnl 0\n\nldc 0\ncj MASPRUNGINTERN4\nldc 0\nMASPRUNGINTERN1\n"
                               "stl 0\nldc 2\ndiff\nldc 2\nshl\n\nldc 100\nsum\nldc 0\nstnl 0\n"))
        << both;
    EXPECT_TRUE(both.ends_with("ldc 40\nldnl 0\nrev\nMASPRUNGINTERN4\nrev\nldl ILNGLOBALHEAP\n"
                               "ldnl IGNMZ_WAR_DA\neqc 0\ncj MASPRUNGINTERN0\n"))
        << both;
    // The argument count is decided per call.
    EXPECT_FALSE(Contains(Gen(800, "ADC(SHIFT_LEFT(A,1))"), "sum"));
    // The first two arguments take effect and the 9 does not: input (5 - 1) / 2 = 2, and 40 for
    // factor 2.
    EXPECT_TRUE(Contains(Gen(800, "ADC(5,2,9)"), "ldc 2\nldc 40\nsum\n"));
    // The T5 waits four divisions.
    const std::string t5 = Gen(450, "ADC(3)");
    // Instead of the one division and the shift of the other processors. Each result is stored,
    // which keeps the stack level between the divisions.
    EXPECT_TRUE(Contains(t5, "\nldc 5\nldc 3\ndiv\nstl 0\nldc 5\nldc 3\ndiv\nstl 0\n"
                             "\nldc 5\nldc 3\ndiv\nstl 0\nldc 5\nldc 3\ndiv\nstl 0\nldc 4\n"))
        << t5;
    EXPECT_FALSE(Contains(t5, "shl"));
}

TEST_F(BuiltinTest, RefusalsInTheirOrder) {
    struct Case {
        int code;
        const char* call;
        int error;
    };
    // Where a call breaks two rules, the number shows which is checked first. ADC(17,PAR_1)
    // reports the channel range (6) before the variable factor (4), and ADC(NOPE,K) the unknown
    // name (10) before the factor. SIN( on the T4 reports the processor (17), although the
    // parenthesis is open too. DIGIN(1+2) gets 4 because a channel has to be written as a
    // constant; it is not computed.
    const Case cases[] = {
        {800, "ADC(17)", 6},
        {800, "ADC(0)", 6},
        {800, "ADC(0AH)", 6},
        {800, "ADC(3,3)", 6},
        {800, "ADC(3,PAR_1)", 4},
        {800, "ADC(17,PAR_1)", 6},
        {800, "ADC(PAR_1,3)", 6},
        {800, "ADC(PAR_1,K)", 4},
        {800, "ADC(NOPE,K)", 10},
        {800, "DIGIN(A)", 4},
        {800, "DIGIN(1+2)", 4},
        {800, "DIGIN(17)", 6},
        {800, "DIGINY(99999999999)", 6},
        {400, "SIN(X)", 17},
        {400, "SIN(", 17},
        {200, "ARCTAN(X)", 17},
        {200, "SQRT(A)", 17},
        {400, "ABSF(A)", 17},
        {450, "LINKINDBL(1)", 17},
        {400, "LINKINDBL(", 17},
        {800, "LINKINDBL(4)", 6},
        {800, "LINKINDBL(K)", 6},
        {800, "GLOBAL_ADR_POINTER(5)", 5},
        {800, "GLOBAL_ADR_POINTER(UNDEFINED)", 10},
        {800, "GLOBAL_ADR_POINTER([3])", 10},
        {800, "SCSI_OPEN(UNDEFINED,0,0)", 5},
        {800, "SCSI_OPEN(5,0,0)", 5},
        {800, "SCSI_OPEN(A,0)", 8},
        {800, "DAC(0,V)", 6},
        {800, "DAC(7,V)", 6},
        {800, "DACX(A,)", 8},
        {200, "READADCX(K)", 4},
        {200, "READADC(K)", 4},
        // The INTEGER built-ins take no LONG argument (L is LONG on the T2).
        {200, "NOT(L)", 30},
        {200, "NOT(70000)", 30},
        {200, "NOT(A+L)", 30},
        {200, "SHIFT_LEFT(L,1)", 30},
        {200, "SHIFT_RIGHT(L,2)", 30},
        {200, "SHIFT_LEFT(A,L)", 30},
        {200, "SHIFT_RIGHT(A,SHIFT_LEFT(L,1))", 30},
        {200, "PEEK(L)", 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GenError(c.code, c.call), c.error) << c.call << " on " << c.code;
    // The processor check comes first; the same calls compile elsewhere.
    EXPECT_EQ(GenError(800, "SIN(X)"), 0);
    EXPECT_EQ(GenError(450, "ARCCOS(X)"), 0);
    EXPECT_EQ(GenError(400, "ABS(A)"), 0);
    EXPECT_EQ(GenError(400, "SQRT(A)"), 0);
    EXPECT_EQ(GenError(800, "DAC(12,V)"), 0);
    EXPECT_EQ(GenError(200, "NOT(A)"), 0);
    EXPECT_EQ(GenError(200, "SHIFT_LEFT(A,K)"), 0);
    EXPECT_EQ(GenError(200, "SHIFT_LEFT_LONG(L,K)"), 0);
    EXPECT_EQ(GenError(800, "NOT(70000)"), 0);
}

TEST_F(BuiltinTest, RegisterTexts) {
    struct Case {
        int code;
        const char* call;
        int labels; // the label counter before the call
        const char* text;
    };
    // Bit n is tested with the mask 1 << n: channel 3 gives 8, channel 15 gives 8000. When the and
    // leaves 0, cj jumps and keeps it as the result; otherwise a 1 is loaded, so the answer is 0
    // or 1. Channel 16 stands for the lower 16 bits as a number and draws no label. VR6_READ(1)
    // latches 1 << 0 first, then reads 1 * 20 + 24 = 44 and 54, joined with a shift of 10, all
    // hexadecimal.
    const Case cases[] = {
        {800, "DIGIN(3)", 7, "ldc 8\nldc B0\nldnl 0\nand\ncj MASPRUNGINTERN7\nldc 1\nMASPRUNGINTERN7\n"},
        {800, "DIGIN(0)", 0, "ldc 1\nldc B0\nldnl 0\nand\ncj MASPRUNGINTERN0\nldc 1\nMASPRUNGINTERN0\n"},
        {200, "DIGIN(15)", 0,
         "ldc 8000\nldc 7F58\nldnl 0\nand\ncj MASPRUNGINTERN0\nldc 1\nMASPRUNGINTERN0\n"},
        {800, "DIGIN(16)", 3, "ldc FFFF\nldc B0\nldnl 0\nand\n"},
        {800, "DIGIN(10H)", 0, "ldc 400\nldc B0\nldnl 0\nand\ncj MASPRUNGINTERN0\nldc 1\nMASPRUNGINTERN0\n"},
        {200, "DIGIN2(5)", 0, "ldc 20\nldc 7F68\nldnl 0\nand\ncj MASPRUNGINTERN0\nldc 1\nMASPRUNGINTERN0\n"},
        {800, "DIGIN2(5)", 0, "ldc 20\nldc D0\nldnl 0\nand\ncj MASPRUNGINTERN0\nldc 1\nMASPRUNGINTERN0\n"},
        {800, "DIGINX(16)", 0, "ldc FFFF\nldc B8\nldnl 0\nand\n"},
        {200, "DIGINY(16)", 0, "ldc FFFF\nldc 7F5E\nldnl 0\nand\n"},
        {800, "DIGIN_REGISTER()", 0, "\nldc B0\nldnl 0\n"},
        {200, "DIGIN_WORDX()", 0, "\nldc 7F5C\nldnl 0\n"},
        {450, "DIGIN_REGISTERY()", 0, "\nldc BC\nldnl 0\n"},
        {800, "DIGOUT_WORD()", 0, "ldc C0\nldnl 0\n"},
        {200, "DIGOUT_WORD(7)", 0, "ldc 7F60\nldnl 0\n"},
        {400, "DIGOUT_WORDX()", 0, "ldc C8\nldnl 0\n"},
        {200, "DIGOUT_WORDY()", 0, "ldc 7F66\nldnl 0\n"},
        {800, "READADC(1)", 0, "ldc 30\n\nldnl 0\n"},
        {800, "READADC(2)", 0, "ldc 40\n\nldnl 0\n"},
        {800, "READADC(3)", 0, "ldc 40\n\nldnl 0\n"},
        {800, "READADC(01)", 0, "ldc 40\n\nldnl 0\n"},
        {200, "READADC(1)", 0, "ldl ILN@ADC1\n\nldnl 0\n"},
        {200, "READADC(2)", 0, "ldl ILN@ADC2\n\nldnl 0\n"},
        {200, "READADCX(1)", 0, "ldc 7F1C\n\nldnl 0\n"},
        {200, "READADCY(2)", 0, "ldc 7F26\n\nldnl 0\n"},
        {400, "READADCY(1)", 0, "ldc 3C\n\nldnl 0\n"},
        {800, "READADC(K)", 0, "ldl ILNK\n\nldc 4\n\nshl\n\nldc 20\n\nadd\n\nldnl 0\n"},
        {450, "READADCX(K)", 0, "ldl ILNK\n\nldc 4\n\nshl\n\nldc 28\n\nadd\n\nldnl 0\n"},
        {800, "CO4_READ(3)", 0, "ldc 3\n\nldc 1\ndiff\nldc F0\nstnl 0\nldc D0\nldnl 0\n"},
        {200, "CO4_READ(K)", 0, "ldl ILNK\n\nldc 1\ndiff\nldc 7F78\nstnl 0\nldc 7F68\nldnl 0\n"},
        {800, "VR6_READ(1)", 0,
         "ldc 1\n\nstl 0\nldc 1\nldl 0\nldc 1\ndiff\nshl\nldc 24\nstnl 0\nldl 0\nldc 20\nmul\nldc "
         "24\nadd\ndup\n"
         "ldnl 0\nstl 0\nldc 10\nadd\nldnl 0\nldc 10\nshl\nldl 0\nadd\n"},
        {200, "VR6_READ(1)", 0,
         "ldc 1\n\nstl 0\nldc 1\nldl 0\nldc 1\ndiff\nshl\nldc 7F12\nstnl 0\nldl 0\nldc 10\nmul\nldc "
         "7F12\nadd\n"
         "dup\nldnl 0\nstl 0\nldc 8\nadd\nldnl 0\nldl 0\n"},
        {800, "VR6_READLATCH(K)", 0,
         "ldl ILNK\n\nldc 20\nmul\nldc 24\nadd\ndup\nldnl 0\nstl 0\nldc 10\nadd\nldnl 0\nldc 10\nshl\nldl "
         "0\nadd\n"},
        {800, "LINKINDBL(1)", 0,
         "ILN@TempInt5\nILN@TempInt6\nldl ILN@TempInt5\nldl ILN@TempInt6\nstl ILN@TempInt5\n"
         "ldlp ILN@TempInt5\nldc -7fffffec\nldc 8\n\nin\n\nldlp ILN@TempInt5\nfpldnldb\nfpur64tor32\n"},
        {400, "ABS(X)", 12,
         "ldl ILNX\n\ndup\nldc 0\nrev\ngt\ncj MASPRUNGINTERN12\nldc -1\nprod\ndup\nMASPRUNGINTERN12\nrev\n"},
        {800, "ABS(X)", 0, "ldlp KLNX\nfpldnlsn\n\nfpuabs\n"},
        {450, "ABSF(X)", 0, "ldlp KLNX\nfpldnlsn\n\nfpuabs\n"},
        {800, "PEEK(A)", 0, "ldl ILNA\n\nldnl 0\n"},
        {800, "NOT(A)", 0, "ldl ILNA\n\nnot\n"},
        {800, "SHIFT_LEFT(A,3)", 0, "ldl ILNA\nldc 3\n\nshl\n"},
        {200, "SHIFT_RIGHT(A,K)", 0, "ldl ILNA\nldl ILNK\n\nshr\n"},
        {800, "SIN(X)", 0, "ldlp KLNX\nfpldnlsn\n\nldlp 0\nfpstnlsn\nldl 0\nldl ILNLOCALHEAP\ncall 1\n"},
        {450, "ARCTAN(X)", 0, "ldlp KLNX\nfpldnlsn\n\nldlp 0\nfpstnlsn\nldl 0\nldl ILNLOCALHEAP\ncall 12\n"},
        {800, "SQRT(X)", 0, "ldlp KLNX\nfpldnlsn\n\nldlp 0\nfpstnlsn\nldl 0\nldl ILNLOCALHEAP\ncall 7\n"},
        {400, "SQRT(A)", 0, "ldl ILNA\n\nldl ILNLOCALHEAP\ncall 7\n"},
        {800, "GLOBAL_ADR_POINTER(A)", 0, "\nldlp ILNA\n"},
        {800, "GLOBAL_ADR_POINTER(BUF[3])", 0, "\nldlp ILABUF[3]\n"},
        {800, "GLOBAL_ADR_POINTER(PAR_1)", 0, "\nldl ILNGLOBALHEAP\nldnlp IGNPAR_1\n"},
        {800, "GLOBAL_ADR_POINTER(G[I])", 0, "\nldl ILNGLOBALHEAP\nldnlp IGNG[I]\n"},
        {200, "SCSI_CLOSE", 0,
         "ldc 0\nstl LLN@LSTARTWERTO\nldc 63\nstl LLN@LSTARTWERTU\nldlp LLN@LSTARTWERTU\nldl ILN@LINK1OUT\n"
         "ldc 4\nout\nldlp LLN@LSTARTWERTU\nldl ILN@LINK1IN\nldc 4\nin\nldl LLN@LSTARTWERTU\n"},
        {800, "SCSI_OPEN(BUF[4],A,K)", 0,
         "ldc 1\nstl ILN@LSTARTWERT\nldlp ILN@LSTARTWERT\nldl ILN@LINK1OUT\nldc 4\nout\nldlp ILABUF[4]\n"
         "ldl ILN@LINK1OUT\nldc 0C\nout\nldl ILNA\n\nstl ILN@LSTARTWERT\nldlp ILN@LSTARTWERT\nldl "
         "ILN@LINK1OUT\n"
         "ldc 4\nout\nldl ILNK\n\nstl ILN@LSTARTWERT\nldlp ILN@LSTARTWERT\nldl ILN@LINK1OUT\nldc 4\nout\n"
         "ldlp ILN@LSTARTWERT\nldl ILN@LINK1IN\nldc 4\nin\nldl ILN@LSTARTWERT\n"},
    };
    for (const Case& c : cases) {
        Prepare(c.code);
        // Set after Prepare, which returns the counters to their start. The label number in the
        // text equals the counter before the call, so 7 yields MASPRUNGINTERN7.
        g_InternalLabelCounter = c.labels;
        // A counter of 4 makes the two temporaries TempInt5 and TempInt6.
        g_TempIntCounter = std::string(c.call) == "LINKINDBL(1)" ? 4 : 0;
        const std::string keyword = std::string(c.call).substr(0, std::string(c.call).find('('));
        EXPECT_EQ(g_FunctionMap.at(keyword)->Generate(c.call), c.text) << c.call << " on " << c.code;
    }
    EXPECT_EQ(g_InternalLabelCounter, 0); // the last call drew none
    Prepare(400);
    g_InternalLabelCounter = 12;
    g_FunctionMap.at("ABS")->Generate("ABS(X)");
    // ABS draws one label, so the counter moves from 12 to 13. A generator that failed to advance
    // it would give the next call the same label.
    EXPECT_EQ(g_InternalLabelCounter, 13);
}

TEST_F(BuiltinTest, DacTextOnTheT4) {
    Prepare(400);
    // The value is limited to 0 to FFF before it is written. Above FFF the limit replaces it and
    // ldc 0 with cj jumps to the last label; below 0 the same happens with 0. The limited value is
    // stored at 60 and, once 3 has gone to register 10, loaded again as the result of the call.
    EXPECT_EQ(
        g_FunctionMap.at("DAC")->Generate("DAC(2,V)"),
        "ldl ILNV\n\nILN@TempInt1\ndup\nldc FFF\ngt\ncj MASPRUNGINTERN0\nldc FFF\nldc 0\ncj MASPRUNGINTERN1\n"
        "ldc 0\nMASPRUNGINTERN0\nrev\ndup\nldc 0\nrev\ngt\ncj MASPRUNGINTERN2\nldc 0\nldc 0\n"
        "cj MASPRUNGINTERN1\nldc 0\nMASPRUNGINTERN2\nrev\nldc 0\nMASPRUNGINTERN1\nstl ILN@TempInt1\ndup\n"
        "stl 0\nldc 60\nstnl 0\nldc 3\nldc 10\nstnl 0\nldl 0\n");
    // A variable channel is scaled by the distance of the registers: shl 3 plus 7F26 on the T2 and
    // shl 4 plus 48 for DACX on the T8. Channel 6 of DACX thus lies at 60 + 48 = A8, the address a
    // constant 6 must give as well.
    EXPECT_TRUE(Contains(Gen(200, "DACY(K,V)"),
                         "stl 0\nldl ILNK\n\nldc 3\nshl\nadc 7F26\nstnl 0\nldc 3\nldc 7F0E\n"));
    EXPECT_TRUE(
        Contains(Gen(800, "DACX(K,V)"), "stl 0\nldl ILNK\n\nldc 4\nshl\nadc 48\nstnl 0\nldc 3\nldc 18\n"));
    // Only the first character of a constant channel counts.
    EXPECT_TRUE(Contains(Gen(800, "DAC(12,V)"), "stl 0\nldc 50\nstnl 0\n"));
    EXPECT_TRUE(Contains(Gen(200, "DAC(6,V)"), "stl 0\nldc 7F50\nstnl 0\nldc 3\nldc 7F08\n"));
}

TEST_F(BuiltinTest, TheSameTextWhereOnlyTheWordWidthDiffers) {
    // FIFO status and GLOBAL_ADR_POINTER on all four codes.
    for (const char* call :
         {"FIFO_FULL(3)", "FIFO_EMPTY(K)", "GLOBAL_ADR_POINTER(A)", "GLOBAL_ADR_POINTER(G)"}) {
        // These texts use names and word offsets but no board address, so they must agree even
        // with the T2.
        const std::string t8 = Gen(800, call);
        for (int code : {200, 400, 450})
            EXPECT_EQ(Gen(code, call), t8) << call << " on " << code;
    }
    // One board address set for the 32-bit processors.
    for (const char* call : {"ADC(5)", "ADCY(PAR_1,4)", "DIGIN(4)", "DIGIN2(16)", "DIGIN_WORDY()",
                             "READADCX(2)", "READADC(K)", "CO4_READ(K)", "VR6_READ(K)", "VR6_READLATCH(2)",
                             "DAC(3,V)", "DACY(K,V)", "DIGOUT_WORDX()", "SCSI_INIT(K)", "SCSI_OPEN(A,K,V)"}) {
        const std::string t8 = Gen(800, call);
        EXPECT_EQ(Gen(400, call), t8) << call;
        // The T5 alone waits longer before a conversion.
        if (!std::string(call).starts_with("ADC")) {
            // The T2 is left out of this loop because its register addresses start at 7F00.
            EXPECT_EQ(Gen(450, call), t8) << call;
        }
    }
    // The count of filled places has two forms. If the read index is above the write index, the
    // writer has wrapped, and the count is length - read + write; otherwise it is write - read.
    // Both paths end at the second label, where the result goes through the temporary.
    EXPECT_EQ(
        Gen(800, "FIFO_FULL(3)"),
        "ILN@TempInt1\nldl ILNGLOBALHEAP\nldnl IGADATAREAD[3]\nldl ILNGLOBALHEAP\nldnl IGADATAWRITE[3]\ngt\n"
        "cj MASPRUNGINTERN0\nldl ILNGLOBALHEAP\nldnl IGADATALAENGE[3]\nldl ILNGLOBALHEAP\nldnl "
        "IGADATAREAD[3]\n"
        "diff\nldl ILNGLOBALHEAP\nldnl IGADATAWRITE[3]\nsum\nldc 0\ncj MASPRUNGINTERN1\nldc "
        "0\nMASPRUNGINTERN0\n"
        "ldl ILNGLOBALHEAP\nldnl IGADATAWRITE[3]\nldl ILNGLOBALHEAP\nldnl IGADATAREAD[3]\ndiff\nldc 0\n"
        "MASPRUNGINTERN1\nstl ILN@TempInt1\n");
}

TEST_F(BuiltinTest, FifoStatusAtRunTime) {
    struct Case {
        int64_t read, write, length;
        int32_t full, empty;
    };
    // The free places are length - filled - 1, since one place stays unused to tell a full FIFO
    // from an empty one. For read 8 and write 3 of 10: 10 - 8 + 3 = 5 are filled and 4 are free.
    // With read 0 and write 10 the formula gives -1, which is raised to 0.
    const Case cases[] = {
        {4, 4, 10, 0, 9},   // empty
        {5, 4, 10, 9, 0},   // full
        {8, 3, 10, 5, 4},   // the write index wrapped behind the read index
        {0, 10, 10, 10, 0}, // one free place short: held at 0
        {2, 7, 10, 5, 4},
    };
    for (int code : {800, 200}) {
        for (const Case& c : cases) {
            const std::vector<std::pair<std::string, int64_t>> presets = {
                {"IGADATAREAD[3]", c.read}, {"IGADATAWRITE[3]", c.write}, {"IGADATALAENGE[3]", c.length}};
            EXPECT_EQ(Value(code, "FIFO_FULL(3)", presets), c.full)
                << c.read << " " << c.write << " on " << code;
            EXPECT_EQ(Value(code, "FIFO_EMPTY(3)", presets), c.empty)
                << c.read << " " << c.write << " on " << code;
        }
    }
    // Two calls in one expression: different labels and scratch words.
    Prepare(800);
    const std::string two = CompileIntegerExpression("FIFO_FULL(3)+FIFO_EMPTY(3)", 800);
    EXPECT_TRUE(Contains(two, "MASPRUNGINTERN4\nrev\n")) << two;
    EXPECT_TRUE(Contains(two, "stl ILN@TempInt4\n")) << two;
    // Filled and free places add up to length - 1, here 5 + 4 = 9. A label or temporary shared by
    // the two calls would disturb the sum.
    EXPECT_EQ(Value(800, "FIFO_FULL(3)+FIFO_EMPTY(3)",
                    {{"IGADATAREAD[3]", 8}, {"IGADATAWRITE[3]", 3}, {"IGADATALAENGE[3]", 10}}),
              9);
}

TEST_F(BuiltinTest, DacLimitsAndWritesAtRunTime) {
    struct Case {
        int code;
        const char* call;
        int64_t v;
        int32_t written;
        uint32_t channel, start;
    };
    // K is 2, so DAC(K,V) writes channel 2: 7F20 + 2 * 8 = 7F30 on the T2. The value returned is
    // the limited one: 5000 is written and returned as 4095, -3 as 0. In the nested call the outer
    // channel 3 must reach 70, while the inner call writes to 60.
    const Case cases[] = {
        {800, "DAC(1,V)", 5000, 4095, 0x50, 0x10},
        {800, "DAC(1,V)", -3, 0, 0x50, 0x10},
        {800, "DAC(1,V)", 4095, 4095, 0x50, 0x10},
        {400, "DAC(1,V)", 0, 0, 0x50, 0x10},
        {450, "DACX(6,V)", 1234, 1234, 0xA8, 0x18},
        {800, "DACY(K,V)", 77, 77, 0x6C, 0x1C},
        {200, "DAC(2,V)", 5000, 4095, 0x7F30, 0x7F08},
        {200, "DAC(K,V)", -3, 0, 0x7F30, 0x7F08},
        {200, "DAC(1,V)", 32767, 4095, 0x7F28, 0x7F08},
        // The inner call's channel does not replace the outer one's.
        {800, "DAC(3,DAC(K,V))", 5000, 4095, 0x70, 0x10},
    };
    for (const Case& c : cases) {
        Prepare(c.code);
        const std::string text = CompileIntegerExpression(c.call, c.code) + "\nstl ILNR\n";
        Evaluator e = Run(c.code, text, {{"ILNV", c.v}, {"ILNK", 2}});
        EXPECT_EQ(e.Signed(e.Local(Slot("ILNR"))), c.written) << c.call << " " << c.v << " on " << c.code;
        EXPECT_EQ(e.Signed(e.Word(c.channel)), c.written) << c.call << " on " << c.code;
        // The start register holds 3 after the write; without it the value would only lie in the
        // channel register.
        EXPECT_EQ(e.Word(c.start), 3u) << c.call << " on " << c.code;
    }
}

TEST_F(BuiltinTest, BoardReadsAtRunTime) {
    const auto inputs = [](Evaluator& e) {
        // The upper half is filled on purpose: DIGIN(16) must mask it away and give 5608, whereas
        // DIGIN_WORD returns the whole word.
        e.Word(0xB0) = 0x12345608; // DIGIN: bit 3 set
        e.Word(0x7F58) = 0x8008;
        e.Word(0x44) = 0x1234; // VR6 counter 1, lower and upper halves
        e.Word(0x54) = 0x0005;
        e.Word(0x7F22) = 0x1234;
        e.Word(0x7F2A) = 0x0005;
        e.Word(0x50) = 0xABC; // READADC(K) with K = 3
        e.Word(0xD0) = 99;    // CO4 value
    };
    EXPECT_EQ(Value(800, "DIGIN(3)", {}, inputs), 1);
    EXPECT_EQ(Value(800, "DIGIN(2)", {}, inputs), 0);
    EXPECT_EQ(Value(800, "DIGIN(16)", {}, inputs), 0x5608);
    EXPECT_EQ(Value(200, "DIGIN(15)", {}, inputs), 1);
    EXPECT_EQ(Value(800, "DIGIN_WORD()", {}, inputs), 0x12345608);
    EXPECT_EQ(Value(800, "VR6_READ(1)", {}, inputs), 0x51234);
    EXPECT_EQ(Value(800, "READADC(K)", {{"ILNK", 3}}, inputs), 0xABC);
    EXPECT_EQ(Value(800, "CO4_READ(K)+1", {{"ILNK", 1}}, inputs), 100);
    // The latch and the select registers are written first.
    Prepare(800);
    // Two reads in one expression write different selectors: counter 3 latches 1 << (3 - 1) = 4 at
    // 24, and CO4_READ(3) stores 3 - 1 = 2 at F0.
    Evaluator latch =
        Run(800, CompileIntegerExpression("VR6_READ(K)+CO4_READ(3)", 800), {{"ILNK", 3}}, inputs);
    EXPECT_EQ(latch.Word(0x24), 4u);
    EXPECT_EQ(latch.Word(0xF0), 2u);
    // On the T2 VR6_READ is a LONG.
    Prepare(200);
    // Prepare has defined L already; the line keeps the LONG name explicit for this block.
    g_VariableMap["L"] = "LLNL";
    // A LONG result is returned in two scratch locals, the high word in MATEMP1 and the low word
    // in MATEMP2, so they are copied to A and R to be read after the run. The halves 5 and 1234
    // are the two board words as stored.
    const std::string t2 =
        CompileLongExpression("VR6_READ(1)", 200) + "ldl ILN@MATEMP1\nstl ILNA\nldl ILN@MATEMP2\nstl ILNR\n";
    Evaluator e = Run(200, t2, {}, inputs);
    EXPECT_EQ(e.Local(Slot("ILNA")), 5u);
    EXPECT_EQ(e.Local(Slot("ILNR")), 0x1234u);
    EXPECT_EQ(e.Word(0x7F12), 1u);
}

TEST_F(BuiltinTest, IntegerBuiltInsAtRunTime) {
    struct Case {
        int code;
        const char* expression;
        int64_t a, k;
        int32_t value;
    };
    // The smallest 32-bit number has no positive counterpart, so ABS returns it unchanged.
    // SHIFT_RIGHT fills with zeros: -1 by 28 leaves 15. A LONG shift used as INTEGER on the T2
    // keeps the low word: 4001 shifted left by 2 is 10004, of which 4 remains.
    const Case cases[] = {
        {400, "ABS(A)", -7, 0, 7},
        {400, "ABS(A)", 7, 0, 7},
        {400, "ABS(A)", -2147483647 - 1, 0, -2147483647 - 1},
        {400, "ABS(A)+ABS(K)", -3, -4, 7},
        {200, "ABS(A)", -7, 0, 7},
        {200, "ABS(A)", 300, 0, 300},
        {800, "SHIFT_LEFT(A,K)", 3, 4, 48},
        {800, "SHIFT_RIGHT(A,K)", -1, 28, 15},
        {800, "NOT(A)", 0, 0, -1},
        {200, "SHIFT_LEFT_LONG(A,K)", 0x4001, 2, 4},
        {200, "SHIFT_RIGHT_LONG(A,K+1)", 0x4000, 1, 0x1000},
        {800, "SHIFT_LEFT_LONG(A,K*2-1)", 3, 2, 24},
        // A call nested in its own keyword's first argument parses into the
        // same prototype: the outer call keeps its second argument.
        {800, "SHIFT_LEFT(SHIFT_LEFT(A,1),K)", 1, 3, 16},
        {200, "SHIFT_LEFT_LONG(SHIFT_LEFT_LONG(A,1),K)", 1, 3, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(c.code, c.expression, {{"ILNA", c.a}, {"ILNK", c.k}}), c.value)
            << c.expression << " " << c.a << " on " << c.code;
    // A LONG result on the T2: the high word of -ABS(-70000) and a long shift.
    Prepare(200);
    g_VariableMap["L"] = "LLNL";
    const std::string text =
        CompileLongExpression("ABS(L)", 200) + "ldl ILN@MATEMP1\nstl ILNA\nldl ILN@MATEMP2\nstl ILNR\n";
    // The halves are declared inside the body and found there by Slots. FFFE and EE90 together are
    // FFFEEE90, which is -70000; its absolute value 11170 comes back as high word 1 and low word
    // 1170, all but the 70000 in hexadecimal.
    Evaluator e = Run(200, "LLNLU\nLLNLO\nldc ee90\nstl LLNLU\nldc fffe\nstl LLNLO\n" + text, {});
    EXPECT_EQ((e.Local(Slot("ILNA")) << 16) | e.Local(Slot("ILNR")), 70000u);
    // The address of a local, an array element and a global, read back.
    EXPECT_EQ(Value(800, "PEEK(GLOBAL_ADR_POINTER(A))", {{"ILNA", 1234}}), 1234);
    EXPECT_EQ(Value(800, "PEEK(GLOBAL_ADR_POINTER(PAR_1))", {{"IGNPAR_1", -77}}), -77);
    // Two neighbouring elements get different values, so an address that is one word off shows up
    // as 44 in place of 55.
    EXPECT_EQ(Value(400, "PEEK(GLOBAL_ADR_POINTER(BUF[3]))", {{"ILABUF[3]", 55}, {"ILABUF[2]", 44}}), 55);
    EXPECT_EQ(Value(200, "PEEK(GLOBAL_ADR_POINTER(BUF[2]))", {{"ILABUF[3]", 55}, {"ILABUF[2]", 44}}), 44);
    // PEEK reads any address.
    EXPECT_EQ(Value(800, "PEEK(K)", {{"ILNK", 0x600}}, [](Evaluator& ev) { ev.Word(0x600) = 42; }), 42);
}

TEST_F(BuiltinTest, EveryBuiltInKeepsItsArgumentsInsideItselfAndInsideAnother) {
    // The board: a pointer chain for PEEK, the converters' results, the
    // counter value. Routine stubs: the T4's INTEGER root, FLOAT routines
    // doubling their argument.
    int code = 0;
    // The reference to code is needed because the variable changes after this lambda is made: the
    // loop sets it before each run. The handler inside copies the value, and it finds the
    // routine's argument in Breg, below the heap pointer loaded last.
    const auto board = [&code](Evaluator& e) {
        e.Word(0x600) = 0x700;
        e.Word(0x700) = 42;
        e.Word(0x30) = 3;     // READADC(1), ADC's converter 1
        e.Word(0x40) = 222;   // ADC's converter 2
        e.Word(0x50) = 0xABC; // READADC(3)
        e.Word(0xD0) = 9;     // CO4_READ
        e.onCall = [&e, code](int) {
            if (code == 400) {
                e.a = static_cast<uint32_t>(std::sqrt(static_cast<double>(e.Signed(e.b))));
            } else if (code == 450) {
                // The T5 routine returns the bits of the FLOAT in Areg, while the T8 one leaves
                // its result on the floating-point stack.
                e.a = std::bit_cast<uint32_t>(2.0f * std::bit_cast<float>(e.b)); // in Areg
            } else {
                e.fp.push_back(2.0 * std::bit_cast<float>(e.b));
            }
        };
    };
    struct Case {
        int code;
        const char* expression;
        int32_t value;
    };
    // A = 7, K = 3, V = 2, X = 1.5 (FLOAT where the processor has it).
    const Case cases[] = {
        {800, "PEEK(PEEK(1536))", 42},
        {800, "PEEK(NOT(NOT(1536)))", 0x700},
        {800, "NOT(NOT(A))", 7},
        {800, "NOT(A+NOT(A))", 0},
        {200, "NOT(NOT(A))", 7},
        {800, "NOT(SHIFT_LEFT(A,1))", -15},
        {800, "SHIFT_LEFT(SHIFT_LEFT(A,1),2)", 56},
        {200, "SHIFT_LEFT(SHIFT_LEFT(A,1),2)", 56},
        {800, "SHIFT_LEFT(1,SHIFT_LEFT(K,1))", 64},
        {800, "SHIFT_LEFT(V,SHIFT_LEFT(V,K-2))", 32},
        {800, "SHIFT_RIGHT(SHIFT_RIGHT(224,K),V)", 7},
        {800, "SHIFT_LEFT(A,SHIFT_LEFT(K,V-1))", 448},
        {400, "SHIFT_LEFT(A,ABS(K)-1)", 28},
        {800, "SHIFT_RIGHT(A,SHIFT_RIGHT(A,V))", 3},
        {400, "ABS(ABS(A)-20)", 13},
        {200, "ABS(ABS(A)-20)", 13},
        {800, "ABS(ABS(A)-20)", 13},
        {400, "ABS(NOT(A))", 8},
        {400, "NOT(ABS(0-A))", -8},
        {200, "SHIFT_LEFT_LONG(SHIFT_LEFT_LONG(A,1),K)", 112},
        {200, "SHIFT_LEFT_LONG(A,SHIFT_LEFT(V,1)-K)", 14},
        {800, "READADC(READADC(1))", 0xABC},
        {800, "NOT(READADC(K))", ~0xABC},
        {800, "CO4_READ(CO4_READ(1)-7)", 9},
        {800, "ADC(ADC(K)-1)", 222},
        {800, "ADC(NOT(NOT(V)))", 222},
        {800, "DAC(DAC(1,V),A)", 7},
        {200, "DAC(DAC(1,V),A)", 7},
        {400, "DAC(SHIFT_LEFT(1,NOT(NOT(1))),A)", 7},
        {800, "DAC(V,DAC(K,A))", 7},
        {400, "SQRT(SQRT(81))", 3},
        {400, "SQRT(ABS(0-SQRT(A*7)))", 2},
        {800, "SIN(SIN(X))", 6},
        {800, "COS(ABSF(X-4.0))", 5},
        {800, "ABSF(ABSF(X)-20.0)", 18},
        {450, "ABS(ABS(A)-20)", 13},
        {450, "SIN(SIN(X))", 6},
        {450, "ABSF(ABSF(X)-20.0)", 18},
    };
    // Stub values are chosen so that an inner result becomes a valid outer argument. ADC(ADC(K)-1)
    // with K = 3 reads 3 from converter 1, and 3 - 1 = 2 selects converter 2, which answers 222.
    // SIN(SIN(X)) doubles 1.5 twice to 6. If the inner call overwrote the outer one's arguments,
    // the channel or the shift count would be wrong.
    for (const Case& c : cases) {
        code = c.code;
        EXPECT_EQ(
            Value(c.code, c.expression, {{"ILNA", 7}, {"ILNK", 3}, {"ILNV", 2}, {"KLNX", 0x3FC00000}}, board),
            c.value)
            << c.expression << " on " << c.code;
    }
}

TEST_F(BuiltinTest, SqrtChecksItsArgumentInDebugMode) {
    // Routine 7 stubbed with the host's square root.
    const auto stub = [](Evaluator& e) {
        e.onCall = [&e](int) {
            const float x = std::bit_cast<float>(e.b);
            e.fp.push_back(std::sqrt(x));
            e.a = std::bit_cast<uint32_t>(std::sqrt(x)); // the T5 routine answers in Areg
        };
    };
    for (int code : {800, 450}) {
        for (int debug : {1, 0}) {
            for (float x : {-4.0f, 6.25f, 0.0f, -0.0f}) {
                // Without the debug checks a negative argument goes to the routine as it is, so
                // there is no agreed result to compare.
                if (!debug && x < 0) continue;
                // Set before Prepare and the compilation, because the switch decides which text
                // the generator makes; changing it before the run alone would have no effect.
                transputer::g_DebugChecks = debug;
                Prepare(code);
                const std::string text = CompileFloatExpression("SQRT(X)", code) + "\nldlp KLNY\nfpstnlsn\n";
                char bits[16];
                std::snprintf(bits, sizeof bits, "%x", std::bit_cast<uint32_t>(x));
                // The argument is stored as the bit pattern of the FLOAT, 40c80000 for 6.25, which
                // also carries the sign of -0.0 into the program.
                Evaluator e = Run(code, "ldc " + std::string(bits) + "\nstl KLNX\n" + text, {}, stub);
                EXPECT_EQ(std::bit_cast<float>(e.Local(Slot("KLNY"))), x < 0 ? 0.0f : std::sqrt(x))
                    << x << " on " << code << " debug " << debug;
                EXPECT_EQ(ErrorWord(e), x < 0 ? 2 : 0) << x << " on " << code;
                // A refused argument must not reach the routine at all: the call list stays empty,
                // the result is 0 and the error word holds 2. Negative zero is not below 0 and is
                // passed on.
                EXPECT_EQ(e.calls.size(), x < 0 ? 0u : 1u) << x << " on " << code;
            }
        }
    }
    // The T4's INTEGER form.
    transputer::g_DebugChecks = 1;
    const auto isqrt = [](Evaluator& e) {
        e.onCall = [&e](int) { e.a = static_cast<uint32_t>(std::sqrt(static_cast<double>(e.Signed(e.b)))); };
    };
    EXPECT_EQ(Value(400, "SQRT(A)", {{"ILNA", -9}}, isqrt), 0);
    EXPECT_EQ(errorWord, 2);
    EXPECT_EQ(Value(400, "SQRT(A)", {{"ILNA", 49}}, isqrt), 7);
    EXPECT_EQ(errorWord, 0);
    // The T8 text, and four labels for two calls.
    Prepare(800);
    // The zero is placed under the argument with fprev, so fpgt asks whether 0 is greater than the
    // argument. If not, cj goes to the normal call. Otherwise 0 is loaded as the result, 2 is
    // stored in the error variable, and ldc 0 with cj jumps over the call.
    EXPECT_EQ(
        g_FunctionMap.at("SQRT")->Generate("SQRT(X)"),
        "ldlp KLNX\nfpldnlsn\n\nfpdup\nldc 0\nstl 0\nldlp 0\nfpi32tor32\nfprev\nfpgt\ncj MASPRUNGINTERN0\n"
        "ldc 0\nstl 0\nldlp 0\nfpi32tor32\nldc 2\nldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\nldc 0\n"
        "cj MASPRUNGINTERN1\nMASPRUNGINTERN0\nldlp 0\nfpstnlsn\nldl 0\nldl ILNLOCALHEAP\ncall 7\n"
        "MASPRUNGINTERN1\n");
    Prepare(800);
    CompileFloatExpression("SQRT(X)+SQRT(Y)", 800);
    // Two labels for each call: one for the valid argument and one for the common end.
    EXPECT_EQ(g_InternalLabelCounter, 4);
    // The T8 form overfills the T5's two slots; the T5's own form does not.
    Prepare(800);
    const std::string t8 = CompileFloatExpression("SQRT(X)", 800) + "\nldlp KLNY\nfpstnlsn\n";
    // The error comes from Run, not from the compilation: the text was made for the T8 and meets
    // the T5 rewriting only there.
    EXPECT_EQ(ErrorOf([&] { Run(450, t8, {}); }), 1);
}

TEST_F(BuiltinTest, ScsiWordsOnTheLink) {
    // The words sent, and the reply taken as the value.
    const auto peer = [this](int code) {
        // Returns a preparation that plays the other end of the link. Bytes sent are appended to
        // the member, so it has to be cleared before each run. The replies are counted up byte by
        // byte, which makes the byte order visible: 21 22 is read as 2221 on the T2 and 11 22 33
        // 44 as 44332211 on the T8.
        return [this, code](Evaluator& e) {
            e.onOut = [this, &e](uint32_t, uint32_t address, uint32_t count) {
                for (uint32_t i = 0; i < count; ++i)
                    sent.push_back(e.Byte(address + i));
            };
            e.onIn = [&e, code](uint32_t, uint32_t address, uint32_t count) {
                for (uint32_t i = 0; i < count; ++i)
                    e.SetByte(address + i, static_cast<uint8_t>(code == 200 ? 0x21 + i : 0x11 * (i + 1)));
            };
        };
    };
    using Bytes8 = std::vector<uint8_t>;
    // The T2's transfer word is the two halves of a LONG local, low first:
    // they are declared as the declarations do it.
    Prepare(200);
    DeclarationInput dim{{"DIM @LSTARTWERT AS LONG"}, {}, {}};
    StringArray declared;
    CompileLocalDeclarations(dim, declared, 200, 0, 0);
    // Confirms the order that Run relies on when it declares the two halves by hand.
    ASSERT_EQ(declared.front(), "LLN@LSTARTWERTU");
    sent.clear();
    Evaluator t2 = Run(200, CompileIntegerExpression("SCSI_INIT(-1)", 200) + "\nstl ILNR\n", {}, peer(200));
    // Four bytes per transfer on the T2 as well: the command 4, then the INTEGER -1 with a zero
    // high half. It is not sign-extended, unlike the FF FF FF FF of the 32-bit word below.
    EXPECT_EQ(sent, (Bytes8{4, 0, 0, 0, 0xFF, 0xFF, 0, 0}));
    EXPECT_EQ(t2.Local(Slot("ILNR")), 0x2221u);
    sent.clear();
    Prepare(800);
    const std::string init = CompileIntegerExpression("SCSI_INIT(-1)", 800) + "\nstl ILNR\n";
    Evaluator t8 = Run(800, init, {}, peer(800));
    EXPECT_EQ(sent, (Bytes8{4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(t8.Local(Slot("ILNR")), 0x44332211u);
    // SCSI_OPEN: 12 bytes from the element on; on the T2 value 2 as a LONG,
    // value 3 with a zero high half.
    Prepare(200);
    g_VariableMap["L"] = "LLNL";
    sent.clear();
    const std::string open = CompileIntegerExpression("SCSI_OPEN(BUF[2],L,K)", 200) + "\nstl ILNR\n";
    Run(200,
        "LLNLU\nLLNLO\nldc 5\nstl LLNLU\nldc 7\nstl LLNLO\nldc fffe\nstl ILNK\n"
        "ldc 1\nstl ILABUF[2]\nldc 2\nstl ILABUF[3]\nldc 3\nstl ILABUF[4]\n" +
            open,
        {}, peer(200));
    // The command, twelve bytes from BUF[2] on, and two values of four bytes each. The twelve
    // bytes are six words on the T2, of which three are set here, so the comparison stops after
    // ten bytes: four of the command and six of the elements.
    ASSERT_EQ(sent.size(), 4u + 12u + 4u + 4u);
    EXPECT_EQ(Bytes8(sent.begin(), sent.begin() + 10), (Bytes8{1, 0, 0, 0, 1, 0, 2, 0, 3, 0}));
    // L is sent low half first, 5 before 7, and K as FFFE followed by the zero half.
    EXPECT_EQ(Bytes8(sent.begin() + 16, sent.end()), (Bytes8{5, 0, 7, 0, 0xFE, 0xFF, 0, 0}));
}

TEST_F(BuiltinTest, LinkInputReceivesADoubleIntoTwoAdjacentWords) {
    Prepare(800);
    const std::string text = CompileFloatExpression("LINKINDBL(2)", 800) + "\nldlp KLNY\nfpstnlsn\n";
    uint32_t channel = 0;
    Evaluator e = Run(800, text, {}, [&channel](Evaluator& ev) {
        ev.onIn = [&ev, &channel](uint32_t ch, uint32_t address, uint32_t count) {
            channel = ch;
            // The eight bytes arrive lowest first, starting at the address the program passes to
            // in. They fill the first temporary and the word above it, so the double is intact
            // only if the two temporaries are neighbours.
            const uint64_t bits = std::bit_cast<uint64_t>(-2.5);
            for (uint32_t i = 0; i < count; ++i)
                ev.SetByte(address + i, static_cast<uint8_t>(bits >> (8 * i)));
        };
    });
    // The input channel of link 2: 80000010 plus four bytes for each link, 80000018. The double is
    // then converted to FLOAT, and -2.5 has an exact form in both.
    EXPECT_EQ(channel, 0x80000018u);
    EXPECT_EQ(std::bit_cast<float>(e.Local(Slot("KLNY"))), -2.5f);
    // Two calls: four temporaries.
    Prepare(800);
    CompileFloatExpression("LINKINDBL(0)+LINKINDBL(3)", 800);
    EXPECT_EQ(g_TempIntCounter, 4);
}

TEST_F(BuiltinTest, AdcReadsTheConverterAndRepeatsWhileInterlocked) {
    // The conversion ends at once (EOC clear); converter 1 answers 111,
    // converter 2 answers 222. The multiplexer word is recorded.
    const auto board = [](Evaluator& e) {
        e.Word(0x30) = 111;
        e.Word(0x40) = 222;
    };
    // Both priorities take different code paths to the same answers: 111 for an odd channel and
    // 222 for an even one. The board memory starts without an interlock mark, so the low-priority
    // sequence runs through once.
    for (int high : {0, 1}) {
        g_HighPriorityProcess = high;
        EXPECT_EQ(Value(800, "ADC(3)", {}, board), 111) << high;
        EXPECT_EQ(Value(800, "ADC(K)", {{"ILNK", 5}}, board), 111) << high;
        EXPECT_EQ(Value(800, "ADC(K,4)", {{"ILNK", 6}}, board), 222) << high;
        EXPECT_EQ(Value(450, "ADC(K)+1", {{"ILNK", 6}}, board), 223) << high;
    }
    g_HighPriorityProcess = 0;
    Prepare(800);
    Evaluator e = Run(800, CompileIntegerExpression("ADC(K,4)", 800) + "\nstl ILNR\n", {{"ILNK", 6}}, board);
    EXPECT_EQ(e.Word(0x0), 0x210u); // (6 - 2) * 4 + factor code 200
    // The register that takes 3 after a DAC write takes 4 to start a conversion.
    EXPECT_EQ(e.Word(0x10), 4u);
    Prepare(800);
    e = Run(800, CompileIntegerExpression("ADC(K,8)", 800) + "\nstl ILNR\n", {{"ILNK", 15}}, board);
    // The factor code is added before the shift, so it enters at twice its size: 180 becomes C0.
    // The shift also drops the odd bit of the channel, (F + 180) >> 1 = C7, all hexadecimal.
    EXPECT_EQ(e.Word(0x0), 0xC7u); // (15 + 180) / 2: input 7, factor code 3
}

TEST_F(BuiltinTest, AFifoReadWrapsAfterItsLength) {
    // FIFO 3 of three places holding 10, 20, 30; its table word points at
    // the places, numbered from 1.
    for (int code : {800, 200}) {
        Prepare(code);
        // The T2 has SHORT DATA structures only.
        const std::string type = code == 200 ? "SHORT" : "INTEGER";
        DeclarationInput input{{"GLOBAL  DATA[3][3] AS " + type + " AS FIFO"}, {}, {}};
        StringArray declared;
        CompileDeclarations(input, declared, code);
        // A DATA access keeps the value below it in this local, so the body has to declare it
        // before the reads.
        std::string body = "ILN@REGSAV\n";
        for (const std::string& line : declared)
            body += line + "\n";
        // Four equal reads of a FIFO with three places: each moves the read index on, and the
        // fourth has to wrap and find the first value again.
        for (const char* r : {"ILNA", "ILNK", "ILNV", "ILNR"})
            body += CompileIntegerExpression("DATA[3]", code) + "\nstl " + r + "\n";
        const uint32_t table = static_cast<uint32_t>(std::stoi(g_GlobalAddressMap.at("JGDDATA")));
        Evaluator e = Run(code, body, {{"IGADATALAENGE[3]", 3}, {"IGADATAREAD[3]", 0}}, [&](Evaluator& ev) {
            const uint32_t places = 0x6000, bpw = ev.BytesPerWord();
            // The table word of FIFO 3 is the third behind the table's own offset, counted in
            // words of the processor. The places start one word behind the address stored there,
            // matching their numbering from 1.
            ev.Word(globals + (table + 3) * bpw) = places;
            for (uint32_t i = 1; i <= 3; ++i)
                ev.Word(places + i * bpw) = 10 * i;
        });
        EXPECT_EQ(e.Local(Slot("ILNA")), 10u) << code;
        EXPECT_EQ(e.Local(Slot("ILNK")), 20u) << code;
        EXPECT_EQ(e.Local(Slot("ILNV")), 30u) << code;
        EXPECT_EQ(e.Local(Slot("ILNR")), 10u) << code;
    }
}

TEST_F(BuiltinTest, TheExpressionCompilerTakesThePrototypesText) {
    const std::string adc3 = Gen(800, "ADC(3)");
    // Gen has already used up labels. Preparing again lets the expression number them from 0, as
    // in the text that it is compared with.
    Prepare(800);
    // The wait loops need the stack, so each operand of the sum is stored in a temporary of its
    // own and loaded again for the addition. ADC alone, below, needs no temporary and returns
    // exactly the text of the prototype.
    EXPECT_EQ(CompileIntegerExpression("ADC(3) + A * 2", 800),
              "ILN@TempInt1\n" + adc3 +
                  "\nstl ILN@TempInt1\nILN@TempInt2\nldl ILNA\nldc 2\nprod\n\nstl ILN@TempInt2\n"
                  "ldl ILN@TempInt1\nldl ILN@TempInt2\nsum\n");
    const std::string adc1 = Gen(800, "ADC(1)");
    Prepare(800);
    EXPECT_EQ(CompileIntegerExpression("ADC(1)", 800), adc1);
    // A constant argument of SQRT in debug mode, on the T8 and the T5.
    transputer::g_DebugChecks = 1;
    for (int code : {800, 450}) {
        Prepare(code);
        Evaluator e = Run(code, CompileFloatExpression("SQRT(-4.0)", code) + "\nldlp KLNY\nfpstnlsn\n", {});
        EXPECT_EQ(e.Local(Slot("KLNY")), 0u) << code;
        EXPECT_EQ(ErrorWord(e), 2) << code;
    }
}

// Whole processes with built-ins, from the source to the process file.
class BuiltinBuildTest : public TransputerTest {
protected:
    void SetUp() override {
        TransputerTest::SetUp();
        InstallStatementGenerators();
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() / ("transputer_builtins_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        transputer::g_DebugChecks = 0;
        std::filesystem::remove_all(dir);
        ResetBuildCounters();
        TransputerTest::TearDown();
    }
    BuildResult Build(const std::string& body, int code) {
        std::string header;
        for (int i = 0; i < 13; ++i)
            header += "* option line\r\n";
        BuildRequest request;
        // This kind makes the target write its image, so the file can be looked for afterwards.
        request.kind = BuildKind::MakeBinFile;
        request.basePath = (dir / "P").string();
        request.sourcePath = request.basePath + ".BAS";
        request.processorCode = code;
        request.debugMode = debugMode;
        request.optimize = optimize;
        EXPECT_TRUE(port::WriteFileBytes(request.sourcePath, header + body));
        ResetTransputerState();
        // The context refers to this request, language and sink for one build; none of them is
        // left set for the next.
        BuildContext context{request};
        context.languageEnglish = language;
        context.diagnostics = sink;
        // Built through the descriptor, so front end, optional optimiser and back end run just as
        // the core would start them.
        return TransputerTarget().build(context);
    }
    std::filesystem::path dir;
    int debugMode = 0, optimize = 0; // the switches the builds are asked with
    int language = 1;                // 1 English, 0 German
    CDiagnostics* sink = nullptr;    // where the builds report (null: MainFrame())
};

TEST_F(BuiltinBuildTest, ProcessesWithBuiltInsBuildOnEveryProcessor) {
    // Debug mode too: its checks pass the T5's floating-point rewriting.
    for (int debug : {0, 1})
        for (int code : {200, 400, 450, 800}) {
            debugMode = debug;
            const bool fpu = code == 800 || code == 450;
            std::string body =
                fpu ? "DIM A, K, X AS INTEGER\r\nDIM F AS FLOAT\r\n" : "DIM A, K, X AS INTEGER\r\n";
            body += "EVENT:\r\nX = ADC(3) + A * 2 + ADCX(K, 4)\r\n"
                    "K = DIGIN(3) + DIGIN_WORD() + READADCY(2) + CO4_READ(2) + VR6_READLATCH(K)\r\n"
                    "A = SHIFT_LEFT(A, 2) + NOT(K) + PEEK(GLOBAL_ADR_POINTER(A)) + READTIMER()\r\n"
                    "X = DAC(2, X) + DACY(K, 7) + DIGOUT_WORDX()\r\n"
                    "IF (FIFO_FULL(1) > FIFO_EMPTY(1)) THEN A = SCSI_INIT(1) + SCSI_CLOSE()\r\n";
            // The T2 reads a converter only by a constant number.
            if (code != 200) body += "A = READADC(K)\r\n";
            // The rest of the body follows what the processors accept: SQRT of an INTEGER belongs
            // to the T4, the FLOAT functions need the T5 or T8, and LINKINDBL compiles on the T8
            // alone.
            if (code == 400) body += "A = ABS(K) + SQRT(K)\r\n";
            if (fpu) body += "F = SIN(F) + SQRT(F) * ABS(F) - ARCTAN(F) / F\r\n";
            if (code == 800) body += "F = LINKINDBL(1)\r\n";
            BuildResult result;
            try {
                result = Build(body, code);
            } catch (const CCompilerexception& e) {
                // Caught within the loop, so one failing combination is reported with its line and
                // the others still run.
                ADD_FAILURE() << "debug " << debug << ": error " << e.m_ErrorNumber << " at "
                              << e.m_LineNumber << " " << e.m_LineText << " on " << code;
                continue;
            }
            EXPECT_TRUE(result.ok) << code << " debug " << debug;
            EXPECT_TRUE(std::filesystem::exists(result.outputFile)) << code;
        }
}

TEST_F(BuiltinBuildTest, ABuiltInsErrorCarriesItsStatementsLine) {
    struct Case {
        int code;
        const char* line;
        int error;
    };
    const Case cases[] = {
        {800, "A = DIGIN(A)", 4},
        {800, "A = ADC(17)", 6},
        {400, "A = SIN(A)", 17},
        {450, "A = LINKINDBL(1)", 17},
        {800, "A = GLOBAL_ADR_POINTER(5)", 5},
        {200, "A = SCSI_OPEN(UNDEFINED, 0, 0)", 5},
        {800, "IF (ADC(3, PAR_1) > 1) THEN A = 1", 4},
    };
    for (const Case& c : cases) {
        CCompilerexception error(0);
        try {
            Build(std::string("DIM A AS INTEGER\r\nEVENT:\r\nA = 1\r\n") + c.line + "\r\nA = 2\r\n", c.code);
            ADD_FAILURE() << c.line << " built";
            continue;
        } catch (const CCompilerexception& e) {
            error = e;
        }
        EXPECT_EQ(error.m_ErrorNumber, c.error) << c.line;
        EXPECT_EQ(error.m_LineNumber, 17) << c.line; // behind the 13-line header
    }
}

// After any build, good or failed, optimised or not, the target's reset
// leaves every stage's state as fresh as before the first build.
// The build throws its errors to the caller, which says them in the
// context's language; everything it reports goes to the context's sink.
TEST_F(BuiltinBuildTest, AGermanBuildReportsEverythingToItsContextsSink) {
    // A row either throws its error number or reports its text to the sink with error 0. A thrown
    // error is not expected in the sink, since the caller is the one to say it.
    const struct {
        const char* body;
        const char* says; // in the sink
        int error;        // thrown, 0 none
    } rows[] = {
        {"DIM A, B AS INTEGER\r\nEVENT:\r\nA = 9 / -B\r\n", "Die Operatoren \"/\" und \"-\"",
         0},                                                  // deep in an expression
        {"DIM A AS INTEGER\r\nEVENT:\r\nA = (A\r\n", "", 11}, // a statement's error
        {"DIM A AS NOSUCH\r\nEVENT:\r\n", "", 9},             // a declaration's error
        {"DIM A AS INTEGER\r\nEVENT:\r\nASM{\r\nrev\r\n", "ASM{ ohne }END_ASM", 0},
    };
    CDiagnostics collector;
    sink = &collector;
    language = 0;
    for (int code : {200, 400, 450, 800})
        for (const auto& row : rows) {
            SCOPED_TRACE(std::to_string(code) + " " + row.body);
            // Both message lists start empty, because the check is also that nothing went to the
            // wrong one.
            MainFrame().BeginBuild();
            collector.BeginBuild();
            int error = 0;
            try {
                Build(row.body, code);
            } catch (const CCompilerexception& e) {
                error = e.m_ErrorNumber;
            }
            // Also after an exception, since a build that threw has left its stages half filled.
            TransputerTarget().reset();
            std::string said;
            for (const BuildMessage& m : collector.Messages())
                said += m.text + "|";
            EXPECT_NE(said.find(row.says), std::string::npos) << said;
            EXPECT_EQ(error, row.error);
            // The streamed text is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(MainFrame().Messages().empty()) << MainFrame().Messages().front().text;
        }
}

TEST_F(BuiltinBuildTest, TheResetLeavesEveryStageFresh) {
    // Touches many stages at once: DATA, a loop, a branch, a jump with its label, a built-in with
    // labels and a FINISH section, so that a forgotten variable has a chance to differ from its
    // fresh value.
    const std::string good = "DIM A, K AS INTEGER\r\nGLOBAL DATA_2[10] AS LONG\r\nINIT:\r\nA = 1\r\n"
                             "EVENT:\r\nFOR K = 1 TO 3\r\nA = A + K\r\nNEXT K\r\nIF (A > 2) THEN\r\n"
                             "A = ADC(1)\r\nELSE\r\nGOTO 7\r\nENDIF\r\nLABEL 7\r\nDATA_2[1] = A\r\n"
                             "FINISH:\r\nA = 0\r\n";
    const std::string floats = "DIM F AS FLOAT\r\nEVENT:\r\nF = SQRT(F) * 2.5 + SIN(F)\r\n";
    // Leaves an open IF and a jump without a label, so the build stops with block and jump records
    // still pending.
    const std::string failed = "DIM A AS INTEGER\r\nEVENT:\r\nIF (A > 2) THEN\r\nA = 1\r\nGOTO 99\r\n";
    for (int optimise : {0, 1})
        for (int code : {200, 400, 450, 800})
            for (const std::string* body : {&good, &floats, &failed}) {
                if (body == &floats && code != 450 && code != 800) continue;
                SCOPED_TRACE(std::to_string(code) + " " + *body);
                optimize = optimise;
                try {
                    // The pointers identify the body. A build of the failed one has to return ok
                    // as false or throw, and the handler accepts an exception for that body alone.
                    EXPECT_EQ(Build(*body, code).ok, body != &failed);
                } catch (const CCompilerexception& e) {
                    EXPECT_EQ(body, &failed) << e.m_ErrorNumber << " at " << e.m_LineNumber;
                }
                TransputerTarget().reset();
                EXPECT_TRUE(g_Program == Program{});
                EXPECT_TRUE(g_FrontState == FrontState{});
                EXPECT_TRUE(g_RegistryState == RegistryState{});
                EXPECT_TRUE(g_OptState == OptState{});
                EXPECT_TRUE(g_FpuState == FpuState{});
                EXPECT_TRUE(g_FloatSupportState == FloatSupportState{});
                // The label table has no equality of its own: a fresh one is empty.
                const AsmState& as = g_AsmState;
                // The reference names the assembler's state, whose members are examined one by one
                // in place of a comparison with a default object.
                EXPECT_TRUE(as.StatementMap.empty() && as.LocalAddressMap.empty() && as.JumpRecords.empty());
                EXPECT_TRUE(as.CallJumpsBefore.empty() && g_RuntimeCallFixups.empty());
                EXPECT_EQ(as.Labels.size(), 0u);
                EXPECT_EQ(as.FinishCodeOffset + as.FinishJumpsBefore, 0);
                EXPECT_TRUE(g_CoreBuildState == CoreBuildState{});
                EXPECT_TRUE(g_BuildSwitches == BuildSwitches{});
            }
    // A German build: its warning in German, its error at the included file's
    // line; the reset after it leaves the next build English again.
    const std::string include = (dir / "inc3.inc").string();
    ASSERT_TRUE(port::WriteFileBytes(include, "A = 1\r\nA = QQ\r\n"));
    for (int code : {200, 400, 450, 800}) {
        SCOPED_TRACE(code);
        MainFrame().BeginBuild();
        language = 0;
        int line = 0;
        std::string file;
        try {
            Build("DIM A, B AS INTEGER\r\nEVENT:\r\nB = 2\r\nA = 9 / -B\r\n#INCLUDE " + include + "\r\n",
                  code);
            ADD_FAILURE() << "built";
        } catch (const CCompilerexception& e) {
            line = e.m_LineNumber;
            file = e.m_FileName;
        }
        // The member feeds the next Build, so it is put back by hand; the target's reset covers
        // the compiler's own state.
        language = 1;
        TransputerTarget().reset();
        EXPECT_EQ(line, 2);
        EXPECT_EQ(file, include);
        std::string said;
        for (const BuildMessage& m : MainFrame().Messages())
            said += m.text + "\n";
        EXPECT_NE(said.find("Die Operatoren \"/\" und \"-\" folgen direkt aufeinander."), std::string::npos)
            << said;
        // The English wording must be absent, so the message was not written in both languages.
        EXPECT_EQ(said.find("directly following"), std::string::npos) << said;
        EXPECT_TRUE(g_CoreBuildState == CoreBuildState{});
        EXPECT_TRUE(g_BuildSwitches == BuildSwitches{});
    }
}

} // namespace
