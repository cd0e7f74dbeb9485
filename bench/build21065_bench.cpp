// ADSP-21065L Make Bin File (front end, back end, boot image) of generated
// processes; lines per second are reported as items per second.
#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "port.h"
#include "sharc/target.h"
#include "target.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

std::string Generate(int lines) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-21065-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::string text = "DIM X AS INTEGER\nDIM Y AS INTEGER\nDIM B[100] AS INTEGER\nINIT:\nX = 0\nEVENT:\n";
    text.reserve(static_cast<size_t>(lines) * 24);
    // About 2.7 instruction words a line: 20,000 lines stay below the
    // kernel's limit of 65,533 words.
    for (int i = 0; i < lines; i += 5) {
        text += "X = X + " + std::to_string(i % 97) + "\n";
        text += i % 20 == 0 ? "IF (X > 1000) THEN X = 0\n" : "X = 5\n";
        text += "Y = PEEK(100)\n";
        text += "B[3] = Y\n";
        text += "INC X\n";
    }
    text += "FINISH:\nX = 1\n";
    const std::string base = pattern + "/BENCH";
    port::WriteFileBytes(base + ".BAS", text);
    return base;
}

void MakeBinFile21065(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string base = Generate(lines);
    RegisterSharcCompiler();
    BuildRequest request;
    request.highPriority = 1;
    request.kind = BuildKind::MakeBinFile;
    request.sourcePath = base + ".BAS";
    request.basePath = base;
    request.processorCode = 21065;
    request.process.eventSource = 1;
    TraceSettings trace;
    request.trace = &trace;
    for (auto _ : state) {
        MainFrame().BeginBuild();
        bool ok = false;
        try {
            ok = FindTarget(CompilerFamily::Sharc21065)->build(BuildContext{request}).ok;
        } catch (const CCompilerexception&) {
        }
        FindTarget(CompilerFamily::Sharc21065)->reset();
        if (!ok) {
            state.SkipWithError("the generated process did not build");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * lines);
    std::filesystem::remove_all(std::filesystem::path(base).parent_path());
}

BENCHMARK(MakeBinFile21065)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
