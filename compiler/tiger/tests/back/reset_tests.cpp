// After any build, good or failed, optimised or not, the target's reset
// leaves every stage's state as fresh as before the first build.
#include "tiger/asm/asm_state.h"
#include "tiger/image/image_state.h"
#include "tiger/tests/front/front_fixture.h"

#include "build_request.h"
#include "compiler_state.h"
#include "tiger/asm/encoder.h"
#include "tiger/expr/expr_state.h"
#include "tiger/front/front_state.h"
#include "tiger/lib/section_routines.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"
#include "tiger/stmt/bus.h"
#include "tiger/target.h"

namespace {

using TigerReset = TigerFront;

TEST_F(TigerReset, EveryStageIsFreshAfterEveryBuild) {
    const std::string good = "DIM A AS INTEGER\nDIM B AS INTEGER\nDIM C AS INTEGER\nDIM F AS FLOAT\n"
                             "INIT:\n  A = 0\nEVENT:\n  A = B + 1\n"
                             "  IF (A > 5) THEN\n    INC C\n  ELSE\n    DEC C\n  ENDIF\n"
                             "  SELECTCASE C\n  CASE 0\n    B = 1\n  CASEELSE\n    B = 3\n  ENDSELECT\n"
                             "  GOTO 4\n  NOP\n  LABEL 4\n  F = ABS(F) + SQRT(F)\n"
                             "FINISH:\n  B = 0\n";
    const std::string failed = "DIM A AS INTEGER\nEVENT:\n  IF (A > 5) THEN\n    A = 1\n  GOTO 9\n";
    const CompilerTarget target = TigerTarget();
    for (int optimize : {0, 1})
        for (const std::string* source : {&good, &failed}) {
            SCOPED_TRACE(*source);
            BuildRequest request = WholeBuild("reset", *source, 2);
            request.optimize = optimize;
            {
                try {
                    EXPECT_EQ(target.build(BuildContext{request}).ok, source == &good);
                } catch (const CCompilerexception&) {
                    EXPECT_EQ(source, &failed);
                }
            }
            for (const BuildMessage& m : messages.Messages())
                if (source == &good)
                    ADD_FAILURE() << m.lineNumber << ": " << m.errorNumber << " " << m.lineText;
            target.reset();
            EXPECT_TRUE(g_FrontState_tiger == TigerFrontState{});
            EXPECT_TRUE(g_Program_tiger == TigerProgram{});
            EXPECT_TRUE(g_BusState_tiger == TigerBusState{});
            EXPECT_TRUE(g_RegsState_tiger == TigerRegsState{});
            EXPECT_TRUE(g_ExprState_tiger == TigerExprState{});
            EXPECT_TRUE(g_AsmState_tiger == TigerAsmState{});
            EXPECT_TRUE(g_ImageState_tiger == TigerImageState{});
            EXPECT_TRUE(g_SectionLibraries_tiger == TigerSectionLibraries{});
            EXPECT_TRUE(g_SelectCaseStack_tiger.empty());
            EXPECT_TRUE(g_CoreBuildState == CoreBuildState{});
        }
}

// The allocator's key table belongs to one build: a long session keeps no
// keys of earlier builds, and a second build of the same source in the same
// process writes the same image.
TEST_F(TigerReset, TheKeysGoWithTheResetAndABuildAgainWritesTheSameImage) {
    const std::string source = "DIM A AS INTEGER\nDIM B[4] AS FLOAT\nEVENT:\n  A = A + 1\n"
                               "  IF (A > 5) THEN\n    B[A] = B[1] * 2\n  ENDIF\n  PAR_1 = A\n";
    const CompilerTarget target = TigerTarget();
    std::string first;
    for (int round : {0, 1}) {
        SCOPED_TRACE(round);
        const BuildResult result = target.build(BuildContext{WholeBuild("again", source, 1)});
        ASSERT_TRUE(result.ok);
        EXPECT_NE(CRegisterBelegung_tiger::FindKey("@ILN@2A"), -1);
        std::string image;
        EXPECT_TRUE(port::ReadFileBytes(result.outputFile, image));
        target.reset();
        EXPECT_EQ(CRegisterBelegung_tiger::FindKey("@ILN@2A"), -1);
        if (round == 0)
            first = image;
        else
            EXPECT_EQ(image, first);
    }
}

TEST_F(TigerReset, AGermanBuildSpeaksGermanAndTheNextStartsFresh) {
    // A warning of the statement compiler and an error with its file line.
    const struct {
        const char* source;
        const char* german;
        const char* english;
    } rows[] = {
        {"INIT:\nPAR_1 = \"A\"\nEVENT:\n", "Es wird ein String als Zahlenwert benutzt!", "Your are using"},
        {"#INCLUDE NOSUCH.INC\nINIT:\nEVENT:\n", "Datei: ", "File: "},
    };
    const CompilerTarget target = TigerTarget();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        messages.BeginBuild();
        BuildContext context{WholeBuild("german", row.source, 1)};
        context.languageEnglish = 0;
        std::string said;
        try {
            target.build(context);
        } catch (const CCompilerexception& e) {
            said += e.m_Detail + "\n";
        }
        for (const BuildMessage& m : messages.Messages())
            said += m.text + "\n";
        target.reset();
        EXPECT_NE(said.find(row.german), std::string::npos) << said;
        EXPECT_EQ(said.find(row.english), std::string::npos) << said;
        EXPECT_TRUE(g_FrontState_tiger == TigerFrontState{});
        EXPECT_TRUE(g_CoreBuildState == CoreBuildState{});
    }
}

TEST_F(TigerReset, TheStagesReportToTheContextsSink) {
    const struct {
        const char* source;
        std::string says, german;
    } rows[] = {
        {"INIT:\nPAR_1 = 10 / -PAR_2\nEVENT:\n", "directly following",
         "folgen direkt aufeinander"}, // an expression's warning
        {"INIT:\nPAR_1 = \"A\" + PAR_2\nEVENT:\n", "Your are using a String", "Es wird ein String"},
        {"INIT:\nPAR_1 = (PAR_2\nEVENT:\n", CompileErrorText(11, true),
         CompileErrorText(11, false)}, // a statement's error
        {"DIM A AS NOSUCH\nINIT:\nEVENT:\n", "Unknown data type",
         "Unbekannter Datentyp"}, // a declaration's error
    };
    const CompilerTarget target = TigerTarget();
    for (const auto& row : rows)
        for (int english : {1, 0}) {
            SCOPED_TRACE(std::string(row.source) + " " + std::to_string(english));
            messages.BeginBuild();
            CDiagnostics sink;
            BuildContext context{WholeBuild("sink", row.source, 1)};
            context.diagnostics = &sink;
            context.languageEnglish = english;
            try {
                target.build(context);
            } catch (const CCompilerexception&) {
            }
            target.reset();
            std::string said;
            for (const BuildMessage& m : sink.Messages())
                said += m.text + "|";
            EXPECT_NE(said.find(english ? row.says : row.german), std::string::npos) << said;
            EXPECT_TRUE(messages.Messages().empty()) << messages.Messages().front().text;
        }
}

} // namespace
