// The .LIB file of the TigerSHARC: its layout, the read-back and every fault
// of a damaged file, and the per-section copy of a routine.
#include "count_limits.h"
#include "tiger/lib/library.h"
#include "tiger/tests/lib/lib_test.h"

#include <gtest/gtest.h>

namespace {

// Reads four bytes, lowest first, from any offset, aligned or not. The caller keeps at + 4 within
// the vector, as the indexing is unchecked. The top byte is widened to unsigned before its shift
// because a byte of 0x80 or more would not fit a signed int there.
int32_t WordAt(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
}

void PutWord(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
}

// MEAN (a function with one parameter per set) and FILTER (a sub calling
// MEAN, with run-time fix-ups).
std::unique_ptr<CLibrary_tiger> Fixture() {
    auto library = std::make_unique<CLibrary_tiger>();
    auto mean = std::make_unique<CLibFunction_tiger>("MEAN", 0, 5, 0x6000);
    // The two sets get different registers, so a reader or writer that swapped HIGH and LOW would
    // be noticed.
    for (bool h : {true, false}) {
        auto& set = mean->Set(h);
        auto a = std::make_unique<CLibParameter_tiger>("A", 1, 7, 0, 1, 0, 0, -4);
        a->inRegister = 1;
        a->registerName = h ? "K15" : "K27";
        set.parameters.push_back(std::move(a));
        set.resultRegister = h ? "XR28" : "XR14";
        set.machineCode = {0xB3C00000u, 0x12345678u, 0xB3C00000u, 0xB3C00000u};
        set.ownStack1Words = 2;
        set.treeStack2Words = 6;
    }
    auto filter = std::make_unique<CLibProcedure_tiger>("FILTER", 1, 0x6000);
    filter->high.calleeNames = {"MEAN"};
    // Equal entries of callPositions and callTargets belong together: word 1 of the HIGH code
    // calls the label that begins with this stem. Linking completes the stem with the section's
    // name.
    filter->high.callPositions = {1};
    filter->high.callTargets = {"@CALL@LIB@MEANHIGH_"};
    filter->high.callDepth = 1;
    filter->high.machineCode.assign(16, 0xB3C00000u);
    // Positions 10, 11 and 12 go with routines 0, 1 and 2, so the entries can be told apart when a
    // copy changes their order. They lie inside the sixteen code words, as reading refuses a
    // position of 16.
    for (int k = 0; k < 3; ++k)
        filter->high.runtimeCallFixups.push_back(std::make_unique<CCallauswerten_tiger>(10 + k, k));
    filter->low.usedRegisters.assign(300, "XR1");
    filter->trailerText = "T";
    library->functions.push_back(std::move(mean));
    library->procedures.push_back(std::move(filter));
    return library;
}

TEST(TigerLibraryFile, AnEmptyLibraryIsTwentyNineBytes) {
    const std::vector<uint8_t> expected = {0xc0, 0xc6, 0x2d, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x60,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(CLibrary_tiger().Serialize(), expected);
    // A stored processor code of 0 is the TigerSHARC's.
    std::vector<uint8_t> zero = expected;
    PutWord(zero, 8, 0);
    CLibrary_tiger back;
    back.Read(zero);
    EXPECT_EQ(back.processorCode, 0x6000);
}

TEST(TigerLibraryFile, RoutinesReadBackWithTheirLayout) {
    // The records start at byte 20, behind five header words. A string is stored as a count, its
    // length plus one, then that many bytes: "XR14" takes 4 + 5 bytes.
    const std::vector<uint8_t> bytes = Fixture()->Serialize();
    // The function record: head (20 words), result type, LOW then HIGH result register.
    EXPECT_EQ(WordAt(bytes, 20), 0);          // inlineFlag
    EXPECT_EQ(WordAt(bytes, 20 + 4 * 5), 2);  // ownStack1Words HIGH
    EXPECT_EQ(WordAt(bytes, 20 + 4 * 15), 0); // first reserved flag
    EXPECT_EQ(WordAt(bytes, 20 + 4 * 16), 1); // second reserved flag
    EXPECT_EQ(WordAt(bytes, 20 + 4 * 20), 5); // result type
    EXPECT_EQ(WordAt(bytes, 20 + 4 * 21), 5); // "XR14" + 1
    EXPECT_EQ(bytes[20 + 4 * 22], 'X');
    EXPECT_EQ(bytes[20 + 4 * 22 + 3], '4'); // LOW first
    CLibrary_tiger back;
    back.Read(bytes);
    // Writing the read-back library again covers the stored fields that have no check of their own
    // below. A field that is not stored, such as blockOffset, cannot show up here.
    EXPECT_EQ(back.Serialize(), bytes);
    ASSERT_EQ(back.functions.size(), 1u);
    ASSERT_EQ(back.procedures.size(), 1u);
    const auto& mean = *back.functions[0];
    EXPECT_EQ(mean.GetName(), "MEAN");
    EXPECT_EQ(mean.GetResultType(), 5);
    EXPECT_EQ(mean.high.resultRegister, "XR28");
    EXPECT_EQ(mean.low.parameters.at(0)->registerName, "K27");
    EXPECT_EQ(mean.high.parameters.at(0)->blockOffset, 0); // not stored
    EXPECT_EQ(mean.library, &back);
    EXPECT_EQ(mean.m_LibraryFlag, 1);
    EXPECT_EQ(mean.m_VolatileFlag, 1);
    const auto& filter = *back.procedures[0];
    EXPECT_EQ(filter.inlineFlag, 1);
    EXPECT_EQ(filter.low.usedRegisters.size(), 300u);
    EXPECT_EQ(filter.high.callTargets, (std::vector<std::string>{"@CALL@LIB@MEANHIGH_"}));
    EXPECT_EQ(filter.trailerText, "T");
    std::vector<std::string> names;
    back.GetRoutineNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"MEAN", "FILTER"}));
}

