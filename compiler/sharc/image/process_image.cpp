#include "image/process_image.h"

#include "compile_error.h"
#include "port.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

static_assert(sizeof(DataStructRecord_adsp) == 20, "the device reads DATA records of 20 bytes");

namespace {

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

void AppendImageWord_adsp(std::vector<uint8_t>& image, const uint8_t* word) {
    // Three 16-bit parts, least significant first, each high byte first.
    const uint8_t order[6] = {4, 5, 2, 3, 0, 1};
    for (uint8_t index : order)
        image.push_back(word[index]);
}

std::vector<uint8_t> SerializeProcessImage_adsp(const SharcProcessImage& image) {
    std::vector<uint8_t> out;
    const size_t words = image.code.size() / 6;
    out.reserve(85 + image.code.size() + 8 * image.fixups.size() + 20 * image.dataStructs.size());
    PutInt32(out, image.version);
    PutInt32(out, 3000000);
    out.push_back(image.processNumber);
    PutInt32(out, image.contextAndStackWords);
    PutInt32(out, static_cast<int32_t>(words));
    PutInt32(out, image.eventEntry);
    PutInt32(out, image.finishEntry);
    PutInt32(out, image.timerEvent);
    PutInt32(out, image.location);
    PutInt32(out, image.initHighEntry);
    PutInt32(out, image.dmLocalWords);
    PutInt32(out, image.pmLocalWords);
    PutInt32(out, image.dramExternWords);
    PutInt32(out, image.sramExternWords);
    PutInt32(out, image.saveContextEntry);
    PutInt32(out, image.restoreContextEntry);
    PutInt32(out, image.priority);
    PutInt32(out, static_cast<int32_t>(image.fixups.size()));
    out.insert(out.end(), image.code.begin(), image.code.begin() + static_cast<long>(words * 6));
    PutInt32(out, 0);
    for (const auto& [address, routine] : image.fixups) {
        PutInt32(out, routine);
        PutInt32(out, address);
    }
    PutInt32(out, static_cast<int32_t>(image.dataStructs.size()));
    for (const DataStructRecord_adsp& d : image.dataStructs) {
        PutInt32(out, d.number);
        PutInt32(out, d.type);
        PutInt32(out, d.elementCount);
        PutInt32(out, d.memoryClass);
        PutInt32(out, d.fifo);
    }
    PutInt32(out, image.delay);
    PutInt32(out, image.loops);
    return out;
}

bool WriteProcessImageFile_adsp(const std::string& path, const SharcProcessImage& image) {
    const std::vector<uint8_t> bytes = SerializeProcessImage_adsp(image);
    // A full disk or a second build of the same image never leaves a part of one.
    return port::ReplaceFileBytes(path,
                                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  nullptr, port::LinkMode::Replace);
}

int RunningValueNumber_adsp(int n) {
    return ProcessRunningValueNumber(n);
}
int DelayValueNumber_adsp(int n) {
    return ProcessDelayValueNumber(n);
}
int LoopsValueNumber_adsp(int n) {
    return ProcessLoopsValueNumber(n);
}

bool DownloadProcessImage_adsp(const SharcProcessImage& image, int device, int noEvent, int autostart,
                               int traceEnabled, int traceDataNumber, int traceLength) {
    const SharcDeviceCalls& calls = SharcDevice();
    DownloadRequest request;
    request.device = device;
    request.processNumber = image.processNumber;
    request.delay = image.delay;
    request.loops = image.loops;
    request.noEvent = noEvent;
    request.autostart = autostart;
    request.traceEnabled = traceEnabled;
    request.traceDataNumber = traceDataNumber;
    request.traceLength = traceLength;
    return RunDownload(calls, request,
                       [&] { return calls.loadProcess ? calls.loadProcess(image, device) : 0; });
}
