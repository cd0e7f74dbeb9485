// Download of a written TigerSHARC process file: the shared sequence with the
// file loaded by name.
#pragma once

#include "build_request.h"
#include "download.h"

#include <cstdint>
#include <functional>
#include <string>

struct TigerDeviceCalls {
    DownloadDeviceCalls download;
    std::function<int16_t(const std::string& file, int device)> loadFile; // 61
    std::function<int32_t()> lastError;                                   // 611
};

// True when the file is gone (or never was).
bool DeleteImageFile_tiger(const std::string& file);

// The calls bound to tarvo32's ordinal entries.
TigerDeviceCalls BindTarvo32TigerCalls(const BuildContext& context);

// Waits for the process to stop, loads the file, sends delay and loops and
// starts it. A Compile's file is deleted afterwards in every case (error 1
// when that fails). Errors 18 and 105; false when the wait was cancelled.
bool DownloadProcess_tiger(const TigerDeviceCalls& calls, const DownloadRequest& request,
                           const std::string& file, int makeBinFile);
