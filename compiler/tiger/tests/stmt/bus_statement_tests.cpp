// The nine bus and copy statements through EvaluateArguments and Generate:
// the path each count takes, the inline shapes, the splitting rules, the
// range checks of Debug Mode and the registry rows.
#include "compiler_state.h"
#include "tiger/asm/asm_state.h"
#include "tiger/image/image_state.h"
#include "tiger/tests/stmt/bus_fixture.h"

#include "arguments.h"
#include "preprocessor.h"
#include "tiger/front/front_state.h"
#include "tiger/front/token.h"
#include "tiger/image/text_prep.h"
#include "tiger/program.h"
#include "tiger/state.h"

namespace {

class BusStatement : public BusFixture {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        g_VariableMap_tiger["X"] = "@ILN@2X";     // local INTEGER scalar in J29's frame
        g_VariableMap_tiger["A"] = "@IGA@2A";     // INTEGER array
        g_VariableMap_tiger["F"] = "@KGA@2F";     // FLOAT array
        g_VariableMap_tiger["DD"] = "@DGA@2DD";   // DOUBLE array
        g_VariableMap_tiger["L64"] = "@HGA@2L64"; // INT64 array
        g_ArrayDimensions_tiger["@IGA@2A"] = "100";
        g_ArrayDimensions_tiger["@DGA@2DD"] = "100";
        g_ArrayDimensions_tiger["@ILN@2X"] = "1";
        g_VariableMap_tiger["DATA"] = "@JGD@2@DATA";
        g_VariableMap_tiger["DATA[3]"] = "@IGA@2@DATA3";
    }
    // EvaluateArguments and Generate of `line` on the prototype `g`.
    std::string Run(Ctocken_tiger& g, const std::string& line) {
        ArgumentList_tiger arguments;
        std::string text = g.EvaluateArguments(line, arguments);
        text += g.Generate(line, arguments);
        EXPECT_TRUE(arguments.empty());
        return text;
    }
    std::string Read(const std::string& args) {
        CRead_NewBus_tiger g;
        return Run(g, "READ_FAST_BUS(" + args + ")");
    }
    std::string Copy(const std::string& args) {
        CMove_tiger g;
        return Run(g, "MEMCPY(" + args + ")");
    }
    std::string Write(const std::string& args) {
        CWrite_NewBus_tiger g;
        return Run(g, "WRITE_FAST_BUS(" + args + ")");
    }
    std::string Packed(const std::string& args) {
        CWrite_NewBus_packed_tiger g;
        return Run(g, "WRITE_FAST_BUS_PACKED(" + args + ")");
    }
};

TEST_F(BusStatement, ReadOneWordIntoALocalScalarIsThreeLines) {
    const std::string text = Read("X, 1");
    EXPECT_EQ(Lines(text), 3);
    EXPECT_EQ(text.substr(text.find("\n", text.find("PASS")) + 1), "[J29 + @ILN@2X] = XR0;;\n");
    ExpectAllReleased();
    // Into an element: read, address, pass, store.
    EXPECT_EQ(Read("A[1], 1"),
              Join({"XR0 = [j31 + 33000000];;", "(A[1] -> K16)", "XR0 = PASS R0;;", "[k31 + K16] = XR0;;"}));
    g_VariableMap_tiger["Y"] = "@ILN@7Y";
    EXPECT_EQ(ErrorOf([&] { Read("Y, 1"); }), 1);
}

