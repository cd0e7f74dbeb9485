// Golden lines of the encoder, text -> 48-bit word: one per row of the
// compute-pattern table (and per multiplier option and shifter immediate
// form), one per condition code, one per instruction type. A row, code or type
// without a golden line fails the coverage tests, so that a change to a table
// cannot pass unnoticed.
#include "compile_error.h"
#include "sharc/asm/asm_state.h"
#include "sharc/asm/assemble_line.h"
#include "sharc/asm/compute_encoders.h"
#include "sharc/asm/encode_type.h"
#include "sharc/asm/line_split.h"
#include "sharc/tests/asm/error_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Rows that leave out the processor are for the 21062. The tests also build a Golden from a bare
// text with word 0 where only the parse or the error number matters; the word is not looked at
// then.
struct Golden {
    const char* text;
    uint64_t word;
    int processor = 21062;
};

// A plain compute line is 013E followed by its 24-bit compute field; a shift by a number starts
// with 023E and holds the count as a signed byte, so -1F gives E1. Multiplier options differ in a
// few bits: SSI is 170, SSF 178 and SSFR 179, while UUI is 140. They share the pattern R=R*R(MOD),
// so only the words tell them apart. In MR transfers 40 reads and 41 writes, and the next digit is
// the register: MR1F is 1, and the B set starts at 4, so MR2B is 6.
const Golden kComputeLines[] = {
    {"R1 = R2 + R3", 0x013E00001123},
    {"R1 = R2 - R3", 0x013E00002123},
    {"R1 = R2 + R3 + CI", 0x013E00005123},
    {"R1 = R2 - R3 + CI - 1", 0x013E00006123},
    {"R1 = (R2 + R3)/2", 0x013E00009123},
    {"COMP(R2, R3)", 0x013E0000A023},
    {"R1 = ABS R2", 0x013E00030120},
    {"R1 = R2 OR R3", 0x013E00041123},
    {"R1 = R2 + 1", 0x013E00029120},
    {"R1 = R2 + CI", 0x013E00025120},
    {"R1 = R2 + CI - 1", 0x013E00026120},
    {"R1 = -R2", 0x013E00022120},
    {"R1 = PASS R2", 0x013E00021120},
    {"R1 = R2 AND R3", 0x013E00040123},
    {"R1 = R2 XOR R3", 0x013E00042123},
    {"R1 = NOT R2", 0x013E00043120},
    {"R1 = R2 - 1", 0x013E0002A120},
    {"R1 = MIN(R2, R3)", 0x013E00061123},
    {"R1 = MAX(R2, R3)", 0x013E00062123},
    {"R1 = CLIP R2 BY R3", 0x013E00063123},
    {"F1 = F2 + F3", 0x013E00081123},
    {"F1 = F2 - F3", 0x013E00082123},
    {"F1 = ABS(F2 + F3)", 0x013E00091123},
    {"F1 = ABS(F2 - F3)", 0x013E00092123},
    {"F1 = (F2 + F3)/2", 0x013E00089123},
    {"COMP(F2, F3)", 0x013E0008A023},
    {"F1 = -F2", 0x013E000A2120},
    {"F1 = ABS F2", 0x013E000B0120},
    {"F1 = PASS F2", 0x013E000A1120},
    {"F1 = RND F2", 0x013E000A5120},
    {"F1 = SCALB F2 BY R3", 0x013E000BD123},
    {"R1 = MANT F2", 0x013E000AD120},
    {"R1 = LOGB F2", 0x013E000C1120},
    {"R1 = FIX F2", 0x013E000C9120},
    {"R1 = TRUNC F2", 0x013E000CD120},
    {"F1 = FLOAT R2 BY R3", 0x013E000DA123},
    {"F1 = FLOAT R2", 0x013E000CA120},
    {"F1 = RECIPS F2", 0x013E000C4120},
    {"F1 = RSQRTS F2", 0x013E000C5120},
    {"F1 = F2 COPYSIGN F3", 0x013E000E0123},
    {"F1 = MIN(F2, F3)", 0x013E000E1123},
    {"F1 = MAX(F2, F3)", 0x013E000E2123},
    {"R1 = FIX F2 BY R3", 0x013E000D9123},
    {"R1 = TRUNC F2 BY R3", 0x013E000DD123},
    {"R1 = R2 * R3 (SSI)", 0x013E00170123},
    {"R1 = R2 * R3 (SUI)", 0x013E00150123},
    {"R1 = R2 * R3 (USI)", 0x013E00160123},
    {"R1 = R2 * R3 (UUI)", 0x013E00140123},
    {"R1 = R2 * R3 (SSF)", 0x013E00178123},
    {"R1 = R2 * R3 (SUF)", 0x013E00158123},
    {"R1 = R2 * R3 (USF)", 0x013E00168123},
    {"R1 = R2 * R3 (UUF)", 0x013E00148123},
    {"R1 = R2 * R3 (SSFR)", 0x013E00179123},
    {"R1 = R2 * R3 (SUFR)", 0x013E00159123},
    {"R1 = R2 * R3 (USFR)", 0x013E00169123},
    {"R1 = R2 * R3 (UUFR)", 0x013E00149123},
    {"MRF = R2 * R3 (SSF)", 0x013E0017C023},
    {"MRB = R2 * R3 (SSI)", 0x013E00176023},
    {"R1 = MRF + R2 * R3 (SSI)", 0x013E001B0123},
    {"MRF = MRF + R2 * R3 (SSI)", 0x013E001B4023},
    {"R1 = MRB - R2 * R3 (SSI)", 0x013E001F2123},
    {"MRF = MRF - R2 * R3 (SSI)", 0x013E001F4023},
    {"R1 = SAT MRF (SI)", 0x013E00101100},
    {"R1 = SAT MRF (SF)", 0x013E00109100},
    {"R1 = SAT MRB (UF)", 0x013E0010A100},
    {"MRF = SAT MRF (SI)", 0x013E00105000},
    {"R1 = RND MRF (SF)", 0x013E00119100},
    {"MRF = RND MRF (SF)", 0x013E0011D000},
    {"MRF = 0", 0x013E00114000},
    {"MR1F = R3", 0x013E00411300},
    {"MR2B = R3", 0x013E00416300},
    {"R3 = MR1F", 0x013E00401300},
    {"R3 = MR0B", 0x013E00404300},
    {"F1 = F2 * F3", 0x013E00130123},
    {"R1 = LSHIFT R2 BY R3", 0x013E00200123},
    {"R1 = R1 OR LSHIFT R2 BY R3", 0x013E00220123},
    {"R1 = ASHIFT R2 BY R3", 0x013E00204123},
    {"R1 = R1 OR ASHIFT R2 BY R3", 0x013E00224123},
    {"R1 = ROT R2 BY R3", 0x013E00208123},
    {"R1 = BCLR R2 BY R3", 0x013E002C4123},
    {"R1 = BSET R2 BY R3", 0x013E002C0123},
    {"R1 = BTGL R2 BY R3", 0x013E002C8123},
    {"BTST R2 BY R3", 0x013E002CC023},
    {"R1 = FDEP R2 BY R3", 0x013E00244123},
    {"R1 = R1 OR FDEP R2 BY R3", 0x013E00264123},
    {"R1 = FDEP R2 BY R3 (SE)", 0x013E0024C123},
    {"R1 = R1 OR FDEP R2 BY R3 (SE)", 0x013E0026C123},
    {"R1 = FEXT R2 BY R3", 0x013E00240123},
    {"R1 = FEXT R2 BY R3 (SE)", 0x013E00248123},
    {"R1 = EXP R2", 0x013E00280120},
    {"R1 = EXP R2 (EX)", 0x013E00284120},
    {"R1 = LEFTZ R2", 0x013E00288120},
    {"R1 = LEFTO R2", 0x013E0028C120},
    {"R1 = FPACK F2", 0x013E00290120},
    {"F1 = FUNPACK R2", 0x013E00294120},
    {"R0 = R1 * R5 (SSFR), R8 = R9 + R13", 0x013E00440855},
    {"R0 = R1 * R5 (SSFR), R8 = R9 - R13", 0x013E00450855},
    {"R0 = R1 * R5 (SSFR), R8 = (R9 + R13)/2", 0x013E00460855},
    {"MRF = MRF + R1 * R5 (SSFR), R8 = R9 + R13", 0x013E00480855},
    {"MRF = MRF + R1 * R5 (SSFR), R8 = R9 - R13", 0x013E00490855},
    {"MRF = MRF + R1 * R5 (SSFR), R8 = (R9 + R13)/2", 0x013E004A0855},
    {"R0 = MRF + R1 * R5 (SSFR), R8 = R9 + R13", 0x013E004C0855},
    {"F0 = F1 * F5, F8 = F9 + F13", 0x013E00580855},
    {"F0 = F1 * F5, F8 = F9 - F13", 0x013E00590855},
    {"F0 = F1 * F5, F8 = FLOAT R9 BY R13", 0x013E005A0855},
    {"F0 = F1 * F5, F8 = (F9 + F13)/2", 0x013E005C0855},
    {"F0 = F1 * F5, F8 = ABS F9", 0x013E005D0854},
    {"F0 = F1 * F5, F8 = MAX(F9, F13)", 0x013E005E0855},
    {"F0 = F1 * F5, F8 = MIN(F9, F13)", 0x013E005F0855},
    {"F0 = F1 + F2, F3 = F1 - F2", 0x013E000F3012},
    {"R8 = R9 + R13, R10 = R9 - R13", 0x013E0007A89D},
    {"F0 = F1 * F5, F8 = F9 + F13, F10 = F9 - F13", 0x013E007A0855},
    {"R0 = R1 * R5 (SSFR), R8 = R9 + R13, R10 = R9 - R13", 0x013E006A0855},
    {"R0 = R1 * R5 (UUI), R8 = R9 + R13", 0x013E00440855},
    {"R1 = LSHIFT R2 BY -1F", 0x023E0000E112},
    {"R1 = ASHIFT R2 BY 4", 0x023E00010412},
    {"R1 = R1 OR LSHIFT R2 BY 8", 0x023E00080812},
    {"R1 = ROT R2 BY -2", 0x023E0002FE12},
    {"R1 = BSET R2 BY 1F", 0x023E00301F12},
    {"R1 = BCLR R2 BY 0", 0x023E00310012},
    {"R1 = BTGL R2 BY 5", 0x023E00320512},
    {"BTST R2 BY 3", 0x023E00330302},
    {"R1 = FDEP R2 BY 4:8", 0x023E10110412},
    {"R1 = FEXT R2 BY 4:8 (SE)", 0x023E10120412},
};

