// Instruction encoding: compute fields, whole 48-bit words, and the errors.
#include "compile_error.h"
#include "compiler_state.h"
#include "control_flow.h"
#include "ide_globals.h"
#include "sharc/asm/asm_state.h"
#include "sharc/asm/assemble_line.h"
#include "sharc/asm/compute_encoders.h"
#include "sharc/asm/encode_type.h"
#include "sharc/front/front_state.h"
#include "sharc/tests/asm/error_of.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The mnemonic table, the label addresses and the runtime call fixups are globals. Each test
// starts with a table registered for the 21062, and all three are emptied afterwards, so a label
// such as MA7 does not reach the next test.
class Encoder : public ::testing::Test {
protected:
    void SetUp() override { RegisterMnemonics_adsp(21062); }
    void TearDown() override {
        ReleaseMnemonics_adsp();
        g_LabelAddressMap.clear();
        g_RuntimeCallFixups.clear();
    }

    // Joins the six bytes with the first one topmost: 01 3E 00 00 11 23 becomes 0x013E00001123. A
    // line that is refused leaves by exception, so no word is returned. The address matters only
    // to lines whose word depends on where they stand.
    static uint64_t Word(const std::string& line, int processor = 21062, int address = 0) {
        uint8_t w[6];
        AssembleInstruction_adsp(line, address, processor, w);
        uint64_t v = 0;
        for (uint8_t b : w)
            v = (v << 8) | b;
        return v;
    }
    // Bytes 3, 4, 5 (the compute field) of a compute part.
    static uint32_t Compute(const std::string& compute) {
        // Bytes 0 to 2 are dropped on return, although an encoder may write there: FDEP with an
        // immediate field sets byte 2, which is why it has a test of its own.
        uint8_t w[6] = {};
        auto it = g_MnemonicMap_adsp.find(Pattern(compute));
        EXPECT_NE(it, g_MnemonicMap_adsp.end()) << compute;
        // EXPECT_NE records the failure but goes on, so this return keeps the end iterator from
        // being dereferenced. The value has 32 bits set and cannot equal a 24-bit compute field.
        if (it == g_MnemonicMap_adsp.end()) return 0xFFFFFFFF;
        it->second->Encode(compute, w);
        return (uint32_t{w[3]} << 16) | (uint32_t{w[4]} << 8) | w[5];
    }
    static std::string Pattern(const std::string& compute);
};

} // namespace

#include "sharc/asm/compute_pattern.h"
#include "text_utils.h"

// Keys of the mnemonic table, such as "R=FDEPRBYR", hold no blanks, so the blanks of the built
// pattern are removed before the lookup.
std::string Encoder::Pattern(const std::string& compute) {
    return RemoveBlanks(BuildComputePattern_adsp(compute));
}

TEST_F(Encoder, RegistryHoldsTheSameEntriesForEveryTarget) {
    EXPECT_EQ(g_MnemonicMap_adsp.size(), 99u);
    // The table is registered again without a release in between, so the size of 99 also shows
    // that entries are replaced and do not pile up.
    for (int processor : {21160, 21065}) {
        RegisterMnemonics_adsp(processor);
        EXPECT_EQ(g_MnemonicMap_adsp.size(), 99u);
    }
    EXPECT_STREQ(g_MnemonicMap_adsp.at("R=R*R(MOD)")->ClassName(), "CADSPMULRMULRR");
    EXPECT_EQ(g_MnemonicMap_adsp.count("R=MR+R*R(MOD),R=R-R"), 0u); // a class that is not filed
}

