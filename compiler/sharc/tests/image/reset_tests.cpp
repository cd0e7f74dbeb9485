// After any build the target's one reset leaves the state of a fresh
// program: the next build sees nothing of the last one.
#include "compile_error.h"
#include "compiler_state.h"
#include "diagnostics.h"
#include "preprocessor.h"
#include "sharc/asm/compute_encoders.h"
#include "sharc/chip/chip_tables.h"
#include "sharc/state.h"
#include "sharc/target.h"
#include "sharc/v21065/v21065.h"
#include "string_literals.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path ExamplesDir() {
    const char* data = std::getenv("TARVO_TEST_DATA");
    return fs::path(data ? data : "compiler/sharc/tests/data") / ".." / ".." / ".." / ".." / "examples";
}

TEST(SharcReset, EveryStageIsFreshAfterEverySample) {
    const CompilerTarget sharc = SharcTarget(), sharc21065 = Sharc21065Target();
    ASSERT_TRUE(sharc.reset);
    ASSERT_TRUE(sharc21065.reset);
    const fs::path dir = fs::temp_directory_path() / ("sharc_reset_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int built = 0;
    for (const auto& entry : fs::directory_iterator(ExamplesDir())) {
        if (entry.path().extension() != ".bas") continue;
        const fs::path source = dir / entry.path().filename();
        fs::copy_file(entry.path(), source, fs::copy_options::overwrite_existing);
        std::ifstream in(source, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool lowInit = text.find("LOWINIT:") != std::string::npos;
        // The 21065L's own road after each SHARC build: nothing of the
        // SHARC build may reach it, nothing of it the next SHARC build.
        for (int processor : {21062, 21160, 21065}) {
            const CompilerTarget& target = processor == 21065 ? sharc21065 : sharc;
            SCOPED_TRACE(source.string() + " " + std::to_string(processor));
            MainFrame().BeginBuild();
            BuildRequest request;
            request.kind = BuildKind::MakeBinFile;
            request.sourcePath = source.string();
            request.basePath = (dir / source.stem()).string();
            request.processorCode = processor;
            // Traced builds (a traced process has no LOWINIT) with settings of
            // their own, which must not stay.
            TraceSettings trace;
            trace.enabled = lowInit ? 0 : 1;
            trace.dataNumber = 100;
            trace.dmLocal = 1;
            request.trace = &trace;
            // A build that stops at an error must leave nothing either.
            // The 21160's builds speak German.
            BuildContext context{request};
            context.languageEnglish = processor == 21160 ? 0 : 1;
            try {
                if (target.build(context).ok) ++built;
            } catch (const CCompilerexception&) {
            }
            target.reset();
            EXPECT_TRUE(g_StmtState_adsp == StmtState_adsp{});
            EXPECT_TRUE(g_ExprState_adsp == ExprState_adsp{});
            EXPECT_TRUE(g_RegisterPool_adsp == RegisterPool_adsp{});
            EXPECT_TRUE(g_AsmState_adsp == AsmState_adsp{});
            EXPECT_TRUE(g_FrontState_adsp == FrontState_adsp{});
            EXPECT_TRUE(g_Program_adsp == ProgramState_adsp{});
            EXPECT_TRUE(g_OptState_adsp == OptState_adsp{});
            EXPECT_TRUE(g_ImageState_adsp == ImageState_adsp{});
            EXPECT_TRUE(g_State_21065 == State_21065{});
            EXPECT_TRUE(g_CoreBuildState == CoreBuildState{});
            EXPECT_TRUE(g_SourceLines.empty());
            EXPECT_TRUE(g_StringLiteralTable.empty());
            EXPECT_TRUE(g_AsmLines.empty());
            EXPECT_EQ(g_TraceDataNumber, 239);
            EXPECT_EQ(g_TraceDmLocal, 0);
            EXPECT_EQ(g_LibraryRoutineMode, 0);
            EXPECT_TRUE(g_TracedDefinitions.names.empty());
        }
    }
    fs::remove_all(dir);
    EXPECT_GE(built, 8);
}

// A German build speaks German from its first message to its last, on
// every road of the SHARC front end: a warning, and an error's detail.
TEST(SharcReset, GermanBuildsStayGerman) {
    const CompilerTarget sharc = SharcTarget();
    const fs::path dir = fs::temp_directory_path() / ("sharc_german_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Row {
        const char* source;
        const char* german;
        const char* english;
    };
    const Row rows[] = {
        {"INIT:\nPAR_1 = \"A\"\nEVENT:\n", "Es wird ein String als Zahlenwert benutzt!", "Your are using"},
        {"#INCLUDE NOSUCH.INC\nINIT:\nEVENT:\n", "Datei: ", "File: "},
    };
    for (const Row& row : rows)
        for (int processor : {21062, 21160}) {
            SCOPED_TRACE(std::string(row.source) + " " + std::to_string(processor));
            const fs::path source = dir / "GERMAN.BAS";
            std::ofstream(source, std::ios::binary) << row.source;
            MainFrame().BeginBuild();
            BuildRequest request;
            request.kind = BuildKind::MakeBinFile;
            request.sourcePath = source.string();
            request.basePath = (dir / "GERMAN").string();
            request.processorCode = processor;
            BuildContext context{request};
            context.languageEnglish = 0;
            std::string said;
            try {
                sharc.build(context);
            } catch (const CCompilerexception& e) {
                said += e.m_Detail + "\n";
            }
            for (const BuildMessage& m : MainFrame().Messages())
                said += m.text + "\n";
            sharc.reset();
            EXPECT_NE(said.find(row.german), std::string::npos) << said;
            EXPECT_EQ(said.find(row.english), std::string::npos) << said;
        }
    fs::remove_all(dir);
}

// What one build leaves for the user: its messages and its image file.
struct Outcome {
    std::string messages;
    std::string image;
    bool operator==(const Outcome&) const = default;
};

// One Make Bin File as the build command runs it: the target's reset on
// every way out, a thrown error reported in the build's language.
Outcome BuildAsTheCommandDoes(const CompilerTarget& target, const fs::path& source, int processor,
                              int english) {
    MainFrame().BeginBuild();
    BuildRequest request;
    request.kind = BuildKind::MakeBinFile;
    request.sourcePath = source.string();
    request.basePath = (source.parent_path() / source.stem()).string();
    request.processorCode = processor;
    BuildContext context{request};
    context.languageEnglish = english;
    fs::remove(request.basePath + ".BIN");
    Outcome out;
    try {
        target.build(context);
    } catch (const CCompilerexception& e) {
        out.messages += "thrown " + e.GetMessageText(english != 0) + "|" + e.m_LineText + "|" +
                        std::to_string(e.m_LineNumber) + "\n";
    }
    target.reset();
    for (const BuildMessage& m : MainFrame().Messages())
        out.messages += std::to_string(m.kind) + " " + m.text + "|" + m.lineText + "|" + m.fileName + "|" +
                        std::to_string(m.lineNumber) + "|" + std::to_string(m.errorNumber) + "\n";
    std::ifstream in(request.basePath + ".BIN", std::ios::binary);
    out.image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out;
}

// A build after a failed one is the fresh build, byte for byte and word for
// word, whichever stage the failure stopped in and in either language.
TEST(SharcReset, ABuildAfterAFailedBuildIsAFreshBuild) {
    const CompilerTarget sharc = SharcTarget(), sharc21065 = Sharc21065Target();
    const fs::path dir = fs::temp_directory_path() / ("sharc_after_failure_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path good = dir / "GOOD.BAS", bad = dir / "BAD.BAS";
    std::ofstream(good, std::ios::binary)
        << "DIM A, I, P AS INTEGER\nDIM F AS FLOAT\nINIT:\nP = \"A\"\nA = 0\nEVENT:\nFOR I = 1 TO 3\n"
           "IF (P > I) THEN\nA = A + I\nELSE\nF = F * 2.5\nENDIF\nNEXT I\nP = A\n";
    const char* failures[] = {
        "#INCLUDE NOSUCH.INC\nINIT:\nEVENT:\n",                                     // the preprocessor
        "DIM B AS INTEGER\nEVENT:\nFOR B = 1 TO 2\nPAR_1 = \"X\"\n",                // an open block
        "DIM C AS INTEGER\nEVENT:\nC = NOSUCH(1)\nC = C +\nWHILE\n",                // statement errors
        "DIM D AS INTEGER\nEVENT:\nASM{\nJUMP (PC, MAMISSING);\n}END_ASM\nD = 1\n", // the back end
        "IMPORT NOSUCH.LI9\nDIM E AS INTEGER\nEVENT:\nE = 1\n",                     // a library
    };
    for (int processor : {21062, 21160, 21065}) {
        const CompilerTarget& target = processor == 21065 ? sharc21065 : sharc;
        for (int english : {1, 0}) {
            SCOPED_TRACE(std::to_string(processor) + (english ? " English" : " German"));
            const Outcome fresh = BuildAsTheCommandDoes(target, good, processor, english);
            ASSERT_FALSE(fresh.image.empty()) << fresh.messages;
            ASSERT_NE(fresh.messages.find(english ? "Your are using" : "Es wird ein String"),
                      std::string::npos)
                << fresh.messages;
            for (const char* failure : failures) {
                SCOPED_TRACE(failure);
                std::ofstream(bad, std::ios::binary) << failure;
                const Outcome failed = BuildAsTheCommandDoes(target, bad, processor, english);
                EXPECT_TRUE(failed.image.empty()) << failed.messages;
                EXPECT_EQ(BuildAsTheCommandDoes(target, good, processor, english), fresh);
            }
        }
    }
    fs::remove_all(dir);
}

} // namespace

// The messages the SHARC's own stages raise, however deep in the front end,
// go to the sink the build's context names, and none to the process's frame.
TEST(SharcReset, TheStagesReportToTheContextsSink) {
    const CompilerTarget sharc = SharcTarget();
    const fs::path dir = fs::temp_directory_path() / ("sharc_sink_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A folder where the listing goes: writing it fails with a warning.
    fs::create_directories(dir / "SINK.ASM");
    // The passes list into the current folder.
    const fs::path folder = fs::current_path();
    fs::current_path(dir);
    const struct {
        const char* source;
        std::string says, german;
    } rows[] = {
        {"INIT:\nPAR_1 = 10 / -PAR_2\nEVENT:\n", "directly following",
         "folgen direkt aufeinander"}, // an expression's warning
        {"DIM A AS NOSUCH\nINIT:\nEVENT:\n", "Unknown data type",
         "Unbekannter Datentyp"}, // a declaration's error
        {"INIT:\nGOSUB NOSUCH\nEVENT:\n", "Could not find a SUB",
         "Es konnte keine SUB"}, // the walker's call check
        {"INIT:\nPAR_1 = (PAR_2\nEVENT:\n", CompileErrorText(11, true),
         CompileErrorText(11, false)}, // a statement's error
        {"INIT:\nPAR_1 = \"A\" + PAR_2\nEVENT:\n", "Your are using a String", "Es wird ein String"},
        {"INIT:\nPAR_1 = 1\nEVENT:\n", "SINK.ASM", "SINK.ASM"}, // the listing that cannot be written
    };
    for (const auto& row : rows)
        for (int processor : {21062, 21160})
            for (int english : {1, 0}) {
                SCOPED_TRACE(std::string(row.source) + " " + std::to_string(processor) + " " +
                             std::to_string(english));
                const fs::path source = dir / "SINK.BAS";
                std::ofstream(source, std::ios::binary) << row.source;
                MainFrame().BeginBuild();
                CDiagnostics sink;
                BuildRequest request;
                request.kind = BuildKind::MakeBinFile;
                request.sourcePath = source.string();
                request.basePath = (dir / "SINK").string();
                request.processorCode = processor;
                BuildContext context{request};
                context.diagnostics = &sink;
                context.languageEnglish = english;
                context.extendedOutput = 1;
                try {
                    sharc.build(context);
                } catch (const CCompilerexception&) {
                }
                sharc.reset();
                std::string said;
                for (const BuildMessage& m : sink.Messages())
                    said += m.text + "@" + m.fileName + "|";
                EXPECT_NE(said.find(english ? row.says : row.german), std::string::npos) << said;
                EXPECT_TRUE(MainFrame().Messages().empty()) << MainFrame().Messages().front().text;
            }
    fs::current_path(folder);
    fs::remove_all(dir);
}
