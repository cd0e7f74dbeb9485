// Whole transputer builds (preprocessor, front end, optimiser, back end,
// process file) of generated processes at three sizes for /P8 and /P5:
// lines per second, and the time must grow linearly. The largest sizes lie
// near the limits (the main loop's backward jump on the T8, the file size
// with the T5's floating-point emulation).
#include "build_settings.h"
#include "compile_error.h"
#include "port.h"
#include "transputer/target.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

constexpr int kLinesPerBlock = 17;

// Blocks of assignments, loops, branches, array and FIFO accesses, board
// outputs and waits.
std::string Source(int lines, bool withFloat) {
    std::string s;
    for (int i = 0; i < 13; ++i)
        s += "* option line\n";
    s += "DIM I, J, A, B AS INTEGER\nDIM X[20] AS INTEGER\n";
    if (withFloat) s += "DIM F AS FLOAT\n";
    s += "GLOBAL DATA_1[100] AS INTEGER AS FIFO\nGLOBAL DATA_2[100] AS INTEGER\nINIT:\nA = 1\nEVENT:\n";
    for (int block = 0; block * kLinesPerBlock < lines; ++block) {
        s += "FOR I = 1 TO 10\n";
        s += "  A = A + I * (B - 3) / 2\n";
        s += "  X[I] = A & 255\n";
        s += "NEXT I\n";
        s += "IF ((A > B) AND (X[2] < 100)) THEN\n";
        s += "  B = B + 1\n";
        s += "ELSE\n";
        s += "  B = B - DATA_2[J + 1]\n";
        s += "ENDIF\n";
        s += "DO\n";
        s += "  J = J + 1\n";
        s += "UNTIL (J >= 5)\n";
        s += "DATA_1 = A\n";
        s += "DAC(1, A)\n";
        s += "SET_DIGOUT 3\n";
        s += withFloat ? "F = F * 0.5 + A\n" : "A = A - 1\n";
        s += "WAIT 100\n";
    }
    return s;
}

void Build(benchmark::State& state, int processorCode) {
    const int lines = static_cast<int>(state.range(0));
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("transputer_build_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    port::WriteFileBytes(dir / "P.BAS", Source(lines, true));
    RegisterTransputerCompiler();
    const CompilerTarget target = TransputerTarget();
    BuildRequest request;
    request.kind = BuildKind::MakeBinFile;
    request.sourcePath = (dir / "P.BAS").string();
    request.basePath = (dir / "P").string();
    request.processorCode = processorCode;
    request.optimize = 1;
    for (auto _ : state) {
        try {
            const BuildResult result = target.build(BuildContext{request});
            if (!result.ok) state.SkipWithError("build failed");
            benchmark::DoNotOptimize(result.codeSize);
        } catch (const CCompilerexception& e) {
            state.SkipWithError(("compile error " + std::to_string(e.m_ErrorNumber)).c_str());
        }
        target.reset();
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * lines, benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}

void BM_BuildT8(benchmark::State& state) {
    Build(state, 800);
}
BENCHMARK(BM_BuildT8)->Arg(800)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_BuildT5(benchmark::State& state) {
    Build(state, 450);
}
// A T5 holds about 6500 of these lines (7000 no longer fit: error 40); the
// smoke run builds the largest size, so a T5 code that grows shows there.
BENCHMARK(BM_BuildT5)->Arg(240)->Arg(1200)->Arg(6000)->Unit(benchmark::kMillisecond);

} // namespace
