#include "mibo/tests/support/emit_fixture.h"

#include "compile_error.h"
#include "mibo/expr/symbols.h"
#include "mibo/front/front_state.h"

#include <functional>

namespace {

int ErrorNumberOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CCompilerexception& e) {
        return e.m_ErrorNumber;
    }
    return 0;
}

} // namespace

class SymbolsTest : public EmitFixture_mibo {};

TEST_F(SymbolsTest, ReadsSignedConstants) {
    struct Row {
        const char* text;
        int32_t value;
    };
    for (const Row& row :
         {Row{"0A", 10}, Row{"-0A", -10}, Row{"80000000", INT32_MIN}, Row{"-80000000", INT32_MIN},
          Row{"0ffffffff", -1}, Row{"012x", 0x12}, Row{"07fffffff", INT32_MAX}})
        EXPECT_EQ(ParseSignedConstant(row.text, 3), row.value) << row.text;
    EXPECT_EQ(ErrorNumberOf([] { ParseSignedConstant("01", 4); }), 9);
}

TEST_F(SymbolsTest, GivesTheIntegerTypeCode) {
    g_VariableMap_mibo["X"] = "@IGA@2@X";
    g_VariableMap_mibo["P"] = "@IRN@2@P";
    g_VariableMap_mibo["K"] = "@KGN@2@K";
    g_VariableMap_mibo["DATA[3]"] = "@IGD@2@DATA[3]";
    struct Row {
        const char* name;
        int code, error;
    };
    for (const Row& row : {Row{"@IGN@2@GLOBALDELAY", 3, 0}, Row{"@JGN@2@A", 3, 0}, Row{"@LGN@2@A", 3, 0},
                           Row{"@KGN@2@A", 0, 9}, Row{"@JGD@2@DATA[3]", 3, 0}, Row{"@JGD@2@DATA[4]", 0, 16},
                           Row{"[@IRN@2@P]", 3, 0}, Row{"", 0, 9}}) {
        int code = 0;
        EXPECT_EQ(ErrorNumberOf([&] { code = GetDataTypeCode_mibo(row.name); }), row.error) << row.name;
        if (!row.error) {
            EXPECT_EQ(code, row.code) << row.name;
        }
    }
    for (const Row& row : {Row{"X", 3, 0}, Row{"X[I+1]", 3, 0}, Row{"Q", 0, 10}, Row{"K", 0, 9}}) {
        int code = 0;
        EXPECT_EQ(ErrorNumberOf([&] { code = GetVariableDataType_mibo(row.name); }), row.error) << row.name;
        if (!row.error) {
            EXPECT_EQ(code, row.code) << row.name;
        }
    }
}

TEST_F(SymbolsTest, HandsOutTemporariesPerStatement) {
    g_CurrentProcessDigit = 1;
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(NewTempIntVariable_mibo(), "@ILN@2_1_@@TempInt" + std::to_string(n));
    EXPECT_EQ(
        out, (std::vector<std::string>{"@ILN@2_1_@@TempInt1", "@ILN@2_1_@@TempInt2", "@ILN@2_1_@@TempInt3"}));
    EXPECT_EQ(g_VariableMap_mibo["@TempInt2"], "@ILN@2_1_@@TempInt2");

    // The next statement reuses them and declares only what it needs more.
    g_IntTempsInUse_mibo = 0;
    EXPECT_EQ(NewTempIntVariable_mibo(), "@ILN@2_1_@@TempInt1");
    g_StackLocalsMode = 1;
    EXPECT_EQ(NewTempIntVariable_mibo(), "@ISN@2_1_@@TempInt2");
    NewTempIntVariable_mibo();
    EXPECT_EQ(NewTempIntVariable_mibo(), "@ISN@2_1_@@TempInt4");
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(out.back(), "@ISN@2_1_@@TempInt4");
}

TEST_F(SymbolsTest, NumbersInternalLabelsPerCompile) {
    g_CurrentProcessDigit = 1;
    EXPECT_EQ(NewInternalJumpLabel_mibo(), "MA_1_SPRUNGINTERN0");
    EXPECT_EQ(NewInternalJumpLabel_mibo(), "MA_1_SPRUNGINTERN1");
    EXPECT_EQ(NewInternalJumpLabel_mibo(), "MA_1_SPRUNGINTERN2");
    ResetCompilerState_mibo();
    g_CurrentProcessDigit = 1;
    EXPECT_EQ(NewInternalJumpLabel_mibo(), "MA_1_SPRUNGINTERN0");
}

TEST_F(SymbolsTest, TellsReferencesAndFreeDataNumbers) {
    g_VariableMap_mibo["P"] = "@IRN@2@P";
    g_VariableMap_mibo["Q"] = "@IGN@2@Q";
    struct Row {
        const char* text;
        int answer;
        const char* after;
    };
    for (const Row& row : {Row{"[P]", 1, "P"}, Row{"[5]", 0, "[5]"}, Row{"[Q]", 0, "[Q]"}, Row{"P", 1, "P"},
                           Row{"P[3]", 1, "P[3]"}, Row{"@IRN@2@X", 1, "@IRN@2@X"}, Row{"@IRN@2", 0, "@IRN@2"},
                           Row{"Z", 0, "Z"}}) {
        std::string text = row.text;
        EXPECT_EQ(IsReferenceVariable_mibo(text), row.answer) << row.text;
        EXPECT_EQ(text, row.after) << row.text;
    }
    EXPECT_EQ(IsDataNumberFree_mibo(3), 1);
    // Unused record slots are no declared array, whatever number they hold.
    EXPECT_EQ(IsDataNumberFree_mibo(0), 1);
    g_DataStructTable_mibo[1].number = 3;
    g_DataStructCount_mibo = 1;
    EXPECT_EQ(IsDataNumberFree_mibo(3), 0);
    EXPECT_EQ(IsDataNumberFree_mibo(259), 1);
}
