/*
 * Checks how TimingRecord turns the raw words of a device read into texts, using records built by
 * SetBlock, and what blanks a process: a wrong mark, an unmeasured extreme, a process number out
 * of range or a failed read.
 */
#include "timing_record.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Words = std::array<uint32_t, kTimingRecordWords>;

void SetBlock(Words& w, int process, uint32_t status, int32_t minLength, int32_t maxLength, float average) {
    w[size_t(process - 1)] = status;
    // Process p starts at index 15p - 1, which is 14 for process 1 and 149 for process 10.
    uint32_t* b = &w[size_t(15 * process - 1)];
    b[0] = uint32_t(minLength);
    b[1] = uint32_t(maxLength);
    std::memcpy(&b[2], &average, 4);
    b[3] = 11;
    b[4] = 12;
    // Apply skips this word, so 99 must not turn up in any text.
    b[5] = 99;
    b[6] = 13;
    b[7] = 14;
    b[8] = 15;
}

TEST(TimingRecord, StatusMarkAndUnmeasuredValuesDecideWhatShows) {
    Words w{};
    SetBlock(w, 1, 0x12010000, 40, 80, 123.46f);
    SetBlock(w, 2, 0x12000000, 40, 80, 1);
    SetBlock(w, 3, 0x00001201, 40, 80, 1);
    SetBlock(w, 4, 0x1201ABCD, 40, 80, 7.04f);
    SetBlock(w, 5, 0x12010000, 0x7FFFFFFF, 80, 1);
    SetBlock(w, 6, 0x12010000, 40, int32_t(0x80000000u), 1);
    SetBlock(w, 10, 0x12010000, 1, 2, 0.25f);
    TimingRecord r;
    r.Apply(w);
    using T = std::array<std::string, kTimingFieldCount>;
    // Averages round to one decimal: 123.46 gives 123.5, 7.04 gives 7.0 and shows as 7, 0.25 gives
    // 0.3.
    EXPECT_EQ(r.Texts(1), (T{"40", "11", "12", "80", "13", "14", "15", "123.5"}));
    EXPECT_EQ(r.Texts(4)[kAverageLength], "7");
    EXPECT_EQ(r.Texts(10)[kAverageLength], "0.3");
    for (int p : {2, 3, 5, 6, 7, 11, 0})
        EXPECT_EQ(r.Texts(p), T{}) << p;

    // A failed read blanks everything; the next good one refills.
    r.Invalidate();
    EXPECT_EQ(r.Texts(1), T{});
    r.Apply(w);
    EXPECT_EQ(r.Texts(1)[kMinLength], "40");

    // A record no longer valid keeps its values but shows nothing.
    w[0] = 0;
    r.Apply(w);
    EXPECT_EQ(r.Texts(1), T{});
    EXPECT_EQ(r.Process(1).minLength, 40);
}

} // namespace
