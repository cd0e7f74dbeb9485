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

// What one back end run writes and loads.
struct BackEndArgs_adsp {
    std::string baseName;
    std::string imageFile; // empty: baseName + ".BIN"
    uint8_t processNumber = 1;
    int autostart = 0;
    int noEvent = 0;
    int delay = 1000;
    int loops = 0;
    int priority = 0; // 0 high, 1 low
    int processorCode = 21062;
    int writeFile = 0; // 1: the image file is written
    int version = 1;
    int eventSource = 0;
    int location = 0; // ATSRAM
    int localVariables = 0;
    std::map<std::string, std::string>* localSymbols = nullptr; // receives the local addresses
    const TraceSettings* trace = nullptr;
    int deviceNumber = 0; // above 0: the process is loaded there
    const ImageFileVariant_adsp* variant = nullptr;
};

struct BuildRequest;
// The request's process settings, trace and device; no file, no locals.
BackEndArgs_adsp BackEndArgsOf(const BuildRequest& request);

// Runs the final pass and assembles g_AsmLines into the process image; writes
// the image file when writeFile is 1 and downloads into `deviceNumber` when
// it is above 0 (the build request's device; Make Bin File passes 0).
// Empties the lists and maps it used when it succeeds; what a compile error
// leaves, the target's reset empties. Returns the base name.
struct BuildContext;
std::string RunBackEnd_adsp(const BuildContext& context, const BackEndArgs_adsp& args);
