// The two MEMCPY copy cores: golden texts, line counts per alignment, the
// blocks a constant count keeps, and the prefixes that align one side.
#include "tiger/tests/stmt/bus_fixture.h"

namespace {

// Both copy cores are called with the same operands, so a test varies just the alignment, the
// certainty about it and the word count. The cores return assembler text, which is compared whole
// or searched for single instructions.
class MemcpyEmitter : public BusFixture {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        // The caller's quads come from the allocator, as MEMCPY takes them.
        a = AllocRegisterIn_tiger(1, 1, 100);
        b = AllocRegisterIn_tiger(1, 1, 100);
        // The two quads stay held for the whole test, so this comes after both have been taken.
        Remember();
        // Golden texts spell out label numbers. Starting at 7 keeps the drawn labels apart from 5
        // and 6, which the helpers pass in as the caller's labels.
        g_InternalLabelCounter = 7;
    }
    // K5 counts the words still to copy, J28 is the read pointer and K28 the write pointer. Label
    // 6 is the exit once K5 reaches zero, and label 5 takes over when fewer than two words are
    // left. Here `lead` is the destination's offset within a quad and `align` that of the source.
    std::string Direct(int lead, int known, int align, int isConst, int words) {
        return EmitMemcpyDirectCopy_tiger(lead, "K5", a, b, known, align, "J28", "K28", "MASPRUNGINTERN6",
                                          "MASPRUNGINTERN5", isConst, words);
    }
    // The roles of `lead` and `align` are swapped against Direct: `lead` is the source offset that
    // the prefix evens out, and `align` describes the destination and so decides the width of the
    // stores.
    std::string Pass(int lead, int known, int align, int isConst, int words) {
        return EmitMemcpyPassCopy_tiger(lead, "K5", a, b, known, align, "J28", "K28", "MASPRUNGINTERN6",
                                        "MASPRUNGINTERN5", isConst, words);
    }
    std::string a, b;
};

TEST_F(MemcpyEmitter, QuadsAreTheCallersOnes) {
    // The golden texts below contain these register names, so a change in the allocator's choice
    // shows up here first.
    EXPECT_EQ(a, "XR3:0");
    EXPECT_EQ(b, "XR7:4");
}

TEST_F(MemcpyEmitter, DirectCopyAlignsTheDestinationWithTwoWordsThenLoadsPairs) {
    // With lead 2 the prefix copies 4 - 2 = 2 words, which aligns the destination for quad stores
    // but moves the source from offset 0 to 2, so it is loaded in pairs. Of 11 words 9 remain: one
    // round takes 8, and the last falls through to the code at label 5. The blocks for four and
    // two words are therefore absent.
    EXPECT_EQ(
        Direct(2, 1, 0, 1, 11),
        Join({"XR1:0 = L[J28 += 2];K5 = K5 + -2;;", "IF KEQ, jump MASPRUNGINTERN6(NP);L[K28 += 2] = XR1:0;;",
              "MASPRUNGINTERN7:", "XR1:0 = L[J28 += 2];;", "XR3:2 = L[J28 += 2];;", "XR5:4 = L[J28 += 2];;",
              "XR7:6 = L[J28 += 2];K5 = K5 + -8;;", "Q[K28 += 4] = XR3:0;;",
              "IF KEQ, jump MASPRUNGINTERN6(NP);Q[K28 += 4] = XR7:4;;", "comp(K5, 08);;",
              "IF NKLT, jump MASPRUNGINTERN7;;", "MASPRUNGINTERN8:", "MASPRUNGINTERN9:"}));
    // Labels 7, 8 and 9 were drawn.
    EXPECT_EQ(g_InternalLabelCounter, 10);
}

