// Constant texts, data types, temporaries and the software stacks.
#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"
#include "tiger/state.h"

#include "compile_error.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks the helpers below the expression compiler: constant texts, data types of symbols,
// temporaries and the push and pop code of the two software stacks. Most of them work on global
// state, such as the variable map, the expression state and the stack counters, so the compiler
// state is reset before and after a test. Within a test that state carries on from one check to
// the next, which makes the order of the calls part of what is tested.
class TigerExpr : public ::testing::Test {
protected:
    void SetUp() override { ResetCompilerState_tiger(); }
    void TearDown() override { ResetCompilerState_tiger(); }
};

TEST_F(TigerExpr, ConstantTexts) {
    struct Case {
        const char* literal;
        int type;
        const char* text; // nullptr: the error
        int error;
    };
    // Integer texts are hex digits behind a leading 0, so 10 becomes 0a and -5 its two's
    // complement. Type 7 has two words: a power of two as a 32-bit float, then the sign in the top
    // bit and a 31-bit fraction. 3.0 is 2 * (1 + 0x40000000 / 2^31), hence 040000000 and
    // 040000000. Type 8 puts the high word first.
    const Case cases[] = {
        {"10", 3, "0a", 0},
        {"0FFH", 3, "0ff", 0},
        {"101B", 3, "05", 0},
        {"1.5", 3, "1.5", 0},
        {"-5", 3, "0fffffffb", 0},
        {"0", 3, "00", 0},
        {"-2147483648", 3, "080000000", 0},
        {"2147483648", 3, "080000000", 0},
        {"2147483649", 3, nullptr, 6},
        {"12H3", 3, nullptr, 8},
        {"1B1", 3, nullptr, 8},
        {"12X", 3, nullptr, 8},
        {"1.0", 5, "03f800000", 0},
        {"0", 5, "00", 0},
        {"0", 7, "00\t00", 0},
        {"2.0", 7, "040000000\t00", 0},
        {"3.0", 7, "040000000\t040000000", 0},
        {"4.0", 7, "040800000\t00", 0},
        {"-2.0", 7, "040000000\t080000000", 0},
        {"0FFFFFFFFH", 7, "03f800000\t080000000", 0}, // -1
        {"1E39", 7, nullptr, 99},
        {"1.5H", 7, nullptr, 1},
        {"255", 8, "0\t00ff", 0},
    };
    for (const Case& c : cases) {
        // A row without a text expects the error number instead. 2147483648 still fits as
        // 080000000, while one more gives error 6.
        if (c.text) {
            EXPECT_EQ(FormatConstant_tiger(c.literal, c.type), c.text) << c.literal << " type " << c.type;
        } else {
            EXPECT_EQ(ErrorOf([&] { FormatConstant_tiger(c.literal, c.type); }), c.error) << c.literal;
        }
    }
}

TEST_F(TigerExpr, ExtendedFloatTextsReadBackAndConvert) {
    // These values are exact both in the six decimals of std::to_string and in binary, so the
    // round trip can be compared without a tolerance.
    for (double v : {2.0, 3.0, -2.0, 0.0, 1.5, -0.375})
        EXPECT_EQ(ParseConstantText_tiger(FormatConstant_tiger(std::to_string(v), 7)), v) << v;
    EXPECT_EQ(ParseConstantText_tiger("00\t00H"), 0.0);
    // The 31-bit fraction is rounded to nearest: 1/3 carries up.
    EXPECT_EQ(FormatConstant_tiger("0.3333333333333333", 7), "03e800000\t02aaaaaab");
    // The target type comes before the source type: this turns a type 5 text into type 7.
    EXPECT_EQ(ConvertConstantType_tiger("03f800000", 7, 5), "03f800000\t00");
    // 0fffffffb is -5: the first word is 4.0, and 0a0000000 holds the sign bit plus 0x20000000, a
    // quarter of 2^31, so 4 * 1.25 with a minus.
    EXPECT_EQ(ConvertConstantType_tiger("0fffffffb", 7, 3), "040800000\t0a0000000");
    EXPECT_EQ(ConvertConstantType_tiger("0a", 3, 3), "0a");
    EXPECT_EQ(ErrorOf([] { ConvertConstantType_tiger("0a", 3, 10); }), 9);
    EXPECT_EQ(ConstantTextToInteger_tiger("0fffffffb", 3), -5);
    EXPECT_EQ(ConstantTextToInteger_tiger(FormatConstant_tiger("2.5", 7), 7), 2);
    EXPECT_EQ(ConstantTextToInteger_tiger("07f800000", 5), INT32_MAX); // infinity stays defined
    EXPECT_EQ(ErrorOf([] { ConstantTextToInteger_tiger("0a", 10); }), 9);
}

