// The whole Mibo compile of generated processes (without floats) at
// OPT_LEVEL 0, 1 and 2: the stack-mode search of level 2 must cost no more
// than level 1 does twice, and the time must grow linearly with the lines.
// Shapes: the generator's mixed blocks, 800 sums into four variables per
// 800 lines, sums nested 16 deep on every line.
#include "mibo/front/front.h"
#include "process_gen.h"

#include "compiler_state.h"
#include "diagnostics.h"
#include "mibo/state.h"
#include "port.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

void Compile(benchmark::State& state, bench::Shape shape, int depth) {
    const int level = static_cast<int>(state.range(0));
    const int lines = static_cast<int>(state.range(1));
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-mibo-opt-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    const std::filesystem::path dir = pattern;
    port::WriteFileBytes(dir / "P.BAS", bench::GenerateProcess(shape, lines, level, depth, false));
    BuildRequest request;
    request.processorCode = 0x9001;
    request.process.optLevel = level;
    request.sourcePath = (dir / "P.BAS").string();
    request.basePath = (dir / "P").string();
    for (auto _ : state) {
        CompileSource_mibo(request);
        state.PauseTiming();
        ResetCompilerState_mibo();
        ResetCoreState();
        MainFrame().BeginBuild();
        state.ResumeTiming();
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * lines, benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}

void Sizes(benchmark::internal::Benchmark* b, int first) {
    b->ArgsProduct({{0, 1, 2}, {first, first * 4}})
        ->ArgNames({"level", "lines"})
        ->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE(Compile, mixed, bench::Shape::Mixed, 8000)->Apply([](auto* b) { Sizes(b, 800); });
BENCHMARK_CAPTURE(Compile, sums, bench::Shape::Sums, 8000)->Apply([](auto* b) { Sizes(b, 800); });
BENCHMARK_CAPTURE(Compile, deepsums16, bench::Shape::DeepSums, 16)->Apply([](auto* b) { Sizes(b, 20); });