// The second byte is the condition code times two. EQ is 0 and gives 00, NE is 16 and gives 20,
// TRUE is 31 and gives 3E. The opposite of a condition lies 16 higher: AC is 3 and gives 06, NOT
// AC is 19 and gives 26. The IF lines cover all 32 codes; the two DO lines add the spellings LCE
// and FOREVER, which use codes 15 and 31 again.
const Golden kConditionLines[] = {
    {"IF EQ R1 = R2 + R3", 0x010000001123},
    {"IF LT R1 = R2 + R3", 0x010200001123},
    {"IF LE R1 = R2 + R3", 0x010400001123},
    {"IF AC R1 = R2 + R3", 0x010600001123},
    {"IF AV R1 = R2 + R3", 0x010800001123},
    {"IF MV R1 = R2 + R3", 0x010A00001123},
    {"IF MS R1 = R2 + R3", 0x010C00001123},
    {"IF SV R1 = R2 + R3", 0x010E00001123},
    {"IF SZ R1 = R2 + R3", 0x011000001123},
    {"IF FLAG0_IN R1 = R2 + R3", 0x011200001123},
    {"IF FLAG1_IN R1 = R2 + R3", 0x011400001123},
    {"IF FLAG2_IN R1 = R2 + R3", 0x011600001123},
    {"IF FLAG3_IN R1 = R2 + R3", 0x011800001123},
    {"IF TF R1 = R2 + R3", 0x011A00001123},
    {"IF BM R1 = R2 + R3", 0x011C00001123},
    {"IF NOT LCE R1 = R2 + R3", 0x011E00001123},
    {"IF NE R1 = R2 + R3", 0x012000001123},
    {"IF GE R1 = R2 + R3", 0x012200001123},
    {"IF GT R1 = R2 + R3", 0x012400001123},
    {"IF NOT AC R1 = R2 + R3", 0x012600001123},
    {"IF NOT AV R1 = R2 + R3", 0x012800001123},
    {"IF NOT MV R1 = R2 + R3", 0x012A00001123},
    {"IF NOT MS R1 = R2 + R3", 0x012C00001123},
    {"IF NOT SV R1 = R2 + R3", 0x012E00001123},
    {"IF NOT SZ R1 = R2 + R3", 0x013000001123},
    {"IF NOT FLAG0_IN R1 = R2 + R3", 0x013200001123},
    {"IF NOT FLAG1_IN R1 = R2 + R3", 0x013400001123},
    {"IF NOT FLAG2_IN R1 = R2 + R3", 0x013600001123},
    {"IF NOT FLAG3_IN R1 = R2 + R3", 0x013800001123},
    {"IF NOT TF R1 = R2 + R3", 0x013A00001123},
    {"IF NBM R1 = R2 + R3", 0x013C00001123},
    {"IF TRUE R1 = R2 + R3", 0x013E00001123},
    {"DO 9 UNTIL LCE", 0x0E1E00000009},
    {"DO 9 UNTIL FOREVER", 0x0E3E00000009},
};