TEST_F(TigerExpr, TypesOfSymbolsAndCombinations) {
    g_VariableMap_tiger["DATA[3]"] = "@SGD@E@DATA[3]";
    g_VariableMap_tiger["A"] = "@ILA@EA";
    // An index changes the type: S[3] is an element of type 3, the bare S is 10. DATA[3] is itself
    // a declared name, so it also gives 10 and only a second index reaches an element.
    const std::pair<const char*, int> symbols[] = {
        {"@JLN@2X", 3},         {"@KLN@2@@TempFloat1", 5}, {"@FLN@2Y", 7},  {"@HLN@2Z", 8},
        {"@DLN@2D", 6},         {"@SLA@ES[3]", 3},         {"@SLA@ES", 10}, {"@JGD@2@DATA[3][1]", 3},
        {"@JGD@2@DATA[3]", 10},
    };
    for (auto [symbol, type] : symbols)
        EXPECT_EQ(GetSymbolDataType_tiger(symbol), type) << symbol;
    // Unknown type letters and a text too short to hold one give the same error.
    for (const char* bad : {"@ELN@2X", "@MLN@2X", "@1LN@2X", "@"})
        EXPECT_EQ(ErrorOf([&] { GetSymbolDataType_tiger(bad); }), 9) << bad;
    // Only DATA[3] is in the map, so the lookup of DATA[4] fails with its own error, 16.
    EXPECT_EQ(ErrorOf([] { GetSymbolDataType_tiger("@JGD@2@DATA[4]"); }), 16);
    EXPECT_EQ(GetVariableDataType_tiger("A[I]"), 3);
    EXPECT_EQ(ErrorOf([] { GetVariableDataType_tiger("B"); }), 10);

    // The order of the operands matters for type 10: it is accepted on the left of a 3 but refused
    // on the right.
    EXPECT_EQ(ErrorOf([] { CombineDataTypes_tiger(3, 10); }), 1);
    EXPECT_EQ(CombineDataTypes_tiger(10, 3), 10);
    // Type 5 wins over 8 from either side.
    EXPECT_EQ(CombineDataTypes_tiger(5, 8), 5);
    EXPECT_EQ(CombineDataTypes_tiger(8, 5), 5);
    EXPECT_EQ(CombineDataTypes_tiger(7, 6), 6);
    EXPECT_EQ(CombineDataTypes_tiger(2, 2), 2);
    EXPECT_EQ(CombineDataTypes_tiger(1, 8), 8);
    EXPECT_EQ(ErrorOf([] { CombineDataTypes_tiger(2, 3); }), 1);

    EXPECT_TRUE(IsPlainNumericConstant_tiger("  0FFH"));
    EXPECT_TRUE(IsPlainNumericConstant_tiger("1E5"));
    // A sign, a leading point, a leading letter and an empty text all rule out a plain constant.
    for (const char* no : {"-5", ".5", "X1", ""})
        EXPECT_FALSE(IsPlainNumericConstant_tiger(no)) << no;
}

