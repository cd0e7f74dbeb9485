// The device's own reader of process image files.
#include "image_builder.h"
#include "process_image.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarvo32sim;

namespace {

void PatchI32(std::string& bytes, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

} // namespace

TEST(SharcImageReader, ReadsEveryField) {
    SharcImageSpec spec;
    spec.version = 7;
    spec.process = 11;
    spec.fixups = {{5, 2}, {9, 0}};
    spec.data = {{32767, 3, 19, 2, 0}, {2, 3, 501, 3, 1}};
    spec.initHigh = 2;
    spec.saveContext = 1;
    spec.restoreContext = 2;
    spec.dmLocal = 12;
    spec.pmLocal = 3;
    spec.dramExtern = 100;
    spec.sramExtern = 4;
    spec.priority = 2;
    spec.location = 1;
    spec.delay = 4000;
    spec.loops = 9;
    const std::string bytes = BuildSharcImage(spec);
    ASSERT_EQ(bytes.size(), 85u + 6 * 3 + 8 * 2 + 20 * 2);

    ProcessImage image;
    std::string why;
    ASSERT_TRUE(ReadSharcImageFile(bytes, 21062, image, why)) << why;
    EXPECT_EQ(image.version, 7);
    EXPECT_EQ(image.process, 11);
    EXPECT_EQ(image.contextWords, 40);
    EXPECT_EQ(image.codeWords, 3);
    EXPECT_EQ(image.event, 1);
    EXPECT_EQ(image.finish, 2);
    EXPECT_EQ(image.initHigh, 2);
    EXPECT_EQ(image.saveContext, 1);
    EXPECT_EQ(image.restoreContext, 2);
    EXPECT_EQ(image.dmLocal, 12);
    EXPECT_EQ(image.pmLocal, 3);
    EXPECT_EQ(image.dramExtern, 100);
    EXPECT_EQ(image.sramExtern, 4);
    EXPECT_EQ(image.priority, 2);
    EXPECT_EQ(image.location, 1);
    EXPECT_EQ(image.timerFlag, 1);
    ASSERT_EQ(image.fixups.size(), 2u);
    EXPECT_EQ(image.fixups[0], std::make_pair(2, 5)); // (code address, routine)
    ASSERT_EQ(image.data.size(), 2u);
    EXPECT_EQ(image.data[0].number, 32767); // the largest DATA number
    EXPECT_EQ(image.data[1].number, 2);
    EXPECT_EQ(image.data[1].elementCount, 501);
    EXPECT_EQ(image.data[1].memoryClass, 3);
    EXPECT_EQ(image.data[1].fifo, 1);
    EXPECT_EQ(image.delay, 4000);
    EXPECT_EQ(image.loops, 9);
    // The word 01 23 45 67 89 AB sits in image byte order.
    const std::vector<uint8_t> first(image.code.begin(), image.code.begin() + 6);
    EXPECT_EQ(first, (std::vector<uint8_t>{0x89, 0xAB, 0x45, 0x67, 0x01, 0x23}));
}

TEST(SharcImageReader, ImageWithoutCodeFixupsOrData) {
    SharcImageSpec spec;
    spec.words.clear();
    spec.event = spec.finish = 0;
    const std::string bytes = BuildSharcImage(spec);
    ASSERT_EQ(bytes.size(), 85u);
    ProcessImage image;
    std::string why;
    EXPECT_TRUE(ReadSharcImageFile(bytes, 21160, image, why)) << why;
}

TEST(SharcImageReader, RefusesMalformedImages) {
    struct Case {
        const char* what;
        std::function<void(SharcImageSpec&)> spec;
        std::function<void(std::string&)> bytes;
        const char* reason = ""; // a part of the reader's own words
    };
    constexpr size_t codeEnd = 69 + 6 * 3;
    const Case cases[] = {
        {"one byte short", nullptr, [](std::string& b) { b.pop_back(); }},
        {"one byte too many", nullptr, [](std::string& b) { b.push_back('\0'); }},
        {"header only", nullptr, [](std::string& b) { b.resize(40); }},
        {"empty file", nullptr, [](std::string& b) { b.clear(); }},
        {"wrong format marker", nullptr, [](std::string& b) { PatchI32(b, 4, 4000000); }},
        {"code count beyond the file", nullptr, [](std::string& b) { PatchI32(b, 13, 1000); }},
        {"negative code count", nullptr, [](std::string& b) { PatchI32(b, 13, -1); }},
        {"huge fix-up count", nullptr, [](std::string& b) { PatchI32(b, 65, 0x7FFFFFFF); }},
        {"separator word not 0", nullptr, [](std::string& b) { PatchI32(b, codeEnd, 5); }},
        {"DATA count 255", nullptr, [](std::string& b) { PatchI32(b, codeEnd + 4, 255); }},
        {"process 0", [](SharcImageSpec& s) { s.process = 0; }, nullptr},
        {"process 16", [](SharcImageSpec& s) { s.process = 16; }, nullptr},
        {"EVENT entry outside the code", [](SharcImageSpec& s) { s.event = 3; }, nullptr},
        {"negative FINISH entry", [](SharcImageSpec& s) { s.finish = -1; }, nullptr},
        {"timer flag 2", [](SharcImageSpec& s) { s.timerFlag = 2; }, nullptr},
        {"fix-up outside the code",
         [](SharcImageSpec& s) {
             s.fixups = {{1, 3}};
         },
         nullptr},
        {"DATA type 2",
         [](SharcImageSpec& s) {
             s.data = {{1, 2, 11, 2, 0}};
         },
         nullptr},
        {"DATA memory class 4",
         [](SharcImageSpec& s) {
             s.data = {{1, 3, 11, 4, 0}};
         },
         nullptr},
        {"DATA FIFO flag 2",
         [](SharcImageSpec& s) {
             s.data = {{1, 3, 11, 2, 2}};
         },
         nullptr},
        {"DATA number 0",
         [](SharcImageSpec& s) {
             s.data = {{0, 3, 11, 2, 0}};
         },
         nullptr},
        {"DATA number 32768",
         [](SharcImageSpec& s) {
             s.data = {{32768, 3, 11, 2, 0}};
         },
         nullptr, "number 32768 out of range"},
        {"DATA element count 0",
         [](SharcImageSpec& s) {
             s.data = {{1, 3, 0, 2, 0}};
         },
         nullptr},
        {"DATA number twice",
         [](SharcImageSpec& s) {
             s.data = {{4, 3, 11, 2, 0}, {4, 5, 11, 2, 0}};
         },
         nullptr},
        {"negative DM_LOCAL", [](SharcImageSpec& s) { s.dmLocal = -2; }, nullptr},
    };
    for (const Case& c : cases) {
        SharcImageSpec spec;
        if (c.spec) c.spec(spec);
        std::string bytes = BuildSharcImage(spec);
        if (c.bytes) c.bytes(bytes);
        ProcessImage image;
        std::string why;
        EXPECT_FALSE(ReadSharcImageFile(bytes, 21062, image, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

TEST(TransputerImageReader, ReadsTheWrittenExample) {
    // Version 4000001, process 1 on T8, code 11 22 33, memory need 2043, no DATA,
    // no fix-ups, delay 1000, 0 loops, event source 0, priority 1, FINISH 2.
    const std::string bytes = std::string("4000001F") + '\x01' + "3F2043F" + '\x00' + "\x11\x22\x33" +
                              "0F1000F0F" + '\x00' + 'F' + '\x01' + "F2F2000000";
    ProcessImage image;
    std::string why;
    ASSERT_TRUE(ReadTransputerImageFile(bytes, 800, image, why)) << why;
    EXPECT_EQ(image.version, 4000001);
    EXPECT_EQ(image.process, 1);
    EXPECT_EQ(image.codeWords, 3);
    EXPECT_EQ(image.memoryNeed, 2043);
    EXPECT_EQ(image.delay, 1000);
    EXPECT_EQ(image.loops, 0);
    EXPECT_EQ(image.priority, 1);
    EXPECT_EQ(image.finish, 2);
    EXPECT_EQ(image.code, (std::vector<uint8_t>{0x11, 0x22, 0x33}));

    for (size_t cut : {bytes.size() - 1, size_t(20), size_t(9), size_t(0)}) {
        EXPECT_FALSE(ReadTransputerImageFile(bytes.substr(0, cut), 800, image, why)) << cut;
    }
    std::string old = bytes;
    old.replace(old.size() - 7, 7, "1000000");
    EXPECT_FALSE(ReadTransputerImageFile(old, 800, image, why));
}

TEST(TransputerImageReader, ProcessTwoOnT5CarriesTheInternalFlag) {
    const std::string rest = std::string("2F10F") + '\x01' + "-25536F" + '\x03' + "F5F" + "\x01\x02" +
                             "1F0F7F" + "0F0F" + '\x00' + 'F' + '\x01' + "F0F2000000";
    const std::string t5 = std::string("1F") + '\x02' + '\x01' + rest;
    ProcessImage image;
    std::string why;
    ASSERT_TRUE(ReadTransputerImageFile(t5, 450, image, why)) << why;
    EXPECT_TRUE(image.processTwoInternal);
    ASSERT_EQ(image.data.size(), 1u);
    EXPECT_EQ(image.data[0].number, 40000); // the file holds the low 16 bits as a signed number
    ASSERT_EQ(image.fixups.size(), 1u);
    EXPECT_EQ(image.fixups[0], std::make_pair(0, 7));
    // The same bytes on a T4 have no flag byte: the stream no longer parses.
    EXPECT_FALSE(ReadTransputerImageFile(t5, 400, image, why));
}

TEST(TigerImageReader, ReadsEveryPart) {
    TigerImageSpec spec;
    spec.process = 13;
    spec.fixups = {{7, 5}};
    spec.constants = {5, 0, 0, 0};
    spec.data = {{201, 3, 101, 3, 0}, {202, 7, 41, 2, 1}};
    spec.delay = 3000;
    spec.loops = 2;
    const std::string bytes = BuildTigerImage(spec);
    ASSERT_EQ(bytes.size(), 4u * (41 + 8 + 2 + 4 + 10));
    EXPECT_EQ(bytes.substr(116, 4), std::string("\xB3\xC0\x00\x00", 4)); // code words are big-endian
    ProcessImage image;
    std::string why;
    ASSERT_TRUE(ReadTigerImageFile(bytes, 0x6000, image, why)) << why;
    EXPECT_EQ(image.process, 13);
    EXPECT_EQ(image.codeWords, 8);
    EXPECT_EQ(image.fixups[0], std::make_pair(5, 7));
    EXPECT_EQ(image.constantWords, 4);
    ASSERT_EQ(image.data.size(), 2u);
    EXPECT_EQ(image.data[1].type, 7);
    EXPECT_EQ(image.delay, 3000);
    EXPECT_EQ(image.loops, 2);
}

TEST(TigerImageReader, RefusesMalformedImages) {
    struct Case {
        const char* what;
        std::function<void(TigerImageSpec&)> spec;
        std::function<void(std::string&)> bytes;
    };
    const Case cases[] = {
        {"one word short", nullptr, [](std::string& b) { b.resize(b.size() - 4); }},
        {"one byte too many", nullptr, [](std::string& b) { b.push_back(0); }},
        {"end word not 1011", nullptr, [](std::string& b) { PatchI32(b, b.size() - 4, 1010); }},
        {"wrong marker", nullptr, [](std::string& b) { PatchI32(b, 4, 3000001); }},
        {"stack-1 class not 1", nullptr, [](std::string& b) { PatchI32(b, 24, 2); }},
        {"reserved word set", nullptr, [](std::string& b) { PatchI32(b, 100, 1); }},
        {"section length wrong", nullptr, [](std::string& b) { PatchI32(b, 116 + 32, 3); }},
        // Entries at the ends of the int range: the section lengths must not overflow.
        {"EVENT at the lowest int", nullptr, [](std::string& b) { PatchI32(b, 4 * 17, INT32_MIN); }},
        {"FINISH at the lowest int", nullptr, [](std::string& b) { PatchI32(b, 4 * 18, INT32_MIN); }},
        {"INITHIGH at the highest int", nullptr, [](std::string& b) { PatchI32(b, 4 * 16, INT32_MAX); }},
        {"code count not a multiple of 4",
         [](TigerImageSpec& s) {
             s.code.pop_back();
             s.finish = 6;
         },
         nullptr},
        {"process 16", [](TigerImageSpec& s) { s.process = 16; }, nullptr},
        {"FINISH beyond the code", [](TigerImageSpec& s) { s.finish = 9; }, nullptr},
        {"entries out of order", [](TigerImageSpec& s) { s.event = 1; }, nullptr},
        {"priority 2", [](TigerImageSpec& s) { s.priority = 2; }, nullptr},
        {"fix-up outside the code",
         [](TigerImageSpec& s) {
             s.fixups = {{1, 8}};
         },
         nullptr},
        {"DATA type 6",
         [](TigerImageSpec& s) {
             s.data = {{1, 6, 11, 3, 0}};
         },
         nullptr},
        {"constant table not a multiple of 4",
         [](TigerImageSpec& s) {
             s.constants = {1, 2};
         },
         nullptr},
    };
    for (const Case& c : cases) {
        TigerImageSpec spec;
        if (c.spec) c.spec(spec);
        std::string bytes = BuildTigerImage(spec);
        if (c.bytes) c.bytes(bytes);
        ProcessImage image;
        std::string why;
        EXPECT_FALSE(ReadTigerImageFile(bytes, 0x6000, image, why)) << c.what;
    }
}