// Index and modify registers are stored as numbers within their address generator, with a bit of
// its own for the second one. MODIFY(I9, M12) has that bit as 40 in the second byte, beside the 3E
// of "no condition", and then I9 as 1 and M12 as 4, which gives the 60 in the third byte. The
// lines marked 21160 repeat lines given above for the 21062; the words differ where a register
// such as PX or MODE1 has another code, and R0 = R1 + R2 with a memory access stays the same.
const Golden kTypeLines[] = {
    {"JUMP 2DB4", 0x063E00002DB4},
    {"JUMP 1F40 (DB)", 0x063E04001F40},
    {"IF EQ JUMPR(PC,1A)", 0x07000000001A},
    {"JUMP (PC,FFFFFFFC)", 0x073E00FFFFFC},
    {"CALL 0 (DB)", 0x06BE04000000},
    {"CALL (PC, 10)", 0x07BE00000010},
    {"LCNTR = 5 , DO 12 UNTIL LCE", 0x0C0005000012},
    {"LCNTR = R3 , DO 12 UNTIL LCE", 0x0D0300000012},
    {"R1 = LSHIFT R2 BY 10", 0x023E00001012},
    {"R1 = LSHIFT R2 BY -1F", 0x023E0000E112},
    {"R1 = ASHIFT R2 BY -1F", 0x023E0001E112},
    {"R1 = LSHIFT R2 BY 3, DM(I0,M0) = R4", 0x803E82000312},
    {"R0 = R1 + R2, DM(I0,M0) = R3, PM(I8,M8) = R4", 0x302602001012},
    {"R0 = R1 + R2, R3 = DM(I1,M2), R4 = PM(I9,M10)", 0x228652001012},
    {"R1 = R2 + R3", 0x013E00001123},
    {"R0 = R1 + R2, DM(I0,M0) = R3", 0x503E81801012},
    {"R0 = DM(I1,M2)", 0x52BE00000000},
    {"R3 = DM(I1, 4)", 0x627E21800000},
    {"R2 = DM(5, I3)", 0xA60200000005},
    {"DM(4, I3) = R2", 0xA70200000004},
    {"R0 = R1", 0x701F80000000},
    {"R0 = R1 + R2, R3 = R4", 0x704F81801012},
    {"IF EQ R0 = R1 + R2, PX = R3", 0x70306D801012},
    {"MODIFY(I9, M12)", 0x047E60000000},
    {"R0 = R1 + R2, MODIFY(I1, M2)", 0x043E50001012},
    {"JUMPR(M8, I8)", 0x083E00000000},
    {"IF EQ JUMPR(M8, I8), ELSE R0 = R1 + R2", 0x080002001012},
    {"CALLR(M8, I8)", 0x08BE00000000},
    {"JUMPR(M8, I8), R0 = R1 + R2, DM(I0,M0) = R3", 0xD03E01801012},
    {"RTS(DB)", 0x0A3E04000000},
    {"IF EQ RTS (DB), ELSE R0 = R1 + R2", 0x0A0006001012},
    {"RTI", 0x0B3E00000000},
    {"R0 = DM(0100)", 0x100000000100},
    {"DM(0100) = R0", 0x110000000100},
    {"R0 = DM(I1,I2)", 0xA40000000000},
    {"R0 = DM(M1)", 0x100000000000},
    {"DM(I1,M2) = 10", 0x928000000010},
    {"R1 = -3", 0x0F01FFFFFFFD},
    {"PX = 0", 0x0FDB00000000},
    {"BIT SET MODE1 1000", 0x140B00001000},
    {"BIT TST USTAT1 80000000", 0x148080000000},
    {"MODIFY(I9, 20)", 0x164100000020},
    {"BITREV(I1, 10)", 0x168100000010},
    {"PUSH LOOP, PUSH STS", 0x17A000000000},
    {"POP PCSTK, FLUSH CACHE", 0x170600000000},
    {"NOP", 0x000000000000},
    {"IDLE", 0x008000000000},
    {"PX = 0", 0x0F6B00000000, 21160},
    {"R0 = R1", 0x703E80000000, 21160},
    {"BIT CLR MODE1 1000", 0x142200001000, 21160},
    {"R0 = R1 + R2, DM(I0,M0) = R3", 0x503E81801012, 21160},
};

