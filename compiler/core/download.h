// The download of a compiled process into the device: wait while a process
// of the same number runs, load, set delay and loops, prepare the trace,
// start. The target brings its load call (its image format); the rest is
// the device library's system values and process start.
#pragma once

#include <cstdint>
#include <functional>

// The device calls of a download; each returns what the device library
// answers. Bound to tarvo32 by BindTarvo32DownloadCalls (tarvo_core_device),
// replaceable for tests.
struct DownloadDeviceCalls {
    std::function<int(int device, int valueNumber, int32_t* value)> readSystemValue; // 404
    std::function<int(int device, int valueNumber, int32_t value)> writeSystemValue; // 402
    std::function<void(int32_t length, int dataNumber, int device)> prepareTrace;    // 29
    std::function<void(int device, int code)> startProcess;                          // 400
    // Between two status queries while waiting for the process to stop
    // (`poll` counts from 0 in each wait): keeps the window responsive and
    // returns true when the user cancelled.
    std::function<bool(int poll)> waitForStopPoll;
    // The wait has ended, stopped or cancelled.
    std::function<void()> endWaitForStop;
};

// Value numbers of a process's running state, delay and loop count.
int ProcessRunningValueNumber(int processNumber);
int ProcessDelayValueNumber(int processNumber);
int ProcessLoopsValueNumber(int processNumber);

struct DownloadRequest {
    int device = 0;
    int processNumber = 1;
    int delay = 0;
    int loops = 0;
    int noEvent = 0;   // no delay is set
    int autostart = 0; // 0: the process is started
    int traceEnabled = 0;
    int traceDataNumber = 0;
    int traceLength = 0;
};

// The sequence; `load` answers as the device library's load does (1 done,
// 2 and 3 refused for room). Raises compile errors 18, 52 and 53. Returns
// false when the user cancelled the wait.
bool RunDownload(const DownloadDeviceCalls& calls, const DownloadRequest& request,
                 const std::function<int()>& load);
