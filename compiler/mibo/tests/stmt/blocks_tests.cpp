// ELSE, ENDIF and DO on the instruction list, after IF lines that leave the
// block stacks as an ordinary or a constant IF does.
#include "emit/emit_state.h"
#include "front/front.h"
#include "front/front_state.h"
#include "state.h"
#include "stmt/stmt_state.h"

#include "compile_error.h"
#include "compiler_state.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

class MiboBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_mibo();
        g_CurrentProcessDigit = 1;
        g_InstructionStack =
            std::make_unique<CAnweisungStack_mibo>(CAnweisungStack_mibo::SearchDepthForLevel(0));
        g_InstructionStack->SetOutput(&main);
        RegisterStatementKeywords_mibo(0x9001);
    }
    void TearDown() override {
        ResetCompilerState_mibo();
        ResetCoreState();
    }
    // What an ordinary IF line leaves: its jump in the line's buffer, the
    // THEN branch opened in a new side buffer.
    void OrdinaryIf(const std::string& name) {
        const int lineBuffer = g_CurrentSideBuffer;
        g_InstructionStack->AddInstruction("JE", "MA" + name + "THEN");
        g_InstructionStack->SelectOutputBuffer(g_LastSideBuffer + 1);
        g_InstructionStack->AddInstruction("", "MA" + name + "THEN", 1);
        g_IfLabelStack_mibo.push_back("MA" + name + "END");
        g_IfReturnBufferStack_mibo.push_back(lineBuffer);
        g_IfElseSeenStack_mibo.push_back(0);
        g_IfConstantStack_mibo.push_back(0);
    }
    void Body(const std::string& operand) { g_InstructionStack->AddInstruction("LDC", operand); }
    void Run(const std::string& keyword) { g_StatementMap_mibo.Find(keyword)->Generate(keyword); }
    int ErrorOf(const std::string& keyword) {
        try {
            Run(keyword);
        } catch (const CCompilerexception& e) {
            return e.m_ErrorNumber;
        }
        return 0;
    }
    // The main output, then each side buffer behind a "|".
    Lines Written() {
        g_InstructionStack->FlushInstructions();
        Lines all = main;
        for (const auto& buffer : g_SideBuffers) {
            all.push_back("|");
            all.insert(all.end(), buffer->begin(), buffer->end());
        }
        return all;
    }
    bool StacksEmpty() const {
        return g_IfLabelStack_mibo.empty() && g_IfReturnBufferStack_mibo.empty() &&
               g_IfElseSeenStack_mibo.empty() && g_IfConstantStack_mibo.empty();
    }

    Lines main;
};

TEST_F(MiboBlocks, OrdinaryIfWithoutElse) {
    OrdinaryIf("A");
    Body("01");
    Run("ENDIF");
    Body("02");
    EXPECT_EQ(Written(), (Lines{"JE MAATHEN", "MAAEND:", "LDC 02", "|", "MAATHEN:", "LDC 01", "JMP MAAEND"}));
    EXPECT_TRUE(StacksEmpty());
}

TEST_F(MiboBlocks, OrdinaryIfWithElse) {
    OrdinaryIf("A");
    Body("01");
    Run("ELSE");
    Body("02");
    Run("ENDIF");
    EXPECT_EQ(Written(), (Lines{"JE MAATHEN", "LDC 02", "MAAEND:", "|", "MAATHEN:", "LDC 01", "JMP MAAEND"}));
    EXPECT_TRUE(StacksEmpty());
}

TEST_F(MiboBlocks, NestedIfsEachGetABufferOfTheirOwn) {
    OrdinaryIf("A");
    OrdinaryIf("B");
    Body("01");
    Run("ELSE");
    Body("02");
    Run("ENDIF");
    Run("ENDIF");
    // A jump right behind a label gets its spacing NOP.
    EXPECT_EQ(Written(), (Lines{"JE MAATHEN", "MAAEND:", "|", "MAATHEN:", "NOP", "JE MABTHEN", "LDC 02",
                                "MABEND:", "NOP", "JMP MAAEND", "|", "MABTHEN:", "LDC 01", "JMP MABEND"}));
    EXPECT_TRUE(StacksEmpty());
}

TEST_F(MiboBlocks, ConstantIfsSwitchOnlyTheSkipFlag) {
    // True: the ELSE branch is suppressed, ENDIF compiles on.
    g_IfConstantStack_mibo = {-3};
    Run("ELSE");
    EXPECT_EQ(g_SkipCodeGeneration_mibo, 1);
    Run("ENDIF");
    EXPECT_EQ(g_SkipCodeGeneration_mibo, 0);
    // False: the ELSE branch is compiled.
    g_IfConstantStack_mibo = {-2};
    g_SkipCodeGeneration_mibo = 1;
    Run("ELSE");
    EXPECT_EQ(g_SkipCodeGeneration_mibo, 0);
    Run("ENDIF");
    g_IfConstantStack_mibo = {-2};
    g_SkipCodeGeneration_mibo = 1;
    Run("ENDIF");
    EXPECT_EQ(g_SkipCodeGeneration_mibo, 0);
    // Met in a suppressed branch: the flag stays for the outer IF.
    g_IfConstantStack_mibo = {-2, -10};
    g_SkipCodeGeneration_mibo = 1;
    Run("ELSE");
    Run("ENDIF");
    EXPECT_EQ(g_SkipCodeGeneration_mibo, 1);
    EXPECT_EQ(g_IfConstantStack_mibo, (std::vector<int>{-2}));
    EXPECT_EQ(Written(), Lines{});
}

TEST_F(MiboBlocks, Errors) {
    struct Case {
        std::vector<int> constants;
        int skip;
        const char* keyword;
        int error;
    };
    const Case cases[] = {
        {{}, 0, "ELSE", 24},  {{}, 0, "ENDIF", 24},   {{-2}, 0, "ELSE", 1},
        {{-3}, 1, "ELSE", 1}, {{-10}, 0, "ENDIF", 1}, {{-5}, 0, "ELSE", 1},
        {{0}, 1, "ENDIF", 1}, {{0}, 0, "ELSE", 25},   {{0}, 0, "ENDIF", 24},
    };
    for (const Case& c : cases) {
        g_IfConstantStack_mibo = c.constants;
        g_SkipCodeGeneration_mibo = c.skip;
        EXPECT_EQ(ErrorOf(c.keyword), c.error) << c.keyword << " after " << c.constants.size() << " entries";
    }
    // A second ELSE of one IF.
    ResetCompilerState_mibo();
    SetUp();
    OrdinaryIf("A");
    Run("ELSE");
    EXPECT_EQ(ErrorOf("ELSE"), 25);
}

TEST_F(MiboBlocks, DoOpensALoopHead) {
    Run("DO");
    Run("DO");
    g_SkipCodeGeneration_mibo = 1;
    Run("DO");
    EXPECT_EQ(g_DoLabelStack_mibo, (std::vector<std::string>{"MA_1_SPRUNGINTERN0", "MA_1_SPRUNGINTERN1"}));
    EXPECT_EQ(Written(), (Lines{"MA_1_SPRUNGINTERN0:", "MA_1_SPRUNGINTERN1:"}));
}

} // namespace