TEST_F(BusStatement, ReadLiteralCountsTakeTheirShapes) {
    // One strobe for three words, between the two reads; none for 1, 2 and 4.
    const std::string three = Read("A[I], 3");
    EXPECT_EQ(Count(three, "[j31 + 10000010]"), 1);
    EXPECT_LT(three.find("L[j31 + 33000000]"), three.find("[j31 + 10000010]"));
    EXPECT_LT(three.find("[j31 + 10000010]"), three.rfind("= [j31 + 33000000]"));
    for (const char* n : {"1", "2", "4"})
        EXPECT_EQ(Count(Read(std::string("A[I], ") + n), "10000010"), 0) << n;
    // 2.5 reads two words.
    EXPECT_EQ(Count(Read("A[I], 2.5"), "L[j31 + 33000000]"), 1);
    // Four words two words past a quad boundary: two long stores.
    elements["A[3]"] = {1, 1, 2, 1};
    const std::string four = Read("A[3], 4");
    EXPECT_NE(four.find("L[k31 + K16] = XR1:0;;\nL[K16 + 2] = XR3:2;;\n"), std::string::npos);
    EXPECT_EQ(Count(Read("A[I], 4"), "] = XR"), 4);
    // 8H is a literal: the constant emitter, no run-time count.
    const std::string eight = Read("A[I], 8H");
    EXPECT_EQ(Count(eight, "comp("), 0);
    EXPECT_EQ(Count(eight, "Q[j31 + 33000000]"), 2);
    // Twenty words: the loop form, one pass.
    EXPECT_EQ(Count(Read("A[I], 20"), "IF NKLT"), 1);
    // 0 and below: nothing.
    EXPECT_EQ(Read("A[I], 0"), "");
    ExpectAllReleased();
}

TEST_F(BusStatement, ReadRunTimeCountGoesThroughTheLoop) {
    const std::string text = Read("A[I], N");
    EXPECT_NE(text.find("(N -> K17)"), std::string::npos);
    EXPECT_NE(text.find("comp(K17, 0C);;"), std::string::npos);
    EXPECT_NE(text.find("IF KEQ; do, [K16 += 1] = XR0;;"), std::string::npos);
    ExpectAllReleased();
}

TEST_F(BusStatement, ARegisterVariableCountIsCopiedBeforeTheLoopsChangeIt) {
    CRead_NewBus_tiger read;
    CMove_tiger move;
    CWrite_NewBus_tiger write;
    CRead_Fast_Bus_unpacked_tiger unpacked;
    CWrite_NewBus_packed_tiger packed;
    const std::pair<Ctocken_tiger*, const char*> cases[] = {
        {&read, "READ_FAST_BUS(A[I], LOCKED)"},
        {&move, "MEMCPY(A[I], A[J], LOCKED)"},
        {&write, "WRITE_FAST_BUS(A[I], LOCKED)"},
        {&unpacked, "READ_FAST_BUS_UNPACKED(A[I], LOCKED)"},
        {&packed, "WRITE_FAST_BUS_PACKED(A[I], 4, 0, LOCKED)"}};
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(ErrorOf([&] { text = Run(*c.first, c.second); }), -1) << c.second;
        EXPECT_NE(text.find(" = " + locked + ";;\n"), std::string::npos) << c.second << "\n" << text;
        EXPECT_EQ(text.find(locked + " = " + locked), std::string::npos) << c.second << "\n" << text;
        g_TigerRegisterAllocator->Reset();
        g_TigerRegisterAllocator->ReserveSystemRegisters();
    }
}

TEST_F(BusStatement, ReadInDebugModeChecksAndDrainsOutOfLine) {
    g_DebugMode_tiger = 1;
    // A literal 1 into a scalar stays inline without checks.
    EXPECT_EQ(Lines(Read("X, 1")), 3);
    EXPECT_EQ(g_LastBlockIndex_tiger, -1);
    const std::string text = Read("A[2], 1");
    EXPECT_NE(text.find("(1 -> K17)"), std::string::npos);
    EXPECT_NE(text.find("COMP( K16 , K19);XR0 = 0D;;\nIF KLE; do, [j31 + @IGN@2@PROZESS_FEHLER]  = XR0;;\n"),
              std::string::npos);
    EXPECT_NE(text.find("K19 = K19 + 064;;"), std::string::npos);
    ASSERT_EQ(g_LastBlockIndex_tiger, 0);
    const std::vector<std::string>& block = *g_BlockLabelLists_tiger[0];
    ASSERT_EQ(block.size(), 17u);
    EXPECT_EQ(block[0], "MASPRUNGINTERN7: \n");
    EXPECT_EQ(block[16], "jump MASPRUNGINTERN8(NP);;\n");
    // The quad loop repeats only while a whole quad is left (6 words: one
    // quad, then two single words).
    EXPECT_EQ(block[6], "comp( K17, 4);;\n");
    EXPECT_EQ(block[7], "IF NKLT, JUMP MASPRUNGINTERN9 (NP);;\n");
    EXPECT_EQ(block[14], "IF NKLE, JUMP MASPRUNGINTERN11 (NP);;\n");
    EXPECT_EQ(text.substr(text.size() - 17), "MASPRUNGINTERN8:\n");
    EXPECT_EQ(g_CurrentBlockIndex_tiger, -1);
    ExpectAllReleased();
}