// One line of every instruction type, with its word on either chip family: the
// fields outside the compute field each type fills.
const struct {
    // The number that GetInstructionType gives for the parsed text. Each may occur once, and
    // together they must be exactly the numbers in InstructionTypes_adsp, so a new type needs a
    // row here.
    int type;
    const char* text;
    // The two words differ only in the rows that name PX, MODE1 or ASTAT, whose register codes are
    // not the same on both families. The relative offset is a six-bit field across two bytes: in
    // the type 18 row -4 is 111100, whose first bit is the 1 at the end of 81 and whose other
    // five, followed by the 04 of (DB), make E4.
    uint64_t word2106x;
    uint64_t word21160;
} kOneLinePerType[] = {
    {1, "IF NE JUMP 1F40 (DB)", 0x062004001F40, 0x062004001F40},
    {2, "IF LT CALL 0123 (DB)", 0x068204000123, 0x068204000123},
    {3, "LCNTR = R3 , DO 12 UNTIL LCE", 0x0D0300000012, 0x0D0300000012},
    {4, "DO 9 UNTIL LCE", 0x0E1E00000009, 0x0E1E00000009},
    {10, "IF EQ R1 = LSHIFT R2 BY 3, R5 = PM(I9,M10)", 0x828102800312, 0x828102800312},
    {11, "R0 = R1 + R2, R3 = DM(I1,M2), PM(I9,M10) = R4", 0x22A652001012, 0x22A652001012},
    {12, "IF GT R1 = R2 + R3", 0x012400001123, 0x012400001123},
    {13, "IF EQ R0 = R1 + R2, DM(M2, I9) = R3", 0x428181801012, 0x428181801012},
    {14, "IF EQ R0 = R1 + R2, R3 = DM(I9, 4)", 0x634021801012, 0x634021801012},
    {15, "IF EQ R0 = R1 + R2, PX = R3", 0x70306D801012, 0x7001B5801012},
    {16, "IF EQ R0 = R1 + R2, MODIFY(I9, M12)", 0x044060001012, 0x044060001012},
    {17, "IF EQ JUMPR(M9, I10) (DB), ELSE R0 = R1 + R2", 0x08008E001012, 0x08008E001012},
    {18, "IF EQ CALLR(PC, -4) (DB), R0 = R1 + R2", 0x0981E4001012, 0x0981E4001012},
    {19, "IF EQ JUMPR(PC, 3), R0 = R1 + R2, R3 = DM(I1,M2)", 0xE28019801012, 0xE28019801012},
    {20, "IF EQ RTS (DB, LR), ELSE R0 = R1 + R2", 0x0A0007001012, 0x0A0007001012},
    {21, "IF EQ RTI (DB), R0 = R1 + R2", 0x0B0004001012, 0x0B0004001012},
    {50, "PM(0100) = MODE1", 0x137B00000100, 0x137200000100},
    {51, "R2 = PM(5, I11)", 0xB60200000005, 0xB60200000005},
    {52, "PM(I9,M10) = 10", 0x92A000000010, 0x92A000000010},
    {53, "ASTAT = 12345678", 0x0F7C12345678, 0x0F7612345678},
    {100, "BIT TGL MODE1 1000", 0x144B00001000, 0x144200001000},
    {101, "MODIFY(I3, 7)", 0x160300000007, 0x160300000007},
    {102, "BITREV(I1, 10)", 0x168100000010, 0x168100000010},
    {103, "POP LOOP, POP STS, PUSH PCSTK", 0x175800000000, 0x175800000000},
    {104, "NOP", 0x000000000000, 0x000000000000},
    {105, "IDLE", 0x008000000000, 0x008000000000},
};

