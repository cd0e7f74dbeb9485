#include "sharc/tests/builtins/builtins_fixture.h"
#include "string_literals.h"

namespace {

using Builtins = BuiltinsFixture;

TEST_F(Builtins, TableHoldsTheKeywordsOfEachRegistry) {
    EXPECT_EQ(m_Functions.size(), 57u);
    auto small = CreateFunctionPrototypes_21065(21065);
    EXPECT_EQ(small.size(), 18u);
    for (auto& [keyword, prototype] : small) {
        EXPECT_EQ(prototype->m_Keyword, keyword);
        EXPECT_EQ(prototype->m_ProcessorType, 21065);
    }
    EXPECT_EQ(m_Functions["ABSD"]->GetResultType(), 6);
    EXPECT_EQ(m_Functions["PEEK_OFFSET_FLOAT"]->GetResultType(), 5);
}

TEST_F(Builtins, ArgumentParser) {
    Cftocken_adsp& peek = *m_Functions["PEEK"];
    EXPECT_EQ(peek.ExtractArgument(" 12 )", ')', 1), "");
    EXPECT_EQ(peek.m_Argument1, "12 ");
    EXPECT_EQ(peek.m_ArgumentKind1, 0);
    peek.ParseArguments("PEEK(1,2)");
    EXPECT_EQ(peek.m_Argument1, "1,2");
    EXPECT_EQ(peek.m_ArgumentKind1, 0);
    peek.ParseArguments("PEEK(A(B(1)))");
    EXPECT_EQ(peek.m_Argument1, "A(B(1))");
    Cftocken_adsp& shift = *m_Functions["SHIFT_LEFT"];
    shift.ParseArguments("SHIFT_LEFT(A(1),2)");
    EXPECT_EQ(shift.m_Argument1, "A(1)");
    EXPECT_EQ(shift.m_Argument2, "2");
    struct Kind {
        const char* arg;
        int kind;
    } kinds[] = {{"0FFH", 0}, {"12E3", 0}, {"0AH", 0}, {"-5", 1}, {"A+1", 1}, {"(3)", 1}, {"X", 1}};
    for (const Kind& k : kinds) {
        peek.ParseArguments(std::string("PEEK(") + k.arg + ")");
        EXPECT_EQ(peek.m_ArgumentKind1, k.kind) << k.arg;
    }
    EXPECT_EQ(ErrorOf("PEEK()", "R2"), 8);
    EXPECT_EQ(ErrorOf("SHIFT_LEFT(X)", "R2"), 8);
    EXPECT_EQ(ErrorOf("PEEK(A(1", "R2"), 8);
}

// Generators whose text needs no expression code: the exact text they give.
TEST_F(Builtins, FixedTexts) {
    struct Case {
        int processor;
        int high;
        const char* call;
        const char* dest;
        const char* text;
    } cases[] = {
        {21062, 0, "PEEK(100)", "R2", "R2 = DM( 064 );\n"},
        {21062, 0, "PEEK_OFFSET_INT(10,6)", "R2", "R2 = DM( 010 ) ;\n"},
        {21062, 0, "DIGIN(3)", "R4",
         "R1 = DM( 204000B0 );\nR4 = R4 - R4 ;\nBTST R1 BY 03;\nIF NOT SZ R4 = R4 + 1;\n"},
        {21062, 0, "DIGIN(16)", "R4", "R4 = DM( 204000B0 );\n"},
        {21062, 0, "DIGIN(10H)", "R4", "R4 = DM( 204000B0 );\n"},
        {21062, 0, "DIGIN_WORD()", "R4", "R4 = DM( 204000B0 );\n"},
        {21062, 0, "DIGIN_WORDX(5)", "R4", "R4 = DM( 204000B8 );\n"},
        {21160, 0, "DIGOUT_WORDY()", "R2", "R2 = DM( 208000CC );\n"},
        {21062, 0, "DIGOUT_WORD()", "R2", "R2 = DM( 204000C0 );\n"},
        {21062, 0, "READ_TIMER()", "R4", "R4 = DM( @IGN@LD@TIMER_LOW );\n"},
        {21160, 1, "READ_TIMER()", "R4", "R4 = DM( 208003F0 );\n"},
        {21062, 1, "READTIMER(9)", "R4", "R4 = DM( 204003F0 );\n"},
        {21062, 0, "NWTIME()", "R2", "I0 = dm(@IGN@LD@@PROCESSSTRUKT);\nR2 = DM( 7 , I0 );\n"},
        {21062, 0, "READADC(2)", "R4", "R4 = DM( 20400040 ) ;\n"},
        {21160, 0, "READADC(1)", "R4", "R4 = DM( 20800030 ) ;\n"},
        {21062, 0, "READADC(1.9)", "R4", "R4 = DM( 20400030 ) ;\n"},
        {21062, 0, "READADC(10B)", "R4", "R4 = DM( 20400040 ) ;\n"},
        {21062, 0, "READADCY(1)", "R4", "R4 = DM( 2040003C ) ;\n"},
        {21062, 0, "FIFO_FULL(5)", "R7",
         "R7 = DM(30135 ) ;\nR7 = PASS R7 , I0 = R7;\nIF EQ jumpr(PC,MASPRUNGINTERN0);\nR0 = DM( 3 , I0 );\n"
         "R3 = R3 - R3 , R1 = DM( 4 , I0 );\nR7 = R1 - R0 , R2 = DM( 1 , I0 );\nCOMP( R1 , R0 );\n"
         "IF LT R7 = R2 + R7;\nR7 = MAX( R7 , R3 );\nMASPRUNGINTERN0: ;\n"},
        {21160, 0, "FIFO_EMPTY(5)", "R7",
         "R7 = DM(50135 ) ;\nR7 = PASS R7 , I0 = R7;\nIF EQ jumpr(PC,MASPRUNGINTERN0);\nR0 = DM( 3 , I0 );\n"
         "R2 = R2 - R2 , R1 = DM( 4 , I0 );\nR7 = R0 - R1 , R3 = DM( 1 , I0 );\nR7 = R7 - 1;\n"
         "COMP( R1 , R0 );\nIF GE R7 = R7 + R3 , R0 = DM( 1 , I0 );\nR7 = MAX( R7 , R2 );\nMASPRUNGINTERN0: "
         ";\n"},
        {21062, 0, "FIFO_FULL(10H)", "R7", nullptr}, // checked below for its table word
    };
    for (const Case& c : cases) {
        Prepare(c.processor);
        ResetBuildCounters();
        g_HighPriorityProcess = c.high;
        std::string text = Gen(c.call, c.dest);
        if (c.text)
            EXPECT_EQ(text, c.text) << c.call;
        else
            EXPECT_EQ(text.substr(0, 19), "R7 = DM(30140 ) ;\nR") << c.call;
        for (int slot = 0; slot < kRegisterSlots_adsp; ++slot)
            EXPECT_EQ(g_RegisterInUse_adsp[slot], 0) << c.call << " keeps slot " << slot;
    }
}

TEST_F(Builtins, HighPriorityNwtimeUsesTwoLabels) {
    ResetBuildCounters();
    g_HighPriorityProcess = 1;
    std::string text = Gen("NWTIME()", "R2");
    EXPECT_EQ(text,
              "BIT TST USTAT1 80000000;\nIF TF JUMPR(PC , MASPRUNGINTERN0 ) ;\nR2 = DM( 204003F0 );\n"
              "R0 = TCOUNT;\nR2 = R2 + R0;\nR0 = TPERIOD;\nR2 = R2 - R0;\nJUMPR(PC , MASPRUNGINTERN1 ) ;\n"
              "MASPRUNGINTERN0: ;\nI0 = dm(@IGN@LD@@PROCESSSTRUKT);\nR2 = DM( 7 , I0 );\nR0 = 17;\n"
              "R2 = R2 + R0;\nMASPRUNGINTERN1: ;\n");
    EXPECT_EQ(NewInternalJumpLabel(), "MASPRUNGINTERN2");
}

TEST_F(Builtins, ErrorsCarryTheirNumbers) {
    struct Case {
        int processor;
        const char* call;
        const char* dest;
        int error;
    } cases[] = {
        {21160, "NWTIME()", "R2", 100},
        {21062, "DIGIN(PAR_1)", "R2", 4},
        {21062, "DIGIN(-1)", "R2", 4},
        {21062, "DIGIN(2+1)", "R2", 4},
        {21062, "DIGIN()", "R2", 8},
        {21062, "READADC(0)", "R2", 6},
        {21062, "READADC(3)", "R2", 6},
        {21062, "READADC(PAR_1)", "R2", 6},
        {21062, "GLOBAL_ADR_POINTER(5)", "R2", 5},
        {21062, "GLOBAL_ADR_POINTER(NOWHERE)", "R2", 10},
        {21062, "DAC(0,5)", "R2", 6},
        {21062, "DAC(9,5)", "R2", 6},
        {21062, "DACX(7,5)", "R2", 6},
        {21062, "CAST_LONGTOFLOAT(5)", "R2", 1},
        {21062, "CAST_FLOATTOLONG(5)", "F2", 1},
        {21062, "FIFO_FULL(300)", "R2", 6},
        {21160, "FIFO_EMPTY(0)", "R2", 6},
        {21062, "FIFO_EMPTY(0FFH)", "R2", 6},
    };
    for (const Case& c : cases) {
        Prepare(c.processor);
        EXPECT_EQ(ErrorOf(c.call, c.dest), c.error) << c.call;
    }
}

TEST_F(Builtins, ExhaustedPoolIsErrorOne) {
    for (int r = 0; r < 15; ++r)
        MarkRegisterInUse_adsp("R" + std::to_string(r));
    // One R register left: a bit test needs two although it names one.
    EXPECT_EQ(ErrorOf("DIGIN(3)", "R15"), 1);
    ResetRegisterPool_adsp();
    for (int i = 0; i < 8; ++i)
        MarkRegisterInUse_adsp("I" + std::to_string(i));
    EXPECT_EQ(ErrorOf("FIFO_FULL(5)", "R7"), 1);
}

TEST_F(Builtins, AddressOfVariables) {
    g_VariableMap["X"] = "@IGN@LD@X";
    g_VariableMap["DATA"] = "@JGD@LD@DATA";
    EXPECT_EQ(Gen("GLOBAL_ADR_POINTER(X)", "R2"), "R2 = @IGN@LD@X;\n");
    EXPECT_EQ(Gen("GLOBAL_ADR_POINTER(DATA[3])", "R2"), "R2 = DM(30133 ) ;\n");
    Prepare(21160);
    g_VariableMap["DATA"] = "@JGD@LD@DATA";
    EXPECT_EQ(Gen("GLOBAL_ADR_POINTER(DATA[3])", "R2"), "R2 = DM(50133 ) ;\n");
    g_VariableMap["L"] = "@ILN@LDL";
    EXPECT_EQ(Gen("GLOBAL_ADR_POINTER(L)", "R2"), "R0 = I0 ;\nR2 = @ILN@LDL;\nR2 = R2 + R0;\n");
}

TEST_F(Builtins, AsciiCodeOfLiterals) {
    g_StringLiteralTable.clear();
    g_StringLiteralTable.push_back("A");
    g_StringLiteralTable.push_back("\xe4");
    g_StringLiteralTable.push_back("");
    EXPECT_EQ(Gen("ASC(@TEXT@0)", "R2"), "R2 = 041;\n");
    EXPECT_EQ(Gen("ASC(@TEXT@1)", "R2"), "R2 = 0e4;\n");
    EXPECT_EQ(ErrorOf("ASC(@TEXT@2)", "R2"), 8);
    g_VariableMap["N"] = "@IGN@LD@N";
    EXPECT_EQ(ErrorOf("ASC(N)", "R2"), 8);
}

} // namespace
