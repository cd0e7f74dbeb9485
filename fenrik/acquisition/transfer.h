// The transfer thread: the only reader of the device during a measurement.
// It polls the process's status array, copies every new word of the device
// ring into the main buffer, publishes GTotalWritten and runs the
// calculation step unless the calc/record thread does.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

namespace fenrik {

extern std::atomic<bool> GDeviceStopRequest;
extern std::atomic<bool> GLogEnabled;

// Step errors 1..8, reported with 6006.
class TCommunicationException : public std::runtime_error {
public:
    explicit TCommunicationException(int code) : std::runtime_error(std::to_string(code)) {}
};

// Status code of the words lost to overload jumps, sent at the end of a
// transfer when there were any (argument: the count).
constexpr int32_t kLostWordsCode = 8020;

// The buffer allocation of a transfer start: words per scan and ring size
// from the status array, then the main buffer and the channel buffers.
// Empty on success, else the error text to show.
std::string PrepareTransferBuffers();

class TCommunicationThread {
public:
    TCommunicationThread(); // the creation steps; not yet running
    ~TCommunicationThread();
    TCommunicationThread(const TCommunicationThread&) = delete;
    TCommunicationThread& operator=(const TCommunicationThread&) = delete;

    void Start();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    void WaitFor();
    bool Running() const { return running_; }

    // The run in steps, for a caller that drives it itself: Begin (false:
    // the run ended at once), then Pass until Terminated, then End.
    bool Begin();
    void Pass();
    void End();

    std::atomic<int32_t> LastWorkload{-1}, CurrentWorkload{0}, DeviceProcessDelay{0};
    std::atomic<bool> ReloadChannels{false};
    // Reader and device positions, and the main buffer's write position.
    int32_t ReadIndex = 0, ReadLap = 0, DeviceIndex = 0, DeviceLap = 0;
    int64_t WriteIndex = 0, MainLaps = 0;
    int32_t MinBlock = 1;

private:
    void Execute();
    void Run();
    void ReadStatus(int32_t count, int32_t stepError);
    void Copy(int32_t start, int32_t count, const char* name, int32_t stepError);
    void Overload();
    void Advance(int32_t count);

    std::atomic<bool> terminated_{false}, running_{false};
    std::thread thread_;
    bool checked_ = false;
    int32_t status_[200] = {};
    int32_t copyCounts_[2] = {};
    int32_t retries_ = 0;
    int64_t previousEnd_ = 0, lastWorkloadCheck_ = 0;
    bool began_ = false, mainViewHeld_ = false;
};

} // namespace fenrik
