// Line analysis: array indices, compute patterns and the splitter.
#include "arguments.h"
#include "compile_error.h"
#include "sharc/asm/compute_pattern.h"
#include "sharc/asm/line_split.h"
#include "sharc/tests/asm/error_of.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

// Checks the text analysis of a single assembler line, mostly from tables of input and expected
// output. SplitArrayIndices cuts an array reference into up to three index texts,
// BuildComputePattern_adsp reduces a compute to a form without register numbers, and CADSPBtocken
// splits a whole line into type number, compute, transfer and condition. A token is built for one
// processor and needs Parse before its getters are asked. Refused input shows as an error number
// from ErrorOf, where 0 means no error.
TEST(ArrayIndices, Table) {
    // Only outermost brackets separate indices: X[5][A[B[1]]][C[2]] gives 5, A[B[1]] and C[2],
    // inner brackets kept. A name without brackets comes back whole as the first index.
    struct Case {
        const char* text;
        const char *first, *second, *third;
    } cases[] = {
        {"X[5]", "5", "", ""},
        {"X[5][I]", "5", "I", ""},
        {"X[5][I][J]", "5", "I", "J"},
        {"X[5][A[2]][J]", "5", "A[2]", "J"},
        {"X[5][A[2]]", "5", "A[2]", ""},
        {"X[5][A[B[1]]][C[2]]", "5", "A[B[1]]", "C[2]"},
        {"X", "X", "", ""},
        {"DATA[12][I+1]", "12", "I+1", ""},
    };
    for (const Case& c : cases) {
        // Starting from junk makes an output that is left unwritten fail, above all where an empty
        // index is expected.
        std::string a = "junk", b = "junk", d = "junk";
        SplitArrayIndices(c.text, a, b, d);
        EXPECT_EQ(a, c.first) << c.text;
        EXPECT_EQ(b, c.second) << c.text;
        EXPECT_EQ(d, c.third) << c.text;
    }
}

TEST(ArrayIndices, UnbalancedSecondIndexIsSyntaxError) {
    std::string a, b, c;
    // The bracket behind 2 closes A[, so the second index is still open when the text ends.
    EXPECT_EQ(ErrorOf([&] { SplitArrayIndices("X[5][A[2]", a, b, c); }), 8);
}

TEST(ComputePattern, Table) {
    // A register number is dropped only if the register exists: R10 would become R, but R16 and
    // R1A stay as they are. MRF and MR0F both become MR, MR3F does not. Multiplier options such as
    // (SSI) become (MOD), (SE) vanishes and (EX) stays.
    struct Case {
        const char* compute;
        const char* pattern; // blanks removed
    } cases[] = {
        {"R0 = R1 + R2", "R=R+R"},
        {"F10 = F1 * F15", "F=F*F"},
        {"R16 = R1", "R16=R"},
        {"R1A = R1", "R1A=R"},
        {"MRF = MRF + R3 * R4 (SSI)", "MR=MR+R*R(MOD)"},
        {"MR0F = R1", "MR=R"},
        {"MR3F = R1", "MR3F=R"},
        {"R0 = FEXT R1 BY 3:4 (SE)", "R=FEXTRBYR"},
        {"COMP(R0, R1)", "COMP(R,R)"},
        {"", ""},
        {"R0 = ABS (R1", "R=ABS(R"},
        {"R0 = R1 * R5 (UUI), R8 = R9 + R13", "R=R*R(MOD),R=R+R"},
        {"R0 = EXP R1 (EX)", "R=EXPR(EX)"},
    };
    for (const Case& c : cases) {
        // The table compares without blanks, so its rows do not depend on spacing; the single
        // check behind the loop does.
        std::string p = BuildComputePattern_adsp(c.compute);
        p.erase(std::remove(p.begin(), p.end(), ' '), p.end());
        EXPECT_EQ(p, c.pattern) << c.compute;
    }
    EXPECT_EQ(BuildComputePattern_adsp("R0 = R1 + R2"), "R = R + R"); // blanks survive
    EXPECT_TRUE(IsMultiplierOption_adsp("(SF)"));
    EXPECT_FALSE(IsMultiplierOption_adsp("(SE)"));
    EXPECT_FALSE(IsMultiplierOption_adsp("(DB)"));
}

