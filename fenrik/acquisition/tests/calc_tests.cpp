/*
 * Drives the conversion step by hand, without device or threads. A test lays out channels and a
 * main ring with Rig, calls CalcRecordSetup, writes raw words, publishes them through
 * GTotalWritten and runs CalcRecordExecute, then decodes the channel buffers. Progress is counted
 * in words on the main ring but in scans on the channel side, and the return value is the number
 * of words consumed. The configuration has to be complete before the setup call, unless the reload
 * flag is raised.
 */
#include "calc_record.h"
#include "engine_fixture.h"
#include "math_channels.h"
#include "record.h"

#include <bit>
#include <cmath>

using namespace fenrik;
using namespace fenrik::test;

namespace {

class CalcStep : public EngineTest {
protected:
    // `channels` channels on words 1.., scans of `words` words, rings of `scans` scans.
    void Rig(int channels, int32_t words, int32_t scans) {
        std::vector<std::string> names;
        for (int k = 1; k <= channels; ++k)
            names.push_back("C" + std::to_string(k));
        Channels(names, scans);
        GDeviceChannelCount = words;
        // Main ring and channel rings hold the same number of scans, so scan s sits at s modulo
        // that number in both.
        GMainBufferHandle = CreateMainBuffer(0, words * scans);
        GMainView = GetBufferView();
        GTotalWritten = 0;
        GLostWords = 0;
        GOverloadReported = false;
        for (Channel& c : GConfiguration.Channels)
            c.Gain = 1, c.DigitOffset = 0, c.Store = false;
    }
    Channel& ch(int n) { return GConfiguration.Channels[n - 1]; }
    uint32_t* Main() { return GMainView.load(); }
    // Writes scan s's words with `word(s, k)` and publishes them.
    void Deliver(int64_t from, int64_t to, uint32_t (*word)(int64_t, int)) {
        for (int64_t s = from; s < to; ++s)
            for (int k = 0; k < GDeviceChannelCount; ++k)
                Main()[(s * GDeviceChannelCount + k) % GMainBufferSize] = word(s, k);
        // Raised after the words are in place, because this count tells the step how far it may
        // read. It counts words: 63 scans of 16 words publish 1008.
        GTotalWritten = to * GDeviceChannelCount;
    }
    double Value(int c, int64_t scan) {
        return DecodeSample(GChannelBuffers[c][scan % GConfiguration.Process.BufferSamples], ch(c).ValType);
    }
    std::atomic<bool> reload{false};
};

uint32_t ScanTimesTenPlusWord(int64_t s, int k) {
    return uint32_t(s * 10 + k);
}

} // namespace