// In a single operation the last three hex digits are result, first and second operand: R1 = R2 +
// R3 ends in 123. Shift counts are hex and fill a signed byte, so BY -3 gives FD. With a
// multiplication beside an addition, each operand has two bits, counted from R0, R4, R8 and R12.
// R1, R5, R9 and R13 are each number 1 of their group, so 01 01 01 01 gives the 55 of 0x440855;
// the 0 and 8 before it are the results R0 and R8.
TEST_F(Encoder, ComputeFieldTable) {
    struct Case {
        const char* compute;
        uint32_t bytes; // bytes 3, 4, 5
    } cases[] = {
        {"R1 = R2 + R3", 0x001123},
        {"R0 = R1 * R2 (SSFR)", 0x179012},
        {"MRB = MRB + R1 * R2 (SSF)", 0x1BE012},
        {"R1 = LSHIFT R2 BY 10", 0x001012},
        {"R1 = LSHIFT R2 BY -3", 0x00FD12},
        {"BTST R1 BY R2", 0x2CC012},
        {"BTST R1 BY 3", 0x330301},
        {"COMP(R1,R2)", 0x00A012},
        {"COMP(F1,F2)", 0x08A012},
        {"F1 = -F2", 0x0A2120},
        {"R3 = MR1B", 0x405300},
        {"MR1B = R3", 0x415300},
        {"R0 = R1 * R5 (SSFR), R8 = R9 + R13", 0x440855},
        {"R0 = R1 * R5 (SSFR), R8 = R9 +R13", 0x440855},
        {"R0 = R1 * R5 (UUI), R8 = R9 + R13", 0x440855},
        {"R0 = R1 * R5 (SSFR), R8 = R9 + R13, R10 = R9 - R13", 0x6A0855},
        {"R8 = R9 + R13, R10 = R9 - R13", 0x07A89D},
        {"R0 = PASS R1", 0x021010},
        {"F1 = RSQRTS F2", 0x0C5120},
        {"R0 = MIN(R1, R2)", 0x061012},
        {"R4 = R5 OR R6", 0x041456},
        {"R0 = SAT MRF (SI)", 0x101000},
        {"R1 = FDEP R2 BY R3 (SE)", 0x24C123},
        {"R1 = FDEP R2 BY R3", 0x244123},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compute(c.compute), c.bytes) << c.compute;
}

TEST_F(Encoder, FieldDepositKeepsItsSignExtendBitPerLine) {
    uint8_t w[6] = {};
    // One encoder object serves all three calls, so anything it kept from one line would show in
    // the next.
    const auto& fdep = g_MnemonicMap_adsp.at("R=FDEPRBYR");
    // Position 4 and length 8 are packed as 8 * 64 + 4 = 0x204. The low byte 04 goes to byte 4,
    // and the upper digit 2, shifted left by three, gives the 0x10 in byte 2. Byte 5 holds result
    // 1 and source 2.
    fdep->Encode("R1 = FDEP R2 BY 4:8", w);
    EXPECT_EQ(w[2], 0x10);
    EXPECT_EQ(w[3], 0x11);
    EXPECT_EQ(w[4], 0x04);
    EXPECT_EQ(w[5], 0x12);
    uint8_t se[6] = {};
    fdep->Encode("R1 = FDEP R2 BY 4:8 (SE)", se);
    // (SE) adds bit 0x02 to byte 3, turning 0x11 into 0x13. The plain line that follows must be
    // back at 0x11.
    EXPECT_EQ(se[3], 0x13);
    uint8_t again[6] = {};
    fdep->Encode("R1 = FDEP R2 BY 4:8", again);
    EXPECT_EQ(again[3], 0x11);
}

