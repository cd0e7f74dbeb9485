// The unpacked read emitters and the fast-write emitters: which blocks the
// register budget and the counts leave, the store forms, the channel set-up
// by destination count, and the packed write's count and size field.
#include "tiger/front/front_state.h"
#include "tiger/program.h"
#include "tiger/tests/stmt/bus_fixture.h"

namespace {

class UnpackedLoopEmitter : public BusFixture {
protected:
    std::string Loop(int known, int offset) {
        return EmitUnpackedBusReadLoop_tiger("N", known, offset, "K5", 0x6000, kFastBusWindow_tiger);
    }
};

TEST_F(UnpackedLoopEmitter, FiveQuadsLoopOverTwelveWords) {
    const std::string text = Loop(1, 0);
    EXPECT_NE(text.find("comp(K16, 0C);;"), std::string::npos);
    EXPECT_EQ(Count(text, " + - 0c;;"), 1);
    EXPECT_EQ(Count(text, "IF NKLT, jump "), 1);
    // A store shares its line with the next EXPAND.
    EXPECT_NE(text.find("Q[K5 += 4] = XR11:8;XR3:0 = EXPAND SR3:2(IU);;\n"), std::string::npos);
    EXPECT_EQ(Count(text, "[j31 + 10000010]"), 3);
    // The one-word block stores its pair as one long at a known alignment.
    EXPECT_NE(text.find("L[K5 += 2] = XR1:0;;\nMASPRUNGINTERN7:\n"), std::string::npos);
    ExpectAllReleased();
}

TEST_F(UnpackedLoopEmitter, FourQuadsLoopOverEightWords) {
    // Leave two free quads in each compute file.
    std::vector<std::string> taken;
    for (int file : {1, 0})
        while (g_TigerRegisterAllocator->CountFreeQuads(1, file) > 2)
            taken.push_back(AllocRegisterIn_tiger(1, file, 100));
    Remember();
    const std::string text = Loop(0, 0);
    EXPECT_EQ(Count(text, "0C"), 0);
    EXPECT_EQ(Count(text, "IF NKLT, jump "), 1);
    EXPECT_NE(text.find("comp(K16, 08);;\nIF NKLT, jump "), std::string::npos);
    // Word form: the last EXPAND's store carries the exit on its fourth word.
    EXPECT_NE(text.find("IF KEQ, jump MASPRUNGINTERN7(NP);[K5 += 1] = "), std::string::npos);
    ExpectAllReleased();
    // One quad short in the Y file: error 1.
    taken.push_back(AllocRegisterIn_tiger(1, 0, 100));
    EXPECT_EQ(ErrorOf([&] { Loop(0, 0); }), 1);
}

// Five quads need three free in one compute file and two in the other,
// either way round; two in each give the four-quad loop.
TEST_F(UnpackedLoopEmitter, TheFreeQuadsOfBothFilesChooseTheLoop) {
    const struct {
        int freeX, freeY;
        bool five;
    } rows[] = {{3, 2, true}, {2, 3, true}, {3, 3, true}, {2, 2, false}};
    for (const auto& row : rows) {
        std::vector<std::string> taken;
        for (const auto& [file, keep] : {std::pair{1, row.freeX}, std::pair{0, row.freeY}})
            while (g_TigerRegisterAllocator->CountFreeQuads(1, file) > keep)
                taken.push_back(AllocRegisterIn_tiger(1, file, 100));
        Remember();
        const std::string text = Loop(1, 0);
        EXPECT_EQ(text.find("comp(K16, 0C);;") != std::string::npos, row.five)
            << row.freeX << " " << row.freeY;
        ExpectAllReleased();
        for (const std::string& quad : taken)
            g_TigerRegisterAllocator->ReleaseRegister(quad);
    }
}

TEST_F(UnpackedLoopEmitter, PairFormEverywhere) {
    const std::string text = Loop(1, 2);
    EXPECT_EQ(Count(text, "Q[K5"), 0);
    EXPECT_GT(Count(text, "L[K5 += 2]"), 10);
}

class UnpackedReadEmitter : public BusFixture {
protected:
    std::string Read(int n, const std::string& count = "N") {
        std::vector<std::string> d(static_cast<size_t>(n) + 1);
        for (int k = 1; k <= n; ++k)
            d[static_cast<size_t>(k)] = "A" + std::to_string(k) + "[1]";
        return EmitUnpackedBusRead_tiger(d, n, count, 0x6000);
    }
};

TEST_F(UnpackedReadEmitter, ChannelsBlocksAndTails) {
    const std::string one = Read(1);
    EXPECT_EQ(Count(one, "COMP("), 0);
    EXPECT_EQ(Count(one, "[J17 += 40]"), 0);
    EXPECT_EQ(g_InternalLabelCounter, 7 + 27);
    const std::string two = Read(2, "8");
    EXPECT_EQ(Count(two, " + 40;;\n"), 1);
    EXPECT_EQ(Count(two, "COMP("), 1);
    EXPECT_EQ(Count(two, " += 40] = "), 8 * 4 / 2);
    const std::string eight = Read(8, "16");
    EXPECT_EQ(Count(eight, "COMP("), 7);
    for (const char* r : {" + 20;;", " + 0A0;;", " + 0E0;;"})
        EXPECT_EQ(Count(eight, r), 1) << r;
    EXPECT_EQ(Count(eight, " += -0DF] = "), 4);
    // The guard at the copy and the single-word tail for 4 and 8 only.
    const std::string four = Read(4, "4");
    EXPECT_EQ(Count(four, " - 1;;\n"), Count(two, " - 1;;\n") + 1);
    EXPECT_EQ(Count(four, ",4);;\nIF KLT, jump "), Count(two, ",4);;\nIF KLT, jump ") + 1);
    ExpectAllReleased();
}

TEST_F(UnpackedReadEmitter, LibraryFormsAndDebugMode) {
    g_BuildingLibrary_tiger = 1;
    const std::string library = Read(1, "4");
    EXPECT_NE(library.find("@ISA@2TEMP1[260];\n.V_ALLIGN(4,S);;\n"), std::string::npos);
    EXPECT_NE(library.find(" = J30 + @ISA@2TEMP1;;"), std::string::npos);
    g_BuildingLibrary_tiger = 0;
    g_DebugMode_tiger = 1;
    g_VariableMap_tiger["A1"] = "@IGA@2A1";
    g_ArrayDimensions_tiger["@IGA@2A1"] = "64";
    const std::string debug = Read(1, "4");
    EXPECT_EQ(g_InternalLabelCounter, 7 + 27 + 27 + 6);
    EXPECT_NE(debug.find("IF KLE, JUMP "), std::string::npos);
    ASSERT_EQ(g_BlockLabelLists_tiger.size(), 1u);
    EXPECT_EQ((*g_BlockLabelLists_tiger[0])[1], "K17 = K17+ -4;;\n");
    EXPECT_EQ(debug.substr(debug.rfind('\n', debug.size() - 2) + 1), "MASPRUNGINTERN62:\n");
    ExpectAllReleased();
}

class WriteBlockEmitter : public BusFixture {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        a = AllocRegisterIn_tiger(1, 1, 100);
        b = AllocRegisterIn_tiger(1, 1, 100);
        Remember();
    }
    std::string Blocks(int offset, int isConst, int words) {
        return EmitFastBusWriteBlocks_tiger(offset, "K5", a, b, "J16", "E", "R", isConst, words, "032300000");
    }
    std::string a, b;
};

