// libFuzzer entry: clang++ -fsanitize=fuzzer (cmake -DTARVO_FUZZ=ON with clang).
#include "desktop_fuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!installer::FuzzDesktopOnce(data, size)) std::abort();
    return 0;
}
