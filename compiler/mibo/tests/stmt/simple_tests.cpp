// The statements of one fixed pattern, run against the instruction list
// with a recording expression compiler.
#include "mibo/emit/emit_state.h"
#include "mibo/front/front.h"
#include "mibo/front/front_state.h"
#include "mibo/state.h"
#include "mibo/stmt/expression_services.h"
#include "mibo/stmt/stmt_state.h"

#include "compile_error.h"
#include "compiler_state.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

struct StatementRow {
    const char* line;
    Lines code;
};

class MiboStatements : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_mibo();
        g_InstructionStack =
            std::make_unique<CAnweisungStack_mibo>(CAnweisungStack_mibo::SearchDepthForLevel(0));
        g_InstructionStack->SetOutput(&code);
        RegisterStatementKeywords_mibo(0x9001);
        InstalledExpressionServices_mibo().compileIntegerExpression = [](const std::string& e, int) {
            g_InstructionStack->AppendTextLine("<" + e + ">");
        };
    }
    void TearDown() override {
        InstalledExpressionServices_mibo() = DefaultExpressionServices_mibo();
        ResetCompilerState_mibo();
        ResetCoreState();
    }
    // The code of one statement line, or its error as "error n".
    Lines Run(const std::string& line) {
        code.clear();
        // Each line on a list of its own: no spacing carried over from the last one.
        g_InstructionStack =
            std::make_unique<CAnweisungStack_mibo>(CAnweisungStack_mibo::SearchDepthForLevel(0));
        g_InstructionStack->SetOutput(&code);
        const std::string keyword = line.substr(0, line.find_first_of(" ("));
        Ctocken_mibo* generator = g_StatementMap_mibo.Find(keyword);
        if (!generator) return {"no generator"};
        try {
            generator->Generate(line);
            g_InstructionStack->FlushInstructions();
        } catch (const CCompilerexception& e) {
            return {"error " + std::to_string(e.m_ErrorNumber)};
        }
        return code;
    }
    void Check(const std::vector<StatementRow>& rows, int skip = 0) {
        for (const StatementRow& r : rows) {
            g_SkipCodeGeneration_mibo = skip;
            EXPECT_EQ(Run(r.line), r.code) << r.line << (skip ? " (suppressed)" : "");
        }
    }
    Lines code;
};

using MiboStatementsTable = MiboStatements;

TEST_F(MiboStatementsTable, ArgumentsAndFixedPatterns) {
    Check({
        {"GOTO L1", {"JMP MAL1"}},
        {"GOTO(L1)", {"JMP MAL1"}},
        {"GOTO  (L1)", {"JMP MAL1"}},
        {"GOTO A,B", {"JMP MAA,B"}},
        {"GOTO", {"error 11"}},
        {"GOTO   ", {"error 8"}},
        {"GOTO ( )", {"error 8"}},
        {"LABEL L1", {"MAL1:"}},
        {"NOP 7", {"NOP"}},
        {"END", {"LDC 0FFFFFFFF", "STI @IGN@2@PROZESS_RUNNING", "JMP MAINTENDE"}},
        {"EXIT", {"LDC 0FFFFFFFF", "STI @IGN@2@PROZESS_RUNNING", "JMP MAINTENDE"}},
        {"LIB_ENDSUB X", {"RET"}},
        {"LIB_ENDFUNCTION", {"RET"}},
        {"@LOADVAR F", {"<F>"}},
    });
}

TEST_F(MiboStatementsTable, Waits) {
    Check({
        {"NOPS 0", {}},
        {"NOPS 1", {"NOP"}},
        {"NOPS 2", {"WAIT 02"}},
        {"NOPS 20", {"WAIT 014"}},
        {"NOPS -1", {"<-1>", "WAIT"}},
        {"NOPS N", {"<N>", "WAIT"}},
        {"SLEEP 3", {"WAIT 0f"}},
        {"SLEEP 0", {"WAIT 00"}},
        {"SLEEP(10)", {"WAIT 032"}},
        {"SLEEP 858993459", {"WAIT 0ffffffff"}},
        {"SLEEP 858993460", {"error 6"}}, // 5 x n beyond 32 bits
        {"SLEEP PAR_1", {"<PAR_1>", "LDC 5", "PROD", "WAIT"}},
        {"POKE 100, X", {"<X>", "STI 064"}},
        {"POKE A, 5", {"<5>", "<A>", "STI"}},
        {"POKE 5", {"error 8"}},
        {"POKE F(A,B),C", {"<C>", "<F(A,B)>", "STI"}},
        {"OUT 0FFFFH, 1", {"<1>", "NOP 00 (HIGH) (NOP)", "OUT 0ffff"}},
        {"OUT 10000H, 1", {"<1>", "<10000H>", "OUT"}},
    });
}

TEST_F(MiboStatementsTable, DeadBranches) {
    // A jump in a branch that never runs must not be taken; its label stays.
    Check(
        {
            {"GOTO L1", {}},
            {"NOP", {}},
            {"LABEL L1", {"MAL1:"}},
            {"END", {}},
            {"NOPS 5", {}},
            {"SLEEP 3", {}},
            {"POKE 100, X", {}},
            {"OUT 1, X", {}},
            {"LIB_ENDSUB", {}},
            {"#MIBO_PW \"X\"", {}},
        },
        1);
    g_StackLocalsMode_mibo = 1;
    Check({{"END", {"error 95"}}}, 1);
}

TEST_F(MiboStatementsTable, ProgramPassword) {
    EXPECT_EQ(g_MiboPasswordText, "\r");
    EXPECT_TRUE(Run("#MIBO_PW \"ABC\"").empty());
    EXPECT_EQ(g_MiboPasswordText, "ABC\r");
    EXPECT_TRUE(Run("#MIBO_PW \"\"").empty());
    EXPECT_EQ(g_MiboPasswordText, "\r");
    // Without quotes the first and last letters would silently go.
    EXPECT_EQ(Run("#MIBO_PW ABC"), (Lines{"error 8"}));
    EXPECT_EQ(Run("#MIBO_PW \"A:B'C\""), (Lines{}));
    EXPECT_EQ(g_MiboPasswordText, "A:B'C\r");
}

TEST_F(MiboStatementsTable, ValuesGoToTheExpressionCompiler) {
    InstalledExpressionServices_mibo().compileIntegerExpression = nullptr;
    EXPECT_EQ(Run("NOPS N"), (Lines{"error 1"}));
    // Left as they start, the services are the expression stage's own.
    InstalledExpressionServices_mibo() = DefaultExpressionServices_mibo();
    EXPECT_EQ(Run("NOPS 2*3+N1"), (Lines{"error 10"}));
}

} // namespace
