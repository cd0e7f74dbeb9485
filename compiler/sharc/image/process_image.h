// The SHARC process image: its byte order, its file and its download into the
// device through tarvo32.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "download.h"
#include "sharc/program.h"

// Everything of an encoded process that the file and the download carry.
struct SharcProcessImage {
    int version = 0;
    uint8_t processNumber = 1;
    int contextAndStackWords = 0;
    std::vector<uint8_t> code; // image byte order, six bytes per word
    int eventEntry = 0, finishEntry = 0, initHighEntry = 0, saveContextEntry = 0, restoreContextEntry = 0;
    int timerEvent = 1;
    int location = 0;
    int dmLocalWords = 2, pmLocalWords = 0, dramExternWords = 0, sramExternWords = 0;
    int priority = 0;
    std::vector<std::pair<int, int>> fixups;        // (code address, routine number), head to tail
    std::vector<DataStructRecord_adsp> dataStructs; // records 1..K
    int delay = 0;
    int loops = 0;
    int CodeWords() const { return static_cast<int>(code.size() / 6); }
};

// Appends a word held most significant byte first in image byte order
// (bits 15..8, 7..0, 31..24, 23..16, 47..40, 39..32).
void AppendImageWord_adsp(std::vector<uint8_t>& image, const uint8_t* word);
// The file's bytes: 85 + 6N + 8M + 20K, little-endian fields.
std::vector<uint8_t> SerializeProcessImage_adsp(const SharcProcessImage& image);
// Writes the image file; false (and no file left behind) when it cannot be
// written completely.
bool WriteProcessImageFile_adsp(const std::string& path, const SharcProcessImage& image);

// The device calls of the download: the generic ones and the SHARC load;
// bound to tarvo32 by default, replaceable for tests.
struct SharcDeviceCalls : DownloadDeviceCalls {
    std::function<int(const SharcProcessImage& image, int device)> loadProcess; // 409
};
SharcDeviceCalls& SharcDevice();

// Waits for a running process of the same number to stop, loads the image,
// sets delay and loops, prepares the trace and starts the process. Raises
// compile errors 18, 52 and 53. Returns false when the user cancelled.
bool DownloadProcessImage_adsp(const SharcProcessImage& image, int device, int noEvent, int autostart,
                               int traceEnabled, int traceDataNumber, int traceLength);
