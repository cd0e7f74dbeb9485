// Instruction text -> pattern, and the symbol addresses folded in before it.
#include "tiger/asm/asm_state.h"
#include "tiger/asm/pattern.h"
#include "tiger/tests/asm/asm_fixture.h"

#include "test_rounds.h"

#include <random>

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

// A library routine's assembly begins its labels afresh: a name that is a
// label of this routine and was none of the last, with as many labels.
TEST_F(TigerAsm, ATextMetBeforeTakesTheLabelsOfANewRoutine) {
    std::string pattern;
    g_AsmState_tiger.LabelAddressMap["BAR"] = "";
    InstructionPattern_tiger("XR5 = FOO", pattern);
    EXPECT_EQ(pattern, "R=FOO");
    g_AsmState_tiger.LabelAddressMap.clear();
    ++g_AsmState_tiger.LabelEpoch;
    g_AsmState_tiger.LabelAddressMap["FOO"] = "";
    InstructionPattern_tiger("XR5 = FOO", pattern);
    EXPECT_EQ(pattern, "UREG=IMM");
}

// Texts that differ only in numbers and labels share their pattern through
// the memo; the pieces are those near which that could go wrong (options,
// register names, access widths, condition prefixes), and labels are added
// on the way. Each answer must be what a fresh build of the text gives.
TEST_F(TigerAsm, RememberedPatternsAreThoseBuiltAfresh) {
    // The first 20 are swapped for each other.
    static const char* const pieces[] = {"0d",    "10",   "0a3",   "7",      "0F",
                                         "MA12",  "MA13", "MA140", "LOOPR1", "XJ2",
                                         "R12",   "BXR3", "MA7_2", "FOO",    "NP",
                                         "IS",    "S",    "ABC_9", "Q1",     "MA9Q",
                                         "L",     "XR5",  "J14",   "K3",     "R1:0",
                                         "FR2",   "THR1", "(NP)",  "(ABS)",  "(I)",
                                         "(IS)",  "(U)",  "Q[",    "L[",     "IF NJLE,",
                                         "ELSE ", "DO ",  "JUMP ", "CALL ",  "COMP(",
                                         " ",     ",",    "=",     "+",      "-",
                                         "[",     "]",    "(",     ")",      "/",
                                         "*",     "SPR",  "R",     "IF",     "@CALL_ADDRESS@3"};
    const char* const labels[] = {"MA12", "MA13", "MA140", "LOOPR1", "XJ2", "R12",  "BXR3", "MA7_2",
                                  "FOO",  "NP",   "S",     "ABC_9",  "Q1",  "MA9Q", "L"};
    for (int round = 0, rounds = tarvo_test::TestRounds(40); round < rounds; ++round) {
        Fresh();
        std::mt19937 random(static_cast<unsigned>(round));
        std::vector<std::string> texts;
        for (int n = 0; n < 60; ++n) {
            std::string t;
            for (int k = 1 + static_cast<int>(random() % 8); k > 0; --k)
                t += pieces[random() % std::size(pieces)];
            texts.push_back(t);
        }
        for (int step = 0; step < 600; ++step) {
            if (random() % 40 == 0)
                g_AsmState_tiger.LabelAddressMap[labels[random() % std::size(labels)]] = "";
            // Often a text with one number or label swapped for another.
            std::string text = texts[random() % texts.size()];
            if (random() % 2) {
                const std::string from = pieces[random() % 20], to = pieces[random() % 20];
                if (size_t p = text.find(from); p != std::string::npos) text.replace(p, from.size(), to);
            }
            LabelAnswers_tiger answers;
            const std::string fresh = BuildInstructionPattern_tiger(text, &answers);
            bool namesLabel = false;
            for (const auto& a : answers)
                namesLabel = namesLabel || a.second;
            std::string pattern;
            const TigerPatternMemo* memo = InstructionPattern_tiger(text, pattern);
            ASSERT_EQ(pattern, fresh) << text << " round " << round;
            ASSERT_EQ(memo == nullptr, namesLabel) << text << " round " << round;
        }
    }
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
