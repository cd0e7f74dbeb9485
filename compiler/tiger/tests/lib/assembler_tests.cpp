// The routine text of a library routine (pieces, local data on the two
// stacks, the frame) and its encoding into a padded code set.
#include "control_flow.h"
#include "tiger/asm/asm_state.h"
#include "tiger/asm/registry.h"
#include "tiger/expr/expr_state.h"
#include "tiger/lib/assembler.h"
#include "tiger/lib/library.h"
#include "tiger/state.h"
#include "tiger/tests/lib/lib_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using Lines = std::vector<std::string>;

// Gives a test a library with one routine, S, which the text builder lays out and the encoder
// turns into words. The library owns S and `routine` is a bare pointer into it, so it must not be
// used once AssembleLibrary_tiger has run, which leaves g_CurrentLibrary_tiger null.
class TigerLibraryAssembler : public ::testing::Test {
protected:
    void SetUp() override {
        g_Stack1Pointer_tiger = "K30";
        g_Stack2Pointer_tiger = "J30";
        g_CurrentLibrary_tiger = new CLibrary_tiger;
        g_CurrentLibrary_tiger->procedures.push_back(std::make_unique<CLibProcedure_tiger>("S", 0, 0x6000));
        routine = g_CurrentLibrary_tiger->procedures.back().get();
    }
    void TearDown() override {
        // The library, the symbol tables and the fixups are globals; entries left behind would be
        // seen by the next test.
        ReleaseImportedLibraries_tiger();
        ResetAsmState_tiger();
        g_RuntimeCallFixups.clear();
    }
    // Building the text empties the routine's code lines, so they are set anew for a call. The 1
    // picks the HIGH code.
    Lines Text(const Lines& code) {
        routine->high.codeLines = code;
        Lines work;
        BuildLibraryRoutineText_tiger(*routine, work, 1);
        return work;
    }
    std::string Local(const std::string& key) { return g_AsmState_tiger.LocalAddressMap.at(key); }
    CLibProcedure_tiger* routine = nullptr;
};

TEST_F(TigerLibraryAssembler, EntriesBecomeInstructionAndLabelLines) {
    struct Row {
        Lines code, work;
    } rows[] = {
        {{"XR1 = R2; XR3 = R4;;\n"}, {"XR1 = R2;XR3 = R4;;"}},
        {{"MA1:\nXR1 = R2;;\n"}, {"MA1:", "XR1 = R2;;"}},
        {{"MA1:\n"}, {"MA1:\n"}},
        {{"xr1 = r2;; // note\nxr3 = r4;;"}, {"XR1 = R2;;", "XR3 = R4;;"}},
        // Without ";" only a single label line counts.
        {{"XR1 = R2\n", "MA1:\nMA2:\n"}, {}},
        {{"XR1 = R2;;\nMA3:\n"}, {"XR1 = R2;;", "MA3:"}},
        {{"   ", ""}, {}},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(Text(r.code), r.work) << r.code[0];
        EXPECT_TRUE(routine->high.codeLines.empty());
        EXPECT_EQ(routine->high.ownStack1Words, 0);
    }
    // The text step enters a plain label with an empty address, while the routine's own entry
    // label is already at 0.
    Text({"MA1:\n"});
    EXPECT_EQ(g_AsmState_tiger.LabelAddressMap.at("MA1"), "");
    EXPECT_EQ(g_AsmState_tiger.LabelAddressMap.at("@CALL@LIBPROC@SHIGH_"), "0");
    // An instruction that a line feed cut off without its terminator.
    EXPECT_EQ(LibErrorOf([&] { Text({"XR1 = R2\nXR3 = R4;;\n"}); }), 1);
    EXPECT_EQ(LibErrorOf([&] { Text({"XR1 = R2;\nXR3 = R4\n"}); }), 1);
    EXPECT_EQ(LibErrorOf([&] { Text({".V_ALLIGN(4,Q);;\n"}); }), 1);
    EXPECT_EQ(LibErrorOf([&] { Text({"@ISN@3X;\n"}); }), 1);
    EXPECT_EQ(LibErrorOf([&] { Text({"@IRN@@NOPE;\n"}); }), 1);
}

