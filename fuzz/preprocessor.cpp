// The preprocessor on a whole source: options header in front, include files
// beside it. Input: one byte of build choices, then the program text, then up
// to three include files, each after a NUL byte ("A.INC", "b.inc", "inc/c.inc").
#include "preprocessor.h"
#include "compile_error.h"
#include "compiler_registry.h"
#include "compiler_state.h"
#include "fuzz_support.h"
#include "ide_globals.h"
#include "main_frame.h"
#include "reserved_words.h"
#include "source_document.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kProcessors[] = {21062, 21160, 21065, 0x6000};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FillReservedWords();
    g_LanguageEnglish = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<std::string_view> parts = fuzz::Split(rest, std::string_view("\0", 1), 4);

    const std::filesystem::path dir = fuzz::FreshDir("pp");
    std::filesystem::create_directories(dir / "inc");
    const int processor = kProcessors[choice & 3];
    const std::filesystem::path main = dir / "TEST.BAS";
    fuzz::WriteFile(main, WriteOptionsHeader(NewDocumentSettings(processor)) + std::string(parts[0]));
    const char* includes[] = {"A.INC", "b.inc", "inc/c.inc"};
    for (size_t k = 1; k < parts.size(); ++k)
        fuzz::WriteFile(dir / includes[k - 1], parts[k]);

    BuildContext context;
    context.systemModel = 1000;
    context.batchMode = 1;
    CMainFrame frame;
    SetMainFrame(&frame);
    const int traceOn = (choice >> 2) & 1;
    const int optLevel = (choice >> 3) % 3;
    try {
        PreprocessProgram(context, main.string(), (dir / "TEST.POR").string(), processor, 1000000, optLevel,
                          traceOn);
        // Every expanded line has its place in a file that was read.
        FUZZ_CHECK(g_SourceLines.size() == g_LineNumbers.size());
        FUZZ_CHECK(g_SourceLines.size() == g_LineFileIndex.size());
        for (int index : g_LineFileIndex)
            FUZZ_CHECK(index >= 0 && static_cast<size_t>(index) < g_SourceFileNames.size());
    } catch (const CCompilerexception&) {
        // A compile error is the answer to a bad source.
    }
    ResetCoreState();
    SetMainFrame(nullptr);
    return 0;
}
