// The transputer back end: lays out the locals, assembles g_AsmLines,
// resolves the jumps, wraps the body in its entry and exit code, writes the
// process file or loads the process into the device.
#pragma once

#include "build_request.h"
#include "transputer/asm/btocken.h"
#include "transputer/program.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace transputer {

struct BackEndArguments {
    std::string baseName;
    std::string imageFile; // the file written; empty: baseName + ".BIN"
    int processNumber = 1;
    int autostart = 0;    // 0: start the process after loading
    int eventSource2 = 0; // 1 when the event source is 2 (no delay is sent)
    int delay = 1000;
    int loops = 0;
    int priority = 0;
    int processorCode = 800;
    int writeFile = 0; // 1: write base + ".BIN"
    int version = 1;
    int eventSource = 0;
    int deviceNumber = 0; // > 0: load into this device
};

// Device calls of a load; the default binds tarvo32's ordinals 402, 408 and
// 400. A missing entry answers 0.
struct TransputerDeviceCalls {
    std::function<int(int device, int32_t parameter, int32_t value)> setValue;
    std::function<int(int16_t processCode, int32_t memoryNeed, int16_t dataCount, const void* dataTable,
                      int32_t codeBytes, const void* code, int32_t fixupCount, const int32_t* fixups,
                      int device, int16_t eventSource, int16_t priority, int32_t finishOffset)>
        loadProcess;
    std::function<int(int device, int32_t startCode)> startProcess;
};
TransputerDeviceCalls& TransputerDevice();

// What one image needs besides its bytes.
struct TransputerImage {
    Bytes code;
    int32_t memoryNeed = 0;
    int processNumber = 1;
    int processorCode = 800;
    int process2Internal = 0;
    std::vector<DataTableRow> dataTable = std::vector<DataTableRow>(1); // row 0 unused
    std::vector<std::pair<int32_t, int32_t>> fixups;                    // (image offset, routine)
    int32_t finishOffset = 0;
};

// The process file, byte for byte.
std::string SerializeTransputerProcessFile(const TransputerImage& image, const BackEndArguments& args);
// Loads through the device calls; raises 18, 52, 53. A start the device
// refuses is a warning.
void DownloadTransputerProcess(const TransputerImage& image, const BackEndArguments& args);

// Workspace words of a local declaration line (its symbol and slot count).
struct LocalDeclaration {
    std::string symbol;
    int words = 0;
};
bool ParseLocalDeclaration(const std::string& line, LocalDeclaration& declaration);

// Entry and exit code for the final workspace counter W.
Bytes BuildPrologue(int w, int processorCode, int processNumber, int process2Internal);
Bytes BuildEpilogue(int w, int processorCode, int processNumber, int process2Internal);

// The line pass and the jump resolution: g_AsmLines becomes the body;
// `counter` ends as the workspace counter W.
Bytes AssembleListing(const BuildContext& context, int processorCode, int& counter);

struct BackEndResult {
    bool ok = true; // false when the process file could not be written
    int codeSize = 0;
    int workspaceSize = 0;
    int finishOffset = 0;
    std::string processFile; // base + ".BIN" when written
};

// Consumes g_AsmLines and the build's maps; leaves them empty also after a
// compile error, which it throws on with line 0 and text " ".
BackEndResult RunBackEnd(const BuildContext& context, const BackEndArguments& args);

} // namespace transputer