TEST_F(Encoder, ComputeErrors) {
    // Numbers are hex here: this count is 128, and the FDEP position 40 below is 64, one more than
    // its six bits can hold.
    EXPECT_EQ(ErrorOf([] { Compute("R1 = LSHIFT R2 BY 80"); }), 1);
    EXPECT_EQ(ErrorOf([] { Compute("R1 = LSHIFT R2 BY Q"); }), 1);
    EXPECT_EQ(ErrorOf([] { Compute("R1 = FDEP R2 BY 40:1"); }), 1);
    // After BY only R0..R15 fit the field.
    EXPECT_EQ(ErrorOf([] { Compute("R1 = LSHIFT R2 BY R16"); }), 1);
    // A number after BY is taken by the shifts and bit operations, but CLIP needs a register
    // there.
    EXPECT_EQ(ErrorOf([] { Compute("R0 = CLIP R1 BY 5"); }), 1);
    EXPECT_EQ(ErrorOf([] { Compute("BTST R1 BY R20"); }), 1);
    // Beside an addition the first factor has only two bits, for R0 to R3, so R4 does not fit.
    EXPECT_EQ(ErrorOf([] { Compute("R0 = R4 * R5 (SSFR), R8 = R9 + R13"); }), 1);
    // The subtraction must use the addition's operands.
    EXPECT_EQ(ErrorOf([] { Compute("R8 = R9 + R13, R10 = R1 - R2"); }), 1);
    // This goes through Word because Compute would record a test failure for a pattern that is not
    // in the table and raise nothing.
    EXPECT_EQ(ErrorOf([] { Word("R0 = R1 ** R2"); }), 1); // no encoder for the pattern
}

// Numbers in the lines are hex. The condition stands in the second byte, shifted left by one: EQ
// is 0, and a line without a condition gets 31, hence 3E. (DB) sets 04 in the third byte of a
// jump. A relative target keeps its low 24 bits, so FFFFFFFC becomes FFFFFC. LCNTR = 5 , DO 12
// puts 0005 in bytes 1 and 2 and 000012 in the last three. Lines given for both processors show
// where the register codes differ, as in PX = 0.
TEST_F(Encoder, WordTable) {
    struct Case {
        const char* line;
        int processor;
        uint64_t word;
    } cases[] = {
        {"R1 = R2 + R3", 21062, 0x013E00001123},
        {"NOP", 21062, 0x000000000000},
        {"IDLE", 21062, 0x008000000000},
        {"JUMP 1F40 (DB)", 21062, 0x063E04001F40},
        {"JUMP 2DB4", 21062, 0x063E00002DB4},
        {"IF EQ JUMPR(PC,1A)", 21062, 0x07000000001A},
        {"JUMP (PC,FFFFFFFC)", 21062, 0x073E00FFFFFC},
        {"CALL 0 (DB)", 21062, 0x06BE04000000},
        {"DO 9 UNTIL LCE", 21062, 0x0E1E00000009},
        {"DO ( PC , 9 )  UNTIL LCE", 21062, 0x0E1E00000009},
        {"LCNTR = 5 , DO 12 UNTIL LCE", 21062, 0x0C0005000012},
        {"PUSH LOOP, PUSH STS", 21062, 0x17A000000000},
        {"PX = 0", 21062, 0x0FDB00000000},
        {"PX = 0", 21160, 0x0F6B00000000},
        {"R1 = -3", 21062, 0x0F01FFFFFFFD},
        {"R0 = R1", 21062, 0x701F80000000},
        {"R0 = R1", 21160, 0x703E80000000},
        {"PX = R3", 21062, 0x703FED800000},
        {"IF EQ RTS (DB), ELSE R0 = R1 + R2", 21062, 0x0A0006001012},
        {"RTS(DB)", 21062, 0x0A3E04000000},
        {"RTI", 21062, 0x0B3E00000000},
        {"MODIFY(I9, M12)", 21062, 0x047E60000000},
        {"R0 = DM(0100)", 21062, 0x100000000100},
        {"DM(0100) = R0", 21062, 0x110000000100},
        {"R2 = DM(5, I3)", 21062, 0xA60200000005},
        {"DM(I1,M2) = 10", 21062, 0x928000000010},
        {"BIT SET MODE1 1000", 21062, 0x140B00001000},
        {"BIT CLR MODE1 1000", 21160, 0x142200001000},
        {"MODIFY(I9, 20)", 21062, 0x164100000020},
        {"R0 = DM(I1,M2)", 21062, 0x52BE00000000},
        // I7 is the last index of the first DAG, I8 the first of the second.
        {"R0 = DM(I7,M7)", 21062, 0x5FFE00000000},
        {"R0 = PM(I8,M8)", 21062, 0x503F00000000},
        {"DM(I1,M2) = R3", 21062, 0x52BE81800000},
        {"R3 = DM(I1, 4)", 21062, 0x627E21800000},
        {"R0 = R1 + R2, DM(I0,M0) = R3", 21062, 0x503E81801012},
        {"R1 = LSHIFT R2 BY 10", 21062, 0x023E00001012},
        {"IF EQ R0 = R1 + R2", 21062, 0x010000001012},
        {"F0 = -F1", 21062, 0x013E000A2010},
    };
    // The word is printed in hex for comparison with the table. std::hex stays in force on the
    // stream, so std::dec must come before the processor number.
    for (const Case& c : cases)
        EXPECT_EQ(Word(c.line, c.processor), c.word)
            << std::hex << Word(c.line, c.processor) << " " << c.line << " on " << std::dec << c.processor;
}