TEST_F(BusStatement, RangeCheckLengthsAndCodes) {
    g_DebugMode_tiger = 1;
    // A one-word scalar destination has the length 01.
    EXPECT_NE(EmitFastBusRangeChecks_tiger({"X"}, {"K3"}, "K4", "L", 0x6000, 1).find(" + 01;;"),
              std::string::npos);
    g_VariableMap_tiger["Z"] = "@DLN@2Z";
    EXPECT_NE(EmitFastBusRangeChecks_tiger({"Z"}, {"K3"}, "K4", "L", 0x6000, 1).find(" + 02;;"),
              std::string::npos);
    // A two-word array of 100: 0c8 words, and MEMCPY moves a low start by 2.
    const std::string doubles = EmitMemcpyRangeChecks_tiger("DD[5]", "K3", "K4", 0, 1, 0x6000);
    EXPECT_NE(doubles.find(" + 0c8;;"), std::string::npos);
    EXPECT_NE(doubles.find("IF KLT; do, K3 = "), std::string::npos);
    EXPECT_NE(doubles.find(" + 2 ;;"), std::string::npos);
    // D tests the start with LT, D[1] with LE.
    EXPECT_NE(
        EmitFastBusRangeChecks_tiger({"A"}, {"K3"}, "K4", "L", 0x6000, 1).find("IF KLT, JUMP L (NP) ;;"),
        std::string::npos);
    EXPECT_NE(
        EmitFastBusRangeChecks_tiger({"A[1]"}, {"K3"}, "K4", "L", 0x6000, 1).find("IF KLE, JUMP L (NP) ;;"),
        std::string::npos);
    // A DATA element reads its length at run time and reports 0B and 0A.
    const std::string data = EmitFastBusRangeChecks_tiger({"DATA[3][1]"}, {"K3"}, "K4", "L", 0x6000, 1);
    EXPECT_NE(data.find(" = 0B;;"), std::string::npos);
    EXPECT_NE(data.find(" = 0A;;"), std::string::npos);
    EXPECT_NE(data.find(" + -1];;"), std::string::npos);
    // Destinations in J with the count in K: the count is moved, then shifted twice.
    const std::string eight = EmitFastBusRangeChecks_tiger({"A[1]"}, {"J3"}, "K4", "L", 0x6000, 5);
    EXPECT_NE(eight.find("= K4;;\n"), std::string::npos);
    EXPECT_EQ(Count(eight, "LSHIFTR"), 2);
    EXPECT_NE(eight.find("IF JLT, JUMP L(NP);;"), std::string::npos);
    ExpectAllReleased();
    // Undeclared destinations and compute registers are refused.
    EXPECT_EQ(ErrorOf([] { EmitFastBusRangeChecks_tiger({"Q[1]"}, {"K3"}, "K4", "L", 0x6000, 1); }), 10);
    EXPECT_EQ(ErrorOf([] { EmitFastBusRangeChecks_tiger({"A[1]"}, {"XR3"}, "K4", "L", 0x6000, 1); }), 1);
    EXPECT_EQ(ErrorOf([] { EmitMemcpyRangeChecks_tiger("A[1]", "K3", "J4", 0, 1, 0x6000); }), 8);
    g_DebugMode_tiger = 0;
    EXPECT_EQ(EmitMemcpyRangeChecks_tiger("A[1]", "K3", "K4", 0, 1, 0x6000), "");
}

