/*
 * Checks the binary library format by writing libraries with Serialize, reading the bytes into a
 * fresh CLibrary and comparing fields or serializing again. Fixture supplies a small library with
 * one procedure, which the tests alter before writing, or whose bytes they damage afterwards.
 * Reading reports error 71 for a version or format that is too old and 103 for damaged content.
 * The byte offsets and sizes used here hold for exactly that fixture, so a change to it moves
 * them. The last tests cover a failing write and the release of the global library list.
 */
#include "count_limits.h"
#include "error_of.h"
#include "file/lib_stream.h"
#include "sharc/front/front_state.h"
#include "sharc/lib/library.h"
#include "sharc/opt/opt_state.h"

#include <gtest/gtest.h>

namespace {

// LIB_SUB FOO with one BYVAL INTEGER in R14, own = tree = 3, three used
// registers and one zero word in each set.
std::unique_ptr<CLibrary> Fixture() {
    auto library = std::make_unique<CLibrary>();
    auto foo = std::make_unique<CLibProcedure>("FOO", 0, 21062);
    auto a = std::make_unique<CLibParameter>("A", 1, 3, 1, 0, 0, 0);
    a->inRegister = 1;
    a->registerName = "R14";
    foo->parameters.push_back(std::move(a));
    for (CLibRoutineSet_adsp* set : {&foo->high, &foo->low}) {
        set->ownWorkspaceWords() = set->treeWorkspaceWords() = 3;
        set->usedRegisters() = {"R0", "I8", "M8"};
        // Six bytes are one instruction, so 0 is the only valid call position in the fixture.
        set->machineCode.assign(6, 0);
    }
    library->procedures.push_back(std::move(foo));
    return library;
}

// Every read gets a new library, so nothing left from an earlier one can hide a field that was not
// read.
std::unique_ptr<CLibrary> ReadBack(const std::vector<uint8_t>& bytes) {
    auto library = std::make_unique<CLibrary>();
    library->Read(bytes);
    return library;
}

// Words are stored low byte first: c0 c6 2d 00 gives 3000000. The top byte is widened to unsigned
// before the shift, since 0x80 or more shifted by 24 does not fit an int. The caller must keep at
// + 3 inside the vector.
int32_t WordAt(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(SharcLibraryFile, EmptyLibraryIs29Bytes) {
    CLibrary library;
    library.processorCode = 21062;
    // Version 3000000, format 11 and processor code 21062 (0x5246) take the first twelve bytes.
    // After three zero words comes a trailer: a word 1 and one zero byte.
    const std::vector<uint8_t> expected = {0xc0, 0xc6, 0x2d, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x46, 0x52,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(library.Serialize(), expected);
    EXPECT_EQ(ReadBack(expected)->Serialize(), expected);
}

TEST(SharcLibraryFile, FixtureLayoutAndRoundTrip) {
    auto library = Fixture();
    // Code lines and the called mark exist only in memory. They are set here to show that they do
    // not reach the file: both come back empty, although the bytes agree.
    library->procedures[0]->high.codeLines = {"R0 = 1;\n"};
    library->procedures[0]->high.called = 1;
    const std::vector<uint8_t> bytes = library->Serialize();
    // The two trailers of five bytes each close the file: the routine's begins at 224, the
    // library's at 229, and 229 + 5 is 234.
    ASSERT_EQ(bytes.size(), 234u);
    EXPECT_EQ(WordAt(bytes, 122), 3); // usedRegisters HIGH count
    EXPECT_EQ(WordAt(bytes, 224), 1); // routine trailer
    EXPECT_EQ(WordAt(bytes, 229), 1); // library trailer
    auto back = ReadBack(bytes);
    EXPECT_EQ(back->Serialize(), bytes);
    CLibProcedure& foo = *back->procedures[0];
    EXPECT_EQ(foo.GetName(), "FOO");
    // The routine must point to the library that read it, not to the one that wrote it.
    EXPECT_EQ(foo.library, back.get());
    EXPECT_EQ(foo.ProcessorCode(), 21062);
    EXPECT_EQ(foo.high.called, 0);
    EXPECT_TRUE(foo.high.codeLines.empty());
    EXPECT_EQ(foo.low.usedRegisters(), (std::vector<std::string>{"R0", "I8", "M8"}));
    EXPECT_EQ(foo.parameters[0]->registerName, "R14");
    EXPECT_EQ(foo.parameters[0]->reservedWord, -2147483647);
    std::vector<std::string> names;
    back->GetRoutineNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"FOO"});
}

TEST(SharcLibraryFile, OlderLayoutsAndVersions) {
    auto library = Fixture();
    library->format = 10;
    // Set to nonzero values so that the zeros after reading prove format 10 does not carry them.
    library->procedures[0]->parameters[0]->memoryClassGiven = 1;
    library->procedures[0]->parameters[0]->memoryClass = 3;
    std::vector<uint8_t> bytes = library->Serialize();
    // Eight bytes fewer than the 234 of the current format, for the one parameter.
    ASSERT_EQ(bytes.size(), 226u);
    auto back = ReadBack(bytes);
    EXPECT_EQ(back->procedures[0]->parameters[0]->memoryClassGiven, 0);
    EXPECT_EQ(back->procedures[0]->parameters[0]->memoryClass, 0);
    // Processor code 0 reads as the 21062.
    bytes[8] = bytes[9] = 0;
    EXPECT_EQ(ReadBack(bytes)->processorCode, 21062);

    CLibrary old;
    // One below the version that is written by default, and already refused.
    old.version = 2999999;
    EXPECT_EQ(LibErrorOf([&] { ReadBack(old.Serialize()); }), 71);
    CLibrary nine;
    // Format 10 above is still read, so 9 is the first one refused.
    nine.format = 9;
    EXPECT_EQ(LibErrorOf([&] { ReadBack(nine.Serialize()); }), 71);
}

TEST(SharcLibraryFile, LongNamesAndLongLists) {
    auto library = Fixture();
    CLibProcedure& foo = *library->procedures[0];
    // 255 is the longest name that reads back; 256 at the end of the test gives 103.
    foo.SetName(std::string(255, 'N'));
    // Every position names one of the routine's instructions.
    foo.low.machineCode.assign(6 * 300, 0);
    foo.high.machineCode.assign(6 * 300, 0);
    // 300 entries exceed what a single count byte could hold, and the 1800 code bytes make every
    // position from 0 to 299 valid.
    for (int k = 0; k < 300; ++k) {
        foo.low.calleeNames.push_back("R" + std::to_string(k) + "LOW");
        foo.low.callPositions.push_back(k);
        foo.high.runtimeCallFixups.push_back(std::make_unique<CCallauswerten>(k, k + 1));
    }
    const std::vector<uint8_t> bytes = library->Serialize();
    auto back = ReadBack(bytes);
    EXPECT_EQ(back->procedures[0]->GetName(), foo.GetName());
    EXPECT_EQ(back->procedures[0]->low.calleeNames, foo.low.calleeNames);
    EXPECT_EQ(back->procedures[0]->low.callPositions, foo.low.callPositions);
    ASSERT_EQ(back->procedures[0]->high.runtimeCallFixups.size(), 300u);
    // The second constructor value is k + 1, so entry 299 carries 300. A mix-up with the position
    // would show 299.
    EXPECT_EQ(back->procedures[0]->high.runtimeCallFixups[299]->m_Routine, 300);
    EXPECT_EQ(back->Serialize(), bytes);

    foo.SetName(std::string(256, 'N'));
    EXPECT_EQ(LibErrorOf([&] { ReadBack(library->Serialize()); }), 103);
}

// Every count a routine set gives: up to its limit it reads back; beyond
// it, or below 0, the file is damaged and the error names the routine.
TEST(SharcLibraryFile, CountsBeyondTheirLimitsAreInvalid) {
    const int64_t most = kMaxLibraryWords;
    const std::vector<int64_t> words = {0, most}, beyond = {most + 1, -1, 0x7FFFFFFF};
    // Each entry has a label, a setter, the values that must read back and the values that must
    // fail. A position has to be below the instruction count, so with one instruction 1 is already
    // outside. Code length must be a multiple of six: 0 and 12 pass, while 5 and 13 leave a
    // partial instruction.
    ExpectCountLimits<CLibProcedure>(
        {
            {"HIGH own workspace words",
             [](CLibProcedure& p, int64_t n) { p.high.ownWorkspaceWords() = static_cast<int32_t>(n); }, words,
             beyond},
            {"LOW tree workspace words",
             [](CLibProcedure& p, int64_t n) { p.low.treeWorkspaceWords() = static_cast<int32_t>(n); }, words,
             beyond},
            {"HIGH call depth",
             [](CLibProcedure& p, int64_t n) { p.high.callDepth = static_cast<int32_t>(n); }, words, beyond},
            // The fixture has one instruction in each set.
            {"LOW call position",
             [](CLibProcedure& p, int64_t n) {
                 // The single target stays the same, so the position is the only value that
                 // varies.
                 p.low.callPositions = {static_cast<int32_t>(n)};
                 p.low.callTargets = {"BARLOW"};
             },
             {0},
             {1, -1, 0x7FFFFFFF}},
            {"HIGH run-time call position",
             [](CLibProcedure& p, int64_t n) {
                 p.high.runtimeCallFixups.push_back(
                     std::make_unique<CCallauswerten>(static_cast<int32_t>(n), 3));
             },
             {0},
             {1, -1, 0x7FFFFFFF}},
            {"HIGH code bytes after the last whole instruction",
             [](CLibProcedure& p, int64_t n) { p.high.machineCode.resize(static_cast<size_t>(n)); },
             {0, 12},
             {5, 13}},
        },
        Fixture, ReadBack, "FOO");
}

TEST(SharcLibraryFile, MalformedFilesAreInvalidNeverACrash) {
    const std::vector<uint8_t> bytes = Fixture()->Serialize();
    // Each shorter length is tried, from the empty file to one byte missing, so the reader has to
    // check the end before every field, the trailers included.
    for (size_t length = 0; length < bytes.size(); ++length) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        const int error = LibErrorOf([&] { ReadBack(cut); });
        EXPECT_EQ(error, 103) << length << " gives " << error;
    }
    // Every word of the file in turn set to 0x7FFFFFFF or -1: a clear error or a
    // library, never a read past the end or a huge allocation.
    for (size_t at = 16; at + 4 <= bytes.size(); ++at) {
        for (uint32_t value : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
            std::vector<uint8_t> bad = bytes;
            for (int k = 0; k < 4; ++k)
                bad[at + static_cast<size_t>(k)] = static_cast<uint8_t>(value >> (8 * k));
            const int error = LibErrorOf([&] { ReadBack(bad); });
            // 0 is accepted because some bytes, such as those of the machine code, may hold any
            // value and still give a library.
            EXPECT_TRUE(error == 0 || error == 103) << at;
        }
    }
}

TEST(SharcLibraryFile, WriteFailureIsReported) {
    CLibrary library;
    // A stream opened for reading makes every write fail without needing a full disk. Write leaves
    // it open, so the test closes it.
    std::FILE* readOnly = std::fopen("/dev/null", "rb");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_FALSE(library.Write(readOnly));
    std::fclose(readOnly);
}

TEST(SharcLibraryFile, ReleaseDeletesTheCurrentLibraryOnce) {
    g_CurrentLibrary = new CLibrary;
    // The current library is also in the list, so deleting it through both pointers would free it
    // twice.
    g_ImportedLibraries = {new CLibrary, g_CurrentLibrary, new CLibrary};
    ReleaseImportedLibraries();
    EXPECT_TRUE(g_ImportedLibraries.empty());
    EXPECT_EQ(g_CurrentLibrary, nullptr);
    // With an empty list and a null current library a second release must do nothing.
    ReleaseImportedLibraries();
}

} // namespace