TEST_F(WriteBlockEmitter, BlocksByCount) {
    const std::string all = Blocks(0, 0, 0);
    EXPECT_EQ(Count(all, "comp(K5, "), 5);
    EXPECT_EQ(Count(all, kBusWaitLine_tiger), 3 + 2 + 1 + 1);
    // Five words: only the four-word block, behind the label lines.
    g_InternalLabelCounter = 7;
    EXPECT_EQ(Blocks(0, 1, 5),
              Join({"MASPRUNGINTERN8:", "MASPRUNGINTERN9:", "XR3:0 = Q[J16 += 4];K5 = K5 + -4;;",
                    "XR1:0 = PASS R1:0;;", "IF FLAG3_IN, jump 0(NP);;",
                    "IF KEQ, jump E(NP);Q[K31 + 032300000] = XR3:0;;", "MASPRUNGINTERN10:"}));
    const std::string twelve = Blocks(0, 1, 12);
    EXPECT_EQ(Count(twelve, "IF NKLT"), 1);
    EXPECT_EQ(Count(twelve, "+ -8;;"), 0);
    // Six words at offset 1: no two-word part, no test before the three words.
    const std::string six = Blocks(1, 1, 6);
    EXPECT_EQ(Count(six, "IF NKEQ"), 0);
    EXPECT_EQ(Count(six, "comp("), 0);
    EXPECT_EQ(Count(six, "L[J16 += 2];K5 = K5 + -2;;"), 1);
    // Five words at offset 3: no test before the single word, then the four-word block.
    const std::string five = Blocks(3, 1, 5);
    EXPECT_EQ(five.find("XR2 = [J16 += 1];;\nXR2 = PASS R2; K5 = K5 + -1;;\n"), 0u);
    EXPECT_EQ(Count(five, "+ -4;;"), 1);
    // A run-time count at offset 1: exactly two words have their own path.
    EXPECT_NE(Blocks(1, 0, 0).find("comp(K5, 02);;\nIF NKEQ, jump "), std::string::npos);
    ExpectAllReleased();
}

