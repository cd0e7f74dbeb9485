#include "sharc/image/process_image.h"

#include "compile_error.h"
#include "le_words.h"
#include "port.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

static_assert(sizeof(DataStructRecord_adsp) == 20, "the device reads DATA records of 20 bytes");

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
    port::AppendLE32(out, image.version);
    port::AppendLE32(out, 3000000);
    out.push_back(image.processNumber);
    port::AppendLE32(out, image.contextAndStackWords);
    port::AppendLE32(out, static_cast<int32_t>(words));
    port::AppendLE32(out, image.eventEntry);
    port::AppendLE32(out, image.finishEntry);
    port::AppendLE32(out, image.timerEvent);
    port::AppendLE32(out, image.location);
    port::AppendLE32(out, image.initHighEntry);
    port::AppendLE32(out, image.dmLocalWords);
    port::AppendLE32(out, image.pmLocalWords);
    port::AppendLE32(out, image.dramExternWords);
    port::AppendLE32(out, image.sramExternWords);
    port::AppendLE32(out, image.saveContextEntry);
    port::AppendLE32(out, image.restoreContextEntry);
    port::AppendLE32(out, image.priority);
    port::AppendLE32(out, static_cast<int32_t>(image.fixups.size()));
    out.insert(out.end(), image.code.begin(), image.code.begin() + static_cast<long>(words * 6));
    port::AppendLE32(out, 0);
    for (const auto& [address, routine] : image.fixups) {
        port::AppendLE32(out, routine);
        port::AppendLE32(out, address);
    }
    port::AppendLE32(out, static_cast<int32_t>(image.dataStructs.size()));
    for (const DataStructRecord_adsp& d : image.dataStructs) {
        port::AppendLE32(out, d.number);
        port::AppendLE32(out, d.type);
        port::AppendLE32(out, d.elementCount);
        port::AppendLE32(out, d.memoryClass);
        port::AppendLE32(out, d.fifo);
    }
    port::AppendLE32(out, image.delay);
    port::AppendLE32(out, image.loops);
    return out;
}

bool WriteProcessImageFile_adsp(const std::string& path, const SharcProcessImage& image) {
    const std::vector<uint8_t> bytes = SerializeProcessImage_adsp(image);
    // A full disk or a second build of the same image never leaves a part of one.
    return port::ReplaceFileBytes(path,
                                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  nullptr, port::LinkMode::Replace);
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
