// DO on the instruction list.
#include "emit/emit_state.h"
#include "front/front.h"
#include "front/front_state.h"
#include "state.h"
#include "stmt/stmt_state.h"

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
    void Run(const std::string& keyword) { g_StatementMap_mibo.Find(keyword)->Generate(keyword); }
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
    Lines main;
};

TEST_F(MiboBlocks, DoOpensALoopHead) {
    Run("DO");
    Run("DO");
    g_SkipCodeGeneration_mibo = 1;
    Run("DO");
    EXPECT_EQ(g_DoLabelStack_mibo, (std::vector<std::string>{"MA_1_SPRUNGINTERN0", "MA_1_SPRUNGINTERN1"}));
    EXPECT_EQ(Written(), (Lines{"MA_1_SPRUNGINTERN0:", "MA_1_SPRUNGINTERN1:"}));
}

} // namespace
