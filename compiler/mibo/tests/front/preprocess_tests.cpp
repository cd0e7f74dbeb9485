// The Mibo preprocessor: the line reader's rules and the routine pass.
#include "mibo/tests/front/mibo_front_fixture.h"

#include "port.h"

#include <filesystem>

namespace {

using Lines = std::vector<std::string>;

class MiboPreprocess : public MiboFront {
protected:
    // Preprocesses `text` (after the options header); the error, else 0.
    int Run(const std::string& text, int traceOn = 0) {
        // The options header goes in front of the text, so the first line of `text` has number 14
        // in the expectations. A change to the length of the header shifts the numbers in these
        // tests.
        const std::string path = scratch.Write("P.BAS", OptionsHeader() + text);
        trace.enabled = traceOn;
        request.trace = &trace;
        request.processorCode = 0x9001;
        // Works on a copy of the fixture's context and replaces its whole request. What a test
        // sets in `context.request` is therefore lost here, while other fields of the context,
        // such as `extendedOutput`, reach the preprocessor.
        BuildContext built = context;
        built.request = request;
        const int error = ErrorOf([&] { PreprocessProgram_mibo(built, path, scratch.Path("P.POR")); });
        // ErrorOf can answer a negative number. It is folded to 0 so that a case can write 0 for a
        // run without an error.
        return error < 0 ? 0 : error;
    }
    static std::string Numbered() {
        // Joins the global lines with the numbers stored at the same index, so it shows the state
        // the latest Run left behind.
        std::string s;
        for (size_t i = 0; i < g_SourceLines.size(); ++i)
            s += std::to_string(g_LineNumbers[i]) + ":" + g_SourceLines[i] + "|";
        return s;
    }
    BuildRequest request;
    TraceSettings trace;
};

TEST_F(MiboPreprocess, ReaderRules) {
    struct Case {
        std::string text;
        int trace;
        std::string lines; // number:text| after the 13 header lines
        int error;
    };
    // A colon splits a line into entries that share its number, but not after a label and not
    // inside an assembly block. Markers that the preprocessor puts in itself carry the number 0
    // when no source line stands for them, as OPT_CALC_OFF does. Text is raised to upper case,
    // quoted text included. The last two cases sit on either side of the length limit: 254
    // characters pass, 255 give error 51.
    const Case cases[] = {
        {"A = 1\r\n", 0, "14:A = 1|", 0},
        {"A = 1 : B = 2 : ' note\r\n", 0, "14:A = 1|14:B = 2|", 0},
        {"INIT: A = 1\r\nINIT : A=1\r\n", 0, "14:INIT: A = 1|15:INIT : A=1|", 0},
        {"PRECALC\r\nX = Y * 2\r\nZ = 1\r\n", 0, "14:OPT_CALC_ON|15:X = Y * 2|0:OPT_CALC_OFF|16:Z = 1|", 0},
        {"PRECALC \r\n", 0, "14:PRECALC |", 0}, // a blank after it: no marker
        {"?X = 1\r\n", 1, "14:X = 1|0:TRACE_MODE_POINT|", 0},
        {"?X = 1\r\n", 0, "14:X = 1|", 0},
        {"asm{\r\n  ldc 5 : x ' c\r\n}end_asm\r\n", 0, "14:ASM{|15:LDC 5 : X|16:}END_ASM|", 0},
        // Quotes protect the password's colon and apostrophe.
        {"#MIBO_PW \"a:b'c\"\r\n", 0, "14:#MIBO_PW \"A:B'C\"|", 0},
        {std::string(254, 'A') + "\r\n", 0, "14:" + std::string(254, 'A') + "|", 0},
        {std::string(255, 'A') + "\r\n", 0, "", 51},
    };
    for (const Case& c : cases) {
        // The lines under test are globals, so each case starts from a reset state.
        Fresh();
        EXPECT_EQ(Run(c.text, c.trace), c.error) << c.text;
        // After an error only its number is compared; the lines collected up to then are not part
        // of the rule.
        if (!c.error) {
            EXPECT_EQ(Numbered(), c.lines) << c.text;
        }
    }
}

TEST_F(MiboPreprocess, ListingOnlyForAFullRun) {
    context.extendedOutput = 1;
    ASSERT_EQ(Run("A = 1\r\n"), 0);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("P.POR")));
    ASSERT_EQ(Run("#DEFINE K 5\r\nA = K\r\n"), 0);
    std::string listing;
    ASSERT_TRUE(port::ReadFileBytes(scratch.Path("P.POR"), listing));
    EXPECT_EQ(listing, "    15:A = 5 ' " + scratch.Path("P.BAS") + "\n");
    EXPECT_EQ(Run("#IF PROZESSOR = MIBO50\r\nA = 1\r\n"), 104);
}