// Rows that no text reaches: everything after " BY " becomes R in a pattern,
// and "(SE)" of FDEP and FEXT is read by the rows without "(MOD)". The text
// that would name each of them is refused.
const struct {
    // The key in the mnemonic table, which must not be the pattern of any line in kComputeLines.
    const char* row;
    // The text one would expect to lead to the row. F1 = CLIP F2 BY F3 gets a pattern ending in
    // BYR, not BYF, so it finds no encoder. The FDEP line with (SE) is encoded by the row without
    // "(MOD)".
    const char* text;
    int error; // 0: the text encodes through another row
} kUnreachedRows[] = {
    {"F=CLIPFBYF", "F1 = CLIP F2 BY F3", 1},
    {"F=F*F,F=FIXFBYF", "F0 = F1 * F5, F8 = FIX F9 BY F13", 1},
    {"R=FDEPRBYR(MOD)", "R1 = FDEP R2 BY R3 (SE)", 0},
    {"R=RORFDEPRBYR(MOD)", "R1 = R1 OR FDEP R2 BY R3 (SE)", 0},
    {"R=FEXTRBYR(MOD)", "R1 = FEXT R2 BY R3 (SE)", 0},
};

// The table is registered once, for the 21062, and also serves the lines for the 21160: the
// processor goes along with each call instead.
class GoldenLines : public ::testing::Test {
protected:
    void SetUp() override { RegisterMnemonics_adsp(21062); }
    void TearDown() override { ReleaseMnemonics_adsp(); }

