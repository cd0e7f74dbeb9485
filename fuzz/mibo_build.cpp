// A whole Mibo batch build as "zentrel /M" (or "/L") runs it: start-up,
// OpenStartupDocument, RunMakeBinFile (RunMakeLibFile), with a library file
// L.LIT beside the source that the source may import. Input: byte 0 (bits
// 0-1 the optimisation level /O0, /O1, /O2, bit 2 /B+ else /B-, bit 3 /L
// instead of /M); the source file; NUL; the library file.
// A build that succeeds leaves an image that Load Bootloader reads whole, or
// a library that loads back to the same bytes.
#include "fuzz_support.h"

#include "build_commands.h"
#include "build_output.h"
#include "compile_error.h"
#include "mibo/lib/library_file.h"
#include "mibo/target.h"
#include "port.h"
#include "settings.h"
#include "source_document.h"
#include "startup.h"
#include "zentrel_device.h"
#include "zentrel_startup.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // /O counts (special user mode) and nothing is downloaded.
    const std::filesystem::path config = fuzz::ScratchDir() / "config" / settings::kCompanyKey / "Tarvo";
    std::filesystem::create_directories(config);
    fuzz::WriteFile(config / "Mibo.conf",
                    "[ETC]\nUSER=Entwickler\n[Option]\nRemember_devicno=0\nLanguage=1\n");
    setenv("XDG_CONFIG_HOME", (fuzz::ScratchDir() / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (fuzz::ScratchDir() / "machine").c_str(), 1);
    RegisterMiboCompiler();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    const std::vector<std::string_view> parts = fuzz::Split(
        std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), std::string_view("\0", 1), 2);
    const std::filesystem::path dir = fuzz::FreshDir("build");
    const std::filesystem::path file = dir / "x.bas";
    fuzz::WriteFile(file, parts[0]);
    if (parts.size() > 1) fuzz::WriteFile(dir / "L.LIT", parts[1]);
    static const char* const kLevels[] = {"/O0", "/O1", "/O2", "/O2"};
    const bool library = choice & 8;
    const StartupOptions options = ParseZentrelCommandLine(
        {library ? "/L" : "/M", kLevels[choice & 3], choice & 4 ? "/B+" : "/B-", file.string()});
    std::string error;
    if (!InitializeZentrel(options, error)) std::abort();
    SourceDocument doc;
    if (!OpenStartupDocument(options, doc, error)) return 0;
    BuildOutput out;
    const BuildCommandResult r = library ? RunMakeLibFile(doc, out) : RunMakeBinFile(doc, out);
    if (!r.ok) return 0;
    if (!library) {
        BootloaderImage image;
        FUZZ_CHECK(ReadBootloaderImage(r.outputFile, image) == BootloaderFileError::None);
        return 0;
    }
    std::string bytes;
    FUZZ_CHECK(port::ReadFileBytes(r.outputFile, bytes));
    try {
        const std::unique_ptr<CLibrary_mibo> built = ReadLibraryFromPath_mibo(r.outputFile);
        const std::vector<uint8_t> saved = built->Serialize();
        FUZZ_CHECK(std::string(saved.begin(), saved.end()) == bytes);
    } catch (const CCompilerexception&) {
        FUZZ_CHECK(!"a library the build wrote loads");
    }
    return 0;
}
