// Golden lines of the encoder families, text -> code words: one per
// registered pattern at least. A pattern without a golden line fails the
// coverage test, so that a new or changed table row cannot pass unnoticed.
#include "tiger/asm/asm_state.h"
#include "tiger/asm/ialu_encoders.h"
#include "tiger/asm/pattern.h"
#include "tiger/tests/asm/asm_fixture.h"

#include <map>
#include <set>
#include <tuple>

namespace {

// Checks the assembler's encoders against fixed code words and the tables behind them for
// consistency. One table of texts and expected words feeds three of the tests: a straight pass, a
// coverage check over the registry, and a repeated pass in changing order. The others call
// encoders directly by pattern, count the registry, and look up system register names. The fixture
// fills the registry before each of its tests, so a change to the encoder tables can show up here
// as a wrong word, an uncovered pattern or a wrong count.
struct Golden {
    // Written without the closing ;;, which EncodeOne adds. Numbers are read as hex: K5 = K3 + 10
    // ends in the byte 10, not 0A.
    const char* text;
    // Words stand in the order they are emitted: one, two when a long constant needs an extension
    // word, or none at all for .C_ALLIGN(4).
    std::vector<uint32_t> words;
};

// The fields can be read off the words. XR5=R3+R4 gives 24001464: 5 shifted left by 10, 3 shifted
// left by 5, and 4 add up to 1464. The prefix sits in the top byte, X adding 04, Y 08 and no
// prefix both: XSTAT, YSTAT and STAT = R2 start with 26, 2A and 2E. Short J and K constants are
// signed bytes, so -1 fits as FF in one word, while J0 = J1 + 80 keeps 80 in the first word and
// needs a second. An address offset of -81 splits into 7F and FFFFFF.
const Golden kGoldens[] = {
    // Fixed-point ALU
    {"XR5=R3+R4", {0x24001464}},
    {"R5=R3-R4", {0x2C021464}},
    {"YLR1:0=R3:2+R5:4", {0x28300045}},
    {"XR5=ABS(R3+R4)", {0x24041464}},
    {"XR5=ABS(R3-R4)", {0x24061464}},
    {"XR5=(R3+R4)/2(T)", {0x24089464}},
    {"XR5=(R3-R4)/2", {0x240A1464}},
    {"XR5=MAX(R3,R4)", {0x240C1464}},
    {"XR5=MIN(R3,R4)", {0x240E1464}},
    {"XR5=R3+R4+CI", {0x24101464}},
    {"XR5=R3-R4+CI-1", {0x24121464}},
    {"XR5=INC R3", {0x24141460}},
    {"XR5=DEC R3", {0x24161460}},
    {"XCOMP(R3,R4)", {0x24180064}},
    {"XLCOMP(R1:0,R3:2)", {0x24480003}},
    {"XR5=CLIP R3 BY R4", {0x241A1464}},
    {"XR5=PASS R3", {0x241A9460}},
    {"XR5=ABS R3", {0x241B1460}},
    {"XR5=-R3", {0x241B9460}},
    {"XR5=R3 AND R4", {0x241C1464}},
    {"XR5=R3 OR R4", {0x241C9464}},
    {"XR5=R3 XOR R4", {0x241D1464}},
    {"XR5=NOT R3", {0x241D9460}},
    {"XR5=VMAX(R3,R4)", {0x241C1464}},
    {"XR5=VMIN(R3,R4)", {0x241E1464}},
    {"XR5=R3+CI", {0x241E1460}},
    {"XR5=R3+CI-1", {0x241E9460}},
    {"XR5=R3 AND NOT R4", {0x241F9464}},
    {"XR5=R3+R4,XR6=R3-R4", {0x24231464}},
    // Special ALU operations
    {"XR1:0=EXPAND R4+R5", {0x25008085}},
    {"XR1:0=EXPAND R4-R5", {0x25088085}},
    {"XR1:0=EXPAND R2", {0x250E8040}},
    {"XR1:0=EXPAND R2(IU)", {0x250F8040}},
    {"XR5=COMPACT R1:0+R3:2", {0x25149402}},
    {"XR5=COMPACT R1:0+R3:2(T)", {0x25169402}},
    {"XR5=COMPACT R1:0-R3:2", {0x25149403}},
    {"XR5=COMPACT R1:0", {0x251C9400}},
    {"XR1:0=MERGE R2,R3", {0x25200043}},
    {"XR5=SUM R2", {0x25221443}},
    {"XR5=ONES XR2", {0x25221444}},
    {"XR1:0=PR0", {0x25220006}},
    {"XR5=BFOINC XR3:2", {0x25241440}},
    {"PR0+=ABS(XR2-XR3)", {0x2D320043}},
    {"PR1+=SUM XR2", {0x2D340046}},
    {"PR0=XR3:2", {0x2D340048}},
    // Floating-point ALU
    {"XFR5=R3+R4", {0x25401464}},
    {"XFR1:0=R3:2+R5:4", {0x25408044}},
    {"XFR5=R3+R4(T)", {0x25411464}},
    {"XFR5=R3-R4", {0x25421464}},
    {"XFR5=(R3+R4)/2", {0x25441464}},
    {"XFR5=(R3-R4)/2", {0x25461464}},
    {"XFR5=ABS(R3+R4)", {0x25481464}},
    {"XFR5=ABS(R3-R4)", {0x254A1464}},
    {"XFR5=FLOAT R3 BY R4", {0x254C1464}},
    {"XR5=FIX FR3 BY R4", {0x254E1464}},
    {"XR5=FIX FR3:2 BY R4", {0x254E9444}},
    {"XFR5=CLIP R3 BY R4", {0x25501464}},
    {"XFR5=R3 COPYSIGN R4", {0x25511464}},
    {"XFR5=SCALB FR3 BY R4", {0x25521464}},
    {"XFR5=FLOAT R3", {0x25541460}},
    {"XFR5=ABS R3", {0x25541461}},
    {"XR5=MANT FR3", {0x25541462}},
    {"XFR5=PASS R3", {0x25541463}},
    {"XFR5=-R3", {0x25541464}},
    {"XFR5=RECIPS R3", {0x25541465}},
    {"XFR5=RSQRTS R3", {0x25541466}},
    {"XR5=FIX R3", {0x25541467}},
    {"XR5=LOGB FR3", {0x25541468}},
    {"XFR1:0=EXTD R2", {0x25548049}},
    {"XFR5=SNGL R1:0", {0x2554140A}},
    {"XFR5=MAX(R3,R4)", {0x25561464}},
    {"XFR5=MIN(R3,R4)", {0x25571464}},
    {"XFCOMP(R3,R4)", {0x25580064}},
    {"XFCOMP(R1:0,R3:2)", {0x25588002}},
    {"FCOMP(R3,R4)", {0x2D580064}},
    {"XFR5=R3+R4,XFR6=R3-R4", {0x25631464}},
    {"XFR1:0=R3:2+R5:4,XFR7:6=R3:2-R5:4", {0x25730044}},
    // Multiplier
    {"XR5=R2*R3", {0x27001443}},
    {"XR5=R2*R3(I)", {0x27041443}},
    {"XR1:0=XR2*XR3", {0x27100043}},
    {"XR5=MR1:0,MR1:0+=XR2*XR3", {0x27459443}},
    {"XR5=MR1:0,MR1:0+=XR2**XR3", {0x27859443}},
    {"XR5=MR1:0,MR1:0+=XR2**XR3(J)", {0x27A59443}},
    {"MR1:0+=XR2*XR3", {0x2FD48443}},
    {"MR1:0-=XR2*XR3", {0x2FD48C43}},
    {"MR1:0+=XR2**XR3", {0x2FD4A043}},
    {"MR1:0+=XR2**XR3(J)", {0x2FD4A843}},
    {"MR1:0=XR2", {0x2FD03C40}},
    {"XR5=MR4", {0x27E014A0}},
    {"XR5=COMPACT MR1:0", {0x27E514E0}},
    {"XFR5=R2*R3", {0x27F01443}},
    // Shifter
    {"XR5 = LSHIFT R2 BY R3", {0x26001462}},
    {"XR5 = LSHIFT R2 BY 1C", {0x26021782}},
    {"XR5 = ASHIFT R2 BY R3", {0x26041462}},
    {"XR5 = ASHIFT R2 BY 1C", {0x26061782}},
    {"XR5 = ROT R2 BY R3", {0x26101462}},
    {"XR5 = ROT R2 BY 1C", {0x26121782}},
    {"XR5 = FEXT R2 BY R3", {0x26141462}},
    {"XR5 = FEXT R2 BY R3:2", {0x26161442}},
    {"XR5 += FDEP R2 BY R3", {0x26201462}},
    {"XR5 += MASK R2 BY R3", {0x26241462}},
    {"XR1:0 = GETBITS R3:2 BY R4", {0x26580044}},
    {"XR1:0 += PUTBITS R3:2 BY R4", {0x26680044}},
    {"XBITEST R31 BY R2", {0x26BC005F}},
    {"XBITEST R31 BY 1C", {0x26BE039F}},
    {"XR5 = BCLR R2 BY R3", {0x26B01462}},
    {"XR5 = BCLR R2 BY 1C", {0x26B21782}},
    {"XR5 = BSET R2 BY R3", {0x26B41462}},
    {"XR5 = BSET R2 BY 1C", {0x26B61782}},
    {"XR5 = BTGL R2 BY R3", {0x26B81462}},
    {"XR5 = BTGL R2 BY 1C", {0x26BA1782}},
    {"XR5 = LD0 R2", {0x26C01440}},
    {"XR5 = LD1 R2", {0x26C09440}},
    {"XR5 = EXP R2", {0x26C21440}},
    {"XSTAT = R2", {0x26C40040}},
    {"YSTAT = R2", {0x2AC40040}},
    {"STAT = R2", {0x2EC40040}},
    {"XR5 = XSTAT", {0x26C49400}},
    {"XR5 = YSTAT", {0x26C49400}},
    {"XR5 = STAT", {0x26C49400}},
    {"XSTATL = R2", {0x26C70040}},
    {"YSTATL = R2", {0x2AC70040}},
    {"XBKFPT R2, R3", {0x26C78043}},
    {"XR5 = BFOTMP", {0x26C51400}},
    {"XBFOTMP = R2", {0x26C58040}},
    // Communications logic
    {"XR5=TR3", {0x25EA1409}},
    {"YR5=TR3", {0x29EA1409}},
    {"XR5:4=TR3:2", {0x25EA1011}},
    {"YR3:0=TR7:4", {0x29EA001A}},
    {"R5=TR3", {0x2DEA1411}},
    {"XR5=TR3(U)", {0x25EA1409}},
    {"XTR3=XR5", {0x26EA00A8}},
    {"XTR3=R5", {0x26EA00B0}},
    {"XR2=THR3", {0x25FA0809}},
    {"XTHR3=XR1", {0x26FA0028}},
    {"XTHR1:0=XR3:2(I)", {0x26F80054}},
    {"XTR1:0=MAX(TR3:2+XR7:6,TR5:4+XR5:4)", {0x25EC1091}},
    {"XSTR1:0=MAX(TR3:2+XR7:6,TR5:4+XR5:4)", {0x25EC0091}},
    {"XTR1:0=MAX(TR3:2-XR7:6,TR5:4-XR5:4)", {0x25CC1091}},
    {"XTR1:0=TMAX(TR3:2+XR7:6,TR5:4+XR5:4)", {0x25FC1091}},
    {"XTR1:0=TMAX(TR3:2-XR7:6,TR5:4-XR5:4)", {0x25DC1091}},
    {"XR4=TMAX(TR3,TR6)", {0x25BC10B9}},
    {"XSR4=TMAX(TR3,TR6)", {0x25BC1039}},
    {"XTR1:0=ACS(TR3:2,TR5:4,R6)", {0x25E800D1}},
    {"XTR1:0=ACS(TR3:2,TR5:4,R6)(TMAX)", {0x25F800D1}},
    {"XSTR1:0=ACS(TR3:2,TR5:4,R6)", {0x25C800D1}},
    {"XR7:4=TR7:4,TR1:0=ACS(TR3:2,TR5:4,R6)", {0x25E210D1}},
    {"XTR5=DESPREAD(R7:4,THR1:0)+TR6", {0x258480B8}},
    {"XTR5=DESPREAD(R7:4,THR3:2)+TR6", {0x258480B8}},
    {"XR3=TR5,TR5=DESPREAD(R7:4,THR1:0)", {0x25808CA0}},
    {"XR3=TR5,XTR5=DESPREAD(R7:4,THR1:0)", {0x25808CA0}},
    {"XR3:2=TR5,TR5=DESPREAD(R7:4,THR1:0)", {0x258288A0}},
    {"XR7:4=PERMUTE(R1:0,-R1:0,R9)", {0x25CA1009}},
    {"XR3:2=PERMUTE(R1:0,R9)", {0x25CA8809}},
    // Control flow
    {"IF XAEQ", {0x33500000}},
    {"IF NKLE", {0x33060000}},
    {"CJMP (ABS)", {0x73088000}},
    {"CJMP_CALL (ABS)", {0x7308A000}},
    {".C_ALLIGN(4)", {}},
    {"RTI (ABS)", {0x73084040}},
    {"RETI", {0x73084000}},
    {"JUMP 12345678 (NP)", {0x31085678, 0x33801234}},
    {"CALL 10 (NP)", {0x31880010}},
    {"NOP", {0x33C00000}},
    {"IDLE (LP)", {0x33C40001}},
    {"BTBINV", {0x33C80000}},
    {"TRAP (33)", {0x33D00001}},
    {"EMUTRAP", {0x33E00000}},
    // Register moves and immediate loads
    {"XR5 = YR6", {0x0846000A}},
    {"SYSCON = XR5", {0x08052400}},
    {"XR5 = SYSCON", {0x0880008A}},
    {"XR3:0 = YR3:0", {0x08404001}},
    {"J0 = 12345678", {0x0980D678, 0x32123400}},
    {"J0 = 3FFF", {0x0980BFFF}},
    // Memory accesses
    {"[J0+J1]=XR5", {0x04050002}},
    {"[J0+=J1]=XR5", {0x04058002}},
    {"[J0+80]=XR0", {0x04002080, 0x32000000}},
    {"[J0+-81]=XR0", {0x0400207F, 0x32FFFFFF}},
    {"Q[J3+=4]=XR3:0", {0x0400E305}},
    {"XR5=[J0+J1]", {0x00050002}},
    {"XR5=[J0+=J1]", {0x00058002}},
    {"XR5=[K2+10]", {0x10052210}},
    {"XR5=[J0+=4]", {0x0005A004}},
    // J and K arithmetic
    {"J5 = J3 + J4", {0x0C050308}},
    {"K5 = K3 + 10", {0x1C052310}},
    {"J0 = J1 + 80", {0x0C002180, 0x32000000}},
    {"J4 = J4 + -1", {0x0C0424FF}},
    {"J5 = J3 - J4", {0x0C250308}},
    {"K5 = K3 - 10", {0x1C252310}},
    {"J1 = (J2 + J3)/2", {0x0D410206}},
    {"J1 = (J2 + 3)/2", {0x0D412203}},
    {"J1 = (J2 - J3)/2", {0x0D610206}},
    {"J1 = (J2 - 3)/2", {0x0D612203}},
    {"COMP(J3, J4)", {0x0D800308}},
    {"COMP(K3, K4)", {0x1D800308}},
    {"COMP(J3, 5)", {0x0D802305}},
    {"J5 = MIN(J3, J4)", {0x0DC50308}},
    {"J5 = MIN(J3, 5)", {0x0DC52305}},
    {"J5 = MAX(J3, J4)", {0x0DE50308}},
    {"J5 = MAX(J3, 5)", {0x0DE52305}},
    {"J5 = J3 + J4 + JC", {0x0E050308}},
    {"J5 = J3 + 4 + JC", {0x0E052304}},
    {"J1 = J2 - J3 + JC - 1", {0x0E210206}},
    {"J1 = J2 - 3 + JC - 1", {0x0E212203}},
    {"J5 = J3 OR J4", {0x0E450308}},
    {"J5 = J3 OR 4", {0x0E452304}},
    {"J5 = J3 AND J4", {0x0E650308}},
    {"K0 = K1 AND 200", {0x1E602100, 0x72000002}},
    {"J5 = J3 XOR J4", {0x0E850308}},
    {"J5 = J3 XOR 4", {0x0E852304}},
    {"J5 = J3 AND NOT J4", {0x0EA50308}},
    {"J5 = J3 AND NOT 4", {0x0EA52304}},
    {"J5 = NOT J3", {0x0F050006}},
    {"J5 = ABS J3", {0x0F250006}},
    {"J5 = ASHIFTR J3", {0x0F450006}},
    {"J5 = LSHIFTR J3", {0x0F650006}},
    {"J2 = ROTR J7", {0x0F82000E}},
    {"J5 = ROTL J3", {0x0FA50006}},
};

TEST_F(TigerAsm, GoldenLinesEncode) {
    for (const Golden& g : kGoldens) {
        // Stays empty when EncodeOne throws. For .C_ALLIGN(4), which expects no words, that looks
        // like a match, so the error check below is what tells a failure apart.
        std::vector<uint32_t> words;
        int error = ErrorOf([&] { words = EncodeOne(g.text); });
        // EncodeOne raises error 1 for an unregistered pattern and for a failed encoding alike, so
        // the message adds the pattern of the text.
        EXPECT_EQ(error, 0) << g.text << " pattern " << BuildInstructionPattern_tiger(g.text);
        EXPECT_EQ(words, g.words) << g.text;
    }
}

// Texts that reach their encoder only by their pattern's prototype (the
// mnemonic glued to its register hides the register from the pattern stage).
TEST_F(TigerAsm, GoldenLinesOfPrototypesDirectly) {
    // Each text is a golden row with its spaces taken out, and the word is the same: XR1:0=MERGE
    // R2,R3 and XR1:0=MERGER2,R3 both give 25200043.
    const std::tuple<const char*, const char*, uint32_t> cases[] = {
        {"R=MERGER,R", "XR1:0=MERGER2,R3", 0x25200043},
        {"R=COMPACTR+R", "XR5=COMPACTR1:0+R3:2", 0x25149402},
        {"R=EXPANDR", "XR1:0=EXPANDR2", 0x250E8040},
    };
    for (const auto& [pattern, text, word] : cases) {
        uint32_t words[2] = {};
        // Starts at 1, unlike in EncodeOne, so the check after the call shows that the encoder
        // added no second word, not that it counted the first.
        int count = 1;
        g_AsmState_tiger.StatementMap.at(pattern)->Encode(text, words, &count, nullptr);
        EXPECT_EQ(count, 1) << text;
        EXPECT_EQ(words[0], word) << text;
    }
}

TEST_F(TigerAsm, RegistryHoldsEveryPatternOnce) {
    // A map holds one entry for each key, so a pattern entered twice would leave it smaller than
    // the row list. A new table row means raising both numbers, and it needs a golden row as well.
    EXPECT_EQ(g_AsmState_tiger.StatementMap.size(), 182u);
    EXPECT_EQ(AllEncoderRows_tiger().size(), 182u); // no pattern twice
    auto& map = g_AsmState_tiger.StatementMap;
    // Mnemonics that differ in their prefix alone still need encoders of their own: XSTAT = R2
    // gives 26C40040 and YSTAT = R2 gives 2AC40040.
    EXPECT_NE(map.at("XSTAT=R").get(), map.at("YSTAT=R").get());
    // Keys match exactly, by case and by space. Counts cannot be negative, so a sum of 0 means
    // neither spelling is registered.
    EXPECT_EQ(map.count("r=r+r") + map.count("R=R+R "), 0u);
}

// Two system registers under one code would read and write each other.
TEST(TigerSystemRegisters, EachNameHasACodeOfItsOwn) {
    // The last five are general registers, so a system register that shares a code with one of
    // them is caught too. A new system register is covered here only once its name is added.
    const char* const names[] = {
        "CJMP",       "LC0",       "LC1",        "ILATL",      "ILATH",   "IMASKL",  "IMASKH",  "TIMER0L",
        "TIMER0H",    "TIMER1L",   "TIMER1H",    "TMRIN0L",    "TMRIN0H", "TMRIN1L", "TMRIN1H", "SQCTL",
        "SQCTLST",    "SQCTLCL",   "SQSTAT",     "EMUCTL",     "EMUSTAT", "PRFM",    "CCNT0",   "CCNT1",
        "EMUDAT",     "IDCODE",    "DCS0",       "DCD0",       "DCS1",    "DCD1",    "DCS2",    "DCD2",
        "DCS3",       "DCD3",      "DC12",       "DC13",       "DCNT",    "DCNTST",  "DCNTCL",  "DSTAT",
        "DSTATC",     "SYSCON",    "BUSLK",      "SDRCON",     "SYSTAT",  "LCTL2",   "LSTAT1",  "LSTAT2",
        "LSTATC1",    "LSTATC2",   "IVTIMER0LP", "IVTIMER1LP", "IVIRQ0",  "IVIRQ1",  "IVIRQ2",  "IVIRQ3",
        "IVTIMER0HP", "IVTIMER1P", "XR5",        "YR31",       "R0",      "J3",      "K31"};
    // The key is group and number together, so a number may recur in another group without
    // counting as a clash.
    std::map<std::pair<int, int>, std::string> seen;
    for (const char* name : names) {
        int group = -1, number = -1;
        // An unknown name ends the test here, before its unset -1 codes could be taken for a
        // clash.
        ASSERT_TRUE(LookupUregName_tiger(name, &group, &number)) << name;
        // emplace does not replace an existing entry: for a second name with the same code, fresh
        // is false and at points to the first, so the message can give both names.
        const auto [at, fresh] = seen.emplace(std::pair{group, number}, name);
        EXPECT_TRUE(fresh) << name << " has the code of " << at->second;
    }
}

TEST_F(TigerAsm, EveryRegisteredPatternHasAGoldenLine) {
    // A pattern drops prefixes and register numbers, as R=MERGER,R does for XR1:0=MERGER2,R3, so
    // one row covers many choices of registers.
    std::set<std::string> covered;
    for (const Golden& g : kGoldens)
        covered.insert(BuildInstructionPattern_tiger(g.text));
    // Walks the registry, not the rows: a row whose pattern is not registered is caught by
    // GoldenLinesEncode, where the lookup fails.
    for (const auto& [pattern, encoder] : g_AsmState_tiger.StatementMap)
        EXPECT_TRUE(covered.count(pattern)) << "no golden line for " << pattern;
}

} // namespace

// A build meets the same texts again and again: every repeat, in any order,
// encodes as the first time did.
TEST_F(TigerAsm, GoldenLinesEncodeAlikeWhenRepeated) {
    // Rounds 0 and 2 run forward and round 1 backward. The registry is filled once, before the
    // first round, so anything an encoder keeps from an earlier line would still be there in the
    // later ones.
    for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < std::size(kGoldens); ++k) {
            // k is below the size, so the unsigned subtraction cannot wrap; in round 1, k = 0
            // picks the last row and the last k picks row 0.
            const Golden& g = kGoldens[round == 1 ? std::size(kGoldens) - 1 - k : k];
            std::vector<uint32_t> words;
            EXPECT_EQ(ErrorOf([&] { words = EncodeOne(g.text); }), 0) << g.text;
            // Naming the round helps tell an encoding that is wrong from the start from one that
            // goes wrong after other lines have been encoded.
            EXPECT_EQ(words, g.words) << g.text << " round " << round;
        }
}