TEST(TigerLibraryFile, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = Fixture()->Serialize();
    // Gives the error number of a read, or 0 when it succeeds. A fresh library per call keeps a
    // refused file from affecting the next read.
    const auto read = [](const std::vector<uint8_t>& b) {
        return LibErrorOf([&] {
            CLibrary_tiger library;
            library.Read(b);
        });
    };
    std::vector<uint8_t> old = good;
    PutWord(old, 4, 2);
    EXPECT_EQ(read(old), 71);
    std::vector<uint8_t> oldVersion = good;
    PutWord(oldVersion, 0, 2999999);
    EXPECT_EQ(read(oldVersion), 71);
    std::vector<uint8_t> later = good;
    // Version and format are lower bounds, not exact values: 3000001 with format 9 reads without
    // error, while version 2999999 or format 2 alone gives 71.
    PutWord(later, 0, 3000001);
    PutWord(later, 4, 9);
    EXPECT_EQ(read(later), 0);
    // The name of MEAN, its count made 257.
    std::vector<uint8_t> longString = good;
    // Five header words, the head and result type (21 words), then the LOW and the HIGH result
    // register, each a four-byte count and five bytes: 20 + 84 + 9 + 9 = 122. The assertion below
    // catches a layout change before the wrong word is damaged.
    const size_t name = 20 + 4 * 21 + 4 + 5 + 4 + 5;
    ASSERT_EQ(WordAt(longString, name), 5);
    PutWord(longString, name, 257);
    EXPECT_EQ(read(longString), 103);
    // A count the rest cannot hold.
    std::vector<uint8_t> huge = good;
    // This is the count directly ahead of the first record. Storage reserved from it unchecked
    // would be for 2,147,483,647 entries.
    PutWord(huge, 16, 0x7fffffff);
    EXPECT_EQ(read(huge), 103);
    // Cuts at every length, from the empty file to one byte short. Even a file too short for its
    // version word gives 103, so missing bytes are not taken for an old version.
    for (size_t n = 0; n < good.size(); ++n) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_EQ(read(cut), 103) << n;
    }
}

