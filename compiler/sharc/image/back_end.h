// The SHARC back end of the ADSP-21062 and ADSP-21160 builds: collect pass,
// local layout, library linking, encoding, image, file and download.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

struct TraceSettings;
struct SharcProcessImage;

// A build whose image file is not the process file (the 21065L's boot
// image): its word limit, checked before anything is written, and its writer.
struct ImageFileVariant_adsp {
    int maxCodeWords = 0;
    // False when the file could not be written (the old one stays).
    bool (*write)(const std::string& path, const SharcProcessImage& image) = nullptr;
};

// Runs the final pass and assembles g_AsmLines into the process image; writes
// base + ".BIN" when writeFile is 1 and downloads into `deviceNumber` when
// it is above 0 (the build request's device; Make Bin File passes 0).
// Empties every compiler list and map it used, also when a compile error
// leaves it. Returns the base name.
std::string RunBackEnd_adsp(const std::string& baseName, uint8_t processNumber, int autostart, int noEvent,
                            int delay, int loops, int priority, int processorCode, int writeFile, int version,
                            int reserved, int eventSource, int location, int localVariables,
                            std::map<std::string, std::string>* localSymbols, const TraceSettings* trace,
                            int deviceNumber = 0, const ImageFileVariant_adsp* variant = nullptr,
                            const std::string& imageFile = {});