TEST_F(BusStatement, CopyPathsByCount) {
    // Two DOUBLE elements: four words inline.
    const std::string two = Copy("DD[I], DD[J], 2");
    EXPECT_EQ(Count(two, "] = XR"), 4);
    EXPECT_EQ(Count(two, "comp("), 0);
    // Three DOUBLE elements: six words at run time, no guard for a constant count.
    const std::string three = Copy("DD[I], DD[J], 3");
    EXPECT_NE(three.find("(3 -> K17)\nK17 = K17 + K17;;\n"), std::string::npos);
    EXPECT_EQ(Count(three, "comp(K17, 0C)"), 0);
    // 2.9 copies two elements.
    EXPECT_EQ(Count(Copy("A[I], A[J], 2.9"), "[k31 + K16] = "), 1);
    // An expression count always goes to run time.
    EXPECT_NE(Copy("A[I], A[J], 1+1").find("(1+1 -> K17)"), std::string::npos);
    // Nothing for a count of 0.
    EXPECT_EQ(Copy("A[I], A[J], 0"), "(A[I] -> J16)\n(A[J] -> K16)\n");
    ExpectAllReleased();
}

TEST_F(BusStatement, CopyDispatchesOnTheSourceInTheOrder3120) {
    const std::string text = Copy("A[I], A[J], N");
    const size_t dispatch = text.find(" AND 3;;");
    ASSERT_NE(dispatch, std::string::npos);
    EXPECT_NE(text.find("IF JEQ, jump MASPRUNGINTERN8(NP);comp("), std::string::npos);
    EXPECT_LT(text.find("MASPRUNGINTERN10:\n"), text.find("MASPRUNGINTERN9:\n"));
    EXPECT_LT(text.find("MASPRUNGINTERN9:\n"), text.find("MASPRUNGINTERN8:\n"));
    // The tail passes its word through the compute block.
    EXPECT_NE(
        text.find("MASPRUNGINTERN7:\ncomp(K17, 01);;\nIF KEQ; do, XR0 = [J16 += 1];;\nXR0 = PASS R0;;\n"),
        std::string::npos);
    ExpectAllReleased();
}

TEST_F(BusStatement, CopyInlineThreeWordsGolden) {
    elements["A[1]"] = {1, 1, 0, 1};
    EXPECT_EQ(Copy("A[1], A[J], 3"),
              Join({"(A[1] -> J16)", "(A[J] -> K16)", "XR3:0 = Q[j31 + J16];;", "XR3:0 = PASS R3:0;;",
                    "[k31 + K16] = XR0;;", "[K16 + 1] = XR1;;", "[K16 + 2] = XR2;;"}));
}

TEST_F(BusStatement, CopyWarnsOnMismatchedTypesAndCopies) {
    RecordingFrame frame;
    g_CoreBuildState.languageEnglish = 1;
    const std::string text = Copy("A[I], F[J], 1");
    ASSERT_EQ(frame.warnings.size(), 1u);
    EXPECT_EQ(frame.warnings[0].text, "Data types of source and destination do not match.");
    EXPECT_EQ(Count(text, "[k31 + K16] = "), 1);
}

TEST_F(BusStatement, UnpackedConstantShapes) {
    elements["A[1]"] = {1, 1, 0, 1};
    CRead_Fast_Bus_unpacked_tiger g;
    const std::string eight = Run(g, "READ_FAST_BUS_UNPACKED(A[1], 8)");
    for (const char* store : {"Q[k31 + K16] = ", "Q[K16 + 4] = ", "Q[K16 + 8] = ", "Q[K16 + 0C] = "})
        EXPECT_EQ(Count(eight, store), 1) << store;
    for (const char* same : {"8H", "1000B"})
        EXPECT_EQ(Run(g, std::string("READ_FAST_BUS_UNPACKED(A[1], ") + same + ")"), eight);
    const std::string sixteen = Run(g, "READ_FAST_BUS_UNPACKED(A[1], 10H)");
    EXPECT_EQ(Count(sixteen, "EXPAND"), 8);
    EXPECT_NE(sixteen.find("Q[K16 + 1C] = "), std::string::npos);
    // Other counts: the run-time loop.
    EXPECT_NE(Run(g, "READ_FAST_BUS_UNPACKED(A[1], 12)").find("(12 -> K17)"), std::string::npos);
    ExpectAllReleased();
}

