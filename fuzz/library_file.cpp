// The library-file readers (.LI9, .LIA, the TigerSHARC's .LIB and the Mibo's
// .LIT) on the road IMPORT takes in a build. Input: byte 0 the processor of
// the build (bit 7: the Mibo, else bit 6: the TigerSHARC), then the file. A
// file the reader takes must save and load back to the same bytes, with the
// same routines.
#include "mibo/lib/library_file.h"
#include "compile_error.h"
#include "fuzz_support.h"
#include "sharc/lib/import.h"
#include "sharc/lib/library.h"
#include "tiger/front/front.h"
#include "tiger/lib/library.h"
#include "tiger/state.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace {

template <class Library> void CheckSavedLoadsBack(const Library& library) {
    const std::vector<uint8_t> saved = library.Serialize();
    Library again;
    try {
        again.Read(saved);
    } catch (const CCompilerexception&) {
        FUZZ_CHECK(!"a saved library loads");
    }
    FUZZ_CHECK(again.Serialize() == saved);
    std::vector<std::string> names, namesAgain;
    library.GetRoutineNames(names);
    again.GetRoutineNames(namesAgain);
    FUZZ_CHECK(names == namesAgain);
}

void MiboLibrary(const uint8_t* data, size_t size) {
    const std::filesystem::path path = fuzz::ScratchDir() / "FUZZ.LIT";
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<CLibrary_mibo> library;
    try {
        library = ReadLibraryFromPath_mibo(path.string());
    } catch (const CCompilerexception&) {
        return;
    }
    CheckSavedLoadsBack(*library);
}

void TigerLibrary(const uint8_t* data, size_t size) {
    const std::filesystem::path path = fuzz::ScratchDir() / "FUZZ.LIB";
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        ImportLibraryFile_tiger(path.string());
        FUZZ_CHECK(g_ImportedLibraries_tiger.size() == 1);
        CheckSavedLoadsBack(*g_ImportedLibraries_tiger.back());
    } catch (const CCompilerexception&) {
        // A broken or foreign file is a compile error.
    }
    ResetCompilerState_tiger();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] & 0x80) {
        MiboLibrary(data + 1, size - 1);
        return 0;
    }
    if (data[0] & 0x40) {
        TigerLibrary(data + 1, size - 1);
        return 0;
    }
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

    CheckSavedLoadsBack(*library);
    return 0;
}