TEST_F(CalcStep, ConversionsByTypeAndPack) {
    // raw is the word as the device delivers it. With transType 0 its bits are taken as a single,
    // with 1 as an integer; valType picks a single (0) or an integer (1) as the result.
    struct Case {
        const char* what;
        uint32_t raw;
        int32_t transType, pack, valType, digitOffset;
        double gain, offset;
        double expected;
    };
    // The digit offset is added before the gain and the offset after it: (40000 - 32768) * 20 /
    // 65536 = 2.20703125, and (1.5 + 2) * 2 + 1 = 8. For integer input and output the gain itself
    // is rounded first, halves to the even number, so 2.5 acts as 2 and 3.5 as 4. Integer results
    // saturate, while singles overflow to infinity.
    const Case cases[] = {
        {"offset and gain", 40000, 1, 0, 0, -32768, 20.0 / 65536, 0, 2.20703125},
        {"upper half", 0x12345678, 1, 1, 1, 0, 1, 0, 4660},
        {"lower half", 0x12345678, 1, 2, 1, 0, 1, 0, 22136},
        {"whole word", 0x12345678, 1, 0, 1, 0, 1, 0, 0x12345678},
        {"integer gain 2.5", 10, 1, 0, 1, 0, 2.5, 0, 20},
        {"integer gain 3.5", 10, 1, 0, 1, 0, 3.5, 0, 40},
        {"float in, single out", std::bit_cast<uint32_t>(1.5f), 0, 0, 0, 2, 2, 1, 8},
        {"float in, integer out", std::bit_cast<uint32_t>(2.5f), 0, 0, 1, 0, 1, 0, 2},
        {"float in beyond the integer range", std::bit_cast<uint32_t>(1e20f), 0, 0, 1, 0, 1, 0, 2147483647},
        {"upper half as a single", 0x12345678, 1, 1, 0, 1, 0.5, 0, 2330.5},
        {"lower half as a single", 0x12345678, 1, 2, 0, 0, 1, -0.25, 22135.75},
        {"negative whole word as a single", uint32_t(-7), 1, 0, 0, 0, 1, 0, -7},
        {"single beyond the range", std::bit_cast<uint32_t>(3e38f), 0, 0, 0, 0, 10, 0, INFINITY},
        {"single below the range", std::bit_cast<uint32_t>(-3e38f), 0, 0, 0, 0, 10, 0, -INFINITY},
        {"integer beyond the single range", 0x7FFFFFFF, 1, 0, 0, 0, 1e30, 0, INFINITY},
    };
    // Nine scans of two words: the channel's words a few at a time and
    // one by one.
    constexpr int kScans = 9;
    for (const Case& c : cases) {
        Rig(1, 2, 10);
        ch(1).TransType = c.transType, ch(1).Pack = c.pack, ch(1).ValType = c.valType;
        ch(1).DigitOffset = c.digitOffset, ch(1).Gain = c.gain, ch(1).Offset = c.offset;
        CalcRecordSetup();
        // The neighbouring word is all ones, so a read from the wrong position shows up in the
        // result.
        for (int s = 0; s < kScans; ++s)
            Main()[2 * s] = c.raw, Main()[2 * s + 1] = 0xFFFFFFFF;
        GTotalWritten = 2 * kScans;
        EXPECT_EQ(CalcRecordExecute(reload, 0), 2 * kScans) << c.what;
        for (int s = 0; s < kScans; ++s)
            EXPECT_EQ(Value(1, s), c.expected) << c.what << ", scan " << s;
    }
}

TEST_F(CalcStep, PartialScansWaitAndTheRingWraps) {
    Rig(16, 16, 100);
    for (int k = 1; k <= 16; ++k)
        ch(k).Index = k;
    ch(3).ValType = 1;
    CalcRecordSetup();
    EXPECT_EQ(CalcRecordExecute(reload, 0), 0); // nothing new
    EXPECT_EQ(GScansDone.load(), 0);
    Deliver(0, 1, ScanTimesTenPlusWord);
    GTotalWritten = 8; // half a scan
    // Half a scan is consumed as 8 words but completes nothing. The step must remember this
    // position: the next call returns 1008 - 8 = 1000 words and finishes scan 0 along with the
    // rest.
    EXPECT_EQ(CalcRecordExecute(reload, 0), 8);
    EXPECT_EQ(GScansDone.load(), 0);
    Deliver(0, 63, ScanTimesTenPlusWord);
    GTotalWritten = 1008;
    EXPECT_EQ(CalcRecordExecute(reload, 0), 1000);
    EXPECT_EQ(GScansDone.load(), 63);
    EXPECT_EQ(Value(3, 62), 622);
    Deliver(63, 98, ScanTimesTenPlusWord);
    GTotalWritten = 98 * 16;
    CalcRecordExecute(reload, 0);
    Deliver(98, 102, ScanTimesTenPlusWord);
    EXPECT_EQ(CalcRecordExecute(reload, 0), 4 * 16);
    // With rings of 100 scans, scans 98 to 101 occupy places 98, 99, 0 and 1. Channel 3 reads the
    // third word, hence the + 2.
    for (int64_t s = 98; s < 102; ++s)
        EXPECT_EQ(Value(3, s), double(s * 10 + 2)) << s;
}

