// A whole TigerSHARC batch build, "orvel /M /P11": document load, front end,
// optimiser, back end and image. Input: one byte of switches (bit 1 /O2 else
// /O0, bit 2 /T+, bit 3 /TRACE+), then the source file. A build that reports
// success must leave an image the device reads.
#include "batch_support.h"
#include "tiger/target.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseOwnProfile();
    RegisterTigerCompiler();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    std::vector<std::string> args = {"/P11", choice & 2 ? "/O2" : "/O0", choice & 4 ? "/T+" : "/T-"};
    if (choice & 8) args.push_back("/TRACE+");
    fuzz::BatchBuild(args, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), 0x6000,
                     tarvo32sim::ReadTigerImageFile);
    return 0;
}
