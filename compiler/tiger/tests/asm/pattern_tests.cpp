// Instruction text -> pattern, and the symbol addresses folded in before it.
#include "tiger/asm/asm_state.h"
#include "tiger/asm/pattern.h"
#include "tiger/tests/asm/asm_fixture.h"

namespace {

TEST_F(TigerAsm, PatternsOfInstructionTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"XR0 = R1 + R2", "R=R+R"},
        {"XR1:0 = R3:2 + R5:4", "R=R+R"},
        {"XLR1:0 = R3:2 + R5:4", "R=R+R"},
        {"XFR5 = R6 + R7", "FR=R+R"},
        {"K5 = K6 + 0A", "J=J+IMM"},
        {"J5 = J6 + -4", "J=J+IMM"},
        {"J5 = J6 - 4", "J=J-IMM"},
        {"XR5 = -3", "UREG=IMM"},
        {"J5 = 10", "UREG=IMM"},
        {"XR5 = R6", "UREG=UREG"},
        {"Q[J31 + 4] = XR3:0", "[J+IMM]=UREG"},
        {"L[K31 + 4] = XR1:0", "[J+IMM]=UREG"},
        {"XR3:0 = Q[J31 + 4]", "UREG=[J+IMM]"},
        {"[J31 += 0F] = CJMP", "[J+=IMM]=UREG"},
        {"SQCTLCL = 0FFFFEFFF", "UREG=IMM"},
        {"IMASKH = XR31", "UREG=UREG"},
        {"IF NKLE, JUMP LABEL1 (NP)", "JUMPIMM"},
        {"JUMP (LABEL1)", "JUMPIMM"},
        {"JUMP 10", "JUMPIMM"},
        {"JUMP -10", "JUMPIMM"},
        {"CALL @CALL_ADDRESS@22 (ABS)", "CALLIMM"},
        {"CALL @CALL@LIBPROC@NAME", "CALLIMM"},
        {"IF XAEQ", "IF"},
        {"CJMP (ABS) (NP)", "CJMP"},
        {"CJMP_CALL (ABS)", "CJMP_CALL"},
        {"IDLE (LP)", "IDLE"},
        {"TRAP (5)", "TRAP(IMM)"},
        {".C_ALLIGN(4)", ".C_ALLIGN(IMM)"},
        {"XCOMP(R5, R6)", "COMP(R,R)"},
        {"YFCOMP(R5, R6)", "FCOMP(R,R)"},
        {"XBITEST R31 BY 1C", "BITESTRBYIMM"},
        {"XR5 = LSHIFT R6 BY -3", "R=LSHIFTRBYIMM"},
        {"ELSE, XR0 = R1 + R2", "R=R+R"},
        {"DO, XR0 = R1 + R2", "R=R+R"},
        {"XR5 = MR1:0, MR1:0 += R2 * R3", "R=MR,MR+=R*R"},
        {"XTHR1:0 = R3:2", "THR=R"},
        // Forms that find no encoder.
        {"JUMP LABEL9", "JUMPLABEL9"},
        {"XYR5 = R6 + R7", "XR=R+R"},
        {"XR32 = R6 + R7", "XR32=R+R"},
        {"XR5 = ROT R6 BY -4", "R=ROTRBY-IMM"},
        {"COMP(J5, -4)", "COMP(J,-IMM)"},
        {"XR5 = R6 + 3", "R=R+IMM"},
    };
    for (const auto& [text, pattern] : cases)
        EXPECT_EQ(BuildInstructionPattern_tiger(text), pattern) << text;
}

TEST_F(TigerAsm, ATextMetBeforeTakesTheLabelsAddedSince) {
    std::string pattern;
    InstructionPattern_tiger("XR5 = FOO", pattern);
    EXPECT_EQ(pattern, "R=FOO");
    InstructionPattern_tiger("XR5 = FOO", pattern);
    EXPECT_EQ(pattern, "R=FOO");
    g_AsmState_tiger.LabelAddressMap["FOO"] = "";
    InstructionPattern_tiger("XR5 = FOO", pattern);
    EXPECT_EQ(pattern, "UREG=IMM");
    InstructionPattern_tiger("XR5 = FOO", pattern);
    EXPECT_EQ(pattern, "UREG=IMM");
}

TEST_F(TigerAsm, PatternsWithoutAnEncoderAreErrorOne) {
    for (const char* text : {"JUMP LABEL9", "XR5 = R6 + 3", "jump LABEL1"})
        EXPECT_EQ(ErrorOf([&] { Assemble({std::string(text) + ";;"}); }), 1) << text;
}

