#include "common/library_parameter.h"
#include "error_of.h"
#include "file/lib_stream.h"

#include <gtest/gtest.h>

namespace {

TEST(LibraryStream, WritesLittleEndianWordsAndCountedStrings) {
    LibWriter out;
    out.Int32(3000000);
    out.Int32(-2147483647);
    out.String("AB");
    out.String("");
    const std::vector<uint8_t> expected = {0xc0, 0xc6, 0x2d, 0x00, 0x01, 0x00, 0x00, 0x80, 3, 0,
                                           0,    0,    'A',  'B',  0,    1,    0,    0,    0, 0};
    EXPECT_EQ(out.Bytes(), expected);
    LibReader in(out.Bytes());
    EXPECT_EQ(in.Int32(), 3000000);
    EXPECT_EQ(in.Int32(), -2147483647);
    EXPECT_EQ(in.String(), "AB");
    EXPECT_EQ(in.String(), "");
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(LibErrorOf([&] { in.Int32(); }), 103);
}

TEST(LibraryStream, RefusesToWriteWhatNoReaderTakesBack) {
    // 255 characters (L = 256) read back; 256 would be L = 257, which every reader refuses.
    LibWriter out;
    out.String(std::string(255, 'N'));
    EXPECT_EQ(LibReader(out.Bytes()).String(), std::string(255, 'N'));
    LibWriter refused;
    EXPECT_EQ(LibErrorOf([&] { refused.String(std::string(256, 'N')); }), 103);
    EXPECT_TRUE(refused.Bytes().empty());
    // A trailer text has no such limit.
    LibWriter trailer;
    trailer.Trailer(std::string(3000, 'T'));
    EXPECT_EQ(LibReader(trailer.Bytes()).Trailer(), std::string(3000, 'T'));
}

TEST(LibraryStream, BoundsEveryCountByTheFile) {
    struct Case {
        std::vector<uint8_t> bytes;
        int error;
    };
    auto word = [](int32_t v, std::vector<uint8_t> tail = {}) {
        LibWriter w;
        w.Int32(v);
        std::vector<uint8_t> b = w.Bytes();
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // String counts: 257 and -1 are refused, a count longer than the rest too.
    EXPECT_EQ(LibErrorOf([&] { LibReader(word(257, std::vector<uint8_t>(300))).String(); }), 103);
    EXPECT_EQ(LibErrorOf([&] { LibReader(word(-1)).String(); }), 103);
    EXPECT_EQ(LibErrorOf([&] { LibReader(word(5, {'A', 'B'})).String(); }), 103);
    // A count of 0x7FFFFFFF fails before anything is allocated.
    EXPECT_EQ(LibErrorOf([&] { LibReader(word(0x7FFFFFFF, {1, 2, 3, 4})).Count(1); }), 103);
    EXPECT_EQ(LibErrorOf([&] { LibReader(word(-3)).Count(4); }), 103);
    EXPECT_EQ(LibErrorOf([&] { LibReader(word(2, {0, 0, 0, 0})).Count(4); }), 103);
    // Trailers: L <= 0 is empty, L longer than the rest is refused.
    EXPECT_EQ(LibReader(word(0)).Trailer(), "");
    EXPECT_EQ(LibReader(word(-9)).Trailer(), "");
    EXPECT_EQ(LibErrorOf([&] { LibReader(word(1000, {'X', 0})).Trailer(); }), 103);
    EXPECT_EQ(LibReader(word(4, {'X', 0, 'Y', 'Z'})).Trailer(), "X");
    // Without a zero byte the string is all n bytes.
    EXPECT_EQ(LibReader(word(2, {'X', 'Y'})).String(), "XY");
}

TEST(LibraryStream, ReadsAWholeFileFromItsFirstByte) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    LibWriter w;
    for (int k = 0; k < 30000; ++k)
        w.Int32(k);
    ASSERT_TRUE(w.WriteTo(f));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(f, bytes));
    std::fclose(f);
    EXPECT_EQ(bytes, w.Bytes());
}

// Both families store this record; the memory-class words only where the
// format has them, and a record without them reads back as class 0.
TEST(LibraryParameterRecord, KeepsItsLayoutWithAndWithoutMemoryClasses) {
    const std::vector<uint8_t> head = {2, 0, 0, 0, 1, 0, 0, 0x80, 5, 0, 0, 0, 0, 0, 0, 0,   1, 0,
                                       0, 0, 0, 0, 0, 0, 1, 0,    0, 0, 0, 2, 0, 0, 0, 'X', 0};
    for (bool classes : {true, false}) {
        LibParameterRecord p("X", 2, 5, 1, 0, 1, 20);
        LibWriter out;
        p.ReadWriteRecord(nullptr, &out, classes);
        std::vector<uint8_t> expected = head;
        if (classes) expected.insert(expected.end(), {1, 0, 0, 0, 20, 0, 0, 0});
        EXPECT_EQ(out.Bytes(), expected) << classes;
        LibParameterRecord back("", 0, 0, 0, 0, 7, 7);
        LibReader in(out.Bytes());
        back.ReadWriteRecord(&in, nullptr, classes);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(back.name, "X");
        EXPECT_EQ(back.position, 2);
        EXPECT_EQ(back.dataType, 5);
        EXPECT_EQ(back.byValue, 1);
        EXPECT_EQ(back.memoryClass, classes ? 20 : 0);
    }
}

} // namespace
