// The timing statistics the device's operating system keeps per process
// (system DATA_250, elements 1..165), decoded for the timing window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kTimingProcesses = 10;
inline constexpr int kTimingRecordWords = 165;
inline constexpr int16_t kTimingDataNumber = 250;

// The fields of one process, in the window's order.
enum TimingField {
    kMinLength,
    kMinLatency, // hidden
    kMaxLatency,
    kMaxLength,
    kOverDelay,
    kMaxLatencyPlusLength,
    kCritical,
    kAverageLength,
    kTimingFieldCount
};

struct TimingProcess {
    int valid = 0;
    int32_t minLength = 0, minLatency = 0, maxLatency = 0, maxLength = 0;
    int32_t overDelay = 0, maxLatencyPlusLength = 0, critical = 0;
    float averageLength = 0; // rounded to one decimal
};

class TimingRecord {
public:
    // A successful read of elements 1..165. Processes no longer marked valid
    // keep their last values but show nothing.
    void Apply(const std::array<uint32_t, kTimingRecordWords>& words);
    // A failed read: every process shows nothing.
    void Invalidate();
    // The field texts of process 1..10, all empty while nothing was measured.
    std::array<std::string, kTimingFieldCount> Texts(int process) const;
    const TimingProcess& Process(int process) const { return processes_[size_t(process - 1)]; }

private:
    std::array<TimingProcess, kTimingProcesses> processes_{};
};
