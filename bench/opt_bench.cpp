// SHARC optimiser speed on the assembly of generated processes (straight
// code, IF chains, towers of nested IFs, a mix of them, towers of IFs with
// constant conditions). The front end runs once per case;
// each iteration optimises a fresh copy of its output. The time should grow
// linearly with the number of lines.
#include "process_gen.h"
#include "sharc/front/front.h"
#include "sharc/opt/optimizer.h"

#include "build_settings.h"
#include "diagnostics.h"
#include "port.h"
#include "sharc/state.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::string> FrontEndOutput(bench::Shape shape, int lines) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-opt-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    const std::string base = pattern + "/BENCH";
    port::WriteFileBytes(base + ".BAS", bench::GenerateProcess(shape, lines, 2));
    ResetSharcTarget();
    MainFrame().BeginBuild();
    FrontArgs_adsp args;
    args.basePath = base;
    args.boardMemorySize = 0;
    args.tarvoSorelFlag = 1;
    args.optLevel = 2;
    CompileSource_adsp(BuildContext{}, args);
    std::vector<std::string> out = g_AsmLines;
    ResetSharcTarget();
    std::filesystem::remove_all(pattern);
    if (out.empty()) std::abort(); // the generated process must build
    return out;
}

void Optimize(benchmark::State& state, bench::Shape shape, int level) {
    const std::vector<std::string> asmLines = FrontEndOutput(shape, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // Fresh strings, as the front end hands them over: assigning over
        // the last iteration's output would reuse its scattered buffers.
        std::vector<std::string>().swap(g_AsmLines);
        g_AsmLines = asmLines;
        state.ResumeTiming();
        OptimizeAssembly_adsp(BuildContext{}, 21062, 1, 0, level);
        benchmark::DoNotOptimize(g_AsmLines.data());
    }
    g_AsmLines.clear();
    state.SetComplexityN(state.range(0));
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                                                   benchmark::Counter::kIsRate);
}

// Up to about the largest process a SHARC image holds: 30,000 lines of
// straight code already stop with "The file will be to large.".
void Sizes(benchmark::internal::Benchmark* b) {
    for (int lines : {2000, 6000, 20000})
        b->Arg(lines);
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK_CAPTURE(Optimize, straight_O1, bench::Shape::Straight, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(Optimize, straight_O2, bench::Shape::Straight, 2)->Apply(Sizes);
BENCHMARK_CAPTURE(Optimize, ifchain_O1, bench::Shape::IfChain, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(Optimize, ifchain_O2, bench::Shape::IfChain, 2)->Apply(Sizes);
BENCHMARK_CAPTURE(Optimize, nested_O1, bench::Shape::NestedIf, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(Optimize, nested_O2, bench::Shape::NestedIf, 2)->Apply(Sizes);
BENCHMARK_CAPTURE(Optimize, mixed_O1, bench::Shape::Mixed, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(Optimize, mixed_O2, bench::Shape::Mixed, 2)->Apply(Sizes);
BENCHMARK_CAPTURE(Optimize, consttower_O1, bench::Shape::ConstTower, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(Optimize, consttower_O2, bench::Shape::ConstTower, 2)->Apply(Sizes);

} // namespace