TEST_F(MemcpyEmitter, DirectCopyAtAlignmentOneCopiesThreeWordsThenQuads) {
    // Both sides start at offset 1, so after 4 - 1 = 3 words both are quad-aligned and the main
    // loop can load and store quads.
    const std::string text = Direct(1, 1, 1, 0, 0);
    const std::string tail = Join({"XR2 = [J28 += 1];;",
                                   "XR1:0 = L[J28 += 2];K5 = K5 + -3;;",
                                   "[K28 += 1] = XR2;;",
                                   "IF KEQ, jump MASPRUNGINTERN6(NP);L[K28 += 2] = XR1:0;;",
                                   "comp(K5, 08);;",
                                   "IF KLT, jump MASPRUNGINTERN9(NP);;",
                                   "MASPRUNGINTERN8:",
                                   "XR3:0 = Q[J28 += 4];;",
                                   "XR7:4 = Q[J28 += 4];K5 = K5 + -8;;",
                                   "Q[K28 += 4] = XR3:0;;",
                                   "IF KEQ, jump MASPRUNGINTERN6(NP);Q[K28 += 4] = XR7:4;;",
                                   "comp(K5, 08);;",
                                   "IF NKLT, jump MASPRUNGINTERN8;;",
                                   "MASPRUNGINTERN9:",
                                   "comp(K5, 04);;",
                                   "IF KLT, jump MASPRUNGINTERN10(NP);;",
                                   "XR3:0 = Q[J28 += 4];K5 = K5 + -4;;",
                                   "IF KEQ, jump MASPRUNGINTERN6(NP);Q[K28 += 4] = XR3:0;;",
                                   "MASPRUNGINTERN10:",
                                   "comp(K5, 02);;",
                                   "IF KLT, jump MASPRUNGINTERN5(NP);;",
                                   "XR1:0 = L[J28 += 2];K5 = K5 + -2;;",
                                   "IF KEQ, jump MASPRUNGINTERN6(NP);L[K28 += 2] = XR1:0;;"});
    // Without this check a shorter text would make the unsigned subtraction below wrap round, and
    // substr would throw instead of reporting a readable failure.
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // A run-time count of exactly two words is copied whole before the
    // three-word prefix; fewer go to the last-word code.
    EXPECT_EQ(
        text.substr(0, text.size() - tail.size()),
        Join({"comp(K5, 02);;", "IF NKEQ, jump MASPRUNGINTERN7(NP);;", "XR0 = [J28 += 1];;",
              "XR1 = [J28 += 1];;", "[K28 += 1] = XR0;;", "[K28 += 1] = XR1;;", "jump MASPRUNGINTERN6(NP);;",
              "MASPRUNGINTERN7:", "comp(K5, 03);;", "IF KLT, jump MASPRUNGINTERN5(NP);;"}));
}

TEST_F(MemcpyEmitter, DirectCopyLineCountsFollowTheSourceLoads) {
    struct Case {
        int known, align, lines;
    };
    // The aligned text has 19 lines and three quad loads. At offset 2 each of them splits into two
    // pair loads, giving 19 + 3 = 22. With single loads the blocks of 8, 4 and 2 words grow by 6,
    // 3 and 1 lines, giving 29, and an unknown alignment is treated the same way.
    for (const Case& c : {Case{1, 0, 19}, Case{1, 2, 22}, Case{1, 1, 29}, Case{1, 3, 29}, Case{0, 0, 29}})
        EXPECT_EQ(Lines(Direct(0, c.known, c.align, 0, 0)), c.lines) << c.known << " " << c.align;
    ExpectAllReleased();
}

TEST_F(MemcpyEmitter, DirectCopyKeepsOnlyTheBlocksAConstantCountNeeds) {
    // One word needs no block at all, but the two labels are still emitted.
    EXPECT_EQ(Direct(0, 1, 0, 1, 1), Join({"MASPRUNGINTERN8:", "MASPRUNGINTERN9:"}));
    const std::string sixteen = Direct(0, 1, 0, 1, 16);
    // Sixteen words are two full rounds. The entry check is dropped because the count is known to
    // be large enough, while the test at the end of the loop stays to bring on the second round.
    EXPECT_EQ(Count(sixteen, "comp("), 1);
    EXPECT_EQ(Count(sixteen, "IF NKLT"), 1);
    EXPECT_EQ(Count(sixteen, "IF KLT"), 0);
    const std::string thirteen = Direct(0, 1, 0, 1, 13);
    // 13 = 8 + 4 + 1, so the four-word block stays and the two-word block goes. For 19 = 2 * 8 + 2
    // + 1 it is the reverse.
    EXPECT_EQ(Count(thirteen, "K5 + -4;;"), 1);
    EXPECT_EQ(Count(thirteen, "K5 + -2;;"), 0);
    const std::string nineteen = Direct(0, 1, 0, 1, 19);
    EXPECT_EQ(Count(nineteen, "K5 + -4;;"), 0);
    EXPECT_EQ(Count(nineteen, "K5 + -2;;"), 1);
    // Three words left at alignment 3: the guard stays at 2, the prefix copies one.
    g_InternalLabelCounter = 7;
    EXPECT_EQ(Direct(3, 1, 0, 1, 1),
              Join({"comp(K5, 02);;", "IF KLT, jump MASPRUNGINTERN5(NP);;", "XR1 = [J28 += 1];K5 = K5 + -1;;",
                    "IF KEQ, jump MASPRUNGINTERN6(NP);[K28 += 1] = XR1;;",
                    "MASPRUNGINTERN8:", "MASPRUNGINTERN9:"}));
    // No known source alignment: single loads everywhere, prefixes included.
    const std::string unknown = Direct(2, 0, 2, 0, 0);
    // The call passes source alignment 2, which alone would allow pair loads; marking it as not
    // known overrides that.
    EXPECT_EQ(Count(unknown, "= L["), 0);
    EXPECT_EQ(Count(unknown, "= Q["), 0);
}