TEST_F(TigerExpr, MemoryClassesRegisterVariablesAndDataNumbers) {
    // Blanks do not matter, even inside the name, but the INIT: prefix does: without it the result
    // is -1.
    EXPECT_EQ(GetMemoryClass_tiger("INIT:AT DM_LOCAL"), 2);
    EXPECT_EQ(GetMemoryClass_tiger("INIT: AT DM _ LOCAL"), 2);
    EXPECT_EQ(GetMemoryClass_tiger("AT DM_LOCAL"), -1);
    EXPECT_EQ(GetMemoryClass_tiger("INIT: AT DRAM"), -1);
    // The second letter decides: R marks a register variable, G does not.
    EXPECT_EQ(IsRegisterVariable_tiger("@IRN@2@X"), 1);
    EXPECT_EQ(IsRegisterVariable_tiger("@IGN@2@X"), 0);
    g_VariableMap_tiger["R"] = "@IRN@2R";
    EXPECT_EQ(IsRegisterVariable_tiger("R[I]"), 1);
    int flag = 0;
    // The brackets come off only when the callback accepts the inner name. Otherwise the text is
    // returned unchanged and the flag is set back to 0, which the second call shows by starting
    // from 1.
    EXPECT_EQ(GetArrayBaseName_tiger("[R]", &flag, IsRegisterVariable_tiger), "R");
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(GetArrayBaseName_tiger("[Q]", &flag, IsRegisterVariable_tiger), "[Q]");
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(IsDataStructNumberFree_tiger(3), 1);
    // Entries are counted from 1, so with a count of 1 the used slot is index 1.
    g_DataStructTable_tiger[1].number = 3;
    g_DataStructCount_tiger = 1;
    EXPECT_EQ(IsDataStructNumberFree_tiger(3), 0);
}

// A statement asks about its target several times; each change of the map,
// however it is made, is seen by the next question.
TEST_F(TigerExpr, TypesAndRegisterBindingsFollowTheVariableMap) {
    struct Step {
        std::function<void()> change;
        int type, isRegister; // type -1: undeclared (error 10)
    };
    // The steps build on one another and change the map in different ways: by key, by assigning a
    // whole map, by SetAll and by clear. An answer kept from the first step would still report 3
    // where the second expects 7. The third also adds W as a register variable, which must not
    // affect V.
    const Step steps[] = {
        {[] { g_VariableMap_tiger["V"] = "@ILN@2V"; }, 3, 0},
        {[] { g_VariableMap_tiger["V"] = "@FRN@2V"; }, 7, 1},
        {[] {
             g_VariableMap_tiger = {{"V", "@HLN@2V"}, {"W", "@IRN@2W"}};
         },
         8, 0},
        {[] {
             g_VariableMap_tiger.SetAll({{"V", "@KRN@2V"}});
         },
         5, 1},
        {[] { g_VariableMap_tiger.clear(); }, -1, 0},
        {[] { g_VariableMap_tiger["V"] = "@JLN@2V"; }, 3, 0},
    };
    int at = 0;
    for (const Step& step : steps) {
        step.change();
        // The second pass repeats the questions on an unchanged map and must get the same answers.
        for (int twice = 0; twice < 2; ++twice) {
            if (step.type < 0)
                EXPECT_EQ(ErrorOf([] { GetVariableDataType_tiger("V"); }), 10) << "step " << at;
            else
                EXPECT_EQ(GetVariableDataType_tiger("V"), step.type) << "step " << at;
            // An undeclared name is an error for the type question but simply 0 for this one.
            EXPECT_EQ(IsRegisterVariable_tiger("V"), step.isRegister) << "step " << at;
            EXPECT_EQ(IsRegisterVariable_tiger("V[2]"), step.isRegister) << "step " << at;
        }
        ++at;
    }
}