TEST_F(MiboPreprocess, LaterCallsOfRoutines) {
    const std::string program = "DIM Y AS LONG\r\n"
                                "SUB MYSUB(A, BYREF B)\r\n"
                                "B = A\r\n"
                                "JMP NEXT_+#MACRO_CALL_COUNT\r\n"
                                "Q = A+#MACRO_CALL_COUNT+B\r\n"
                                "ENDSUB\r\n"
                                "FUNCTION F(V) AS LONG\r\n"
                                "F = V\r\n"
                                "ENDFUNCTION\r\n"
                                "MYSUB 1, Y\r\n"
                                "MYSUB 5, X\r\n"
                                "MYSUB 6, Z\r\n"
                                "Y = 2 * F(1) + 1\r\n"
                                "Y = XF(3) + F(2)\r\n";
    // The counter runs per call from 0, and the `+` signs around it only join text. In the second
    // call A is 5, the count 1 and B is X, so `A+#MACRO_CALL_COUNT+B` becomes `51X`; the third
    // call gives `62Z`.
    ASSERT_EQ(Run(program), 0);
    const Lines& l = g_SourceLines;
    // Answers the index of the first equal line, or the size of the list when there is none. That
    // is why a plain "is present" check compares with the size.
    auto at = [&](const std::string& text) { return std::find(l.begin(), l.end(), text) - l.begin(); };
    // The second call: checks in reverse parameter order, then the body.
    const auto second = at("AD_TEST_AD_PARA_L_VALUE X");
    // Must stop the test when the line is missing, since the checks below index from this
    // position. X is passed only in the second call, so the first match belongs to it.
    ASSERT_LT(second, static_cast<long>(l.size()));
    EXPECT_EQ(l[second + 1], "AD_TEST_AD_PARA_NORMAL 5");
    EXPECT_EQ(l[second + 2], "X = 5");
    EXPECT_EQ(l[second + 3], "JMP NEXT_1");
    EXPECT_EQ(l[second + 4], "Q = 51X");
    // The first call counts 0, the third 2.
    EXPECT_LT(at("JMP NEXT_0"), static_cast<long>(l.size()));
    EXPECT_LT(at("JMP NEXT_2"), static_cast<long>(l.size()));
    EXPECT_LT(at("Q = 62Z"), static_cast<long>(l.size()));
    // A FUNCTION call: its temporary declared, set and put in the line.
    const auto temp = at("TEMP@F1=@F");
    // The declaration has to stand before the line that sets the temporary.
    EXPECT_LT(at("DIM TEMP@F1 AS LONG"), temp);
    ASSERT_LT(temp, static_cast<long>(l.size()));
    EXPECT_EQ(l[temp + 1], "Y = 2 * TEMP@F1  + 1");
    // Every call of the line is found, not only the first "name(".
    EXPECT_LT(at("Y = XF(3) + TEMP@F2 "), static_cast<long>(l.size()));
}

// An argument of several operands is one value in the body (the lines run
// on the ring with the optimiser's programs).
TEST_F(MiboPreprocess, AnArgumentOfSeveralOperandsIsOneValue) {
    // The parameter V is replaced by `(B + 1)`, so the body multiplies by the whole sum; without
    // the parentheses it would read `A * B + 1`. A sign counts as well, giving `(-B)`, while the
    // lone name A stays bare. The call with parentheses and the one without expand alike.
    ASSERT_EQ(Run("DIM A AS LONG\r\nDIM B AS LONG\r\nSUB MULTO(X, V)\r\nX = X * V\r\nENDSUB\r\n"
                  "MULTO(A, B + 1)\r\nMULTO A, -B\r\n"),
              0);
    // The argument checks carry the number of the call, 19 or 20, and the body line keeps its own
    // number 17 from the definition.
    EXPECT_EQ(Numbered(),
              "14:DIM A AS LONG|15:DIM B AS LONG|19:AD_TEST_AD_PARA_NORMAL B + 1|19:AD_TEST_AD_PARA_NORMAL "
              "A|17:A = A * (B + 1)|20:AD_TEST_AD_PARA_NORMAL -B|20:AD_TEST_AD_PARA_NORMAL A|17:A = A * "
              "(-B)|");
}

TEST_F(MiboPreprocess, RoutinesInsideAssemblyStayProgramText) {
    // The SUB line inside the assembly block opens no definition and needs no ENDSUB, so the real
    // routine after it is still collected and expanded.
    ASSERT_EQ(Run("ASM{\r\nSUB X(A)\r\n}END_ASM\r\nSUB Y(A)\r\nB = A\r\nENDSUB\r\nY 1\r\n"), 0);
    EXPECT_EQ(Numbered(), "14:ASM{|15:SUB X(A)|16:}END_ASM|20:AD_TEST_AD_PARA_NORMAL 1|18:B = 1|");
}

TEST_F(MiboPreprocess, CallCountRule) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The counter is replaced only as a whole word with a `+` before it. That `+`, the blanks
    // around it and a following `+` go with it, but a blank after the second `+` stays, hence `A2
    // B`.
    const Case cases[] = {
        {"JMP NEXT_+#MACRO_CALL_COUNT", "JMP NEXT_2"},
        {"A+#MACRO_CALL_COUNT+B", "A2B"},
        {"A + #MACRO_CALL_COUNT + B", "A2 B"},
        {"(A+#MACRO_CALL_COUNT)", "(A2)"},
        {"#MACRO_CALL_COUNT+A", "#MACRO_CALL_COUNT+A"},
        {"A#MACRO_CALL_COUNT", "A#MACRO_CALL_COUNT"},
        {"A+#MACRO_CALL_COUNTX", "A+#MACRO_CALL_COUNTX"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberCallCount(c.in, 2), c.out) << c.in;
}

} // namespace