TEST_F(MemcpyEmitter, PassCopyAlignedGoldenText) {
    const std::string text = Pass(0, 1, 0, 0, 0);
    // One round moves 0C hexadecimal, that is twelve, words in XR3:0, XR7:4 and YR3:0, and just
    // the lower pair of each quad goes through PASS before its store. Smaller blocks of 8, 4 and 2
    // words follow. The final store of each block shares its instruction line with the exit jump,
    // so the last words are still written when the copy leaves.
    EXPECT_EQ(text, Join({"comp(K5, 0C);;",
                          "IF KLT, jump MASPRUNGINTERN8(NP);;",
                          "MASPRUNGINTERN7:",
                          "XR3:0 = Q[J28 += 4];;",
                          "XR7:4 = Q[J28 += 4];K5 = K5 + -0C;;",
                          "YR3:0 = Q[J28 += 4];;",
                          "XR1:0 = PASS R1:0;;",
                          "Q[K28 += 4] = XR3:0;;",
                          "XR5:4 = PASS R5:4;;",
                          "Q[K28 += 4] = XR7:4;;",
                          "YR1:0 = PASS R1:0;;",
                          "IF KEQ, jump MASPRUNGINTERN6(NP);Q[K28 += 4] = YR3:0;;",
                          "comp(K5, 0C);;",
                          "IF NKLT, jump MASPRUNGINTERN7;;",
                          "MASPRUNGINTERN8:",
                          "comp(K5, 08);;",
                          "IF KLT, jump MASPRUNGINTERN9(NP);;",
                          "XR3:0 = Q[J28 += 4];;",
                          "XR7:4 = Q[J28 += 4];K5 = K5 + -8;;",
                          "XR1:0 = PASS R1:0;;",
                          "Q[K28 += 4] = XR3:0;;",
                          "XR5:4 = PASS R5:4;;",
                          "IF KEQ, jump MASPRUNGINTERN6(NP);Q[K28 += 4] = XR7:4;;",
                          "MASPRUNGINTERN9:",
                          "comp(K5, 04);;",
                          "IF KLT, jump MASPRUNGINTERN10(NP);;",
                          "XR3:0 = Q[J28 += 4];K5 = K5 + -4;;",
                          "XR1:0 = PASS R1:0;;",
                          "IF KEQ, jump MASPRUNGINTERN6(NP);Q[K28 += 4] = XR3:0;;",
                          "MASPRUNGINTERN10:",
                          "comp(K5, 02);;",
                          "IF KLT, jump MASPRUNGINTERN5(NP);;",
                          "XR1:0 = L[J28 += 2];K5 = K5 + -2;;",
                          "XR1:0 = PASS R1:0;;",
                          "IF KEQ, jump MASPRUNGINTERN6(NP);L[K28 += 2] = XR1:0;;"}));
    ExpectAllReleased();
}