TEST_F(TigerAsm, SymbolAddressesAreFoldedIn) {
    g_AsmState_tiger.GlobalAddressMap["@IGN@2@LOKALER_WRKSPC"] = "100080";
    g_AsmState_tiger.GlobalAddressMap["@IGA@X"] = "ABC00";
    g_AsmState_tiger.LocalAddressMap["@ISN@Y"] = "040";
    g_AsmState_tiger.LocalAddressMap["@IGD@D"] = "5000";
    g_AsmState_tiger.LocalAddressMap["@IGN@L"] = "7000"; // global scope: not looked up here
    const std::pair<const char*, const char*> cases[] = {
        {"NOP", "NOP"},
        {"[J31 + @IGN@2@LOKALER_WRKSPC] = XR5", "[J31 + 100080] = XR5"},
        {"[J31 + @IGN@2@LOKALER_WRKSPC + 4] = XR5", "[J31 + 0100084]=XR5"},
        {"[J31 + @IGN@2@LOKALER_WRKSPC + J5] = XR5", "[J31 + 100080 + J5] = XR5"},
        {"[J31 + @IGN@2@LOKALER_WRKSPC + 80] = XR5", "[J31 + 0100100]=XR5"},
        {"XR5 = @IGA@X + 4", "XR5 = 0abc04"},
        {"XR5 = @IGA@X + 0A", "XR5 = 0abc0a"},
        {"CALL @CALL_ADDRESS@22 (ABS)", "CALL @CALL_ADDRESS@22 (ABS)"},
        {"XR5 = @IGD@D", "XR5 = @IGD@D"},
        {"XR5 = @IGN@L", "XR5 = @IGN@L"},
        {"[J31 + @ISN@Y + 4] = XR5", "[J31 + 044]=XR5"},
        {"XR5 = @IGN@2@UNKNOWN", "XR5 = @IGN@2@UNKNOWN"},
        {"[J31 + @IGN@2@LOKALER_WRKSPC] = @IGA@X", "[J31 + 100080] = @IGA@X"},
    };
    for (const auto& [text, normalised] : cases)
        EXPECT_EQ(SubstituteSymbolAddresses_tiger(text), normalised) << text;
}

TEST_F(TigerAsm, RegisterHelpers) {
    const std::pair<const char*, int> counts[] = {{"XR5", 1},  {"R5", 2},    {"FR5", 2},   {"XR1:0", 2},
                                                  {"R1:0", 4}, {"XR3:0", 4}, {"YR7:4", 4}, {"SXR2", 1},
                                                  {"J1:0", 2}, {"DSTAT", 2}, {"DCS0", 4},  {"LSTAT1", 1},
                                                  {"R", -1},   {"", -1},     {"XSTAT", 1}, {"LC0", 1}};
    for (const auto& [text, words] : counts)
        EXPECT_EQ(GetRegisterWordCount_tiger(text), words) << text;
    for (const char* bad : {"XR2:1", "XR5:2", "R3:0", "MR3:0", "NOSUCH"})
        EXPECT_EQ(ErrorOf([&] { GetRegisterWordCount_tiger(bad); }), 1) << bad;
    EXPECT_EQ(ParseRegisterNumber_tiger(""), 0);
    EXPECT_EQ(ParseRegisterNumber_tiger("XR12"), 12);
    EXPECT_EQ(ParseRegisterNumber_tiger("R3:2"), 2);
    EXPECT_EQ(ParseRegisterNumber_tiger("XR"), 0);
    EXPECT_EQ(ParseTRRegisterNumber_tiger("TR5"), 5);
    EXPECT_EQ(ParseTRRegisterNumber_tiger("THR1:0"), 0);
    EXPECT_EQ(ParseImmediateValue_tiger("1F"), 31);
    EXPECT_EQ(ParseImmediateValue_tiger("- 1 0"), -16);
    EXPECT_EQ(ParseImmediateValue_tiger("G"), 0);
    EXPECT_EQ(ParseImmediateValue_tiger(" 1 F G1"), 31);
    EXPECT_EQ(ParseImmediateValue_tiger("--1"), 0);
    EXPECT_EQ(ParseImmediateValue_tiger("   "), 0);
    // Blanks count for nothing, one leading "-" is allowed, letters of
    // register names and operators make a text no number.
    const std::pair<const char*, int> numeric[] = {
        {"12", 1},  {" - 1 2 ", 1}, {"-0C", 1}, {"1F", 1},  {"", 0},    {" ", 0},  {"-", 0},
        {"--1", 0}, {"- -1", 0},    {"A1", 0},  {"1+2", 0}, {"1 K", 0}, {"0(", 0}, {"1a", 1},
    };
    for (const auto& [text, expected] : numeric)
        EXPECT_EQ(IsNumericConstant_tiger(text), expected) << '"' << text << '"';
}

} // namespace
