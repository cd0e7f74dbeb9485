// tarvousb-host SCRIPT: runs tarvousb in user space over simulated boards.
#include "host.h"
#include "port.h"
#include "tarvousb_codes.h"

#include <cstdio>
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf(
            "FileVersion %s\nFileVersionText %s\nProductVersion %s\nFileDescription %s\nInternalName %s\n"
            "OriginalFilename %s\n",
            kTarvousbFileVersion, kTarvousbFileVersionText, kTarvousbProductVersionText, kTarvousbDescription,
            kTarvousbDescription, kTarvousbFileName);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvousb-host SCRIPT | --version\n");
        return 2;
    }
    // A folder, a named pipe or a device is no script: refused at once.
    port::FileError error = port::FileError::None;
    std::FILE* script = port::OpenRegularFile(argv[1], &error);
    if (!script) {
        std::fprintf(stderr, "tarvousb-host: cannot read %s: %s\n", argv[1],
                     port::FileErrorText(error, 0).c_str());
        return 2;
    }
    tarvousb::host::Host host;
    const bool ran = tarvousb::host::RunScript(host, script, std::cout);
    std::fclose(script);
    return ran ? 0 : 1;
}
