/*
 * Runs the preprocessor on small programs written to a scratch directory and reads the outcome
 * from the global tables: expanded lines, their line numbers, their file indexes and the string
 * literals. The tests follow a source through reading, includes, definitions, conditions, routine
 * expansion and trace marks, then through the library variant. Since the results are global, the
 * fixture resets them around each test. Failing programs are checked by error number and by the
 * line and file the error names.
 */
#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "port.h"
#include "preprocessor.h"
#include "string_literals.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// Holds the build context, the scratch directory and the frame that records reported warnings and
// errors. The context is put into a known state in SetUp, and the global compiler state is reset
// before and after a test so that no lines or definitions leak into the next.
class Preprocessor : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCoreState();
        context.includeDirectory = dir.Dir().string();
        context.extendedOutput = 0;
        context.batchMode = 0;
        context.request.debugMode = 0;
        g_CoreBuildState.languageEnglish = 1;
        context.systemModel = 1000;
        context.globalDefineNames.clear();
        context.globalDefineValues.clear();
    }
    void TearDown() override { ResetCoreState(); }

    BuildContext context;

    // Preprocesses `body` behind the options header for a 21062 build.
    void Run(const std::string& body, int trace = 0, int code = 21062, int optLevel = 1) {
        std::string path = dir.Write("TEST.BAS", OptionsHeader() + body);
        PreprocessProgram(context, path, dir.Path("TEST.POR"), code, 0, optLevel, trace);
    }
    // Returns the exception so that a test can look at its number, line and text. If the program
    // compiles, the test is marked as failed and an exception numbered -1 comes back, which keeps
    // the caller running.
    CCompilerexception RunFails(const std::string& body, int code = 21062) {
        try {
            Run(body, 0, code);
        } catch (const CCompilerexception& e) {
            return e;
        }
        ADD_FAILURE() << "no error for:\n" << body;
        return CCompilerexception(-1);
    }
    // Joins the expanded lines with a line break behind each, so one string comparison covers
    // text, order and count.
    static std::string Lines() {
        std::string all;
        for (const std::string& l : g_SourceLines)
            all += l + "\n";
        return all;
    }

    ScratchDir dir;
    RecordingFrame frame;
};

TEST_F(Preprocessor, ReaderLineRules) {
    Run("A = 1 : B = 2 : ' note\r\n"
        "INIT : A=1\r\n"
        "\tx = \"Text\" ' comment\r\n"
        "REM dropped\r\n"
        "\r\n"
        "ASM{\r\n"
        "  r0 = dm(i0,m5); ' c\r\n"
        "}END_ASM\r\n");
    // A colon splits a line in two, but the line starting with INIT : stays whole. The string
    // leaves its text, in its own letter case, in the literal table and @TEXT@0 in the line.
    // Comments go inside the assembly block too.
    EXPECT_EQ(Lines(), "A = 1\nB = 2\nINIT : A=1\nX = @TEXT@0\nASM{\nR0 = DM(I0,M5);\n}END_ASM\n");
    EXPECT_EQ(g_LineNumbers, (IntArray{14, 14, 15, 16, 19, 20, 21}));
    EXPECT_EQ(g_StringLiteralTable, (StringArray{"Text"}));
    EXPECT_EQ(g_LineFileIndex.size(), g_SourceLines.size());
}

// 254 characters are taken and 255 raise error 51. The text kept in the error is cut to 250.
TEST_F(Preprocessor, LineLengthLimit) {
    Run(std::string(254, 'A') + "\n");
    EXPECT_EQ(g_SourceLines.size(), 1u);
    CCompilerexception e = RunFails("B = 1\n" + std::string(255, 'A') + "\n");
    EXPECT_EQ(e.m_ErrorNumber, 51);
    EXPECT_EQ(e.m_LineNumber, 15);
    EXPECT_EQ(e.m_LineText, std::string(250, 'A'));
}

