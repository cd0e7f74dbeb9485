// Front-end speed on generated processes: declarations, single-line IFs,
// FOR loops, inline assembly and assignments. The time should grow linearly
// with the number of lines.
#include "sharc/front/front.h"

#include "build_settings.h"
#include "diagnostics.h"
#include "port.h"
#include "sharc/state.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Writes a synthetic BASIC source into a fresh temporary folder and compiles it once per benchmark
// iteration. Generate returns the path without its .BAS extension, the form FrontEnd passes on as
// basePath, and FrontEnd deletes the whole folder at the end. The compiler works on global state,
// so ResetSharcTarget comes before each pass.
std::string Generate(int lines) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-front-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 24);
    text += "DIM X AS INTEGER\nDIM I AS INTEGER\nDIM Y AS FLOAT\nDIM BUF[100] AS INTEGER\nDIM DATA_1[1000] "
            "AS INTEGER\n";
    text += "INIT:\nX = 0\nEVENT:\n";
    // One block stands for ten lines but holds nine, the ASM part counting three. With lines =
    // 5000 that is 500 blocks or 4500 lines, plus 10 around them; the ratio hardly changes with
    // size, so the linear fit holds.
    for (int i = 0; i < lines; i += 10) {
        text += "X = X + " + std::to_string(i % 97) + "\n";
        text += "IF (X > 1000) THEN X = 0\n";
        text += "FOR I = 1 TO 10\n";
        text += "BUF[I] = X : Y = Y * 2.5\n";
        text += "NEXT I\n";
        text += "ASM{\n  R0 = R0 + 1;\n}END_ASM\n";
        text += "DATA_1[X] = BUF[3]\n";
    }
    text += "FINISH:\nX = 1\n";
    const std::string base = pattern + "/BENCH";
    port::WriteFileBytes(base + ".BAS", text);
    return base;
}

void FrontEnd(benchmark::State& state) {
    const std::string base = Generate(static_cast<int>(state.range(0)));
    const BuildContext context;
    FrontArgs_adsp args;
    args.basePath = base;
    args.boardMemorySize = 0;
    args.tarvoSorelFlag = 1;
    ResetSharcTarget();
    for (auto _ : state) {
        MainFrame().BeginBuild();
        CompileSource_adsp(context, args);
        benchmark::DoNotOptimize(g_AsmLines.data());
        // The reset prepares the next compile but is not front-end work, so the clock stops for
        // it.
        state.PauseTiming();
        ResetSharcTarget();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    std::filesystem::remove_all(std::filesystem::path(base).parent_path());
}

BENCHMARK(FrontEnd)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