// Every count a routine set gives: up to its limit it reads back; beyond
// it, or below 0, the file is damaged and the error names the routine.
TEST(TigerLibraryFile, CountsBeyondTheirLimitsAreInvalid) {
    const int64_t most = kMaxLibraryWords;
    const std::vector<int64_t> words = {0, most}, beyond = {most + 1, -1, 0x7FFFFFFF};
    const auto count = [](int32_t CLibRoutineSet_tiger::*field, bool high) {
        return [=](CLibProcedure_tiger& p, int64_t n) { p.Set(high).*field = static_cast<int32_t>(n); };
    };
    // Each row gives a label, a setter, the counts that read back and the counts refused. A stack
    // or depth count may equal its limit, but a position is an index: with sixteen words, 15 is
    // the last one accepted and 16 the first refused.
    ExpectCountLimits<CLibProcedure_tiger>(
        {
            {"HIGH own stack 1 words", count(&CLibRoutineSet_tiger::ownStack1Words, true), words, beyond},
            {"LOW own stack 2 words", count(&CLibRoutineSet_tiger::ownStack2Words, false), words, beyond},
            {"HIGH tree stack 1 words", count(&CLibRoutineSet_tiger::treeStack1Words, true), words, beyond},
            {"LOW tree stack 2 words", count(&CLibRoutineSet_tiger::treeStack2Words, false), words, beyond},
            {"LOW call depth", count(&CLibRoutineSet_tiger::callDepth, false), words, beyond},
            // FILTER's sixteen HIGH words.
            {"HIGH call position",
             [](CLibProcedure_tiger& p, int64_t n) { p.high.callPositions = {static_cast<int32_t>(n)}; },
             {0, 15},
             {16, -1, 0x7FFFFFFF}},
            {"HIGH run-time call position",
             [](CLibProcedure_tiger& p, int64_t n) {
                 p.high.runtimeCallFixups.push_back(
                     std::make_unique<CCallauswerten_tiger>(static_cast<int32_t>(n), 0));
             },
             {15},
             {16, -1}},
        },
        Fixture, [](const std::vector<uint8_t>& bytes) { CLibrary_tiger().Read(bytes); }, "FILTER");
}

TEST(TigerLibraryFile, ASectionCopyReversesTheFixupsAndDropsTheRest) {
    auto library = Fixture();
    const CLibProcedure_tiger& filter = *library->procedures[0];
    library->procedures[0]->high.calledInSection[3] = 1;
    library->procedures[0]->high.treeStack1Words = 9;
    const CLibProcedure_tiger copy(filter);
    EXPECT_EQ(copy.GetName(), "FILTER");
    EXPECT_EQ(copy.inlineFlag, 1);
    // The list comes out back to front: 10, 11, 12 become 12, 11, 10, each still with its own
    // routine number.
    ASSERT_EQ(copy.high.runtimeCallFixups.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(copy.high.runtimeCallFixups[k]->m_Position, 12 - k);
        EXPECT_EQ(copy.high.runtimeCallFixups[k]->m_Routine, 2 - k);
    }
    // What linking works from is kept: code, call positions and targets, section marks and tree
    // stack sizes. Callee names serve the collecting that comes before, so the copy does without
    // them.
    EXPECT_EQ(copy.high.machineCode, filter.high.machineCode);
    EXPECT_EQ(copy.high.callPositions, filter.high.callPositions);
    EXPECT_EQ(copy.high.callTargets, filter.high.callTargets);
    EXPECT_EQ(copy.high.calledInSection[3], 1);
    EXPECT_EQ(copy.high.treeStack1Words, 9);
    EXPECT_TRUE(copy.high.calleeNames.empty());
    EXPECT_TRUE(copy.low.usedRegisters.empty());
    EXPECT_EQ(copy.high.callDepth, 0);
    EXPECT_TRUE(copy.trailerText.empty());
    EXPECT_EQ(copy.library, nullptr);
    const CLibFunction_tiger fn(*library->functions[0]);
    EXPECT_TRUE(fn.high.parameters.empty());
    EXPECT_TRUE(fn.high.resultRegister.empty());
    EXPECT_EQ(fn.m_LibraryFlag, 1);
    // Section 3 appends EVENT and section 0 appends nothing, which leaves the bare stem as stored
    // in callTargets. The second argument picks HIGH for 1 and LOW for 0, and a sub's label says
    // LIBPROC where a function's says LIB.
    EXPECT_EQ(fn.GetCallLabel(3, 1), "@CALL@LIB@MEANHIGH_EVENT");
    EXPECT_EQ(copy.GetCallLabel(0, 0), "@CALL@LIBPROC@FILTERLOW_");
}

TEST(TigerLibraryFile, ReleaseRunsTwice) {
    g_CurrentLibrary_tiger = new CLibrary_tiger;
    // The current library is also in the list, so it must be freed once, not twice. The emptied
    // list and the null pointer leave the second call nothing to free.
    g_ImportedLibraries_tiger = {new CLibrary_tiger, g_CurrentLibrary_tiger, new CLibrary_tiger};
    ReleaseImportedLibraries_tiger();
    EXPECT_TRUE(g_ImportedLibraries_tiger.empty());
    EXPECT_EQ(g_CurrentLibrary_tiger, nullptr);
    ReleaseImportedLibraries_tiger();
}

} // namespace
