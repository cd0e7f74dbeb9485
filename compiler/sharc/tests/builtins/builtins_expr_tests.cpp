// Built-ins whose arguments go through the expression compiler.
#include "sharc/tests/builtins/builtins_fixture.h"

namespace {

class BuiltinsWithExpressions : public BuiltinsFixture {
protected:
    void Prepare(int processor) override {
        BuiltinsFixture::Prepare(processor);
        g_VariableMap["X"] = "@IGN@LD@X";
        g_VariableMap["Y"] = "@KGN@LD@Y";
        g_VariableMap["ADR"] = "@IGN@LD@ADR";
    }
};

TEST_F(BuiltinsWithExpressions, ConstantArgumentsFold) {
    struct Case {
        const char* call;
        const char* dest;
        const char* text;
    } cases[] = {
        {"SIN(0.0)", "F2", "F2 = 00;\n"},
        {"COS(0.0)", "F2", "F2 = 03f800000;\n"},
        {"EXP(0.0)", "F2", "F2 = 03f800000;\n"},
        {"LOG(100.0)", "F2", "F2 = 040000000;\n"},
        {"LN(1.0)", "F2", "F2 = 00;\n"},
        {"ARCSIN(1.0)", "F2", "F2 = 03fc90fdb;\n"},
        {"ARCCOS(-1.0)", "F2", "F2 = 040490fdb;\n"},
        {"ARCTAN(1.0)", "F2", "F2 = 03f490fdb;\n"},
        {"EXP(100.0)", "F2", "F2 = 07f800000;\n"},
        {"SQRT(4.0)", "F2", "F2 = 040000000;\n"},
        {"SQRT(0.0)", "F2", "F2 = 00;\n"},
        {"SHIFT_LEFT(1,31)", "R3", "R3 = 080000000;\n"},
        {"SHIFT_LEFT(1,4)", "R3", "R3 = 010;\n"},
        {"SHIFT_RIGHT(100H,8)", "R3", "R3 = 01;\n"},
        {"SHIFT_RIGHT(0FFH,4)", "R3", "R3 = 0f;\n"},
        {"SHIFT_LEFT(1,0)", "R3", "R3 = 01;\n"},
        // Every bit moves out at 32 either way, as LSHIFT does.
        {"SHIFT_RIGHT(0FFH,32)", "R3", "R3 = 00;\n"},
        {"SHIFT_LEFT(0FFH,32)", "R3", "R3 = 00;\n"},
        {"SHIFT_LEFT(0FFH,-32)", "R3", "R3 = 00;\n"},
        {"SHIFT_RIGHT(0FFH,-32)", "R3", "R3 = 00;\n"},
        {"SHIFT_RIGHT(80000000H,31)", "R3", "R3 = 01;\n"},
        {"SHIFT_LEFT(80000000H,-31)", "R3", "R3 = 01;\n"},
        {"NOT(5)", "R3", "R3 = 0fffffffa;\n"},
        {"NOT(0)", "R3", "R3 = 0ffffffff;\n"},
        {"NOT(0FFFFFFFFH)", "R3", "R3 = 00;\n"},
        {"ABS(2.5)", "F3", "F3 = 040200000;\n"},
        {"ABS(2.0)", "F3", "F3 = 040000000;\n"},
        {"ABSF(2.0)", "F3", "F3 = 040000000;\n"},
        {"ABSI(5)", "R3", "R3 = 05;\n"},
        {"ABSI(0)", "R3", "R3 = 00;\n"},
        {"ABSI(7FFFFFFFH)", "R3", "R3 = 07fffffff;\n"},
    };
    for (const Case& c : cases) {
        ResetRegisterPool_adsp();
        EXPECT_EQ(Gen(c.call, c.dest), c.text) << c.call;
    }
}

TEST_F(BuiltinsWithExpressions, ConstantsOutsideTheDomain) {
    struct Case {
        const char* call;
        int error;
    } cases[] = {{"LN(0.0)", 99},    {"LOG(-1.0)", 99}, {"ARCSIN(1.5)", 99}, {"ARCCOS(-2.0)", 99},
                 {"SQRT(-1.0)", 99}, {"ABS(2)", 58},    {"ABS(X)", 58}};
    for (const Case& c : cases) {
        ResetRegisterPool_adsp();
        EXPECT_EQ(ErrorOf(c.call, "F2"), c.error) << c.call;
    }
    g_ExprState_adsp.debugMode = 1;
    EXPECT_EQ(ErrorOf("SQRT(-1.0)", "F2"), 99);
}

TEST_F(BuiltinsWithExpressions, RuntimeCallsProtectTheSaveList) {
    std::string text = Gen("SIN(Y)", "F2");
    size_t call = text.find("L3 = 0;\nM13 = 2;\nI13 = PC;\nJUMP @CALL_ADDRESS@10;\nF2 = F15;\n");
    ASSERT_NE(call, std::string::npos) << text;
    EXPECT_EQ(text.find(",I0 )"), std::string::npos) << "nothing live, nothing saved:\n" << text;
    for (int slot = 0; slot < kRegisterSlots_adsp; ++slot)
        EXPECT_EQ(g_RegisterInUse_adsp[slot], 0) << slot;

    // A live R3 is saved through a temporary after the argument and restored after the copy.
    Prepare(21062);
    MarkRegisterInUse_adsp("R3");
    text = Gen("SIN(Y)", "F2");
    size_t save = text.find(" ;\nDM( M0 ,I0 ) = R3 ;\n");
    size_t restore = text.find("R3 = DM( M0 , I0 ) ;\n");
    ASSERT_NE(save, std::string::npos) << text;
    ASSERT_NE(restore, std::string::npos) << text;
    EXPECT_LT(save, text.find("JUMP @CALL_ADDRESS@10;"));
    EXPECT_GT(restore, text.find("F2 = F15;"));
    EXPECT_FALSE(IsRegisterFree_adsp("R3"));

    // The destination's own data register is neither saved nor freed.
    Prepare(21062);
    MarkRegisterInUse_adsp("R15");
    text = Gen("COS(Y)", "F15");
    EXPECT_NE(text.find("F15 = F15;\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("= R15 ;"), std::string::npos) << text;
    EXPECT_FALSE(IsRegisterFree_adsp("R15"));
}

TEST_F(BuiltinsWithExpressions, SqrtTestsItsArgumentInDebugMode) {
    std::string plain = Gen("SQRT(Y)", "F2");
    EXPECT_EQ(plain.find("MASPRUNGINTERN"), std::string::npos);
    EXPECT_NE(plain.find("M13 = 2;\nI13 = PC;\nJUMP @CALL_ADDRESS@12;\nF2 = F0;\n"), std::string::npos)
        << plain;
    Prepare(21062);
    g_ExprState_adsp.debugMode = 1;
    std::string checked = Gen("SQRT(Y)", "F2");
    EXPECT_NE(checked.find("F1 = 0 ;\nCOMP( F0 , F1) ;\nIF GE JUMPR(PC , MASPRUNGINTERN0 ) ;\nR0 = 2 ;\n"
                           "DM(@IGN@LD@PROZESS_FEHLER)  = R0 ;\nF0 = 0 ;\nJUMPR(PC , MASPRUNGINTERN1 ) ;\n"
                           "MASPRUNGINTERN0: ;\nM13 = 2;\nI13 = PC;\nJUMP @CALL_ADDRESS@12;\n"
                           "MASPRUNGINTERN1: ;\nF2 = F0;\n"),
              std::string::npos)
        << checked;
}

TEST_F(BuiltinsWithExpressions, DacClampsWritesAndStarts) {
    std::string text = Gen("DAC(3,X)", "R2");
    size_t tail = text.find("R0 = 0FFF;\nR2 = MIN( R2 , R0 );\nR0 = 0;\nR2 = MAX( R2 , R0 );\n"
                            "DM( 20400070 ) = R2;\nR0 = 3;\nDM( 20400010 ) = R0;\n");
    ASSERT_NE(tail, std::string::npos) << text;
    EXPECT_EQ(tail + std::string("R0 = 0FFF;\nR2 = MIN( R2 , R0 );\nR0 = 0;\nR2 = MAX( R2 , R0 );\n"
                                 "DM( 20400070 ) = R2;\nR0 = 3;\nDM( 20400010 ) = R0;\n")
                         .size(),
              text.size());
    Prepare(21062);
    g_System16Bit = 1;
    text = Gen("DAC(1,X)", "R2");
    EXPECT_NE(text.find("R0 = 0FFFF;\n"), std::string::npos);
    EXPECT_NE(text.find("R0 = 01B;\nDM( 20400010 ) = R0;\n"), std::string::npos);
}

TEST_F(BuiltinsWithExpressions, ComputedDacChannelOnlyReachesConverterRegisters) {
    // base + 10H * channel: channel 7 would be the digital input register.
    std::string text = Gen("DAC(X,Y)", "R2");
    EXPECT_NE(text.find("R0 = LSHIFT R0 BY 4;\nR1 = 20400040;\nR0 = R0 + R1;\nI0 = R0;\nDM( 0,I0 ) = R2;\n"),
              std::string::npos)
        << text;
    size_t low = text.find("IF LT JUMPR(PC , MASPRUNGINTERN0 ) ;");
    size_t high = text.find("R1 = 6;\nCOMP( R0 , R1 );\nIF GT JUMPR(PC , MASPRUNGINTERN0 ) ;");
    size_t write = text.find("DM( 0,I0 ) = R2;\nMASPRUNGINTERN0: ;\n");
    ASSERT_NE(low, std::string::npos) << text;
    ASSERT_NE(high, std::string::npos) << text;
    ASSERT_NE(write, std::string::npos) << text;
    EXPECT_LT(high, write);
    EXPECT_NE(text.find("DM( 20400010 ) = R0;"), std::string::npos) << "the start register is still written";
}

TEST_F(BuiltinsWithExpressions, PeekReadsThroughAnIndexRegister) {
    std::string direct = Gen("PEEK(ADR)", "R2");
    EXPECT_NE(direct.find("R2 = DM( 0 , I0 );\n"), std::string::npos) << direct;
    std::string viaData = Gen("PEEK(ADR+1)", "R2");
    EXPECT_NE(viaData.find("I0 = R2;\nR2 = DM( 0 , I0 );\n"), std::string::npos) << viaData;
    std::string offset = Gen("PEEK_OFFSET_INT(ADR,3)", "R2");
    EXPECT_NE(offset.find("R2 = DM( 03 , I0 ) ;\n"), std::string::npos) << offset;
}

TEST_F(BuiltinsWithExpressions, CountersAndCasts) {
    std::string co4 = Gen("CO4_READ(X)", "R2");
    EXPECT_NE(co4.find("R2 = R2 + 1 ;\nDM( 204000F0 ) = R2;\nR2 = DM( 204000D0 );\n"), std::string::npos)
        << co4;
    std::string vr6 = Gen("VR6_READ(X)", "R2");
    EXPECT_NE(vr6.find("R0 = 0;\nR2 = R2 - 1 ;\nR0 = BSET R0 BY R2;\nDM( 20400024 ) = R0;\nR0 = 20;\n"
                       "R2 = R2 * R0(SSI) ;\nR0 = 20400044 ;\nR2 = R2 + R0;\nI0 = R2;\nR2 = DM(I0 , 10 );\n"
                       "R0 = DM(I0 , 0 );\nR2 = R2 OR LSHIFT R0 BY 10 ;\n"),
              std::string::npos)
        << vr6;
    std::string latched = Gen("VR6_READLATCH(X)", "R2");
    EXPECT_EQ(latched.find("BSET"), std::string::npos);
    std::string cast = Gen("CAST_LONGTOFLOAT(5)", "F2");
    EXPECT_NE(cast.find("R2 = R2;\n"), std::string::npos) << cast;
}

} // namespace