TEST_F(BusStatement, UnpackedNSplitting) {
    CRead_Fast_Bus_unpacked4_tiger four;
    ArgumentList_tiger arguments;
    four.EvaluateArguments("READ_FAST_BUS_UNPACKED4 A[1], B[1], C[1], D[1], N", arguments);
    EXPECT_EQ(four.ArgumentText(4), "D[1]");
    EXPECT_EQ(four.ArgumentText(5), "N");
    ReleaseArgumentRecords_tiger(arguments);
    // Four arguments: the fourth comma is missing.
    EXPECT_EQ(ErrorOf([&] { four.EvaluateArguments("READ_FAST_BUS_UNPACKED4(A,B,C,D)", arguments); }), 8);
    EXPECT_EQ(ErrorOf([&] { four.EvaluateArguments("READ_FAST_BUS_UNPACKED4", arguments); }), 11);
    ReleaseArgumentRecords_tiger(arguments);
    // Six arguments: the fifth and sixth become the count.
    four.EvaluateArguments("READ_FAST_BUS_UNPACKED4(A,B,C,D,N,M)", arguments);
    EXPECT_EQ(four.ArgumentText(5), "N,M");
    ReleaseArgumentRecords_tiger(arguments);
    // A comma inside square brackets ends the argument.
    four.EvaluateArguments("READ_FAST_BUS_UNPACKED4(A[F(1,2)],B[1,2],C,D)", arguments);
    EXPECT_EQ(four.ArgumentText(1), "A[F(1,2)]");
    EXPECT_EQ(four.ArgumentText(2), "B[1");
    ReleaseArgumentRecords_tiger(arguments);
    CRead_Fast_Bus_unpacked8_tiger eight;
    eight.EvaluateArguments("READ_FAST_BUS_UNPACKED8(A,B,C,D,E,F,G,H,(N))", arguments);
    EXPECT_EQ(arguments.size(), 9u);
    EXPECT_EQ(eight.ArgumentText(9), "N");
    ReleaseArgumentRecords_tiger(arguments);
    g_SkipCodeGeneration_tiger = 1;
    EXPECT_EQ(eight.EvaluateArguments("READ_FAST_BUS_UNPACKED8 (", arguments), "");
    EXPECT_TRUE(arguments.empty());
    g_SkipCodeGeneration_tiger = 0;
}

TEST_F(BusStatement, UnpackedCountsMustBeWholeQuads) {
    CRead_Fast_Bus_unpacked1_tiger one;
    for (const char* count : {"0", "3", "6", "-4"})
        EXPECT_EQ(ErrorOf([&] { Run(one, std::string("READ_FAST_BUS_UNPACKED1(A[1], ") + count + ")"); }), 6)
            << count;
    // A run-time count leaves below 4 and reads whole quads only.
    const std::string text = Run(one, "READ_FAST_BUS_UNPACKED1(A[1], N)");
    EXPECT_NE(text.find("comp(K17,4);;\nif KLT, jump MASPRUNGINTERN33(NP);;\nK17 = K17 AND NOT 3;;\n"),
              std::string::npos);
    EXPECT_NE(text.find("MASPRUNGINTERN33:\n"), std::string::npos);
}

TEST_F(BusStatement, UnpackedTemporaryIsDeclaredOncePerBuild) {
    CRead_Fast_Bus_unpacked2_tiger two;
    const std::string first = Run(two, "READ_FAST_BUS_UNPACKED2(A[1], A[2], 8)");
    EXPECT_EQ(Count(first, "@ILA@2TEMP1[260];"), 1);
    EXPECT_EQ(Count(first, "J29 + @ILA@2TEMP1;;"), 1);
    const std::string second = Run(two, "READ_FAST_BUS_UNPACKED2(A[1], A[2], 8)");
    EXPECT_EQ(Count(second, "@ILA@2TEMP1[260];"), 0);
    EXPECT_EQ(Count(second, "J29 + @ILA@2TEMP1;;"), 1);
    ExpectAllReleased();
}

