// The READ_FAST_BUS code emitters: the run-time loop and the constant-count
// routine with its block, loop and tails.
#include "tiger/tests/stmt/bus_fixture.h"

namespace {

// Replaces every `from` in `text` by `to`.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text isn't replaced again.
    for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

class ReadLoopEmitter : public BusFixture {
protected:
    // K5 holds the words still to read and K6 the address to store to. The routine leaves through
    // label 8 when the count reaches zero, and through label 7 when fewer than two words remain
    // before the last pair.
    std::string Loop(int known, int align) {
        const std::string a = AllocRegisterIn_tiger(1, 1, 100), b = AllocRegisterIn_tiger(1, 1, 100);
        // Starts above the two labels passed in, so the labels the routine draws, 9 to 12, can't
        // clash with them.
        g_InternalLabelCounter = 9;
        std::string text = EmitFastBusReadLoop_tiger("K5", a, b, known, align, "K6", "MASPRUNGINTERN8",
                                                     "MASPRUNGINTERN7", kFastBusWindow_tiger);
        // The two work registers belong to this helper; releasing them leaves only the emitter's
        // own registers to be checked.
        ReleaseRegisters_tiger({&a, &b});
        return text;
    }
};

TEST_F(ReadLoopEmitter, QuadAlignedGoldenText) {
    // The loop moves 12 words per pass, followed by steps for 8, 4 and 2. With K5 at 26, two
    // passes leave 2: the steps for 8 and 4 are skipped, the last pair is read, the count becomes
    // 0 and the code jumps to label 8. With 27 one word is left and the code runs off its end.
    EXPECT_EQ(Loop(1, 0), Join({"comp(K5, 0C);;",
                                "IF KLT, jump MASPRUNGINTERN10(NP);;",
                                "MASPRUNGINTERN9:",
                                "XR3:0 = Q[j31 + 33000000];;",
                                "[j31 + 10000010] = YR0;;",
                                "XR7:4 = Q[j31 + 33000000];;",
                                "[j31 + 10000010] = YR0;;",
                                "YR7:4 = Q[j31 + 33000000];;",
                                "K5 = K5 + -0C;;",
                                "XR1:0 = PASS R1:0;;",
                                "Q[K6 += 4] = XR3:0;;",
                                "XR5:4 = PASS R5:4;;",
                                "Q[K6 += 4] = XR7:4;;",
                                "YR5:4 = PASS R5:4;;",
                                "IF KEQ, jump MASPRUNGINTERN8(NP);Q[K6 += 4] = YR7:4;;",
                                "comp(K5, 0C);;",
                                "IF NKLT, jump MASPRUNGINTERN9;;",
                                "MASPRUNGINTERN10:",
                                "comp(K5, 08);;",
                                "IF KLT, jump MASPRUNGINTERN11(NP);;",
                                "XR3:0 = Q[j31 + 33000000];;",
                                "[j31 + 10000010] = YR0;;",
                                "XR7:4 = Q[j31 + 33000000];;",
                                "K5 = K5 + -8;;",
                                "XR1:0 = PASS R1:0;;",
                                "Q[K6 += 4] = XR3:0;;",
                                "XR5:4 = PASS R5:4;;",
                                "IF KEQ, jump MASPRUNGINTERN8(NP);Q[K6 += 4] = XR7:4;;",
                                "MASPRUNGINTERN11:",
                                "comp(K5, 04);;",
                                "IF KLT, jump MASPRUNGINTERN12(NP);;",
                                "XR3:0 = Q[j31 + 33000000];K5 = K5 + -4;;",
                                "XR1:0 = PASS R1:0;;",
                                "IF KEQ, jump MASPRUNGINTERN8(NP);Q[K6 += 4] = XR3:0;;",
                                "MASPRUNGINTERN12:",
                                "comp(K5, 02);;",
                                "IF KLT, jump MASPRUNGINTERN7(NP);;",
                                "XR1:0 = L[j31 + 33000000];K5 = K5 + -2;;",
                                "XR1:0 = PASS R1:0;;",
                                "IF KEQ, jump MASPRUNGINTERN8(NP);L[K6 += 2] = XR1:0;;"}));
    ExpectAllReleased();
}

TEST_F(ReadLoopEmitter, LineCountsByStoreForm) {
    struct Case {
        int known, align, lines;
    };
    // The stores explain the counts. At alignment 0 there are six quad stores and one pair.
    // Alignment 2 splits each quad in two, 40 + 6 = 46. Odd or unknown alignment makes four
    // singles of each quad and two of the pair, 40 + 18 + 1 = 59.
    for (const Case& c : {Case{1, 0, 40}, Case{1, 2, 46}, Case{1, 1, 59}, Case{1, 3, 59}, Case{0, 0, 59}}) {
        const std::string text = Loop(c.known, c.align);
        EXPECT_EQ(Lines(text), c.lines) << c.known << " " << c.align;
        // Two strobes in the loop body and one in the step for 8 words; the form of the stores
        // doesn't change them.
        EXPECT_EQ(Count(text, "[j31 + 10000010]"), 3);
    }
    const std::string odd = Loop(0, 0);
    // When a store is split, the exit jump has to stay on the last part, or the final word would
    // never be written.
    EXPECT_NE(odd.find("[K6 += 1] = XR0;;\nIF KEQ, jump MASPRUNGINTERN8(NP);[K6 += 1] = XR1;;\n"),
              std::string::npos);
    ExpectAllReleased();
}

class ReadConstantEmitter : public BusFixture {
protected:
    std::string Constant(int words, int known, int align) {
        elements["D[1]"] = {1, known, align, 1};
        g_InternalLabelCounter = 7;
        return EmitFastBusReadConstant_tiger("K29", "D[1]", "20", words, 0x6000, kFastBusWindow_tiger);
    }
};

TEST_F(ReadConstantEmitter, TwentyWordsMakeOneLoopPass) {
    // The first 8 words are read ahead of the loop, so the count starts at 20 - 8 = 12. The single
    // pass stores those 8 and 4 more while reading 12 new words; the count drops to 0, the loop
    // ends, and the 8 words still in registers are stored behind it.
    std::string text = Constant(20, 1, 0);
    // The strobe address and count registers are the allocator's choice.
    const size_t load = text.find(" = 10000010;;\n");
    ASSERT_NE(load, std::string::npos);
    // Takes the register name from the start of the line that loads the strobe address.
    const std::string strobeAddress =
        text.substr(text.rfind('\n', load) + 1, load - text.rfind('\n', load) - 1);
    const size_t minus = text.find("-8;;\n");
    // Takes the count register from the right-hand side of the subtraction, between the equals
    // sign and the minus.
    const std::string count = text.substr(text.rfind(" = ", minus) + 3, minus - text.rfind(" = ", minus) - 3);
    const std::string expected = Join({"XR3:0 = Q[j31 + 33000000];;",
                                       "[j31 + 10000010] = YR4;;",
                                       "YR3:0 = Q[j31 + 33000000];;",
                                       "[j31 + 10000010] = YR4;;",
                                       "(D[1] -> K29)",
                                       "SA = 10000010;;",
                                       "(20 -> CN)",
                                       "CN = CN-8;;",
                                       "MASPRUNGINTERN7:",
                                       "XR7:4 = Q[j31 + 33000000];;",
                                       "XR1:0 = PASS R1:0;;",
                                       "Q[K29 += 4] = XR3:0;;",
                                       "[j31 + SA] = YR4;;",
                                       "YR1:0 = PASS R1:0;;",
                                       "Q[K29 += 4] = YR3:0;;",
                                       "XR3:0 = Q[j31 + 33000000];;",
                                       "[j31 + SA] = YR4;;",
                                       "YR3:0 = Q[j31 + 33000000];;",
                                       "XR5:4 = PASS R5:4;;",
                                       "Q[K29 += 4] = XR7:4;;",
                                       "[j31 + SA] = YR4;CN = CN + -0C;;",
                                       "comp(CN, 0C);;",
                                       "IF NKLT, jump MASPRUNGINTERN7;;",
                                       "XR1:0 = PASS R1:0;;",
                                       "Q[K29 += 4] = XR3:0;;",
                                       "YR1:0 = PASS R1:0;;",
                                       "Q[K29 += 4] = YR3:0;;"});
    // SA and CN stand for the two registers in the expected text. They may be replaced blindly
    // because neither occurs in it otherwise.
    EXPECT_EQ(text, Replace(Replace(expected, "SA", strobeAddress), "CN", count));
    // The strobe address must sit in the J file and the count in the K file, whichever registers
    // are picked.
    EXPECT_EQ(strobeAddress[0], 'J');
    EXPECT_EQ(count[0], 'K');
    ExpectAllReleased();
}

TEST_F(ReadConstantEmitter, ShortTailsAlone) {
    // Six words: no block; the address code after the reads.
    EXPECT_EQ(Constant(6, 1, 0),
              Join({"XR3:0 = Q[j31 + 33000000];;", "[j31 + 10000010] = XR4;;", "YR1:0 = L[j31 + 33000000];;",
                    "(D[1] -> K29)", "XR1:0 = PASS R1:0;;", "Q[K29 += 4] = XR3:0;;", "YR1:0 = PASS R1:0;;",
                    "L[K29 += 2] = YR1:0;;"}));
    ExpectAllReleased();
    // Line counts of the tails 5 to 7, without the address code, by alignment.
    struct Case {
        // The three counts are for alignment 0, alignment 2 and unknown alignment, in that order.
        int words, lines[3];
    };
    // For 6 words the stores are a quad and a pair, 7 lines in all. Alignment 2 splits the quad,
    // giving 8, and single stores need 6 lines instead of 2, giving 11.
    for (const Case& c : {Case{5, {7, 8, 10}}, Case{6, {7, 8, 11}}, Case{7, {11, 12, 15}}}) {
        EXPECT_EQ(Lines(Constant(c.words, 1, 0)) - 1, c.lines[0]) << c.words;
        EXPECT_EQ(Lines(Constant(c.words, 1, 2)) - 1, c.lines[1]) << c.words;
        EXPECT_EQ(Lines(Constant(c.words, 0, 0)) - 1, c.lines[2]) << c.words;
    }
    ExpectAllReleased();
}

TEST_F(ReadConstantEmitter, TailsAfterTheStraightBlock) {
    // 15 words: 8 in the block, a tail of 7 at alignment 2.
    const std::string fifteen = Constant(15, 1, 2);
    // The 7 words are read as 4, 2 and 1 with a strobe between the reads, and all reads come
    // before the first store.
    const std::string tail =
        Join({"XR3:0 = Q[j31 + 33000000];;", "[j31 + 10000010] = YR4;;", "YR1:0 = L[j31 + 33000000];;",
              "[j31 + 10000010] = YR4;;", "YR2 = [j31 + 33000000];;", "XR1:0 = PASS R1:0;;",
              "L[K29 += 2] = XR1:0;;", "L[K29 += 2] = XR3:2;;", "YR1:0 = PASS R1:0;;",
              "L[K29 += 2] = YR1:0;;", "YR2 = PASS R2;;", "[K29 += 1] = YR2;;"});
    // Only the end is compared, because the block of 8 words and the address code stand in front
    // of it.
    EXPECT_EQ(fifteen.substr(fifteen.size() - tail.size()), tail);
    // 10 words at alignment 0: the tail of two opens with single stores.
    const std::string ten = Constant(10, 1, 0);
    EXPECT_NE(
        ten.find(
            "XR1:0 = L[j31 + 33000000];;\nXR1:0 = PASS R1:0;;\n[K29 += 1] = XR0;;\n[K29 += 1] = XR1;;\n"),
        std::string::npos);
    // 19 words at alignment 2: the long tail of 11 reads its last word after the first stores.
    const std::string nineteen = Constant(19, 1, 2);
    // The 11 words are read as 4, 4, 2 and 1. The stores of the first quad come before the last
    // read, so the order of lines matters here and not just their number.
    const std::string longTail = Join(
        {"XR3:0 = Q[j31 + 33000000];;", "[j31 + 10000010] = YR4;;", "YR3:0 = Q[j31 + 33000000];;",
         "[j31 + 10000010] = YR4;;", "XR5:4 = L[j31 + 33000000];;", "XR1:0 = PASS R1:0;;",
         "L[K29 += 2] = XR1:0;;", "L[K29 += 2] = XR3:2;;", "[j31 + 10000010] = YR4;;",
         "XR6 = [j31 + 33000000];;", "YR1:0 = PASS R1:0;;", "L[K29 += 2] = YR1:0;;", "L[K29 += 2] = YR3:2;;",
         "XR5:4 = PASS R5:4;;", "L[K29 += 2] = XR5:4;;", "XR6 = PASS R6;;", "[K29 += 1] = XR6;;"});
    EXPECT_EQ(nineteen.substr(nineteen.size() - longTail.size()), longTail);
    ExpectAllReleased();
}

TEST_F(ReadConstantEmitter, CountsPickTheirForm) {
    struct Case {
        int words;
        bool loop;
        int passes; // strobe-address writes are three per pass
    };
    // 19 words are still written out straight; 20 is the first count that gets a loop, being the 8
    // read ahead plus one full pass of 12.
    for (const Case& c : {Case{8, false, 0}, Case{19, false, 0}, Case{20, true, 1}, Case{31, true, 1},
                          Case{32, true, 1}, Case{44, true, 1}}) {
        const std::string text = Constant(c.words, 1, 0);
        EXPECT_EQ(text.find("IF NKLT") != std::string::npos, c.loop) << c.words;
        // The label is defined once however often the loop runs, and not at all in the straight
        // form.
        EXPECT_EQ(Count(text, "MASPRUNGINTERN7:"), c.loop ? 1 : 0) << c.words;
    }
    // Every call draws its loop label.
    Constant(8, 1, 0);
    // The helper sets the counter to 7, and it moves to 8 although eight words produce no loop.
    EXPECT_EQ(g_InternalLabelCounter, 8);
    // Zero words give no code at all, while a negative count is an error.
    EXPECT_EQ(Constant(0, 1, 0), "");
    EXPECT_EQ(ErrorOf([&] { Constant(-3, 1, 0); }), 1);
    ExpectAllReleased();
    // The emitter is called directly because the helper would register and use D[1]. The element's
    // ok flag of 0 has to come out as error 8.
    elements["BAD"] = {0, 0, 0, 1};
    EXPECT_EQ(ErrorOf([&] { EmitFastBusReadConstant_tiger("K29", "BAD", "6", 6, 0x6000, "33000000"); }), 8);
}

TEST_F(ReadConstantEmitter, LongTailLineCounts) {
    struct Case {
        int words, lines[3];
    };
    // Block (8 words) then tails 8 to 11; the block itself: 4 reads, the address, 2 + 2 stores.
    for (const Case& c :
         {Case{16, {7, 9, 13}}, Case{17, {11, 13, 17}}, Case{18, {11, 13, 18}}, Case{19, {15, 17, 22}}}) {
        // Lines of the leading block: 5 for reads, strobes and address, then 2 PASS lines and the
        // stores. Eight words take 2 quad, 4 pair or 8 single stores, so 4, 6 or 10 lines are
        // added.
        const int block[3] = {5 + 4, 5 + 6, 5 + 10};
        // What remains belongs to the tail. For 19 words that is 11 words: 7 lines of reads and
        // strobes, 4 PASS lines and 4 stores make 15; two split quads make 17, and eleven single
        // stores make 22.
        EXPECT_EQ(Lines(Constant(c.words, 1, 0)) - block[0], c.lines[0]) << c.words;
        EXPECT_EQ(Lines(Constant(c.words, 1, 2)) - block[1], c.lines[1]) << c.words;
        EXPECT_EQ(Lines(Constant(c.words, 1, 1)) - block[2], c.lines[2]) << c.words;
    }
}

} // namespace