TEST_F(TigerLibraryAssembler, LocalDataLiesOnTheTwoStacksBelowTheirPointers) {
    // One word is there before the layout, so that the sum further down shows adding and not
    // overwriting: 1 + 5 = 6.
    routine->high.treeStack1Words = 1;
    const Lines work = Text({"@ISA@2A[10];\n@DSA@2D[10];\n@ISN@1X;\n.V_ALLIGN(4,T);;\n@ISN@1Y;\n",
                             "MA_@INTERN@_SAVE_END:\n", "XR1 = R2;;\n", "MA_@INTERN@_SAVE_RESTORE:\n"});
    // Area 2: A at 3 (14 words), D at 14 + 2 (25 words): 39 in all.
    EXPECT_EQ(routine->high.ownStack2Words, 39);
    // Area 1: X at 0, aligned to 4, Y at 4: 5.
    EXPECT_EQ(routine->high.ownStack1Words, 5);
    EXPECT_EQ(routine->high.treeStack1Words, 6);
    // The pointer has already moved past the area, so an offset is the start less the area's size:
    // 3 - 39 = -36 for A, 16 - 39 = -23 for D, and 4 - 5 = -1, written 0ffffffff, for Y.
    EXPECT_EQ(Local("@ISA@2A"), LibraryAddressText_tiger(3 - 39));
    EXPECT_EQ(Local("@DSA@2D"), LibraryAddressText_tiger(16 - 39));
    EXPECT_EQ(Local("@ISN@1Y"), "0ffffffff");
    // Both pointers rise before SAVE_END and fall again before SAVE_RESTORE, so the saved
    // registers are found where they were put. The amounts are hexadecimal: 027 is 39, and
    // 0ffffffd9 is -39 in 32 bits.
    const Lines want = {
        "K30 = K30 + 05;;\n",        "J30 = J30 + 027;;\n",       "MA_@INTERN@_SAVE_END:\n",    "XR1 = R2;;",
        "K30 = K30 + 0fffffffb;;\n", "J30 = J30 + 0ffffffd9;;\n", "MA_@INTERN@_SAVE_RESTORE:\n"};
    EXPECT_EQ(work, want);
}

TEST_F(TigerLibraryAssembler, StackParametersSitBehindTheSaveFrame) {
    auto p = std::make_unique<CLibParameter_tiger>("B", 1, 7, 0, 1, 0, 0, 0);
    auto q = std::make_unique<CLibParameter_tiger>("C", 2, 3, 1, 0, 0, 0, 4);
    auto r = std::make_unique<CLibParameter_tiger>("A", 3, 3, 1, 0, 0, 0, -4);
    // A sits in a register, so its offset of -4 plays no part: the largest offset is C's 4, and
    // the caller pushed 4 + 4 = 8 words.
    r->inRegister = 1;
    routine->high.parameters.push_back(std::move(p));
    routine->high.parameters.push_back(std::move(q));
    routine->high.parameters.push_back(std::move(r));
    routine->high.savedStack2Words = 8;
    Text({"@ISN@2L;\n@FPA@2B;\n@IPN@2C;\n"});
    // p - s - (m + 4) - f with m = 4, s = 1, f = 8.
    EXPECT_EQ(Local("@FSA@2B"), LibraryAddressText_tiger(0 - 1 - 8 - 8));
    EXPECT_EQ(Local("@ISN@2C"), LibraryAddressText_tiger(4 - 1 - 8 - 8));
    // The declaring symbol stays without an offset; the address is filed under the name with S in
    // place of P, @FSA for @FPA and @ISN for @IPN.
    EXPECT_EQ(Local("@FPA@2B"), "");
    EXPECT_EQ(Local("@ISN@2L"), "0ffffffff");
    EXPECT_EQ(LibErrorOf([&] { Text({"@IPN@2NOBODY;\n"}); }), 1);
}

