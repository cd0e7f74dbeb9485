// The TigerSHARC back end: the generated text of one process becomes code
// words, the process image file and, with a device, a loaded process.
#pragma once

#include "tiger/image/device_load.h"
#include "tiger/image/process_image.h"

#include "build_request.h"

#include <map>
#include <string>
#include <vector>

struct TigerBackEndArgs {
    std::string baseName; // the file is baseName + ".TBT" unless imageFile names it
    std::string imageFile;
    int processNumber = 1;
    int autostart = 0;
    int noEventSource = 0;
    int delay = 3000;
    int loops = 0;
    int priority = 0; // 0 High, 1 Low
    int level = 0;
    int processorCode = 0x6000;
    int makeBinFile = 0; // 0: Compile, the file goes after the load
    int version = 1;
    int eventSource = 0;    // 0 Timer, 1 External, 2 None
    int externalMemory = 0; // ATSRAM: sections of class 0 go to DRAM_EXTERN
    int localVariables = 0;
    std::map<std::string, std::string>* localMap = nullptr; // receives the local addresses
    int deviceNumber = 0;                                   // above 0: the file is loaded and started there
    const TigerDeviceCalls* deviceCalls = nullptr;          // null: tarvo32
    // What the front end leaves: memory class per section (LOWINIT, INIT,
    // EVENT, FINISH), the two stack usages, the DATA structures.
    int sectionMemoryClass[4] = {0, 0, 0, 0};
    // The IALU register a DRAM_EXTERN section's compares go through (same
    // order, index 4 unused); the final pass empties them.
    std::string sectionCompareRegister[5];
    int stack1MaxUsage = 0;
    int stack2MaxUsage = 0;
    std::vector<TigerDataStruct> dataStructs;
};

// Empties asmLines. Returns the base name; compile errors leave it with line
// 0 and the text " ", after the build's state is released.
std::string RunBackEnd_tiger(const BuildContext& context, std::vector<std::string>& asmLines,
                             TigerBackEndArgs& args);

constexpr int kMaxCodeWords_tiger = 250000 - 2;
constexpr long kMaxImageBytes_tiger = 1048576;