    // The golden lines give their targets and offsets as numbers and use no labels, so a fixed
    // address of 0 is enough. The first byte ends up topmost in the 48-bit word.
    static uint64_t Word(const Golden& g) {
        uint8_t w[6];
        AssembleInstruction_adsp(g.text, 0, g.processor, w);
        uint64_t v = 0;
        for (uint8_t b : w)
            v = (v << 8) | b;
        return v;
    }
    // Only parses, so pattern, condition and type can be asked for without encoding the line. This
    // also works for the texts in kUnreachedRows that the encoder refuses.
    static CADSPBtocken Parsed(const Golden& g) {
        CADSPBtocken line(g.processor);
        line.Parse(g.text);
        return line;
    }
    // The array is taken by reference so that its length is deduced, and a row added to a table is
    // tested without a count to adjust.
    template <size_t N> static void ExpectWords(const Golden (&lines)[N]) {
        for (const Golden& g : lines) {
            uint64_t word = 0;
            // A refused line has no word to compare, so ASSERT_EQ ends this function there and the
            // rest of that table is not run; the caller still goes on to the next table. A wrong
            // word only fails its own line, and the loop continues.
            ASSERT_EQ(ErrorOf([&] { word = Word(g); }), 0) << g.text;
            EXPECT_EQ(word, g.word) << std::hex << word << " for " << g.text << " on " << std::dec
                                    << g.processor;
        }
    }
};

TEST_F(GoldenLines, EveryLineEncodesToItsWord) {
    ExpectWords(kComputeLines);
    ExpectWords(kConditionLines);
    ExpectWords(kTypeLines);
}

