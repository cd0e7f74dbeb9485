// The library-file reader (.LI9 and .LIA) on the road IMPORT takes in a build.
// Input: byte 0 the processor of the build, then the file. A file the reader
// takes must save and load back to the same bytes, with the same routines.
#include "compile_error.h"
#include "fuzz_support.h"
#include "sharc/import.h"
#include "sharc/library.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int processor = fuzz::SharcProcessor(data[0]);
    const std::filesystem::path path =
        fuzz::ScratchDir() / (std::string("FUZZ.LI") + LibraryLetter_adsp(processor));
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) std::abort();
    std::unique_ptr<CLibrary> library;
    try {
        library.reset(ReadLibraryForBuild_adsp(file, processor));
    } catch (const CCompilerexception&) {
        // A broken or foreign file is a compile error.
    }
    std::fclose(file);
    if (!library) return 0;

    const std::vector<uint8_t> saved = library->Serialize();
    CLibrary again;
    try {
        again.Read(saved);
    } catch (const CCompilerexception&) {
        FUZZ_CHECK(!"a saved library loads");
    }
    FUZZ_CHECK(again.Serialize() == saved);
    std::vector<std::string> names, namesAgain;
    library->GetRoutineNames(names);
    again.GetRoutineNames(namesAgain);
    FUZZ_CHECK(names == namesAgain);
    return 0;
}
