// tarvousb-host SCRIPT: runs tarvousb in user space over simulated boards.
#include "host.h"
#include "tarvousb_codes.h"

#include <cstdio>
#include <cstring>
#include <fstream>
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
    std::ifstream script(argv[1]);
    if (!script) {
        std::fprintf(stderr, "tarvousb-host: cannot read %s\n", argv[1]);
        return 2;
    }
    tarvousb::host::Host host;
    return tarvousb::host::RunScript(host, script, std::cout) ? 0 : 1;
}
