// Process images as the simulated device accepts them: one record for every
// processor family, filled by a family's reader from a process file or from
// the arguments of a load call, and checked whole before anything is loaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvo32sim {

enum class Family { Transputer, Sharc, Sharc21065, Tiger, Unknown };

Family FamilyOfProcessor(int32_t processorCode);
const char* FamilyName(Family family);

struct DataDeclaration {
    int32_t number = 0;
    int16_t type = 0;
    int32_t elementCount = 0; // declared size + 1
    int16_t memoryClass = 2;  // 0 DM, 1 PM, 2 DRAM, 3 SRAM
    int32_t fifo = 0;
};

struct ProcessImage {
    Family family = Family::Unknown;
    int process = 0;
    int32_t version = 0;
    int32_t contextWords = 0;
    int32_t codeWords = 0; // SHARC: 48-bit words; transputer: bytes
    std::vector<uint8_t> code;
    int32_t initHigh = 0, event = 0, finish = 0, saveContext = 0, restoreContext = 0;
    int32_t dmLocal = 0, pmLocal = 0, dramExtern = 0, sramExtern = 0;
    int32_t timerFlag = 0, location = 0, priority = 0;
    int32_t eventSource = 0;                   // transputer; TigerSHARC: 1 external event
    int32_t stack1 = 0, stack2 = 0, level = 0; // TigerSHARC
    int32_t segments[4] = {0, 0, 0, 0};        // TigerSHARC data segments "0", "1", "2", "E"
    int32_t constantWords = 0;                 // TigerSHARC constant table
    int32_t memoryNeed = 0;                    // transputer
    bool processTwoInternal = false;
    std::vector<std::pair<int32_t, int32_t>> fixups; // (code address, routine number)
    std::vector<DataDeclaration> data;
    bool hasSettings = false; // delay and loops came with the image
    int32_t delay = 0, loops = 0;
};

// Reads a SHARC process image file (the Make Bin File output). False with a
// reason when the file is malformed or truncated; `image` is then unusable.
bool ReadSharcImageFile(std::string_view bytes, int32_t processorCode, ProcessImage& image, std::string& why);
// Reads a transputer process file (processor code 450 carries the internal
// flag of process 2).
bool ReadTransputerImageFile(std::string_view bytes, int32_t processorCode, ProcessImage& image,
                             std::string& why);
// Reads a TigerSHARC process image file (".TBT").
bool ReadTigerImageFile(std::string_view bytes, int32_t processorCode, ProcessImage& image, std::string& why);
// Reads an ADSP-21065L boot image (no header): up to 255 instruction words
// alone, or the 1,536-byte boot kernel followed by 256 words or more. The
// process number is not in the file; the caller takes it from the name.
bool ReadSharc21065ImageFile(std::string_view bytes, int32_t processorCode, ProcessImage& image,
                             std::string& why);
constexpr size_t kBoot21065SmallLimit = 6 * 255;
constexpr size_t kBoot21065KernelBytes = 1536;
// Range checks common to a file and a load from memory.
bool ValidateSharcImage(const ProcessImage& image, std::string& why);
bool ValidateTransputerImage(const ProcessImage& image, std::string& why);
bool ValidateTigerImage(const ProcessImage& image, std::string& why);

// Reader of a family's process files; null when the family has none yet.
using ImageReader = bool (*)(std::string_view bytes, int32_t processorCode, ProcessImage& image,
                             std::string& why);
ImageReader ReaderForFamily(Family family);

// The SHARC's largest image, in words (the writer's 500000-byte buffer).
constexpr int32_t kMaxSharcCodeWords = 500000 / 6;
constexpr int32_t kMaxTransputerCodeBytes = 500000;
constexpr size_t kMaxTigerImageBytes = 1048576;
constexpr int32_t kMaxDataStructures = 254;

} // namespace tarvo32sim