TEST_F(BusStatement, UnpackedTemporaryStartsItsRegionsOnAQuad) {
    // One word declared in front puts the segment off a quad boundary; the
    // copy loops still find TEMP1 + 1 on one.
    for (const char* before : {"@ILN@2Y;\n", "@ILN@2Y;\n@ILN@2Z;\n", ""}) {
        g_UnpackedTempDeclared = 0;
        CRead_Fast_Bus_unpacked1_tiger one;
        std::vector<std::string> text = {before, Run(one, "READ_FAST_BUS_UNPACKED1(A[1], 8)")};
        ResetAsmState_tiger();
        std::vector<std::string> lines;
        PrepareAssemblyText_tiger(text, lines);
        const std::string address = g_AsmState_tiger.LocalAddressMap["@ILA@2TEMP1"];
        ASSERT_FALSE(address.empty()) << before;
        EXPECT_EQ((static_cast<uint32_t>(std::stoul(address, nullptr, 16)) + 1u) % 4u, 0u)
            << before << address;
        // The data behind it starts on a quad boundary again.
        EXPECT_EQ(g_ImageState_tiger.SegmentWords[SegmentIndex_tiger('2')] % 4, 0) << before;
    }
    ResetAsmState_tiger();
}

TEST_F(BusStatement, WriteShapes) {
    elements["A[8]"] = {1, 1, 0, 1};
    const std::string four = Write("A[8], 4");
    EXPECT_NE(four.find("XR3:0 = Q[j31 + J16];;\nXR3:0 = PASS R3:0;;\nIF FLAG3_IN, jump 0(NP);;\n"
                        "Q[K31 + 032300000] = XR3:0;;\n"),
              std::string::npos);
    EXPECT_EQ(Write("A[8], 0"), "(A[8] -> J16)\n");
    // A fourth argument joins the third.
    CWrite_NewBus_tiger g;
    ArgumentList_tiger arguments;
    g.EvaluateArguments("WRITE_FAST_BUS(A[1], 2, B, C)", arguments);
    EXPECT_EQ(g.ArgumentText(3), "B, C");
    ReleaseArgumentRecords_tiger(arguments);
    EXPECT_EQ(ErrorOf([&] { g.EvaluateArguments("WRITE_FAST_BUS(A[1])", arguments); }), 8);
    EXPECT_EQ(ErrorOf([&] { g.EvaluateArguments("WRITE_FAST_BUS(A[1], (N))", arguments); }), 8);
    ReleaseArgumentRecords_tiger(arguments);
    g.EvaluateArguments("WRITE_FAST_BUS(A[1], (N), 5)", arguments);
    EXPECT_EQ(g.ArgumentText(2), "N");
    ReleaseArgumentRecords_tiger(arguments);
    ExpectAllReleased();
}

TEST_F(BusStatement, WriteScalesATwoWordRunTimeCountToWords) {
    // A constant count of three DOUBLE elements: six words, the count register too.
    EXPECT_NE(Write("DD[I], 3").find("(3 -> K16)\nK16 = K16 + K16;;\n"), std::string::npos);
    const std::string text = Write("DD[I], N");
    EXPECT_NE(text.find("(N -> K16)\nK16 = K16 + K16;;\n"), std::string::npos);
    // Unknown alignment: four variants behind the test, rest with its pass line.
    EXPECT_EQ(Count(text, " AND 3;;"), 1);
    EXPECT_NE(
        text.find("XR0 = PASS R0;;\nIF FLAG3_IN, jump 0(NP);;\nIF KEQ; do, [K31 + 032300000] = XR0;;\n"),
        std::string::npos);
    ExpectAllReleased();
}

