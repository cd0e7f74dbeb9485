/*
 * Decodes the raw words of a timing read into one TimingProcess per process and formats these as
 * texts. Apply and Invalidate set the valid flag, and Texts checks it before showing anything.
 */
#include "timing_record.h"

#include "port.h"

#include <cstring>

namespace {

constexpr uint32_t kValidMark = 0x1201;
constexpr int32_t kUnmeasuredMin = 0x7FFFFFFF;
constexpr int32_t kUnmeasuredMax = int32_t(0x80000000u);

} // namespace

void TimingRecord::Apply(const std::array<uint32_t, kTimingRecordWords>& words) {
    // Element n is words[n - 1]; process p's block starts at element 15p.
    for (int p = 1; p <= kTimingProcesses; ++p) {
        TimingProcess& t = processes_[size_t(p - 1)];
        // The mark fills the upper 16 bits; the lower ones may hold anything, so 0x1201ABCD is
        // valid and 0x00001201 is not.
        t.valid = (words[size_t(p - 1)] >> 16) == kValidMark;
        if (!t.valid) continue;
        // Process 10 starts at index 149 and its last word read is 157, inside the 165 words.
        // block[5] is not used.
        const uint32_t* block = &words[size_t(15 * p - 1)];
        t.minLength = int32_t(block[0]);
        t.maxLength = int32_t(block[1]);
        float average = 0;
        // The word holds the bits of a float; copying them avoids a numeric conversion and an
        // aliasing violation.
        std::memcpy(&average, &block[2], 4);
        // Adding 0.5 before cutting to int rounds to tenths: 123.46 becomes 1235.1, then 1235,
        // then 123.5.
        t.averageLength = float(int(average * 10 + 0.5)) / 10;
        t.minLatency = int32_t(block[3]);
        t.maxLatency = int32_t(block[4]);
        t.overDelay = int32_t(block[6]);
        t.maxLatencyPlusLength = int32_t(block[7]);
        t.critical = int32_t(block[8]);
    }
}

void TimingRecord::Invalidate() {
    // The numbers stay; clearing the flag is enough to blank the texts until the next Apply.
    for (TimingProcess& t : processes_)
        t.valid = 0;
}

std::array<std::string, kTimingFieldCount> TimingRecord::Texts(int process) const {
    std::array<std::string, kTimingFieldCount> texts;
    if (process < 1 || process > kTimingProcesses) return texts;
    const TimingProcess& t = processes_[size_t(process - 1)];
    // One extreme still in place is enough to blank all fields of the process.
    if (!t.valid || t.minLength == kUnmeasuredMin || t.maxLength == kUnmeasuredMax) return texts;
    texts[kMinLength] = std::to_string(t.minLength);
    texts[kMinLatency] = std::to_string(t.minLatency);
    texts[kMaxLatency] = std::to_string(t.maxLatency);
    texts[kMaxLength] = std::to_string(t.maxLength);
    texts[kOverDelay] = std::to_string(t.overDelay);
    texts[kMaxLatencyPlusLength] = std::to_string(t.maxLatencyPlusLength);
    texts[kCritical] = std::to_string(t.critical);
    // Six significant digits without trailing zeros: 7.0 shows as 7, 123.5 stays.
    texts[kAverageLength] = port::FormatPrintfG(t.averageLength, 6);
    return texts;
}
