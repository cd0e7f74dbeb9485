// ADSP-21065L boot images: code alone or the boot kernel and code, as the
// device takes them from a process file.
#include "image_builder.h"
#include "process_image.h"
#include "tarvo32.h"
#include "tarvo32_sim.h"
#include "test_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// `words` instruction words (each 6 bytes of its index), behind a kernel
// whose entry 246 holds words + 2 when `kernel` is set.
std::string BootImage(size_t words, bool kernel) {
    std::string bytes;
    if (kernel) {
        bytes.assign(1536, '\0');
        bytes[300] = 0x12; // inside the loader instructions 4..93
        const size_t count = words + 2;
        bytes[492] = static_cast<char>(count >> 8);
        bytes[493] = static_cast<char>(count & 0xFF);
    }
    for (size_t w = 0; w < words; ++w)
        bytes.append(6, static_cast<char>(w & 0xFF));
    return bytes;
}

TEST(Sharc21065ImageReader, PlainCodeOrKernelAndCode) {
    struct Case {
        const char* what;
        std::string bytes;
        int words; // -1: refused
    } cases[] = {
        {"one word", BootImage(1, false), 1},
        {"255 words", BootImage(255, false), 255},
        {"256 words behind the kernel", BootImage(256, true), 256},
        {"1000 words behind the kernel", BootImage(1000, true), 1000},
        {"empty", "", -1},
        {"1,531 bytes", std::string(1531, '\0'), -1},
        {"half a word", std::string(9, '\0'), -1},
        {"kernel and 255 words", BootImage(255, true), -1},
        {"256 words without kernel", BootImage(256, false), -1},
        {"kernel with a partial word", BootImage(300, true) + "x", -1},
    };
    for (const Case& c : cases) {
        tarvo32sim::ProcessImage image;
        std::string why;
        const bool ok = tarvo32sim::ReadSharc21065ImageFile(c.bytes, 21065, image, why);
        EXPECT_EQ(ok, c.words >= 0) << c.what << ": " << why;
        if (!ok || c.words < 0) continue;
        EXPECT_EQ(image.codeWords, c.words) << c.what;
        EXPECT_EQ(image.code.size(), 6u * static_cast<size_t>(c.words)) << c.what;
        if (c.words > 1) {
            EXPECT_EQ(image.code[6], 1) << c.what; // the code begins behind the kernel
        }
    }

    // The kernel's count and its fixed zeros.
    std::string wrongCount = BootImage(300, true);
    wrongCount[493] = static_cast<char>(wrongCount[493] + 1);
    std::string firstInstruction = BootImage(300, true);
    firstInstruction[10] = 1;
    std::string lateInstruction = BootImage(300, true);
    lateInstruction[3 * 2 * 94] = 1;
    std::string lastEntry = BootImage(300, true);
    lastEntry[1535] = 1;
    for (const std::string* bad : {&wrongCount, &firstInstruction, &lateInstruction, &lastEntry}) {
        tarvo32sim::ProcessImage image;
        std::string why;
        EXPECT_FALSE(tarvo32sim::ReadSharc21065ImageFile(*bad, 21065, image, why));
        EXPECT_FALSE(why.empty());
    }
}

class Device21065 : public ::testing::Test {
protected:
    void SetUp() override {
        TarvoSim_Reset();
        ASSERT_EQ(TarvoSim_SetProcessor(kDev, 21065), 1);
        ASSERT_EQ(TarvoSim_SetBooted(kDev, 1), 1);
    }
    void TearDown() override { TarvoSim_Reset(); }
    int16_t LoadFile(const std::string& name, const std::string& bytes) {
        return TarvoOrd61_LoadProcess(WriteTempFile(name, bytes).c_str(), kDev, 0);
    }
    TarvoSimProcessInfo Info(int16_t process) {
        TarvoSimProcessInfo info;
        std::memset(&info, 0, sizeof info);
        TarvoSim_GetProcessInfo(kDev, process, &info);
        return info;
    }
};

TEST_F(Device21065, LoadsBootImagesUnderLetterNine) {
    ASSERT_EQ(LoadFile("boot.T91", BootImage(40, false)), 1);
    EXPECT_TRUE(Info(1).loaded);
    EXPECT_EQ(Info(1).codeWords, 40);
    ASSERT_EQ(LoadFile("big.T93", BootImage(700, true)), 1);
    EXPECT_EQ(Info(3).codeWords, 700);

    // Refused whole: nothing of the process changes.
    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {{"bad.T91", std::string(1531, '\0')},
                   {"bad.T91", BootImage(300, true).replace(492, 1, "\x7F")}};
    for (const auto& r : refused) {
        EXPECT_EQ(LoadFile(r.name, r.bytes), 0);
        EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_IMAGE);
        EXPECT_EQ(Info(1).codeWords, 40);
    }
    // Another processor's letter stays refused.
    EXPECT_EQ(LoadFile("other.TA1", BootImage(4, false)), 0);
}

} // namespace