// The offset of JUMPR(PC,40) is hex, thus 64, while six signed bits reach from -32 to 31.
TEST_F(Encoder, WordErrors) {
    struct Case {
        const char* line;
        int processor;
    } cases[] = {
        {"MODIFY(I9, M3)", 21062},             // Ia and Mb of different address generators
        {"BIT SET ASTAT 1", 21160},            // the 21160 has ASTATX and ASTATY
        {"JUMPR(PC,40), R0 = R1 + R2", 21062}, // offset beyond six bits
        {"IF XX R0 = R1 + R2", 21062},         // unknown condition
        {"R0 = R1, (R2)", 21062},              // no form found
        {"MMASK = 5", 21062},                  // a 21160 register on the 21062
        {"JUMP (M8,I8)", 21062},               // indirect JUMP has no absolute form
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { Word(c.line, c.processor); }), 1) << c.line;
    // The same line passes on the 21062, so its refusal above comes from the processor and not
    // from the spelling.
    EXPECT_EQ(ErrorOf([] { Word("BIT SET ASTAT 1", 21062); }), 0);
}

// Lines met again take their words from what the first encoding found,
// except where the word depends on where the line stands.
TEST_F(Encoder, RepeatedLinesEncodeAsAtTheirFirstPlace) {
    // The second round starts at address 24, so its LCNTR line stands at 42, behind this label,
    // and the distance turns negative. JUMP (PC, MA7) is met at 3, 15, 27 and 39, each time at
    // another distance from the label.
    g_LabelAddressMap["MA7"] = 40;
    const char* lines[] = {"R1 = R2 + R3",
                           "JUMP (PC, MA7)",
                           "  R1 = R2 + R3  ",
                           "IF EQ JUMP (PC, MA7) (DB)",
                           "R0 = DM(0100)",
                           "JUMP (PC, MA7)",
                           "LCNTR = 5, DO (PC, MA7) UNTIL LCE",
                           "R1 = R2 + R3"};
    // Kept across both rounds, so that later lines meet what earlier ones left in it.
    AssembledWords_adsp known;
    int address = 0;
    for (int round = 0; round < 2; ++round)
        for (const char* line : lines) {
            uint8_t w[6];
            AssembleInstruction_adsp(line, address, 21062, w, known);
            uint64_t v = 0;
            for (uint8_t b : w)
                v = (v << 8) | b;
            // Word passes no such store and encodes from scratch, which makes it the reference for
            // the same text at the same address.
            EXPECT_EQ(v, Word(line, 21062, address)) << line << " at " << address;
            address += 3;
        }
    // A line that does not encode fails each time it is met.
    for (int round = 0; round < 2; ++round) {
        uint8_t w[6];
        EXPECT_EQ(ErrorOf([&] { AssembleInstruction_adsp("R0 = R1 ++ R2", 0, 21062, w, known); }), 1);
    }
}

