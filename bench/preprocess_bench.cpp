// Preprocessor speed on generated sources: includes, definitions, a
// conditional block and routine calls in every 100 lines. The time should grow
// linearly with the number of lines.
#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "port.h"
#include "preprocessor.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The struct does not delete `dir`; whoever calls Generate has to remove it.
struct Source {
    std::filesystem::path dir;
    std::string main;
};

Source Generate(int lines) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    Source s{pattern, (std::filesystem::path(pattern) / "MAIN.BAS").string()};
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 24);
    for (int i = 0; i < 13; ++i)
        text += "* header\n";
    text += "DIM X AS INTEGER\nDIM Y AS INTEGER\n#DEFINE LIMIT 100\n#C_DEFINE BOARD \"SOREL\"\n";
    text += "SUB BUMP(BYREF V, D)\nV = V + D\nENDSUB\nFUNCTION SQ(A) AS INTEGER\nSQ = A * A\nENDFUNCTION\n";
    text += "INIT:\nEVENT:\n";
    std::string include;
    for (int i = 0; i < 50; ++i)
        include += "Y = Y + " + std::to_string(i) + " ' included\n";
    port::WriteFileBytes(std::filesystem::path(pattern) / "PART.INC", include);
    // One pass stands for 100 lines: 50 written here (the include line, five of the conditional
    // block, two calls and 42 sums) and 50 brought in from PART.INC. For 10000 lines there are 100
    // passes, so the main file itself holds only about 5000.
    for (int i = 0; i < lines; i += 100) {
        text += "#INCLUDE PART.INC\n";
        // BOARD is defined as "SOREL" above, so the condition holds and the #ELSE branch is the
        // one to drop.
        text += "#IF BOARD = \"SOREL\" THEN\nX = LIMIT : Y = 2\n#ELSE\nX = 0\n#ENDIF\n";
        text += "BUMP X, 3\nY = SQ(X) + 1\n";
        for (int k = 0; k < 42; ++k)
            text += "X = X + LIMIT * " + std::to_string(k) + " ' note\n";
    }
    port::WriteFileBytes(s.main, text);
    return s;
}

void BM_PreprocessProgram(benchmark::State& state) {
    Source s = Generate(static_cast<int>(state.range(0)));
    BuildContext context;
    // The #INCLUDE lines give a bare file name, and PART.INC lies in this directory.
    context.includeDirectory = s.dir.string();
    for (auto _ : state) {
        PreprocessProgram(context, s.main, (s.dir / "MAIN.POR").string(), 21062, 0, 1, 0);
        benchmark::DoNotOptimize(g_SourceLines.size());
        // This runs inside the timed loop, so the measured time covers the reset as well as the
        // preprocessing.
        ResetCoreState();
    }
    // The line count is the N against which Complexity(oN) fits the times.
    state.SetComplexityN(state.range(0));
    std::filesystem::remove_all(s.dir);
}

} // namespace

BENCHMARK(BM_PreprocessProgram)
    ->Arg(10000)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
