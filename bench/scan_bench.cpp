// ScanUsedParameters over a generated program: 20,000 lines in a main file
// and 50 include files, with aliases, SUBs and conditions.
#include "used_parameters.h"

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Writes a synthetic source tree to a temporary directory and measures how fast ScanUsedParameters
// gets through it. MakeTree builds main.bas and the includes once, before the timed loop; the loop
// then scans the same path with zeroed result arrays in each pass, and the directory is removed at
// the end.
constexpr int kIncludes = 50;
constexpr int kIncludeLines = 200;
constexpr int kMainLines = 20000 - kIncludes * kIncludeLines;

fs::path MakeTree() {
    const fs::path dir = fs::temp_directory_path() / ("scan_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream main(dir / "main.bas");
    for (int i = 0; i < kIncludes; ++i) {
        main << "#INCLUDE lib" << i << ".inc\n";
        std::ofstream inc(dir / ("lib" + std::to_string(i) + ".inc"));
        inc << "#DEFINE ALIAS" << i << " PAR_" << (i % 100 + 1) << "\n";
        inc << "SUB S" << i << "\n";
        // Three lines are taken by #DEFINE, SUB and ENDSUB, so 197 body lines bring an include to
        // kIncludeLines.
        for (int k = 0; k < kIncludeLines - 3; ++k)
            inc << "  X = FPAR_" << (k % 100 + 1) << " + ALIAS" << i << " ' note\n";
        inc << "ENDSUB\n";
    }
    for (int k = 0; k < kMainLines; ++k) {
        // Line k = 0 opens a conditional block and k = 499 closes it, so 10,000 lines give 20
        // balanced blocks. A kMainLines that is no multiple of 500 would leave the last #IF open.
        if (k % 500 == 0) main << "#IF PROZESSOR = T9\n";
        main << "Y" << k << " = PAR_" << (k % 100 + 1) << " * S" << (k % kIncludes) << " + ALIAS"
             << (k % kIncludes) << "\n";
        if (k % 500 == 499) main << "#ENDIF\n";
    }
    return dir;
}

void BM_ScanUsedParameters(benchmark::State& state) {
    const fs::path dir = MakeTree();
    const UsedParameterSettings settings{dir.string() + "/", 21062, 0, 0};
    const std::string path = (dir / "main.bas").string();
    for (auto _ : state) {
        std::array<uint32_t, 100> par{}, fpar{};
        ScanUsedParameters(path, par, fpar, 1, 81, 0, settings);
        benchmark::DoNotOptimize(par);
    }
    state.counters["lines/s"] =
        benchmark::Counter(20000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    fs::remove_all(dir);
}
BENCHMARK(BM_ScanUsedParameters)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
