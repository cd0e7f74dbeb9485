// The argument tests of expanded routine calls: errors or no code at all.
#include "mibo/tests/stmt/statement_fixture.h"

#include <gtest/gtest.h>

namespace {

class MiboParameterTests : public StmtFixture_mibo {
protected:
    void SetUp() override {
        StmtFixture_mibo::SetUp();
        g_VariableMap_mibo["D1"] = "@IGD@2@D1";
        g_VariableMap_mibo["T1"] = "@IGT@2@T1";
    }
};

TEST_F(MiboParameterTests, ArgumentsAgainstTheirParameters) {
    struct Row {
        const char* line;
        int error; // 0: passes, emitting nothing
    };
    const Row rows[] = {
        {"AD_TEST_AD_PARA_ARRAY TABLE", 0},
        {"AD_TEST_AD_PARA_ARRAY T", 0},
        {"AD_TEST_AD_PARA_ARRAY DATA[3]", 0},
        {"AD_TEST_AD_PARA_ARRAY 5", 66},
        {"AD_TEST_AD_PARA_ARRAY NOSUCH", 66},
        {"AD_TEST_AD_PARA_ARRAY A+1", 66},
        // A scalar would be indexed by the body beyond its one word.
        {"AD_TEST_AD_PARA_ARRAY A", 66},
        {"AD_TEST_AD_PARA_ARRAY LOCAL", 66},
        {"AD_TEST_AD_PARA_L_VALUE A", 0},
        {"AD_TEST_AD_PARA_L_VALUE TABLE[3]", 0},
        {"AD_TEST_AD_PARA_L_VALUE DATA[3][2]", 0},
        {"AD_TEST_AD_PARA_L_VALUE 5", 65},
        {"AD_TEST_AD_PARA_L_VALUE A+1", 65},
        {"AD_TEST_AD_PARA_L_VALUE NOSUCH", 65},
        {"AD_TEST_AD_PARA_NORMAL A+B*2", 0},
        {"AD_TEST_AD_PARA_NORMAL 5", 0},
        {"AD_TEST_AD_PARA_NORMAL TABLE[I+1]", 0},
        {"AD_TEST_AD_PARA_NORMAL DATA[3][2]", 0},
        {"AD_TEST_AD_PARA_NORMAL @TEXT@1", 67},
        {"AD_TEST_AD_PARA_NORMAL NOSUCH+1", 67},
        {"AD_TEST_AD_PARA_NORMAL DATA[3]", 92},
        {"AD_TEST_AD_PARA_NORMAL D1[3]", 92},
        {"AD_TEST_AD_PARA_NORMAL D1[3][4]", 0},
        {"AD_TEST_AD_PARA_NORMAL D1[3] [4]", 0},
        {"AD_TEST_AD_PARA_NORMAL T1[3]", 92},
        {"AD_TEST_AD_PARA_NORMAL T1[3][4][5]", 0},
        // The three-index form needs both "][".
        {"AD_TEST_AD_PARA_NORMAL T1[3][4]", 92},
        {"AD_TEST_AD_PARA_NORMAL", 11},
    };
    for (const Row& r : rows) {
        Fresh();
        SetUp();
        const Lines_mibo expected = r.error ? Lines_mibo{"error " + std::to_string(r.error)} : Lines_mibo{};
        EXPECT_EQ(Compile({r.line}), expected) << r.line;
    }
}

TEST_F(MiboParameterTests, ARenumberedErrorKeepsItsPlace) {
    try {
        g_StatementMap_mibo.Find("AD_TEST_AD_PARA_L_VALUE")->Generate("AD_TEST_AD_PARA_L_VALUE 5");
        FAIL() << "no error";
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 65);
        EXPECT_EQ(e.m_LineNumber, -1);
    }
}

TEST_F(MiboParameterTests, NoTestInASuppressedBranch) {
    g_SkipCodeGeneration_mibo = 1;
    EXPECT_EQ(Compile({"AD_TEST_AD_PARA_ARRAY 5", "AD_TEST_AD_PARA_L_VALUE 5",
                       "AD_TEST_AD_PARA_NORMAL @TEXT@1", "AD_TEST_AD_PARA_NORMAL T1[3]"}),
              Lines_mibo{});
}

} // namespace