TEST_F(TigerLibraryAssembler, CodeSetsArePaddedToQuads) {
    // Five words grow to 8, and 1 + 7 words are 8 already, the label taking none; empty code stays
    // empty instead of gaining a quad.
    struct Row {
        Lines code;
        size_t words;
    } rows[] = {
        {{}, 0},
        {{"NOP;;\nNOP;;\nNOP;;\nNOP;;\nNOP;;\n"}, 8},
        {{"MA1:\nNOP;;\n", "NOP;;\nNOP;;\nNOP;;\nNOP;;\nNOP;;\nNOP;;\nNOP;;\n"}, 8},
    };
    RegisterMnemonics_tiger(0x6000);
    for (const auto& r : rows) {
        routine->high.codeLines = r.code;
        Lines work;
        BuildLibraryRoutineText_tiger(*routine, work, 1);
        std::vector<uint32_t> code;
        std::vector<std::string> labels;
        std::vector<int32_t> positions;
        EncodeLibraryRoutine_tiger(code, work, labels, positions);
        EXPECT_EQ(code.size(), r.words);
        // The padding has to be the same instruction as the NOPs of the source; the mask leaves
        // out the top bit, which may differ between words.
        for (uint32_t w : code)
            EXPECT_EQ(w & 0x7FFFFFFFu, 0x33C00000u);
    }
    // Five instructions in one line exceed a quad of four words, and the failing encoder must
    // leave `code` empty.
    routine->high.codeLines = {"NOP; NOP; NOP; NOP; NOP;;\n"};
    Lines work;
    BuildLibraryRoutineText_tiger(*routine, work, 1);
    std::vector<uint32_t> code;
    std::vector<std::string> labels;
    std::vector<int32_t> positions;
    EXPECT_EQ(LibErrorOf([&] { EncodeLibraryRoutine_tiger(code, work, labels, positions); }), 1);
    EXPECT_TRUE(code.empty());
}

TEST_F(TigerLibraryAssembler, TheLibraryFileHoldsEveryRoutineAndAFailureLeavesNone) {
    const std::string base = ScratchStem("tiger_assembler");
    // F has LOW code alone, so its HIGH set must come back empty, while S's call to it is kept by
    // name with one position.
    g_CurrentLibrary_tiger->functions.push_back(std::make_unique<CLibFunction_tiger>("F", 0, 3, 0x6000));
    routine->high.codeLines = {"NOP;;\n", "CALL @CALL@LIB@FHIGH_ (NP);;\n"};
    routine->high.calleeNames = {"F"}; // as the call tree collects it
    routine->low.codeLines = {"NOP;;\n"};
    g_CurrentLibrary_tiger->functions[0]->low.codeLines = {"NOP;;\n"};
    ASSERT_TRUE(AssembleLibrary_tiger(BuildContext{}, base, 0x6000));
    EXPECT_EQ(g_CurrentLibrary_tiger, nullptr);
    std::FILE* f = std::fopen((base + ".BIN").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    CLibrary_tiger back;
    back.Read(f);
    std::fclose(f);
    ASSERT_EQ(back.procedures.size(), 1u);
    const auto& s = *back.procedures[0];
    EXPECT_EQ(s.high.machineCode.size(), 4u);
    EXPECT_EQ(s.high.callTargets, (std::vector<std::string>{"@CALL@LIB@FHIGH_"}));
    EXPECT_EQ(s.high.callPositions.size(), 1u);
    EXPECT_EQ(s.low.machineCode.size(), 4u);
    EXPECT_TRUE(back.functions[0]->high.machineCode.empty());
    std::filesystem::remove(base + ".BIN");

    // The unknown label stops this second assembly, and the failure must release the library, drop
    // the call fixups and leave no file. The .BIN of the first half was removed above, or the last
    // check would find it.
    g_CurrentLibrary_tiger = new CLibrary_tiger;
    g_CurrentLibrary_tiger->procedures.push_back(std::make_unique<CLibProcedure_tiger>("S", 0, 0x6000));
    g_CurrentLibrary_tiger->procedures[0]->high.codeLines = {"CALL @CALL_ADDRESS@12 (NP);;\n",
                                                             "JUMP NOWHERE;;\n"};
    try {
        AssembleLibrary_tiger(BuildContext{}, base, 0x6000);
        ADD_FAILURE();
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_LineNumber, 0);
        EXPECT_EQ(e.m_LineText, " ");
    }
    EXPECT_EQ(g_CurrentLibrary_tiger, nullptr);
    EXPECT_TRUE(g_RuntimeCallFixups.empty());
    EXPECT_FALSE(std::filesystem::exists(base + ".BIN"));
}

} // namespace
