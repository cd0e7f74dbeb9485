/*
 * Binds the download's device calls to tarvo32 entries that are looked up by ordinal on each call,
 * so a missing entry turns up when the call is made and not while binding. The two value calls
 * then answer 0, which RunDownload turns into error 18. The wait calls go to the diagnostics sink
 * of the build context.
 */
#include "tarvo32_download.h"

#include "build_settings.h"
#include "diagnostics.h"

#include "tarvo32.h"
#include "tarvo32_client.h"

// The sink is chosen here, once. A frame installed later with SetMainFrame is not seen by calls
// already bound.
DownloadDeviceCalls BindTarvo32DownloadCalls(const BuildContext& context) {
    DownloadDeviceCalls calls;
    calls.readSystemValue = [](int device, int valueNumber, int32_t* value) -> int {
        auto f = Tarvo32Entry<decltype(&TarvoOrd404_GetValue)>(404);
        return f ? f(static_cast<uint16_t>(device), valueNumber, value) : 0;
    };
    calls.writeSystemValue = [](int device, int valueNumber, int32_t value) -> int {
        auto f = Tarvo32Entry<decltype(&TarvoOrd402_SetValue)>(402);
        return f ? f(static_cast<uint16_t>(device), valueNumber, value) : 0;
    };
    // The library takes a pointer to the data, so the length goes in through a local copy: one
    // element of type 2 at index 1. Its answer is dropped, so a failed trace setup does not stop
    // the download.
    calls.prepareTrace = [](int32_t length, int dataNumber, int device) {
        auto f = Tarvo32Entry<decltype(&TarvoOrd29_SetData)>(29);
        int32_t copy = length;
        if (f) f(&copy, 2, static_cast<int16_t>(dataNumber), 1, 1, static_cast<uint16_t>(device));
    };
    // No answer comes back, so a process that does not start goes unnoticed here.
    calls.startProcess = [](int device, int code) {
        auto f = Tarvo32Entry<decltype(&TarvoOrd400_StartProcessCode)>(400);
        if (f) f(static_cast<uint16_t>(device), code);
    };
    // The frame of the build decides how to wait: the window shows its wait
    // dialog, without one a short pause and a time limit per wait.
    CDiagnostics* sink = &DiagnosticsOf(context);
    calls.waitForStopPoll = [sink](int poll) { return sink->WaitForStopPoll(poll); };
    calls.endWaitForStop = [sink] { sink->EndWaitForStop(); };
    return calls;
}
