// The download's device calls bound to tarvo32 through the IDE's ordinal
// wrappers; a missing library or entry answers 0, which the download reports.
#include "image/process_image.h"

#include "main_frame.h"

#include "tarvo32.h"
#include "tarvo32_client.h"

namespace {

template <class F> F Entry(int ordinal) {
    return reinterpret_cast<F>(tarvo32::OrdinalEntry(ordinal));
}

SharcDeviceCalls BindTarvo32() {
    SharcDeviceCalls calls;
    calls.readSystemValue = [](int device, int valueNumber, int32_t* value) -> int {
        auto f = Entry<decltype(&TarvoOrd404_GetValue)>(404);
        return f ? f(static_cast<uint16_t>(device), valueNumber, value) : 0;
    };
    calls.writeSystemValue = [](int device, int valueNumber, int32_t value) -> int {
        auto f = Entry<decltype(&TarvoOrd402_SetValue)>(402);
        return f ? f(static_cast<uint16_t>(device), valueNumber, value) : 0;
    };
    calls.loadProcess = [](const SharcProcessImage& image, int device) -> int {
        auto f = Entry<decltype(&TarvoOrd409_LoadSharc)>(409);
        if (!f) return 0;
        // Record 0 of the DATA table holds no structure; the pairs array is
        // one pair longer than needed, as the library expects.
        std::vector<DataStructRecord_adsp> table(image.dataStructs.size() + 1);
        std::copy(image.dataStructs.begin(), image.dataStructs.end(), table.begin() + 1);
        std::vector<int32_t> pairs(2 * (image.fixups.size() + 1), 0);
        for (size_t i = 0; i < image.fixups.size(); ++i) {
            pairs[2 * i] = image.fixups[i].first;
            pairs[2 * i + 1] = image.fixups[i].second;
        }
        return f(static_cast<int16_t>(image.processNumber), image.contextAndStackWords,
                 static_cast<int16_t>(image.dataStructs.size()), table.data(), image.CodeWords(),
                 image.code.data(), static_cast<int32_t>(image.fixups.size()), pairs.data(),
                 static_cast<uint16_t>(device), static_cast<int16_t>(image.timerEvent),
                 static_cast<int16_t>(image.priority), image.initHighEntry, image.eventEntry,
                 image.finishEntry, image.saveContextEntry, image.restoreContextEntry, image.dmLocalWords,
                 image.pmLocalWords, image.dramExternWords, image.sramExternWords, image.location);
    };
    calls.prepareTrace = [](int32_t length, int dataNumber, int device) {
        auto f = Entry<decltype(&TarvoOrd29_SetData)>(29);
        int32_t copy = length;
        if (f) f(&copy, 2, static_cast<int16_t>(dataNumber), 1, 1, static_cast<uint16_t>(device));
    };
    calls.startProcess = [](int device, int code) {
        auto f = Entry<decltype(&TarvoOrd400_StartProcessCode)>(400);
        if (f) f(static_cast<uint16_t>(device), code);
    };
    // The frame of the build decides how to wait: the window shows its wait
    // dialog, without one a short pause and a time limit per wait.
    calls.waitForStopPoll = [](int poll) { return MainFrame().WaitForStopPoll(poll); };
    calls.endWaitForStop = [] { MainFrame().EndWaitForStop(); };
    return calls;
}

} // namespace

SharcDeviceCalls& SharcDevice() {
    static SharcDeviceCalls calls = BindTarvo32();
    return calls;
}