TEST_F(MemcpyEmitter, PassCopyLineCountsFollowTheDestinationStores) {
    struct Case {
        int known, align, lines;
    };
    // Here the stores widen the text. The aligned version of 35 lines has six quad stores;
    // splitting them into pairs gives 35 + 6 = 41. Single stores add 9, 6, 3 and 1 lines for the
    // blocks of 12, 8, 4 and 2 words, giving 54.
    for (const Case& c : {Case{1, 0, 35}, Case{1, 2, 41}, Case{1, 1, 54}, Case{0, 0, 54}})
        EXPECT_EQ(Lines(Pass(0, c.known, c.align, 0, 0)), c.lines) << c.known << " " << c.align;
    ExpectAllReleased();
}

TEST_F(MemcpyEmitter, PassCopyPrologueOfOneWordThenLongStores) {
    // A source offset of 3 needs one word to reach a quad boundary, which moves the destination
    // from 1 to 2 and so allows pair stores. The 6 words left of 7 are one block of four and one
    // of two, and neither needs a size check because the count is constant.
    EXPECT_EQ(Pass(3, 1, 1, 1, 7),
              Join({"XR2 = [J28 += 1];;", "XR2 = PASS R2; K5 = K5 + -1;;",
                    "IF KEQ, jump MASPRUNGINTERN6(NP);[K28 += 1] = XR2;;", "MASPRUNGINTERN8:",
                    "MASPRUNGINTERN9:", "XR3:0 = Q[J28 += 4];K5 = K5 + -4;;", "XR1:0 = PASS R1:0;;",
                    "L[K28 += 2] = XR1:0;;", "IF KEQ, jump MASPRUNGINTERN6(NP);L[K28 += 2] = XR3:2;;",
                    "MASPRUNGINTERN10:", "XR1:0 = L[J28 += 2];K5 = K5 + -2;;", "XR1:0 = PASS R1:0;;",
                    "IF KEQ, jump MASPRUNGINTERN6(NP);L[K28 += 2] = XR1:0;;"}));
    ExpectAllReleased();
}

TEST_F(MemcpyEmitter, PassCopyConstantCounts) {
    // 0 or 1 word: the three label lines only, four labels drawn.
    EXPECT_EQ(Pass(0, 1, 0, 1, 1), Join({"MASPRUNGINTERN8:", "MASPRUNGINTERN9:", "MASPRUNGINTERN10:"}));
    // Labels 7 to 10 are drawn even though the loop label 7 is never printed, so the numbering
    // does not depend on which blocks are kept.
    EXPECT_EQ(g_InternalLabelCounter, 11);
    // 30 = 2 * 12 + 4 + 2. The twelve-word body appears once in the text although it runs twice,
    // and the eight-word block has nothing to do.
    const std::string thirty = Pass(0, 1, 0, 1, 30);
    EXPECT_EQ(Count(thirty, "+ -0C;;"), 1);
    EXPECT_EQ(Count(thirty, "+ -8;;"), 0);
    EXPECT_EQ(Count(thirty, "+ -4;;"), 1);
    EXPECT_EQ(Count(thirty, "+ -2;;"), 1);
    // Lead 1, two words: the guard at 02 lets both go out, the KLT jump leaves.
    const std::string two = Pass(1, 1, 0, 1, 2);
    EXPECT_EQ(two.find("comp(K5, 02);;\nIF KLT, jump MASPRUNGINTERN5(NP);;\n"), 0u);
    EXPECT_NE(two.find("IF KLT, jump MASPRUNGINTERN6(NP);[K28 += 1] = XR0;;"), std::string::npos);
    // No known destination alignment: single stores, prologues included.
    const std::string unknown = Pass(2, 0, 0, 0, 0);
    EXPECT_EQ(Count(unknown, "L[K28"), 0);
    EXPECT_EQ(Count(unknown, "Q[K28"), 0);
    ExpectAllReleased();
}

TEST_F(MemcpyEmitter, AQuadThatIsNoQuadIsAnInternalError) {
    // A single register and a pair are each refused where a quad is expected. The first call puts
    // the wrong operand in the second register position, the other in the first.
    EXPECT_EQ(
        ErrorOf([&] { EmitMemcpyDirectCopy_tiger(0, "K5", a, "XR5", 1, 0, "J2", "K2", "E", "L", 0, 0); }), 1);
    EXPECT_EQ(
        ErrorOf([&] { EmitMemcpyPassCopy_tiger(0, "K5", "XR1:0", b, 1, 0, "J2", "K2", "E", "L", 0, 0); }), 1);
}

} // namespace