TEST_F(TigerExpr, TemporariesAreDeclaredOncePerBuild) {
    std::string declarations;
    EXPECT_EQ(NewIntTemporary_tiger(declarations), "@ILN@2@@TempInt1");
    EXPECT_EQ(declarations, "@ILN@2@@TempInt1;\n.V_ALLIGN(4,2);;\n");
    EXPECT_EQ(g_VariableMap_tiger["@TempInt1"], "@ILN@2@@TempInt1");
    EXPECT_EQ(NewIntTemporary_tiger(declarations), "@ILN@2@@TempInt2");
    // Floats have a numbering of their own, so the first is 1 although two integers exist.
    EXPECT_EQ(NewFloatTemporary_tiger(declarations), "@KLN@2@@TempFloat1");
    // This frees the names but keeps the record of what was declared: TempInt1 is handed out again
    // and no declaration text is added.
    ResetTemporariesInUse_tiger();
    const std::string before = declarations;
    EXPECT_EQ(NewIntTemporary_tiger(declarations), "@ILN@2@@TempInt1");
    EXPECT_EQ(declarations, before);
    g_BuildingLibrary_tiger = 1;
    // A fresh state forgets the earlier declarations. Without it TempInt1 would be reused silently
    // and the library form, with S in place of L and 2, would not be written.
    g_ExprState_tiger = TigerExprState{};
    declarations.clear();
    EXPECT_EQ(NewFloat40Temporary_tiger(declarations), "@FSN@2@@TempFloat401");
    EXPECT_EQ(declarations, "@FSN@2@@TempFloat401;\n.V_ALLIGN(4,S);;\n");
    EXPECT_EQ(NewIntTemporary_tiger(declarations), "@ISN@2@@TempInt1");
    EXPECT_NE(declarations.find("@ISN@2@@TempInt1;\n.V_ALLIGN(4,S);;\n"), std::string::npos);
}

TEST_F(TigerExpr, StackPushesCountTheDepthTheyReach) {
    // Stack 2 runs on J30 and stack 1 on K30. The pointer moves by 4 whatever the size; sizes 2
    // and 4 show only in the L and Q prefixes.
    EXPECT_EQ(EmitPush_tiger("CJMP", 1, 2), "[J30 += 4] = CJMP;;\n");
    EXPECT_EQ(EmitPop_tiger("CJMP", 1, 2), "CJMP = [J30+ -4];;\nJ30=J30 + -4;;\n");
    // Depth falls back with the pop, usage does not.
    EXPECT_EQ(g_Stack2Usage_tiger, 4);
    EXPECT_EQ(g_Stack2Depth_tiger, 0);
    EXPECT_EQ(EmitPush_tiger("XR1:0", 2, 1), "L[K30 += 4] = XR1:0;;\n");
    EmitPush_tiger("XR3:0", 4, 1);
    EXPECT_EQ(EmitPop_tiger("XR3:0", 4, 1), "XR3:0 = Q[K30+ -4];;\nK30=K30 + -4;;\n");
    EmitPush_tiger("XR3:0", 4, 1);
    EmitPush_tiger("XR3:0", 4, 1);
    EXPECT_EQ(g_Stack1Depth_tiger, 12);
    // Usage adds up the depth after each push and is not a maximum: 4, then 8, back to 4 by the
    // pop, then 8 and 12 make 32.
    EXPECT_EQ(g_Stack1Usage_tiger, 4 + 8 + 8 + 12);
    // A size of 3 and a stack number of 0 are both refused with error 1.
    EXPECT_EQ(ErrorOf([] { EmitPush_tiger("XR0", 3, 1); }), 1);
    EXPECT_EQ(ErrorOf([] { EmitPush_tiger("XR0", 1, 0); }), 1);
    // A pop without its push is a generator fault, not a negative depth.
    ResetStackDepth_tiger();
    EXPECT_EQ(ErrorOf([] { EmitPop_tiger("XR0", 1, 2); }), 1);
    // The refused pop must leave the depth at 0.
    EXPECT_EQ(g_Stack2Depth_tiger, 0);
}

} // namespace
