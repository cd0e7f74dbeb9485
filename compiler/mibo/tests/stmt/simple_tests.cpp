// The statements of one fixed pattern, run against the instruction list
// with a recording expression compiler.
#include "front/front.h"
#include "front/front_state.h"
#include "state.h"
#include "stmt/expression_services.h"
#include "stmt/stmt_state.h"

#include "compile_error.h"
#include "compiler_state.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

struct Row {
    const char* line;
    Lines code;
};

class MiboStatements : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_mibo();
        g_InstructionStack_mibo = std::make_unique<PlainInstructionWriter_mibo>();
        g_InstructionStack_mibo->SetOutput(&code);
        RegisterStatementKeywords_mibo(0x9001);
        InstalledExpressionServices_mibo().compileIntegerExpression = [this](const std::string& e, int) {
            code.push_back("<" + e + ">\n");
        };
    }
    void TearDown() override {
        InstalledExpressionServices_mibo().compileIntegerExpression = nullptr;
        ResetCompilerState_mibo();
        ResetCoreState();
    }
    // The code of one statement line, or its error as "error n".
    Lines Run(const std::string& line) {
        code.clear();
        const std::string keyword = line.substr(0, line.find_first_of(" ("));
        Ctocken_mibo* generator = g_StatementMap_mibo.Find(keyword);
        if (!generator) return {"no generator"};
        try {
            generator->Generate(line);
        } catch (const CCompilerexception& e) {
            return {"error " + std::to_string(e.m_ErrorNumber)};
        }
        return code;
    }
    void Check(const std::vector<Row>& rows, int skip = 0) {
        for (const Row& r : rows) {
            g_SkipCodeGeneration_mibo = skip;
            EXPECT_EQ(Run(r.line), r.code) << r.line << (skip ? " (suppressed)" : "");
        }
    }
    Lines code;
};

using MiboStatementsTable = MiboStatements;

TEST_F(MiboStatementsTable, ArgumentsAndFixedPatterns) {
    Check({
        {"GOTO L1", {"JMP MAL1\n"}},
        {"GOTO(L1)", {"JMP MAL1\n"}},
        {"GOTO  (L1)", {"JMP MAL1\n"}},
        {"GOTO A,B", {"JMP MAA,B\n"}},
        {"GOTO", {"error 11"}},
        {"GOTO   ", {"error 8"}},
        {"GOTO ( )", {"error 8"}},
        {"LABEL L1", {"MAL1:\n"}},
        {"NOP 7", {"NOP\n"}},
        {"END", {"LDC 0FFFFFFFF\n", "STI @IGN@2@PROZESS_RUNNING\n", "JMP MAINTENDE\n"}},
        {"EXIT", {"LDC 0FFFFFFFF\n", "STI @IGN@2@PROZESS_RUNNING\n", "JMP MAINTENDE\n"}},
        {"LIB_ENDSUB X", {"RET\n"}},
        {"LIB_ENDFUNCTION", {"RET\n"}},
        {"@LOADVAR F", {"<F>\n"}},
    });
}

TEST_F(MiboStatementsTable, Waits) {
    Check({
        {"NOPS 0", {}},
        {"NOPS 1", {"NOP\n"}},
        {"NOPS 2", {"WAIT 02\n"}},
        {"NOPS 20", {"WAIT 014\n"}},
        {"NOPS -1", {"<-1>\n", "WAIT\n"}},
        {"NOPS N", {"<N>\n", "WAIT\n"}},
        {"SLEEP 3", {"WAIT 0f\n"}},
        {"SLEEP 0", {"WAIT 00\n"}},
        {"SLEEP(10)", {"WAIT 032\n"}},
        {"SLEEP 858993459", {"WAIT 0ffffffff\n"}},
        {"SLEEP 858993460", {"error 6"}}, // 5 x n beyond 32 bits
        {"SLEEP PAR_1", {"<PAR_1>\n", "LDC 5\n", "PROD\n", "WAIT\n"}},
        {"POKE 100, X", {"<X>\n", "STI 064\n"}},
        {"POKE A, 5", {"<5>\n", "<A>\n", "STI\n"}},
        {"POKE 5", {"error 8"}},
        {"POKE F(A,B),C", {"<C>\n", "<F(A,B)>\n", "STI\n"}},
        {"OUT 0FFFFH, 1", {"<1>\n", "OUT 0ffff\n"}},
        {"OUT 10000H, 1", {"<1>\n", "<10000H>\n", "OUT\n"}},
    });
}

TEST_F(MiboStatementsTable, DeadBranches) {
    // A jump in a branch that never runs must not be taken; its label stays.
    Check(
        {
            {"GOTO L1", {}},
            {"NOP", {}},
            {"LABEL L1", {"MAL1:\n"}},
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

TEST_F(MiboStatementsTable, ExpressionsNeedTheExpressionCompiler) {
    InstalledExpressionServices_mibo().compileIntegerExpression = nullptr;
    EXPECT_EQ(Run("NOPS N"), (Lines{"error 1"}));
}

} // namespace