TEST_F(Preprocessor, LineEndsCrLfAndLoneCr) {
    struct Case {
        const char* name;
        const char* eol;
    } cases[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}};
    for (const Case& c : cases) {
        std::string header = OptionsHeader();
        std::string text;
        // Carriage returns are removed first, then each line feed is replaced by the chosen line
        // end; otherwise a CR LF header would end up with doubled ones.
        for (char ch : header)
            if (ch != '\r') text += ch == '\n' ? std::string(c.eol) : std::string(1, ch);
        for (const char* line : {"' comment", "A = 1", "", "B = 2"})
            text += std::string(line) + c.eol;
        PreprocessProgram(context, dir.Write("EOL.BAS", text), dir.Path("EOL.POR"), 21062, 0, 1, 0);
        EXPECT_EQ(Lines(), "A = 1\nB = 2\n") << c.name;
        EXPECT_EQ(g_LineNumbers, (IntArray{15, 17})) << c.name;
        ResetCoreState();
    }
    // Mixed ends in an include file; a CR right before the LF is one line end.
    dir.Write("MIX.INC", "C = 3\rD = 4\r\n\r\nE = 5\n");
    Run("#INCLUDE MIX.INC\n");
    EXPECT_EQ(Lines(), "C = 3\nD = 4\nE = 5\n");
    EXPECT_EQ(g_LineNumbers, (IntArray{1, 2, 4}));
}

TEST_F(Preprocessor, IncludeFilesAreReadOnceAndTheExpansionIsBounded) {
    // Three levels that each include the next twice: eight lines from three
    // files, each file read once.
    for (int k = 0; k < 3; ++k)
        dir.Write("D" + std::to_string(k) + ".INC", "#INCLUDE D" + std::to_string(k + 1) +
                                                        ".INC\n#INCLUDE D" + std::to_string(k + 1) +
                                                        ".INC\n");
    dir.Write("D3.INC", "X = X + 1\n");
    Run("#INCLUDE D0.INC\n");
    // Three doublings make 2^3 = 8 copies of the line in D3.INC.
    EXPECT_EQ(g_SourceLines.size(), 8u);
    // TEST.BAS and D0 to D3 make five names; including a file again adds none.
    EXPECT_EQ(g_SourceFileNames.size(), 5u);
    // Twenty-five levels would be 2^25 lines: the build stops at the limit.
    for (int k = 0; k < 25; ++k)
        dir.Write("E" + std::to_string(k) + ".INC", "#INCLUDE E" + std::to_string(k + 1) +
                                                        ".INC\n#INCLUDE E" + std::to_string(k + 1) +
                                                        ".INC\n");
    dir.Write("E25.INC", "X = X + 1\n");
    CCompilerexception e = RunFails("A = 1\n#INCLUDE E0.INC\n");
    // Error 40 names the include that went over the limit, deep in the nesting, and not the first
    // #INCLUDE of the program.
    EXPECT_EQ(e.m_ErrorNumber, 40);
    EXPECT_EQ(e.m_LineText, "#INCLUDE E25.INC");
    EXPECT_NE(e.m_FileName.find("E24.INC"), std::string::npos);
}

// S0 calls S1 twice, S1 calls S2 twice and so on, which would give 2^24 copies of the body of S24.
// The expansion must stop with error 40 at one of the calls, long before that.
TEST_F(Preprocessor, RoutineCallsThatDoubleStopAtTheLimit) {
    std::string body;
    for (int k = 0; k < 24; ++k)
        body += "SUB S" + std::to_string(k) + "(A)\nS" + std::to_string(k + 1) + " A\nS" +
                std::to_string(k + 1) + " A\nENDSUB\n";
    body += "SUB S24(A)\nX = X + A\nENDSUB\nINIT:\nS0 1\n";
    CCompilerexception e = RunFails(body);
    EXPECT_EQ(e.m_ErrorNumber, 40);
    EXPECT_EQ(e.m_LineText.compare(0, 1, "S"), 0) << e.m_LineText;
    EXPECT_GT(e.m_LineNumber, 14);
}

TEST_F(Preprocessor, TraceMarksAndPrecalc) {
    Run("? X = 1\nPRECALC\nY = Y * 2\nZ = 3\nPRECALC  \nW = 1\n", 0);
    // PRECALC covers the one line behind it: Z = 3 stands outside again. With tracing off the
    // leading ? is simply removed.
    EXPECT_EQ(Lines(),
              "X = 1\nOPT_CALC_ON\nY = Y * 2\nOPT_CALC_OFF\nZ = 3\nOPT_CALC_ON\nW = 1\nOPT_CALC_OFF\n");
    Run("? X = 1\nY = 2\n", 1);
    EXPECT_EQ(Lines(), "X = 1\nTRACE_MODE_POINT\nY = 2\n");
    // The inserted trace point belongs to no source line and gets number 0.
    EXPECT_EQ(g_LineNumbers, (IntArray{14, 0, 15}));
}

