// A whole batch build as "orvel /M" runs it: document load, save, front end,
// optimiser, back end and image. Input: one byte of switches (bit 0 /P10 else
// /P9, bit 1 /O2 else /O0, bit 2 /T+, bit 3 /TRACE+), then the source file.
// A build that reports success must leave an image the device reads.
#include "build_commands.h"
#include "build_output.h"
#include "command_line.h"
#include "fuzz_support.h"
#include "ide_globals.h"
#include "image/sharc_build.h"
#include "port.h"
#include "process_image.h"
#include "startup.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A profile of its own: /O counts (special user mode) and nothing is downloaded.
    const std::filesystem::path config = fuzz::ScratchDir() / "config";
    std::filesystem::create_directories(config / settings::kCompanyKey);
    fuzz::WriteFile(config / settings::kCompanyKey / "Tarvo.conf",
                    "[ETC]\nUSER=Entwickler\n[Option]\nRemember_devicno=0\nLanguage=1\n");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (fuzz::ScratchDir() / "machine").c_str(), 1);
    RegisterSharcCompiler();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    const std::filesystem::path dir = fuzz::FreshDir("build");
    const std::filesystem::path source = dir / "x.bas";
    fuzz::WriteFile(source, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    std::vector<std::string> args = {"/M", choice & 1 ? "/P10" : "/P9", choice & 2 ? "/O2" : "/O0",
                                     choice & 4 ? "/T+" : "/T-"};
    if (choice & 8) args.push_back("/TRACE+");
    args.push_back(source.string());
    const StartupOptions options = ParseCommandLine(args);
    std::string error;
    if (!InitializeOrvel(options, error)) std::abort();

    // RunBatchBuild without the echo to stderr.
    SourceDocument doc;
    if (!OpenStartupDocument(options, doc, error)) return 0;
    BuildOutput out;
    const BuildCommandResult r = RunMakeBinFile(doc, out);
    // What the build reports as built the device must take.
    if (r.ok) {
        std::string bytes;
        FUZZ_CHECK(port::ReadFileBytes(r.outputFile, bytes));
        tarvo32sim::ProcessImage image;
        std::string why;
        const int processor = choice & 1 ? 21160 : 21062;
        if (!tarvo32sim::ReadSharcImageFile(bytes, processor, image, why)) {
            std::fprintf(stderr, "image refused: %s\n", why.c_str());
            FUZZ_CHECK(!"built image is refused by the device");
        }
    }
    return 0;
}
