// The project file (.RUV) reader and writer: a file that loads must save, and
// what was saved must load to the same windows and the same entries.
#include "project_file.h"
#include "fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = fuzz::ScratchDir() / "project";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "x.RUV").string();
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

    COrvel2Projekt first;
    std::string error;
    if (!first.Load(path, error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(first.Entries().empty() && first.Windows().empty());
        return 0;
    }
    const std::string copy = (dir / "y.RUV").string();
    FUZZ_CHECK(first.Save(copy, error));
    COrvel2Projekt second;
    if (!second.Load(copy, error)) {
        std::fprintf(stderr, "saved project does not load: %s\n", error.c_str());
        FUZZ_CHECK(!"a saved project loads");
    }
    FUZZ_CHECK(second.Windows() == first.Windows());
    if (!(second.Entries() == first.Entries()))
        std::fprintf(stderr, "entries changed by save and load:\n%s---\n%s", first.Format("").c_str(),
                     second.Format("").c_str());
    FUZZ_CHECK(second.Entries() == first.Entries());
    return 0;
}