// Reading stops at the first character that is not a hex digit, without an error: "ff)" gives 255,
// and "0x10" gives 0 because the x ends it. An empty text gives 0 too, so the result cannot tell
// it from a real zero. "-1A" is -(16 + 10).
TEST(HexText, Table) {
    EXPECT_EQ(HexTextToInt("-1A"), -26);
    EXPECT_EQ(HexTextToInt("ff)"), 255);
    EXPECT_EQ(HexTextToInt("0x10"), 0);
    EXPECT_EQ(HexTextToInt("123456789"), -1); // saturates at 0xFFFFFFFF
    EXPECT_EQ(HexTextToInt(""), 0);
    // LCE and NOT LCE share code 15, and TRUE and FOREVER share 31. A negated condition lies 16
    // above the plain one: FLAG2_IN is 11, so NOT FLAG2_IN is 27. An unknown name gives -1, not an
    // exception.
    EXPECT_EQ(EncodeCondition_adsp("NOT LCE"), 15);
    EXPECT_EQ(EncodeCondition_adsp("LCE"), 15);
    EXPECT_EQ(EncodeCondition_adsp("FOREVER"), 31);
    EXPECT_EQ(EncodeCondition_adsp("TRUE"), 31);
    EXPECT_EQ(EncodeCondition_adsp("NOT FLAG2_IN"), 27);
    EXPECT_EQ(EncodeCondition_adsp("XX"), -1);
}

// An instruction that does not encode is reported where it came from.
TEST_F(Encoder, RefusedInstructionsNameTheirOrigin) {
    // The expected details below are the English texts.
    g_CoreBuildState.languageEnglish = 1;
    g_AsmLineOrigins_adsp.clear();
    RecordAsmLineOrigins_adsp("R0 = R1 +* R2;", {"A.BAS", 20, "R0 = R1 +* R2;", true});
    // One generated block with two instructions. The second must be found again although the
    // refused line is spelled without blanks and without the comment.
    RecordAsmLineOrigins_adsp("R3=R4;\nR0 = R1 ** R2 ; {comment}\n", {"A.BAS", 31, "X = Y ** 2", false});
    struct Case {
        const char* line;
        // -1 stands for a line with no recorded origin; its file name must then be empty.
        int lineNumber;
        const char* detail;
    } cases[] = {
        {"R0 = R1 +* R2", 20, "R0 = R1 +* R2"},
        {"R0=R1**R2", 31, "Internal error: the generated line \"R0=R1**R2\" cannot be assembled."},
        {"R5 = R6 ++ R7", -1, "Internal error: the generated line \"R5 = R6 ++ R7\" cannot be assembled."},
    };
    for (const Case& c : cases) {
        try {
            Word(c.line);
            // Reached only when Word returned, that is, when the line was accepted against
            // expectation.
            ADD_FAILURE() << c.line << " encoded";
        } catch (const CCompilerexception& e) {
            // The programmer's own line is a syntax error, the compiler's an internal one.
            EXPECT_EQ(e.m_ErrorNumber, c.lineNumber == 20 ? 8 : 1) << c.line;
            EXPECT_EQ(e.m_LineNumber, c.lineNumber) << c.line;
            EXPECT_EQ(e.m_FileName, c.lineNumber < 0 ? "" : "A.BAS") << c.line;
            EXPECT_EQ(e.m_Detail, c.detail) << c.line;
            // The message must also show the detail, at the start of a line of its own.
            EXPECT_NE(e.GetMessageText().find(std::string("\n") + c.detail), std::string::npos);
        }
    }
    // TearDown does not clear the origins, so the test does. The EXPECT checks above do not leave
    // the function, so this line is reached even after one of them fails.
    g_AsmLineOrigins_adsp.clear();
}