TEST_F(GoldenLines, EveryComputeRowHasAGoldenLine) {
    // Only kComputeLines counts here. A pattern that appears just as part of a line in kTypeLines
    // still needs a compute line of its own.
    std::set<std::string> reached;
    for (const Golden& g : kComputeLines)
        reached.insert(Parsed(g).GetPattern());
    std::set<std::string> unreached;
    for (const auto& row : kUnreachedRows) {
        unreached.insert(row.row);
        EXPECT_EQ(reached.count(row.row), 0u)
            << row.row << " is reached after all: move it to the golden lines";
        // Two checks on each exception: its text must parse to some other pattern, and it must
        // then be refused or accepted just as the row says. If the pattern builder changes, the
        // list has to follow.
        EXPECT_NE(Parsed({row.text, 0}).GetPattern(), row.row) << row.text;
        EXPECT_EQ(ErrorOf([&] { Word({row.text, 0}); }), row.error) << row.text;
    }
    // Each row of the table must be in one of the two sets, so a newly registered row fails here
    // until it gets a golden line or a reasoned entry in kUnreachedRows.
    for (const auto& [pattern, encoder] : g_MnemonicMap_adsp)
        EXPECT_TRUE(reached.count(pattern) || unreached.count(pattern))
            << "no golden line for the row " << pattern;
    // The other direction: a golden line whose pattern is not in the table is reported by that
    // pattern.
    for (const std::string& pattern : reached)
        EXPECT_TRUE(g_MnemonicMap_adsp.count(pattern)) << pattern;
}

TEST_F(GoldenLines, EveryConditionCodeHasAGoldenLine) {
    std::set<int> codes;
    for (const Golden& g : kConditionLines) {
        // GetCondition returns the condition as text. NOT LCE and LCE both become 15, so the set
        // holds that code once.
        const int code = EncodeCondition_adsp(Parsed(g).GetCondition());
        // An unknown condition would enter the set as -1, and the loop below, which looks up 0 to
        // 31 only, would not notice it.
        EXPECT_GE(code, 0) << g.text;
        codes.insert(code);
    }
    for (int code = 0; code < 32; ++code)
        EXPECT_TRUE(codes.count(code)) << "no golden line for condition code " << code;
}

TEST_F(GoldenLines, EveryInstructionTypeHasAGoldenLine) {
    std::set<int> types;
    // A generic lambda, because the three tables are arrays of different lengths and so of
    // different types.
    auto collect = [&](const auto& lines) {
        for (const Golden& g : lines)
            types.insert(Parsed(g).GetInstructionType());
    };
    collect(kComputeLines);
    collect(kConditionLines);
    collect(kTypeLines);
    // The list comes from the encoder itself, so a type added there without a golden line fails
    // the loop below.
    const std::vector<int>& known = InstructionTypes_adsp();
    for (int type : known)
        EXPECT_TRUE(types.count(type)) << "no golden line for instruction type " << type;
    // Every other number is refused, so the list cannot miss a type.
    for (int type = 0; type < 256; ++type) {
        // Known types are left out, since the point is that the remaining numbers up to 255 raise
        // error 1.
        if (std::find(known.begin(), known.end(), type) != known.end()) continue;
        uint8_t w[6] = {};
        // 31 is the code of TRUE and NOP has no operands, so the type number is what is left to be
        // refused.
        EXPECT_EQ(ErrorOf([&] { EncodeInstructionType_adsp(31, type, "NOP", w, 21062); }), 1) << type;
    }
}

TEST_F(GoldenLines, EachInstructionTypeEncodesItsLineOnBothChips) {
    std::set<int> types;
    for (const auto& row : kOneLinePerType) {
        // insert reports false for a number already in the set, which catches a type listed twice;
        // comparing the sets at the end could not show that.
        EXPECT_TRUE(types.insert(row.type).second) << "two lines for type " << row.type;
        // Checks that the text really is of the type it stands for, parsed for the 21062.
        // Otherwise a row could compare a correct word under the wrong type number.
        EXPECT_EQ(Parsed({row.text, 0}).GetInstructionType(), row.type) << row.text;
        // The words and the processors are matched by index, so both arrays must keep the same
        // order.
        const uint64_t words[] = {row.word2106x, row.word21160};
        const int processors[] = {21062, 21160};
        for (int k = 0; k < 2; ++k) {
            uint64_t word = 0;
            const Golden g{row.text, 0, processors[k]};
            // A refused line ends the whole test here, including the comparison of the type lists
            // below.
            ASSERT_EQ(ErrorOf([&] { word = Word(g); }), 0) << row.text;
            EXPECT_EQ(word, words[k])
                << std::hex << "0x" << word << " for " << row.text << " on " << std::dec << processors[k];
        }
    }
    const std::vector<int>& known = InstructionTypes_adsp();
    // As sets, the two are compared without regard to order, and in both directions: a known type
    // without a row fails, and so does a row whose type is not in the list.
    EXPECT_EQ(std::set<int>(known.begin(), known.end()), types);
}

} // namespace
