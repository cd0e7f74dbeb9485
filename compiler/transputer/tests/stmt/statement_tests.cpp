// The statement generator base, the assignment and the control-flow
// statements.
#include "transputer_evaluator.h"
#include "transputer_fixture.h"

#include "expr/expression.h"
#include "front/registry.h"
#include "stmt/statements.h"

#include "build_settings.h"
#include "control_flow.h"

using namespace transputer;
using namespace transputer_test;

namespace {

class Probe : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& line) override {
        ParseArguments(line);
        return {};
    }
};

class StatementTest : public TransputerTest {
protected:
    void SetUp() override {
        TransputerTest::SetUp();
        Start(800);
    }
    void TearDown() override {
        ClearControlFlowStacks();
        g_HighPriorityProcess = 0;
        g_BuildDebugMode = 0;
        ClearGeneratorMakers();
        TransputerTest::TearDown();
    }
    void Start(int code, int highPriority = 1) {
        ClearControlFlowStacks();
        FreshProcess(code);
        g_HighPriorityProcess = highPriority;
        InstallStatementGenerators();
        RegisterStatementKeywords(code);
        g_VariableMap.insert({{"I", "ILNI"},
                              {"X", "ILNX"},
                              {"A", "ILNA"},
                              {"B", "ILNB"},
                              {"S", "JLNS"},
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
    std::string Gen(const std::string& keyword, const std::string& line) {
        return g_StatementGenerators.at(keyword)->Generate(line);
    }
};

TEST_F(StatementTest, ArgumentsAreSplitOutsideParentheses) {
    struct Case {
        const char* keyword;
        int count;
        const char* line;
        const char* texts[3];
        int kinds[3];
    };
    const Case cases[] = {
        {"WAIT", 1, "WAIT(5)", {"5"}, {0}},
        {"WAIT", 1, "WAIT (5)", {"5"}, {0}},
        {"WAIT", 1, "WAIT 5", {"5"}, {0}},
        {"WAIT", 1, "WAIT(5) 7", {"5"}, {0}},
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
    const std::pair<const char*, int> errors[] = {{"WAIT", 11},      {"WAIT ", 8},   {"WAIT()", 8},
                                                  {"WAIT( \t )", 8}, {"WAITX", 11},  {"DAC (1), 2", 8},
                                                  {"DAC(1 2)", 8},   {"WAIT((1)", 8}};
    for (auto [line, error] : errors) {
        const std::string text = line;
        Probe p(text.substr(0, 3) == "DAC" ? "DAC" : "WAIT", text.substr(0, 3) == "DAC" ? 2 : 1, 800);
        EXPECT_EQ(ErrorOf([&] { p.Generate(text); }), error) << line;
    }
    Probe many("WAIT", 4, 800);
    EXPECT_EQ(ErrorOf([&] { many.Generate("WAIT(1,2,3,4)"); }), 1);
    // The empty statements emit nothing.
    EXPECT_EQ(Gen("MAP_REGISTER", "MAP_REGISTER(1)"), "");
    EXPECT_EQ(Gen("FREE_REGISTER", "FREE_REGISTER"), "");
}

TEST_F(StatementTest, AssignmentsStoreByTypeAndScope) {
    const std::string local = CompileIntegerExpression("5", 800) + " \nstl ILNX";
    for (const char* line : {"X=5", "X = 5", "X  =  5"}) {
        EXPECT_EQ(Gen("=", line), local) << line;
    }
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
    const std::pair<const char*, int> errors[] = {
        {"", 1},       {"=5", 1},    {"X5", 1},      {"NOPE=1", 5},       {"NOPE=", 5},     {"X=", 8},
        {"A=B=C", 48}, {"A==B", 10}, {"DATA=1", 13}, {"DATA[N][I]=1", 5}, {"DATA[9]=1", 5}, {"X=Y", 10},
    };
    for (auto [line, error] : errors) {
        EXPECT_EQ(ErrorOf([&, line = line] { Gen("=", line); }), error) << line;
    }
    Start(400);
    EXPECT_EQ(ErrorOf([&] { Gen("=", "F="); }), 8);
    EXPECT_EQ(ErrorOf([&] { Gen("=", "F=1"); }), 17);
}

TEST_F(StatementTest, LongAssignmentsOnTheT2StoreBothWords) {
    Start(200);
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
    for (int n = 0; n < 4; ++n) {
        const std::string from = "MASPRUNGINTERN" + std::to_string(n + 4);
        for (size_t at = second.find(from); at != std::string::npos; at = second.find(from))
            second.replace(at, from.size(), "MASPRUNGINTERN" + std::to_string(n));
    }
    EXPECT_EQ(second, first);
    // An index on a FIFO target is kept, not compiled.
    EXPECT_TRUE(Gen("=", "DATA[5][I]=A").ends_with("stnl JGDDATA[5][I]"));
}

} // namespace
