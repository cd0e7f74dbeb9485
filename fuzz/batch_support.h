// What the batch-build harnesses share: a profile of their own and one
// "orvel /M" build of a source, the way RunBatchBuild runs it (without the
// echo to stderr). A build that reports success must leave an image the
// simulated device reads.
#pragma once

#include "build_commands.h"
#include "build_output.h"
#include "command_line.h"
#include "fuzz_support.h"
#include "ide_globals.h"
#include "port.h"
#include "process_image.h"
#include "startup.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// /O counts (special user mode) and nothing is downloaded.
inline void UseOwnProfile() {
    const std::filesystem::path config = ScratchDir() / "config";
    std::filesystem::create_directories(config / settings::kCompanyKey);
    WriteFile(config / settings::kCompanyKey / "Tarvo.conf",
              "[ETC]\nUSER=Entwickler\n[Option]\nRemember_devicno=0\nLanguage=1\n");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (ScratchDir() / "machine").c_str(), 1);
}

// Builds `source` as x.bas with the switches `args` (the file is added last);
// a build that succeeds must give an image that `reader` takes for `processor`.
inline void BatchBuild(std::vector<std::string> args, std::string_view source, int processor,
                       tarvo32sim::ImageReader reader) {
    const std::filesystem::path dir = FreshDir("build");
    const std::filesystem::path file = dir / "x.bas";
    WriteFile(file, source);
    args.insert(args.begin(), "/M");
    args.push_back(file.string());
    const StartupOptions options = ParseCommandLine(args);
    std::string error;
    if (!InitializeOrvel(options, error)) std::abort();
    SourceDocument doc;
    if (!OpenStartupDocument(options, doc, error)) return;
    BuildOutput out;
    const BuildCommandResult r = RunMakeBinFile(doc, out);
    if (!r.ok) return;
    std::string bytes;
    FUZZ_CHECK(port::ReadFileBytes(r.outputFile, bytes));
    tarvo32sim::ProcessImage image;
    std::string why;
    if (!reader(bytes, processor, image, why)) {
        std::fprintf(stderr, "image refused: %s\n", why.c_str());
        FUZZ_CHECK(!"built image is refused by the device");
    }
}

} // namespace fuzz
