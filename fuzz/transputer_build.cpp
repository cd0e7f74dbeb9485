// A whole transputer batch build, "orvel /M /P2" (/P4, /P5, /P8): document
// load, front end, optimiser, back end and process file. Input: one byte of
// switches (bits 0-1 the processor T2, T4, T5, T8; bit 2 /O2 else /O0, bit 3
// /T+), then the source file. A build that reports success must leave a
// process file the device reads.
#include "batch_support.h"
#include "transputer/target.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseOwnProfile();
    RegisterTransputerCompiler();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    static const char* const kSwitches[] = {"/P2", "/P4", "/P5", "/P8"};
    static const int kCodes[] = {200, 400, 450, 800};
    const std::vector<std::string> args = {kSwitches[choice & 3], choice & 4 ? "/O2" : "/O0",
                                           choice & 8 ? "/T+" : "/T-"};
    fuzz::BatchBuild(args, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1),
                     kCodes[choice & 3], tarvo32sim::ReadTransputerImageFile);
    return 0;
}