// A trace point needs a line of its own, so the IF is opened into a block. Each branch then ends
// with a point, and one more stands behind ENDIF for the statement as a whole.
TEST_F(Preprocessor, OneLineIfIsOpenedForTracing) {
    Run("? IF A = 1 THEN B = 2 ELSE B = 3\n", 1);
    EXPECT_EQ(
        Lines(),
        "IF A = 1 THEN\nB = 2\nTRACE_MODE_POINT\nELSE\nB = 3\nTRACE_MODE_POINT\nENDIF\nTRACE_MODE_POINT\n");
}

TEST_F(Preprocessor, NestedIncludesKeepFileAndLine) {
    context.includeDirectory = (TestData() / "includes" / "inc").string();
    PreprocessProgram(context, (TestData() / "includes" / "main.bas").string(), dir.Path("M.POR"), 21062, 0,
                      0, 0);
    EXPECT_EQ(Lines(), "Z = 3\nW = 4\nY = 2\nINIT:\nX = 1\n");
    // Line numbers count within the file a line came from, so they mean something only together
    // with the file index. The two lines of file 2 come first because that file is included before
    // the remaining line of file 1.
    EXPECT_EQ(g_LineNumbers, (IntArray{1, 3, 3, 15, 16}));
    ASSERT_EQ(g_SourceFileNames.size(), 3u);
    EXPECT_EQ(g_LineFileIndex, (IntArray{2, 2, 1, 0, 0}));
    EXPECT_NE(g_SourceFileNames[2].find("b.inc"), std::string::npos);
}

// The error must point into the include file where the definition stands, not at the #INCLUDE line
// that led there.
TEST_F(Preprocessor, ErrorInIncludeFileReportsThatFileAndLine) {
    context.includeDirectory = (TestData() / "includes" / "inc").string();
    try {
        PreprocessProgram(context, (TestData() / "includes" / "broken.bas").string(), dir.Path("B.POR"),
                          21062, 0, 0, 0);
        ADD_FAILURE();
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 57);
        EXPECT_EQ(e.m_LineNumber, 4);
        EXPECT_EQ(e.m_LineText, "#DEFINE BROKEN");
        EXPECT_NE(e.m_FileName.find("c.inc"), std::string::npos);
    }
}

TEST_F(Preprocessor, MissingIncludeIsError43AtTheIncludeLine) {
    CCompilerexception e = RunFails("A = 1\n#INCLUDE NOWHERE.INC\n");
    EXPECT_EQ(e.m_ErrorNumber, 43);
    EXPECT_EQ(e.m_LineNumber, 15);
    EXPECT_EQ(e.m_LineText, "#INCLUDE NOWHERE.INC");
    EXPECT_NE(e.m_FileName.find("TEST.BAS"), std::string::npos);
    // The missing file is named as the source writes it, not upper-cased.
    for (const char* line : {"#INCLUDE sub/i.inc", "#include \"Sub/I.inc\"", "#Include  Low.Inc"}) {
        e = RunFails(std::string("A = 1\n") + line + "\n");
        EXPECT_EQ(e.m_ErrorNumber, 43) << line;
        // Builds the expected name from the directive: everything up to the first blank goes, then
        // further blanks and quotes, then the folder. For "Sub/I.inc" that leaves I.inc in the
        // include directory. Without a slash rfind gives npos, and npos + 1 wraps to 0, so the
        // whole name is kept.
        std::string name = line;
        name = name.substr(name.find_first_of(' ') + 1);
        name.erase(0, name.find_first_not_of(" \""));
        if (name.back() == '"') name.pop_back();
        const std::string missing = dir.Dir().string() + "/" + name.substr(name.rfind('/') + 1);
        EXPECT_EQ(e.m_MissingFile, missing) << line;
        EXPECT_NE(e.GetMessageText(true).find("File: " + missing), std::string::npos)
            << e.GetMessageText(true);
    }

    // A missing main program raises the same error 43 as a missing include.
    try {
        PreprocessProgram(context, dir.Path("NONE.BAS"), dir.Path("NONE.POR"), 21062, 0, 0, 0);
        ADD_FAILURE();
    } catch (const CCompilerexception& x) {
        EXPECT_EQ(x.m_ErrorNumber, 43);
    }
}