TEST_F(BusStatement, PackedModesAndCounts) {
    EXPECT_EQ(ErrorOf([&] { Packed("A[1], 4, 2, B"); }), 6);
    EXPECT_EQ(ErrorOf([&] { Packed("A[1], 4, M, B"); }), 4);
    EXPECT_EQ(ErrorOf([&] { Packed("L64[1], 4, 0, B"); }), 54);
    EXPECT_EQ(ErrorOf([&] { Packed("A[1], 4, 0"); }), 8);
    Remember();
    const std::string three = Packed("A[1], 3, 1, B");
    EXPECT_NE(three.find(" = 03;;\n"), std::string::npos);
    EXPECT_NE(three.find(" OR 0200000;;\n"), std::string::npos);
    const std::string hundred = Packed("A[1], 100, 0, B");
    EXPECT_NE(hundred.find(" = 064;;\n"), std::string::npos);
    EXPECT_NE(hundred.find(" OR 0400000;;\n"), std::string::npos);
    EXPECT_EQ(Count(hundred, "MAX("), 0);
    // Eight words in mode 0: the count word first, two quad stores.
    const std::string eight = Packed("A[1], 8, 0, B");
    EXPECT_LT(eight.find(" = 8;;"), eight.find(" = [j31 + J16]"));
    EXPECT_EQ(Count(eight, "Q[J31 + "), 2);
    // No words: nothing reaches the bus.
    const std::string none = Packed("A[1], 0, 0, B");
    EXPECT_EQ(none.find("IF FLAG3_IN"), std::string::npos) << none;
    EXPECT_EQ(none.find("[J31 + "), std::string::npos) << none;
    ExpectAllReleased();
}

TEST_F(BusStatement, EverySkippedStatementIsEmpty) {
    g_SkipCodeGeneration_tiger = 1;
    CMove_tiger move;
    CRead_NewBus_tiger read;
    CWrite_NewBus_packed_tiger packed;
    for (Ctocken_tiger* g : std::initializer_list<Ctocken_tiger*>{&move, &read, &packed})
        EXPECT_EQ(Run(*g, g->m_Keyword + " x"), "");
    g_SkipCodeGeneration_tiger = 0;
}

TEST(BusRegistry, EveryRowMakesItsPrototype) {
    ResetCompilerState_tiger();
    RegisterStatementKeywords_tiger(0x6000);
    // Every row has its prototype now: 65 statements and 26 built-ins.
    EXPECT_EQ(g_StatementMap_tiger.size(), 65u);
    EXPECT_EQ(g_FunctionMap_tiger.size(), 26u);
    for (const auto& entry : g_StatementMap_tiger)
        EXPECT_EQ(entry.second->m_ProcessorCode, 0x6000) << entry.first;
    for (const auto& entry : g_FunctionMap_tiger)
        EXPECT_EQ(entry.second->m_ProcessorCode, 0x6000) << entry.first;
    for (const char* key : {"MEMCPY", "READ_FAST_BUS", "READ_FAST_BUS_UNPACKED", "READ_FAST_BUS_UNPACKED1",
                            "READ_FAST_BUS_UNPACKED2", "READ_FAST_BUS_UNPACKED4", "READ_FAST_BUS_UNPACKED8",
                            "WRITE_FAST_BUS", "WRITE_FAST_BUS_PACKED"}) {
        ASSERT_TRUE(g_StatementMap_tiger.count(key)) << key;
        EXPECT_EQ(g_StatementMap_tiger[key]->m_ProcessorCode, 0x6000) << key;
        EXPECT_EQ(g_StatementMap_tiger[key]->m_Keyword, key);
    }
    EXPECT_NE(g_StatementMap_tiger["READ_FAST_BUS_UNPACKED4"],
              g_StatementMap_tiger["READ_FAST_BUS_UNPACKED"]);
    EXPECT_EQ(g_StatementMap_tiger["READ_FAST_BUS_UNPACKED8"]->m_ArgumentCount, 9);
    ResetCompilerState_tiger();
}

} // namespace
