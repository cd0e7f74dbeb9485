// Whole Make Bin File builds of small processes: where an error is reported
// (file, line, text) and that the build takes what it should.
#include "compile_error.h"
#include "compiler_registry.h"
#include "compiler_state.h"
#include "ide_globals.h"
#include "main_frame.h"
#include "sharc/target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class BuildRoad : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSharcCompiler();
        dir = fs::temp_directory_path() / ("sharc_road_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        savedDevice = g_DeviceNumber;
        g_DeviceNumber = 0;
        g_ProcessorCode = 21062;
        g_CoreBuildState.languageEnglish = 1;
    }
    void TearDown() override {
        g_DeviceNumber = savedDevice;
        fs::remove_all(dir);
    }

    // Builds `source` as BAD.BAS; the errors the build reported or threw.
    std::vector<BuildMessage> Build(const std::string& source, int priority = 1, int optLevel = 1) {
        const std::string base = (dir / "BAD").string();
        std::ofstream(base + ".BAS", std::ios::binary) << source;
        MainFrame().BeginBuild();
        BuildRequest request;
        request.kind = BuildKind::MakeBinFile;
        request.sourcePath = base + ".BAS";
        request.basePath = base;
        request.processorCode = 21062;
        request.process.processNumber = 2;
        request.process.priority = priority;
        request.process.optLevel = optLevel;
        TraceSettings trace;
        request.trace = &trace;
        std::vector<BuildMessage> errors;
        try {
            FindTarget(CompilerFamily::Sharc)->build(BuildContext{request});
        } catch (const CCompilerexception& e) {
            errors.push_back({BuildMessage::Error, e.GetMessageText(), e.m_LineText, e.m_FileName,
                              e.m_LineNumber, e.m_ErrorNumber});
        }
        FindTarget(CompilerFamily::Sharc)->reset();
        for (const BuildMessage& m : MainFrame().Messages())
            if (m.kind == BuildMessage::Error) errors.push_back(m);
        return errors;
    }

    fs::path dir;
    int savedDevice = 0;
};

// "EVENT:" is line 1, the statement under test line 2.
struct Case {
    const char* statement;
    int error; // 0: the build succeeds
    int priority = 1;
};

void ExpectBuilds(const std::vector<Case>& cases,
                  const std::function<std::vector<BuildMessage>(const Case&)>& run) {
    for (const Case& c : cases) {
        const std::vector<BuildMessage> errors = run(c);
        if (c.error == 0) {
            for (const BuildMessage& m : errors)
                ADD_FAILURE() << c.statement << ": " << m.text;
            continue;
        }
        ASSERT_FALSE(errors.empty()) << c.statement;
        EXPECT_EQ(errors[0].errorNumber, c.error) << c.statement;
        EXPECT_EQ(errors[0].lineNumber, 2) << c.statement;
    }
}

TEST_F(BuildRoad, FoldedInfinityIsRefused) {
    ExpectBuilds({{"FPAR_1 = -EXP(100.0)", 99},
                  {"FPAR_1 = EXP(100.0) * 2.0", 99},
                  {"FPAR_1 = EXP(1.0) * 2.0", 0},
                  {"FPAR_1 = -EXP(1.0)", 0}},
                 [&](const Case& c) { return Build(std::string("EVENT:\n") + c.statement + "\n"); });
}

TEST_F(BuildRoad, ProcessDelayIsASystemWord) {
    ExpectBuilds(
        {{"PROCESSDELAY = 0.5", 6},
         {"PROCESSDELAY = 0", 6},
         {"PROCESSDELAY = 1000", 0},
         {"PROCESSDELAY = PAR_1", 0},
         {"PROCESSDELAY = PAR_1", 0, 0}, // high priority: the timer is reprogrammed
         {"PAR_2 = PROCESSDELAY", 0}},
        [&](const Case& c) { return Build(std::string("EVENT:\n") + c.statement + "\n", c.priority); });
}

