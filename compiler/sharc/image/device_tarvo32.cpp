// The SHARC load bound to tarvo32 beside the download's generic device calls;
// a missing library or entry answers 0, which the download reports.
#include "sharc/image/process_image.h"

#include "sharc/expr/expr_state.h"
#include "tarvo32_download.h"

#include "tarvo32.h"
#include "tarvo32_client.h"

namespace {

SharcDeviceCalls BindTarvo32() {
    SharcDeviceCalls calls;
    static_cast<DownloadDeviceCalls&>(calls) = BindTarvo32DownloadCalls(ReportingContext_adsp());
    // Bound once: each wait asks the build running then.
    calls.waitForStopPoll = [](int poll) { return BuildDiagnostics_adsp().WaitForStopPoll(poll); };
    calls.endWaitForStop = [] { BuildDiagnostics_adsp().EndWaitForStop(); };
    calls.loadProcess = [](const SharcProcessImage& image, int device) -> int {
        auto f = Tarvo32Entry<decltype(&TarvoOrd409_LoadSharc)>(409);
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
    return calls;
}

} // namespace

SharcDeviceCalls& SharcDevice() {
    static SharcDeviceCalls calls = BindTarvo32();
    return calls;
}
