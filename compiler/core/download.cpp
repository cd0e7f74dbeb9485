/*
 * Brings a compiled process into the device: waits until a running process of the same number has
 * stopped, loads, then writes its settings and starts it. Device access goes through the calls
 * passed in, and an unset or failing value call raises error 18. The settings come after the load
 * because they count only for a load that was accepted.
 */
#include "download.h"

#include "compile_error.h"

// Processes above 10 use a second range, since 900 + 11 would be 911, the delay of process 1.
// Process 10 gives 910, process 11 gives 5901.
int ProcessRunningValueNumber(int n) {
    return n <= 10 ? 900 + n : 5890 + n;
}
int ProcessDelayValueNumber(int n) {
    return n <= 10 ? 910 + n : 5900 + n;
}
int ProcessLoopsValueNumber(int n) {
    return n <= 10 ? 920 + n : 5910 + n;
}

bool RunDownload(const DownloadDeviceCalls& calls, const DownloadRequest& r,
                 const std::function<int()>& load) {
    const int n = r.processNumber;
    auto running = [&]() {
        int32_t state = 0;
        if (!calls.readSystemValue || !calls.readSystemValue(r.device, ProcessRunningValueNumber(n), &state))
            RaiseCompileError(18);
        return state != 0;
    };
    if (running()) {
        // Ends the wait through a destructor, so the wait dialog also closes when the status query
        // raises an error. It runs before the load begins.
        struct EndWait {
            const DownloadDeviceCalls& calls;
            ~EndWait() {
                if (calls.endWaitForStop) calls.endWaitForStop();
            }
        } endWait{calls};
        bool cancelled = false;
        for (int poll = 0; !cancelled; ++poll) {
            // Without a poll call the loop queries the device without pause and cannot be
            // cancelled.
            cancelled = calls.waitForStopPoll ? calls.waitForStopPoll(poll) : false;
            if (!running()) break;
        }
        // A cancel counts even if the process stopped during the same poll: nothing is loaded.
        if (cancelled) return false;
    }

    int answer = load ? load() : 0;
    // The device keeps nothing of a refused load, so the settings follow a
    // successful load only.
    if (answer == 2) RaiseCompileError(52);
    if (answer == 3) RaiseCompileError(53);
    if (answer != 1) RaiseCompileError(18);
    auto write = [&](int valueNumber, int32_t value) {
        if (!calls.writeSystemValue || !calls.writeSystemValue(r.device, valueNumber, value))
            RaiseCompileError(18);
    };
    if (r.noEvent == 0) write(ProcessDelayValueNumber(n), r.delay);
    if (r.loops > 0) write(ProcessLoopsValueNumber(n), r.loops);
    if (r.traceEnabled && calls.prepareTrace) calls.prepareTrace(r.traceLength, r.traceDataNumber, r.device);
    // The start code follows from the process number: process 1 gives 101, process 3 gives 105.
    if (r.autostart == 0 && calls.startProcess) calls.startProcess(r.device, 2 * n + 99);
    return true;
}
