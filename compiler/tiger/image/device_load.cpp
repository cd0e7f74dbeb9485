#include "tiger/image/device_load.h"

#include "compile_error.h"
#include "port.h"
#include "tarvo32.h"
#include "tarvo32_download.h"

#include <filesystem>
#include <system_error>

bool DeleteImageFile_tiger(const std::string& file) {
    // A folder, device or pipe of the image's name is the user's, never the build's.
    return port::RemoveOwnFile(file) != port::RemoveResult::Failed;
}

TigerDeviceCalls BindTarvo32TigerCalls(const BuildContext& context) {
    TigerDeviceCalls calls;
    calls.download = BindTarvo32DownloadCalls(context);
    calls.loadFile = [](const std::string& file, int device) -> int16_t {
        auto f = Tarvo32Entry<decltype(&TarvoOrd61_LoadProcess)>(61);
        return f ? f(file.c_str(), static_cast<uint16_t>(device), 0) : 0;
    };
    calls.lastError = [] { return tarvo32::Ord611_LastError(); };
    return calls;
}

bool DownloadProcess_tiger(const TigerDeviceCalls& calls, const DownloadRequest& request,
                           const std::string& file, int makeBinFile) {
    bool loaded;
    try {
        loaded = RunDownload(calls.download, request, [&] {
            const int16_t answer = calls.loadFile ? calls.loadFile(file, request.device) : 0;
            if (answer != 1) {
                const int32_t error = calls.lastError ? calls.lastError() : 0;
                RaiseCompileError(error == 150 ? 105 : 18);
            }
            return 1;
        });
    } catch (...) {
        if (!makeBinFile) DeleteImageFile_tiger(file);
        throw;
    }
    if (!makeBinFile && !DeleteImageFile_tiger(file)) RaiseCompileError(1);
    return loaded;
}