TEST(Splitter, Table) {
    // Small differences choose the type: R0 = R1 is a move (15) without compute, R0 = -R1 a
    // compute (12), R0 = -3 a constant load (53). A shift BY 3 is 10, BY R2 is 12. Behind ELSE
    // even R0 = R1 counts as compute. Two computes are joined by a comma without a blank.
    struct Case {
        const char* line;
        int processor;
        int type;
        const char* compute;
        const char* condition;
    } cases[] = {
        {"R0 = R1 + R2", 21062, 12, "R0 = R1 + R2", ""},
        {"IF NOT AC R0 = R1 + R2", 21062, 12, "R0 = R1 + R2", "NOT AC"},
        {"R0 = R1", 21062, 15, "", ""},
        {"R0 = 5", 21062, 53, "", ""},
        {"R0 = -R1", 21062, 12, "R0 = -R1", ""},
        {"F0 = -F1", 21062, 12, "F0 = -F1", ""},
        {"R0 = - R1", 21062, 12, "R0 = - R1", ""},
        {"R0 = -3", 21062, 53, "", ""},
        {"MR0F = R1", 21062, 12, "MR0F = R1", ""},
        {"USTAT3 = R0", 21062, 12, "USTAT3 = R0", ""},
        {"USTAT3 = R0", 21160, 15, "", ""},
        {"R0 = DM(I0,M0)", 21062, 13, "", ""},
        {"R0 = DM(I0, 3)", 21062, 14, "", ""},
        {"DM(I0,M0) = 0x10", 21062, 52, "", ""},
        {"R0 = DM(0x100)", 21062, 50, "", ""},
        {"R0 = DM(5, I0)", 21062, 51, "", ""},
        {"R0 = LSHIFT R1 BY 3", 21062, 10, "R0 = LSHIFT R1 BY 3", ""},
        {"R0 = LSHIFT R1 BY R2", 21062, 12, "R0 = LSHIFT R1 BY R2", ""},
        {"R0 = R1 + R2, R3 = DM(I0,M0)", 21062, 13, "R0 = R1 + R2", ""},
        {"F0 = F1 * F2, F3 = F4 + F5, DM(I0,M0) = F6, PM(I8,M8) = F7", 21062, 11, "F0 = F1 * F2,F3 = F4 + F5",
         ""},
        {"LCNTR = 5 , DO 12 UNTIL LCE", 21062, 3, "", ""},
        {"DO 12 UNTIL LCE", 21062, 4, "", "LCE"},
        {"IF EQ RTS (DB), ELSE R0 = R1", 21062, 20, "R0 = R1", "EQ"},
        {"F1 = RSQRTS F2", 21062, 12, "F1 = RSQRTS F2", ""},
        {"PUSH LOOP, PUSH STS", 21062, 103, "", ""},
        {"NOP", 21062, 104, "", ""},
        {"IDLE", 21062, 105, "", ""},
        {"BIT SET MODE1 1000", 21062, 100, "", ""},
        {"MODIFY(I0, 5)", 21062, 101, "", ""},
        {"MODIFY(I0, M1)", 21062, 16, "", ""},
        {"IF EQ JUMPR(PC,1A)", 21062, 1, "", "EQ"},
        {"JUMPR(PC,8), R0 = R1 + R2", 21062, 17, "R0 = R1 + R2", ""},
        {"IF EQ JUMP 1F40 (DB)", 21062, 1, "", "EQ"},
        {"CALL 0 (DB)", 21062, 2, "", ""},
        {"IF NE CALLR(PC,4), ELSE R0 = R1 + R2", 21062, 18, "R0 = R1 + R2", "NE"},
        {"IF NE JUMPR(PC,4), ELSE R0 = R1 + R2, DM(I0,M0) = R3", 21062, 19, "R0 = R1 + R2", "NE"},
        {"R0 = R1 + R2, MODIFY(I0,M1)", 21062, 16, "R0 = R1 + R2", ""},
        {"RTI", 21062, 21, "", ""},
    };
    for (const Case& c : cases) {
        CADSPBtocken token(c.processor);
        token.Parse(c.line);
        EXPECT_EQ(token.GetInstructionType(), c.type) << c.line;
        EXPECT_EQ(token.GetComputePart(), c.compute) << c.line;
        EXPECT_EQ(token.GetCondition(), c.condition) << c.line;
    }
}

TEST(Splitter, TransferPartIsTrimmedOfCommasAndBlanks) {
    CADSPBtocken token(21062);
    token.Parse("R0 = R1 + R2, R3 = DM(I0,M0)");
    EXPECT_EQ(token.GetTransferPart(), "R3 = DM(I0,M0)");
    // A new token takes the place of the used one. The comma between the two PUSH parts must
    // survive, as trimming concerns the ends.
    token = CADSPBtocken(21062);
    token.Parse("PUSH LOOP, PUSH STS");
    EXPECT_EQ(token.GetTransferPart(), "PUSH LOOP, PUSH STS");
}

// The assembler parses every line into one object: nothing of the line
// before may stay, above all not its compute pattern.
TEST(Splitter, ParsedAgainHoldsTheNewLineOnly) {
    CADSPBtocken token(21062);
    token.Parse("IF NE R0 = R1 + R2, R3 = DM(I0,M0)");
    // Stops here if the first line left no pattern, since the empty one expected below would then
    // prove nothing.
    ASSERT_EQ(token.GetPattern(), "R=R+R");
    token.Parse("JUMPR(PC,1A)");
    EXPECT_EQ(token.GetPattern(), "");
    EXPECT_EQ(token.GetComputePart(), "");
    EXPECT_EQ(token.GetCondition(), "");
    EXPECT_EQ(token.GetTransferPart(), "JUMPR(PC,1A)");
    EXPECT_EQ(token.GetInstructionType(), 1);
}

TEST(Splitter, Errors) {
    auto split = [](const char* line) {
        return ErrorOf([&] {
            CADSPBtocken token(21062);
            token.Parse(line);
        });
    };
    EXPECT_EQ(split("IF EQ JUMP L1, R0 = R1"), 1);
    EXPECT_EQ(split("R0 = LSHIFT R1"), 1);
    EXPECT_EQ(split("R0 = PROTO"), 1); // a shifter keyword inside a word, no BY
    // The accepted line shows that the errors above come from their texts and not from the helper.
    EXPECT_EQ(split("R0 = R1 + R2"), 0);
}

TEST(Splitter, QuadRootIsNoReturn) {
    CADSPBtocken token(21062);
    // RSQRTS ends in the letters RTS, the return instruction of type 20, so a plain substring
    // search would mistake it.
    token.Parse("F1 = RSQRTS F2");
    EXPECT_NE(token.GetInstructionType(), 20);
    EXPECT_TRUE(IsUniversalRegister_adsp("PX1", 21062));
    EXPECT_FALSE(IsUniversalRegister_adsp("MR1F", 21062));
    // B15 and B16 mark the upper end of the B registers from both sides.
    EXPECT_TRUE(IsUniversalRegister_adsp("B15", 21062));
    EXPECT_FALSE(IsUniversalRegister_adsp("B16", 21062));
}
