// tarvo32_check [library]: loads the device-access library as the programs do
// and reports every entry that Fenrik binds by name or the IDE calls by ordinal
// and that the library lacks. Exit status 0 only when all required ones exist.
#include "tarvo32_client.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : tarvo32::DefaultLibraryPath();
    tarvo32::Library library;
    std::string error;
    if (!library.Open(path, &error)) {
        std::fprintf(stderr, "tarvo32_check: %s\n", error.c_str());
        return 2;
    }
    int missing = 0, required = 0, optional = 0, ordinals = 0;
#define TARVO32_CHECK_REQUIRED(name)                                                                         \
    if (library.Symbol(#name)) {                                                                             \
        ++required;                                                                                          \
    } else {                                                                                                 \
        std::fprintf(stderr, "tarvo32_check: missing required entry \"%s\"\n", #name);                       \
        ++missing;                                                                                           \
    }
#define TARVO32_CHECK_OPTIONAL(name)                                                                         \
    if (library.Symbol(#name))                                                                               \
        ++optional;                                                                                          \
    else                                                                                                     \
        std::fprintf(stderr, "tarvo32_check: optional entry \"%s\" is missing\n", #name);
#define TARVO32_CHECK_ORDINAL(ordinal, name)                                                                 \
    if (library.Symbol(name)) {                                                                              \
        ++ordinals;                                                                                          \
    } else {                                                                                                 \
        std::fprintf(stderr, "tarvo32_check: missing entry of ordinal %d \"%s\"\n", ordinal, name);          \
        ++missing;                                                                                           \
    }
    TARVO32_REQUIRED_NAMES(TARVO32_CHECK_REQUIRED)
    TARVO32_OPTIONAL_NAMES(TARVO32_CHECK_OPTIONAL)
    TARVO32_ORDINAL_TABLE(TARVO32_CHECK_ORDINAL)
    // The simulated device's Mibo module, which Zentrel's tests drive; a real
    // library has none of them.
    int simulated = 0;
    for (const char* name :
         {"TarvoSim_SetMiboIds", "TarvoSim_SetMiboPassword", "TarvoSim_SetMiboAckRead",
          "TarvoSim_SetMiboWrongAck", "TarvoSim_SetMiboNextLoadAnswer", "TarvoSim_SetMiboRegisters",
          "TarvoSim_SetMiboStatus", "TarvoSim_SetMiboValueWord", "TarvoSim_GetMiboState"})
        if (library.Symbol(name)) ++simulated;
    std::printf("%s: %d required and %d optional entries by name, %d ordinals\n", path.c_str(), required,
                optional, ordinals);
    if (simulated) std::printf("simulated device: %d of 9 Mibo module entries\n", simulated);
    return missing == 0 ? 0 : 1;
}
