// The calculation and record step: converts the complete scans that
// arrived in the main buffer into channel values, runs the maths channels
// and hands the scans to the recorder. Runs in the transfer thread, or in
// TCalcRecordThread when the CalcRecordThread option is set.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace fenrik {

// The overload message 6005 was sent during this transfer.
extern std::atomic<bool> GOverloadReported;
// Main-buffer words that were overwritten before they were converted, and
// device words the transfer skipped; reported at the end of a transfer.
extern std::atomic<int64_t> GLostWords;

// Copies the channel set and the constants of a transfer; once per
// transfer, before any conversion.
void CalcRecordSetup();
// Returns the number of main-buffer words taken (0 when nothing was new).
int32_t CalcRecordExecute(std::atomic<bool>& ReloadChannels, int64_t PassTimeMs);

class TCalcRecordThread {
public:
    TCalcRecordThread(); // CalcRecordSetup; not yet running
    ~TCalcRecordThread();
    TCalcRecordThread(const TCalcRecordThread&) = delete;
    TCalcRecordThread& operator=(const TCalcRecordThread&) = delete;
    void Start();
    void Terminate() { terminated_ = true; }
    void WaitFor();
    std::atomic<bool> ReloadChannels{false};

private:
    void Execute();
    std::atomic<bool> terminated_{false};
    std::thread thread_;
};

} // namespace fenrik