// A directive of another chip (the transputers' "FREE_REGISTER(1)") whose
// register text names no register is an unknown statement here, as any other.
TEST_F(BuildRoad, AnotherChipsDirectiveIsAnUnknownStatement) {
    ExpectBuilds({{"NOSUCH_STATEMENT(1)", 102},
                  {"FREE_REGISTER(1)", 102},
                  {"FREE_REGISTER(COUNT)", 102},
                  {"MAP_REGISTER(PAR_1, 1)", 102}},
                 [&](const Case& c) { return Build(std::string("EVENT:\n") + c.statement + "\n"); });
}

// A line of inline assembly that does not assemble is a syntax error (8),
// reported at its own line with its text, at every level.
TEST_F(BuildRoad, AssemblerErrorsNameTheInlineLine) {
    const struct {
        const char* line;
        const char* text;
    } rows[] = {{"r0 = r1 +* r2;", "R0 = R1 +* R2"},
                {"R0 = BOGUS R1;", "R0 = BOGUS R1"},
                // Text behind a complete operand would be lost.
                {"R0 = DM(I0,M0) + R1;", "R0 = DM(I0,M0) + R1"},
                {"R0 = DM(I0,M0) R1;", "R0 = DM(I0,M0) R1"},
                {"DM(I0,M0) = R1 + R2;", "DM(I0,M0) = R1 + R2"},
                {"R2 = R3 + R4, R0 = DM(I0,M0) + R1;", "R2 = R3 + R4, R0 = DM(I0,M0) + R1"},
                {"R0 = 5 + R1;", "R0 = 5 + R1"}};
    for (const auto& row : rows)
        for (int level : {0, 2}) {
            const std::vector<BuildMessage> errors =
                Build(std::string("DIM I AS INTEGER\nEVENT:\n  I = 1\n  ASM{\n  R0 = R1 + R2;\n  ") +
                          row.line + "\n  }END_ASM\n",
                      1, level);
            ASSERT_EQ(errors.size(), 1u) << row.line << " " << level;
            const BuildMessage& e = errors[0];
            EXPECT_EQ(e.errorNumber, 8) << row.line;
            EXPECT_EQ(e.lineNumber, 6) << row.line;
            EXPECT_EQ(fs::path(e.fileName).filename(), "BAD.BAS");
            EXPECT_EQ(e.lineText, std::string(row.text) + ";");
            EXPECT_NE(e.text.find("Syntax error"), std::string::npos) << e.text;
            EXPECT_NE(e.text.find(std::string("\n") + row.text), std::string::npos) << e.text;
            EXPECT_EQ(e.text.find("nternal"), std::string::npos) << e.text;
        }
    // A good inline block still builds.
    EXPECT_TRUE(
        Build("EVENT:\n  ASM{\n  R0 = R1 + R2;\n  R0 = DM(I0,M0);\n  DM(I0,M0) = R1;\n  R2 = R3 + R4, "
              "R0 = DM(I0,M0);\n  R0 = 5;\n  }END_ASM\n")
            .empty());
}

} // namespace

namespace {

// A declared name holding a character no name may hold is error 97 at its
// line, whatever the character does in an expression; a plain name builds.
TEST_F(BuildRoad, DeclaredNamesWithOperatorsAreRefused) {
    const char* const refused[] = {"X+Y", "X-Y",   "X*Y", "X/Y", "X(Y",    "X)Y",   "X#Y",
                                   "X%Y", "X + Y", "X.Y", "X;Y", "A, X+Y", "X+Y[4]"};
    std::vector<std::string> texts;
    for (const char* name : refused)
        texts.push_back(std::string("DIM ") + name + " AS INTEGER");
    std::vector<Case> cases = {{"DIM X AS INTEGER", 0}, {"DIM X, Y AS INTEGER", 0}, {"DIM B[4] AS FLOAT", 0}};
    for (const std::string& text : texts)
        cases.push_back({text.c_str(), 97});
    // The declaration on line 2, as the cases count.
    ExpectBuilds(cases,
                 [&](const Case& c) { return Build(std::string("REM\n") + c.statement + "\nEVENT:\n"); });
}

} // namespace