// A constant count: the loop's pass writes twelve words, the blocks after
// it the rest once, but for an odd last word, whatever the count.
TEST_F(WriteBlockEmitter, ConstantCountsWriteEveryWordOnce) {
    for (int words = 1; words <= 40; ++words) {
        const std::string text = Blocks(0, 1, words);
        const int quads = Count(text, "Q[K31 + "), pairs = Count(text, "L[K31 + ");
        const int singles = Count(text, "[K31 + ") - quads - pairs;
        EXPECT_EQ(4 * quads + 2 * pairs + singles, (words >= 12 ? 12 : 0) + words % 12 / 2 * 2) << words;
        ExpectAllReleased();
    }
}

class PackedEmitter : public BusFixture {};

TEST_F(PackedEmitter, CountWordSizeFieldAndSteps) {
    const std::string three = EmitPackedBusWrite_tiger("3", 1, 1, 0, "J16", 0x6000, 1, "J17");
    EXPECT_NE(three.find("K16 = 03;;\nJ17 = J17 OR 0200000;;\n"), std::string::npos);
    EXPECT_NE(three.find("IF NKLE;do, [J31 + J17] = K16;;"), std::string::npos);
    EXPECT_EQ(Count(three, "MAX("), 0);
    EXPECT_EQ(Count(three, "(I);;"), 8 + 4 + 2 + 1);
    EXPECT_EQ(Count(three, "Q[J16 += 4]"), 4);
    const std::string one = EmitPackedBusWrite_tiger("1", 1, 0, 0, "J16", 0x6000, 0, "J17");
    EXPECT_NE(one.find(" OR 00;;"), std::string::npos);
    EXPECT_EQ(Count(one, "(ISU);;"), 15);
    EXPECT_EQ(Count(one, "MAX( "), 15);
    EXPECT_EQ(Count(one, "Q[J16"), 0);
    const std::string runtime = EmitPackedBusWrite_tiger("N", 0, 1, 2, "J16", 0x6000, 1, "J17");
    EXPECT_NE(runtime.find(" = LSHIFT "), std::string::npos);
    EXPECT_NE(runtime.find(" BY 14;;\n"), std::string::npos);
    EXPECT_EQ(Count(runtime, " = L[J16 += 2];;"), 8);
    ExpectAllReleased();
    std::vector<std::string> taken;
    for (int file : {1, 0})
        while (g_TigerRegisterAllocator->CountFreeQuads(1, file) > 1)
            taken.push_back(AllocRegisterIn_tiger(1, file, 100));
    EXPECT_EQ(ErrorOf([] { EmitPackedBusWrite_tiger("3", 1, 1, 0, "J16", 0x6000, 1, "J17"); }), 1);
}

} // namespace
