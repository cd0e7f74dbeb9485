// The compiler's SHARC image writer and download against the device's own
// reader: a field the writer puts in the wrong place is refused or read back
// wrong here.
#include "sharc/image/process_image.h"
#include "sim/process_image.h"
#include "tarvo32_client.h"
#include "tarvo32_sim.h"

#include <gtest/gtest.h>

namespace {

SharcProcessImage SampleImage() {
    SharcProcessImage image;
    image.version = 5;
    image.processNumber = 2;
    image.contextAndStackWords = 40;
    const uint8_t words[3][6] = {
        {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}, {0x0F, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1}};
    for (const auto& w : words)
        AppendImageWord_adsp(image.code, w);
    image.eventEntry = 1;
    image.finishEntry = 2;
    image.initHighEntry = 1;
    image.timerEvent = 1;
    image.location = 1;
    image.dmLocalWords = 4;
    image.pmLocalWords = 1;
    image.dramExternWords = 30;
    image.sramExternWords = 2;
    image.priority = 1;
    image.fixups = {{2, 7}, {0, 3}};
    image.dataStructs = {{239, 3, 101, 2, 0}, {5, 5, 21, 3, 1}};
    image.delay = 3000;
    image.loops = 4;
    return image;
}

TEST(SharcWriterAgainstTheDevice, TheWrittenFileReadsBackFieldByField) {
    const SharcProcessImage written = SampleImage();
    const std::vector<uint8_t> bytes = SerializeProcessImage_adsp(written);
    tarvo32sim::ProcessImage read;
    std::string why;
    ASSERT_TRUE(tarvo32sim::ReadSharcImageFile(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 21062, read, why))
        << why;
    EXPECT_EQ(read.version, 5);
    EXPECT_EQ(read.process, 2);
    EXPECT_EQ(read.contextWords, 40);
    EXPECT_EQ(read.codeWords, 3);
    EXPECT_EQ(read.code, written.code);
    EXPECT_EQ(std::vector<uint8_t>(read.code.begin(), read.code.begin() + 6),
              (std::vector<uint8_t>{0x89, 0xAB, 0x45, 0x67, 0x01, 0x23}));
    EXPECT_EQ(read.event, 1);
    EXPECT_EQ(read.finish, 2);
    EXPECT_EQ(read.initHigh, 1);
    EXPECT_EQ(read.timerFlag, 1);
    EXPECT_EQ(read.location, 1);
    EXPECT_EQ(read.dmLocal, 4);
    EXPECT_EQ(read.pmLocal, 1);
    EXPECT_EQ(read.dramExtern, 30);
    EXPECT_EQ(read.sramExtern, 2);
    EXPECT_EQ(read.priority, 1);
    ASSERT_EQ(read.fixups.size(), 2u);
    EXPECT_EQ(read.fixups[0], std::make_pair(2, 7));
    EXPECT_EQ(read.fixups[1], std::make_pair(0, 3));
    ASSERT_EQ(read.data.size(), 2u);
    EXPECT_EQ(read.data[0].number, 239);
    EXPECT_EQ(read.data[1].type, 5);
    EXPECT_EQ(read.data[1].elementCount, 21);
    EXPECT_EQ(read.data[1].memoryClass, 3);
    EXPECT_EQ(read.data[1].fifo, 1);
    EXPECT_EQ(read.delay, 3000);
    EXPECT_EQ(read.loops, 4);
}

TEST(SharcWriterAgainstTheDevice, TheDownloadLoadsSetsAndStarts) {
    TarvoSim_Reset();
    TarvoSim_SetBooted(336, 1);
    tarvo32::SetLibraryPath(TARVO32_LIBRARY);
    const SharcProcessImage image = SampleImage();
    ASSERT_TRUE(DownloadProcessImage_adsp(image, 336, 0, 0, 1, 239, 10000));
    TarvoSimProcessInfo info;
    ASSERT_EQ(TarvoSim_GetProcessInfo(336, 2, &info), 1);
    EXPECT_TRUE(info.loaded);
    EXPECT_TRUE(info.running);
    EXPECT_EQ(info.codeWords, 3);
    EXPECT_EQ(info.contextWords, 40);
    EXPECT_EQ(info.fixupCount, 2);
    EXPECT_EQ(info.dataCount, 2);
    EXPECT_EQ(info.initHigh, 1);
    EXPECT_EQ(info.event, 1);
    EXPECT_EQ(info.finish, 2);
    EXPECT_EQ(info.dmLocal, 4);
    EXPECT_EQ(info.dramExtern, 30);
    EXPECT_EQ(info.sramExtern, 2);
    EXPECT_EQ(info.location, 1);
    EXPECT_EQ(info.delay, 3000);
    EXPECT_EQ(info.loops, 4);
    int32_t traceLength = 0;
    ASSERT_EQ(TarvoSim_ReadData(336, 239, 1, 1, &traceLength), 1);
    EXPECT_EQ(traceLength, 10000);
    EXPECT_EQ(Get_Data_Length(5, 336), 20);

    // A running process is waited for before the next load.
    TarvoSim_StayRunning(336, 2, 3);
    ASSERT_TRUE(DownloadProcessImage_adsp(image, 336, 0, 1, 0, 239, 10000));
    EXPECT_EQ(TarvoSim_CallCount("TarvoOrd409_LoadSharc"), 2);
    tarvo32::SetLibraryPath("");
    TarvoSim_Reset();
}

} // namespace