// Thirteen words a scan (eight turned at once, five one by one), read by
// the channels in the reverse order, some with their own gain, offset or
// integer type; passes of odd sizes, some across the main buffer's end.
TEST_F(CalcStep, EveryWordReachesItsChannelInPassesAcrossTheBufferEnd) {
    constexpr int kWords = 13;
    constexpr int32_t kScans = 300;
    Rig(kWords, kWords, kScans);
    for (int k = 1; k <= kWords; ++k)
        ch(k).Index = kWords + 1 - k;
    // These settings differ from the neighbours' on purpose: a conversion applied to a whole group
    // of channels at once would spoil the values next to them.
    ch(2).Gain = 0.5, ch(2).Offset = 3;
    ch(5).ValType = 1;
    ch(12).DigitOffset = -7;
    CalcRecordSetup();
    // Channel c has Index 14 - c, which counts from 1, so its zero-based word is 13 - c: channel
    // 13 reads word 0.
    auto expected = [](int c, int64_t s) {
        const double word = double(ScanTimesTenPlusWord(s, kWords - c));
        return c == 2 ? word * 0.5 + 3 : c == 12 ? word - 7 : word;
    };
    int64_t done = 0;
    // The passes add up to 1043 scans and cross the end of the 300-scan ring three times. Each one
    // stays below 300 scans, so no word is overwritten before it is read.
    for (const int64_t pass : {5, 77, 130, 200, 9, 291, 64, 17, 250}) {
        Deliver(done, done + pass, ScanTimesTenPlusWord);
        EXPECT_EQ(CalcRecordExecute(reload, 0), pass * kWords);
        for (int64_t s = done; s < done + pass; ++s)
            for (int c = 1; c <= kWords; ++c)
                ASSERT_EQ(Value(c, s), expected(c, s)) << "channel " << c << ", scan " << s;
        done += pass;
    }
}

TEST_F(CalcStep, XChannelResetShiftsByTheFirstRawValue) {
    Rig(2, 2, 10);
    ch(1).Index = 1, ch(2).Index = 2, ch(1).ValType = 1;
    GConfiguration.XChannel = 1;
    GConfiguration.XChannelReset = true;
    CalcRecordSetup();
    Deliver(0, 2, [](int64_t s, int) { return uint32_t(1000 + s * 5); });
    CalcRecordExecute(reload, 0);
    // A second pass shows that the reference stays the 1000 of the very first scan: 1010 - 1000 =
    // 10. Taking it anew in each pass would give 0 here.
    Deliver(2, 3, [](int64_t s, int) { return uint32_t(1000 + s * 5); });
    CalcRecordExecute(reload, 0);
    EXPECT_EQ(Value(1, 0), 0);
    EXPECT_EQ(Value(1, 1), 5);
    EXPECT_EQ(Value(1, 2), 10);
    GConfiguration.XChannel = 0;
}

TEST_F(CalcStep, FallingAWholeBufferBehindSkipsToIntactScans) {
    Rig(3, 3, 100);
    for (int k = 1; k <= 3; ++k)
        ch(k).Index = k, ch(k).ValType = 1;
    CalcRecordSetup();
    // The ring keeps only 100 scans, so after this delivery it holds scans 150 to 249 and the
    // older ones are gone.
    Deliver(0, 250, ScanTimesTenPlusWord);
    CalcRecordExecute(reload, 0);
    EXPECT_GT(GLostWords.load(), 0);
    // Only whole scans of three words may be skipped; any other number would shift every later
    // word to the wrong channel. Skipped scans still count as done, which keeps scan numbers tied
    // to device positions.
    EXPECT_EQ(GLostWords.load() % 3, 0);
    EXPECT_EQ(GScansDone.load(), 250);
    for (int64_t s = 200; s < 250; ++s)
        EXPECT_EQ(Value(2, s), double(s * 10 + 1)) << s;
    EXPECT_EQ(status.Codes(), std::vector<int32_t>{6005});
    EXPECT_EQ(status.Events()[0].Param, 1);
}

TEST_F(CalcStep, ReloadTakesTheNewChannelSet) {
    Rig(1, 2, 10);
    ch(1).Index = 1, ch(1).ValType = 1;
    CalcRecordSetup();
    // The set changes after the setup call, so the step learns of the second channel only through
    // the reload flag. The pass has to clear the flag and provide the new channel's buffer before
    // it converts.
    GConfiguration.SetChannelCount(2);
    GConfiguration.Channels[1] = GConfiguration.Channels[0];
    GConfiguration.Channels[1].Index = 2;
    reload = true;
    Deliver(0, 1, ScanTimesTenPlusWord);
    CalcRecordExecute(reload, 0);
    EXPECT_FALSE(reload);
    ASSERT_NE(GChannelBuffers[2], nullptr);
    EXPECT_EQ(Value(2, 0), 1);
}