TEST_F(Preprocessor, IncludeNamesAnyCaseAndFolder) {
    dir.Write("Helpers.inc", "H = 1\n");
    dir.Write("Lib/Sub.Inc", "S = 1\n");
    // An absolute path from another machine is reduced to its last part, and backslashes and
    // letter case do not matter when the file is looked up.
    Run("#INCLUDE \"c:\\old\\helpers.INC\"\n#INCLUDE LIB\\SUB.INC\n");
    EXPECT_EQ(Lines(), "H = 1\nS = 1\n");
    context.includeDirectory.clear(); // the source's own folder then
    Run("#INCLUDE lib\\sub.inc\n");
    EXPECT_EQ(Lines(), "S = 1\n");
    // Compile's scratch copy stands elsewhere: the document's folder serves.
    dir.Write("doc/Part.inc", "P = 1\n");
    context.request.documentFolder = dir.Path("doc");
    Run("#INCLUDE part.inc\n");
    // The context is kept between runs, so the document folder is cleared once it has been used.
    context.request.documentFolder.clear();
    EXPECT_EQ(Lines(), "P = 1\n");
}

// An IMPORT name with a path of either kind of separator is taken where it
// stands when it is there; otherwise its last part is looked for in the
// library directory.
TEST_F(Preprocessor, LibraryNamesWithAPathOfEitherSeparator) {
    dir.Write("own/My.LIB", "x");
    const std::string libs = dir.Path("libs") + "/";
    const std::string own = dir.Path("own");
    struct Case {
        std::string name, path;
    };
    // The result keeps the spelling of the request, not the one on disk: own/MY.LIB comes back in
    // capitals although the file is My.LIB. A path that leads nowhere falls back to the library
    // directory.
    const Case cases[] = {
        {"MY.LIB", libs + "MY.LIB"},          {own + "/My.LIB", own + "/My.LIB"},
        {own + "/MY.LIB  ", own + "/MY.LIB"}, // any letter case, trailing blanks
        {own + "\\my.lib", own + "\\my.lib"}, {dir.Path("none") + "/MY.LIB", libs + "MY.LIB"},
        {"c:\\old\\MY.LIB", libs + "MY.LIB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveLibraryName(libs, c.name), c.path) << c.name;
}

// A file that includes itself is refused with error 8 rather than being read until the size limit
// is hit.
TEST_F(Preprocessor, SelfIncludeEndsWithAnError) {
    dir.Write("SELF.INC", "#INCLUDE SELF.INC\n");
    EXPECT_EQ(RunFails("#INCLUDE SELF.INC\n").m_ErrorNumber, 8);
}

TEST_F(Preprocessor, Definitions) {
    Run("#C_DEFINE BOARD \"SOREL\"\n"
        "#IF BOARD = \"SOREL\" THEN\n"
        "A = 1\n"
        "#ELSE\n"
        "A = 2\n"
        "#ENDIF\n"
        "#DEFINE N 10\n"
        "#DEFINE M N+1\n"
        "X = N*M + NN\n"
        "#UNDEFINE N\n"
        "Y = N\n");
    // Definitions are replaced as text, without grouping: M holds 10+1, so N*M becomes 10*10+1. NN
    // is another word and stays, and N is left alone once it is undefined.
    EXPECT_EQ(Lines(), "A = 1\nX = 10*10+1 + NN\nY = N\n");
    // A #C_DEFINE value keeps its quotes in the table.
    EXPECT_EQ(g_CDefines["BOARD"], "\"SOREL\"");
}

// Error 57 is a definition without a value. Error 97 is a name that cannot be defined: it starts
// with a digit, is a keyword, or contains an operator.
TEST_F(Preprocessor, DefinitionErrors) {
    struct Case {
        const char* body;
        int error;
    } cases[] = {
        {"#DEFINE ONLYNAME\n", 57},
        {"#DEFINE 1X 2\n", 97},
        {"#DEFINE FOR 2\n", 97},
        {"#C_DEFINE A-B 1\n", 97},
    };
    for (const Case& c : cases) {
        CCompilerexception e = RunFails(c.body);
        EXPECT_EQ(e.m_ErrorNumber, c.error) << c.body;
        EXPECT_EQ(e.m_LineNumber, 14) << c.body;
    }
}

// Each value names the one before twice: its length doubles at every line. A
// value of a whole line (255) is taken, the next is error 51 at its definition,
// long before a chain of forty would fill the memory.
TEST_F(Preprocessor, DefinitionValueKeepsTheLineLimit) {
    // With a value of length n the next has 2n + 1 characters: 3, 7, 15, 31, 63, 127 and 255 for
    // A0 to A6. A7 would have 511.
    std::string body = "#DEFINE A0 X+X\n";
    for (int k = 1; k <= 40; ++k)
        body += "#DEFINE A" + std::to_string(k) + " A" + std::to_string(k - 1) + "+A" +
                std::to_string(k - 1) + "\n";
    // Cut off before A7, the chain is valid. The 4 expected below is the length of "Y = ".
    Run(body.substr(0, body.find("#DEFINE A7 ")) + "Y = A6\n");
    ASSERT_EQ(g_SourceLines.size(), 1u);
    EXPECT_EQ(g_SourceLines[0].size(), 4u + 255u);
    CCompilerexception e = RunFails(body + "Y = A40\n");
    EXPECT_EQ(e.m_ErrorNumber, 51);
    EXPECT_EQ(e.m_LineNumber, 14 + 7);
    EXPECT_EQ(e.m_LineText, "#DEFINE A7 A6+A6");
}

TEST_F(Preprocessor, GlobalDefinesOnlyInBatchMode) {
    context.globalDefineNames = {"LIMIT", "board"};
    // The name given as board is found as BOARD, and its value enters the comparison and the
    // literal table in capitals.
    context.globalDefineValues = {"5", "\"Sorel\""};
    const std::string body = "X = LIMIT + LIMITS\n#IF BOARD = \"SOREL\" THEN\nS = BOARD\n#ENDIF\n";
    Run("X = LIMIT + LIMITS\n");
    EXPECT_EQ(Lines(), "X = LIMIT + LIMITS\n");
    EXPECT_EQ(RunFails(body).m_ErrorNumber, 41); // BOARD is nothing without /C
    context.batchMode = 1;
    Run(body);
    EXPECT_EQ(Lines(), "X = 5 + LIMITS\nS = @TEXT@0\n");
    EXPECT_EQ(g_StringLiteralTable, (StringArray{"SOREL"}));
}

// A value of 240 characters makes a line of 244 and passes. The long value is given in the context
// without complaint; the limit strikes at the line that uses it.
TEST_F(Preprocessor, GlobalDefineKeepsTheLineLimit) {
    context.batchMode = 1;
    context.globalDefineNames = {"V"};
    context.globalDefineValues = {std::string(240, '1')};
    Run("X = V\n");
    EXPECT_EQ(g_SourceLines[0].size(), 244u);
    context.globalDefineValues = {std::string(120000, '1')};
    CCompilerexception e = RunFails("A = 1\nX = V + V\n");
    EXPECT_EQ(e.m_ErrorNumber, 51);
    EXPECT_EQ(e.m_LineNumber, 15);
    EXPECT_EQ(e.m_LineText.size(), 250u);
}

// 21062 satisfies both T9 and ADSP, 21160 just ADSP, and 800 neither of them. The optimization
// level passed to Run decides the last block.
TEST_F(Preprocessor, ProcessorConditions) {
    const std::string body = "#IF PROZESSOR = T9 THEN\nA = 9\n#ELSE\nA = 0\n#ENDIF\n"
                             "#IF PROZESSOR = ADSP THEN\nB = 1\n#ENDIF\n"
                             "#IF OPTIMIZE = ON THEN\nC = 1\n#ENDIF\n";
    Run(body, 0, 21062, 1);
    EXPECT_EQ(Lines(), "A = 9\nB = 1\nC = 1\n");
    EXPECT_EQ(g_LineNumbers, (IntArray{15, 20, 23}));
    Run(body, 0, 21160, 0);
    EXPECT_EQ(Lines(), "A = 0\nB = 1\n");
    Run(body, 0, 800, 0);
    EXPECT_EQ(Lines(), "A = 0\n");
}

// Unlike the other conditions, the priority is not decided here. Both branches stay, each between
// its own markers, and the text order of the branches is kept.
TEST_F(Preprocessor, PriorityBlockKeepsBothBranches) {
    Run("#IF PRIORITAET = HIGH THEN\nA = 1\n#ELSE\nA = 2\n#ENDIF\nB = 3\n");
    EXPECT_EQ(Lines(), "@TESTPRI_HIGH\nA = 1\n@TESTPRI_END\n@TESTPRI_LOW\nA = 2\n@TESTPRI_END\nB = 3\n");
    Run("#IF PRIORITAET = LOW THEN\nA = 1\n#ENDIF\n");
    EXPECT_EQ(Lines(), "@TESTPRI_LOW\nA = 1\n@TESTPRI_END\n");
}

TEST_F(Preprocessor, ConditionErrors) {
    CCompilerexception open = RunFails("#IF DEBUG = ON THEN\nA = 1\n");
    EXPECT_EQ(open.m_ErrorNumber, 104);
    // The error is found at the end of the source, with no single line to blame, so the line
    // number is -1.
    EXPECT_EQ(open.m_LineNumber, -1);
    struct Case {
        const char* body;
        int error;
    } cases[] = {
        {"#IF COLOUR = RED THEN\n#ENDIF\n", 41},
        {"#IF PROZESSOR = T99 THEN\n#ENDIF\n", 41},
        {"#IF MEMORY = 2MB THEN\n#ENDIF\n", 41},
        {"#IF DEBUG THEN\n#ENDIF\n", 41},
        {"#ENDIF\n", 8},
        {"#IF DEBUG = ON THEN\n#ELSE\n#ELSE\n#ENDIF\n", 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunFails(c.body).m_ErrorNumber, c.error) << c.body;
    // Conditions inside a dropped block are not looked at.
    Run("#IF DEBUG = ON THEN\n#IF COLOUR = RED THEN\n#ENDIF\n#ENDIF\nA = 1\n");
    EXPECT_EQ(Lines(), "A = 1\n");
}

// The parameters are replaced by the arguments as text: T becomes X and V becomes 5. A BYREF
// parameter gets the L_VALUE check, the other the NORMAL one.
TEST_F(Preprocessor, SubsAreExpandedInPlace) {
    Run("DIM X AS INTEGER\n"
        "DIM Y AS INTEGER\n"
        "SUB ADDTO(BYREF T, V)\n"
        "T = T + V\n"
        "ENDSUB\n"
        "INIT:\n"
        "ADDTO X, 5\n"
        "ADDTO(Y, X)\n");
    EXPECT_EQ(Lines(), "DIM X AS INTEGER\nDIM Y AS INTEGER\nINIT:\n"
                       // The checks stand in reverse parameter order.
                       "AD_TEST_AD_PARA_NORMAL 5\nAD_TEST_AD_PARA_L_VALUE X\nX = X + 5\n"
                       "AD_TEST_AD_PARA_NORMAL X\nAD_TEST_AD_PARA_L_VALUE Y\nY = Y + X\n");
    EXPECT_EQ(g_LineNumbers, (IntArray{14, 15, 19, 20, 20, 17, 21, 21, 17}));
    // The transputer gets no parameter checks.
    Run("SUB S(A)\nB = A\nENDSUB\nS 1\n", 0, 800);
    EXPECT_EQ(Lines(), "B = 1\n");
}

// An argument of more than one operand goes in as a group, so the body's
// operators cannot bind into it; one operand goes in as it stands.
TEST_F(Preprocessor, ArgumentsKeepTheirValue) {
    struct Case {
        const char* argument;
        const char* body;
    } cases[] = {
        {"B + 1", "X = X * (B + 1)\n"},           {"-1", "X = X * (-1)\n"},
        {"B AND 3", "X = X * (B AND 3)\n"},       {"SIN(B)", "X = X * SIN(B)\n"},
        {"SIN(B) + 1", "X = X * (SIN(B) + 1)\n"}, {"AR[B + 1] * 2", "X = X * (AR[B + 1] * 2)\n"},
        {"AR[B + 1]", "X = X * AR[B + 1]\n"},     {"B", "X = X * B\n"},
        {"1.5E-3", "X = X * 1.5E-3\n"},           {"1EH", "X = X * 1EH\n"},
        {"(B - 1)", "X = X * (B - 1)\n"},         {"(B) - (C)", "X = X * ((B) - (C))\n"},
    };
    // For X * V with B + 1, plain insertion would give X * B + 1: with X = 2 and B = 3 that is 7
    // instead of 8. (B) - (C) starts and ends with parentheses and still needs a group, since they
    // do not match each other. The minus in 1.5E-3 belongs to the number. Processor 800 is used
    // because no check lines are then mixed in.
    for (const Case& c : cases) {
        Run(std::string("SUB MULTO(X, V)\nX = X * V\nENDSUB\nMULTO(X, ") + c.argument + ")\n", 0, 800);
        EXPECT_EQ(Lines(), c.body) << c.argument;
    }
    // Standing alone it needs no group.
    Run("SUB S(X, V)\nX = V\nAR[V] = SIN(V) + F(V, 1)\nIF (X = V) THEN\nENDIF\nENDSUB\nS(Y, B + 1)\n", 0,
        800);
    EXPECT_EQ(Lines(), "Y = B + 1\nAR[B + 1] = SIN(B + 1) + F(B + 1, 1)\nIF (Y = (B + 1)) THEN\nENDIF\n");
    // A FUNCTION's parameter the same way.
    Run("FUNCTION TWICE(A) AS LONG\nTWICE = A * 2\nENDFUNCTION\nY = TWICE(B + 1)\n", 0, 800);
    // The leading part of the output, the declarations and the zeroing, is not of interest here,
    // so the line is searched for instead of comparing everything.
    EXPECT_NE(Lines().find("@TWICE = (B + 1) * 2\n"), std::string::npos) << Lines();
}

// Each call runs into the shared variable @TWICE, and its result is copied at once into a
// temporary of its own, so a second call in the same program cannot overwrite it. The declarations
// are put in front of the program, the latest first. In the nested call the outer one takes number
// 2 and the inner one 3, whose result must be ready before the outer body uses it.
TEST_F(Preprocessor, FunctionsGetAResultTemporary) {
    Run("DIM Y AS LONG\n"
        "FUNCTION TWICE(A) AS LONG\n"
        "TWICE = A * 2\n"
        "ENDFUNCTION\n"
        "Y = 1 + TWICE(3)\n"
        "Y = TWICE(TWICE(Y))\n",
        0, 800);
    EXPECT_EQ(Lines(), "DIM TEMP@TWICE3 AS LONG\nDIM TEMP@TWICE2 AS LONG\nDIM TEMP@TWICE1 AS LONG\n"
                       "DIM @TWICE AS LONG\nDIM Y AS LONG\n"
                       "@TWICE=0\n@TWICE = 3 * 2\nTEMP@TWICE1=@TWICE\nY = 1 + TEMP@TWICE1 \n"
                       // The outer call first; the inner one is expanded in its body.
                       "@TWICE=0\n@TWICE=0\n@TWICE = Y * 2\nTEMP@TWICE3=@TWICE\n@TWICE = TEMP@TWICE3  * 2\n"
                       "TEMP@TWICE2=@TWICE\nY = TEMP@TWICE2 \n");
}

TEST_F(Preprocessor, RoutineErrors) {
    struct Case {
        const char* body;
        int error;
        int line;
    } cases[] = {
        {"SUB MYSUB\nENDSUB\n", 39, 14},
        {"SUB S(A)\nB = A\n", 42, 15},
        {"FUNCTION F(A) AS LONG\nF = A\n", 47, 15},
        {"SUB S(A, B)\nC = A\nENDSUB\nS 1\n", 50, 17},
        {"SUB S(A)\nC = A\nENDSUB\nS 1,\n", 8, 17},
        {"SUB S(A)\nC = A\nENDSUB\nS (1\n", 11, 17},
        {"SUB S(A)\nS A\nENDSUB\nS 1\n", 46, 17},
        {"SUB S(A)\nENDSUB\nSUB S(B)\nENDSUB\n", 112, 16},
        {"SUB S()\nENDSUB\nS 5\n", 50, 16},
        {"SUB S(A)\nC = A\nENDSUB\nS (1) * 2\n", 8, 17}, // the "* 2" would be lost
        {"SUB S(A)\nC = A\nENDSUB\nS(1) + (2)\n", 8, 17},
        {"SUB S()\nENDSUB\nS() + 1\n", 8, 16},
        {"SUB S()\nENDSUB\nS()*\n", 8, 16},
    };
    for (const Case& c : cases) {
        CCompilerexception e = RunFails(c.body);
        EXPECT_EQ(e.m_ErrorNumber, c.error) << c.body;
        EXPECT_EQ(e.m_LineNumber, c.line) << c.body;
    }
}

TEST_F(Preprocessor, TracedCallsAreMarked) {
    Run("SUB S(A)\nB = A\nENDSUB\nS 1\n", 1, 800);
    // The marker holds 17, the line of the call. The trace point comes before the expanded body.
    EXPECT_EQ(Lines(), "@MACROCALL = 17\nTRACE_MODE_POINT\nB = 1\n");
}

// A well-formed #ERROR is recorded in the frame and does not end the preprocessing, so A = 1 still
// comes through. Without quotes the directive itself is wrong and raises error 8. The texts arrive
// in capitals.
TEST_F(Preprocessor, ErrorAndWarningDirectives) {
    Run("#WARNING(\"check this\")\nA = 1\n#ERROR(\"stop\")\n");
    EXPECT_EQ(Lines(), "A = 1\n");
    ASSERT_EQ(frame.warnings.size(), 1u);
    EXPECT_EQ(frame.warnings[0].text, "CHECK THIS");
    EXPECT_EQ(frame.warnings[0].lineNumber, 14);
    ASSERT_EQ(frame.errors.size(), 1u);
    EXPECT_EQ(frame.errors[0].text, "STOP");
    EXPECT_EQ(RunFails("#ERROR(no quotes)\n").m_ErrorNumber, 8);
}

TEST_F(Preprocessor, ListingFormat) {
    // Asks for the listing that is read back below. A listed line has its number right-aligned in
    // six places, a colon, the text and the path of the source.
    context.extendedOutput = 1;
    Run("A = 1\n");
    std::string listing;
    ASSERT_TRUE(port::ReadFileBytes(dir.Path("TEST.POR"), listing));
    EXPECT_EQ(listing, "    14:A = 1 ' " + dir.Path("TEST.BAS") + "\n");
}

TEST_F(Preprocessor, LibrarySourceKeepsRoutinesAndMarksSystemFiles) {
    std::string path =
        dir.Write("LIB.BAS", OptionsHeader() + "'ORVEL-SYSTEM-FILE\n"
                                               "#IF MAKE_LIB = ON THEN\nSUB HELP(A)\nB = A\nENDSUB\n#ENDIF\n"
                                               "LIB_SUB X(BYVAL V AS INTEGER)\nHELP V\nLIB_ENDSUB\n");
    int system = 0;
    PreprocessLibrarySource(context, path, dir.Path("LIB.POR"), 21062, 0, 0, system);
    EXPECT_EQ(system, 1);
    // MAKE_LIB counts as on, so the SUB is read. Its text leaves the lines and goes to the saved
    // tables, and the call HELP V is not expanded yet.
    EXPECT_EQ(Lines(), "LIB_SUB X(BYVAL V AS INTEGER)\nHELP V\nLIB_ENDSUB\n");
    ASSERT_EQ(g_SavedSubTables.Size(), 1u);

    StringArray block{"LIB_SUB X(BYVAL V AS INTEGER)", "DIM FOR AS INTEGER", "HELP V", "LIB_ENDSUB"};
    IntArray numbers{21, 22, 23, 24}, files{0, 0, 0, 0};
    // This second step expands the call inside the block from the tables saved above, so it has to
    // come before ReleaseRoutineTables empties them.
    PrepareLibraryRoutines(context, 21062, block, numbers, files);
    EXPECT_EQ(block, (StringArray{"LIB_SUB X(BYVAL V AS INTEGER)", "DIM FOR AS INTEGER",
                                  "AD_TEST_AD_PARA_NORMAL V", "B = V", "LIB_ENDSUB"}));
    EXPECT_EQ(frame.warnings.size(), 1u);
    EXPECT_EQ(g_LibraryRoutineMode, 1);
    ReleaseRoutineTables();
    EXPECT_EQ(g_SavedSubTables.Size(), 0u);

    std::string plain = dir.Write("PLAIN.BAS", OptionsHeader() + "A = 1\n");
    PreprocessLibrarySource(context, plain, dir.Path("P.POR"), 21062, 0, 0, system);
    // system still holds 1 from the first source; a source without the mark must set it back to 0.
    EXPECT_EQ(system, 0);
}

// The second reset finds tables that are already empty and must leave them so.
TEST_F(Preprocessor, ResetIsSafeTwice) {
    Run("A = \"x\"\n");
    ResetCoreState();
    ResetCoreState();
    EXPECT_TRUE(g_SourceLines.empty());
    EXPECT_TRUE(g_SourceFileNames.empty());
    EXPECT_TRUE(g_StringLiteralTable.empty());
}

// Every letter is upper-cased wherever it falls among eight characters, the
// neighbours of a-z stay, and so does every byte from 0x80 on (the code page's
// letters, and bytes whose lower seven bits are a letter); an import keeps its
// file name as written.
TEST(UpperCaseKeepingImportName, LettersOnlyAndTheImportName) {
    // The string with high bytes is written in pieces because a hexadecimal escape takes in as
    // many digits as follow: directly behind \xE1 the letters a and b would become part of it. In
    // the import rows a closing brace ends the file name, and IMPORTS is an ordinary word.
    const struct {
        std::string in, out;
    } cases[] = {
        {"x = abcdefghijklmnopqrstuvwxyz", "X = ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"`az{@AZ[ `az{@AZ[", "`AZ{@AZ[ `AZ{@AZ["},
        {"\xE4\xFC\xDF\xC4 \xE1\xFA\xC1\xDA\xE1"
         "ab\xFA",
         "\xE4\xFC\xDF\xC4 \xE1\xFA\xC1\xDA\xE1"
         "AB\xFA"},
        {"", ""},
        {"a", "A"},
        {"import Lib/my.bas", "IMPORT Lib/my.bas"},
        {"{ import my.lib} x = y", "{ IMPORT my.lib} X = Y"},
        {"imports x", "IMPORTS X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpperCaseKeepingImportName(c.in), c.out) << c.in;
}

} // namespace
