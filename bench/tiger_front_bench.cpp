// TigerSHARC front end: lines per second over generated processes of three
// sizes (declarations, inline assembly blocks, all four sections).
#include "front/front.h"

#include "build_settings.h"
#include "compiler_state.h"
#include "diagnostics.h"
#include "port.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

// `blocks` groups of a DIM line, a GLOBAL line every tenth group and a
// four-line assembly block, spread over the sections.
std::string Process(int blocks, int& lines) {
    std::string text;
    lines = 0;
    auto add = [&](const std::string& line) {
        text += line + "\n";
        ++lines;
    };
    for (int i = 0; i < blocks; ++i) {
        add("DIM V" + std::to_string(i) + ", A" + std::to_string(i) + "[10] AS LONG");
        if (i % 10 == 0 && i / 10 < 250) add("GLOBAL DATA[" + std::to_string(i / 10 + 1) + "][100] AS FLOAT");
    }
    const char* sections[] = {"LOWINIT: AT EM_LOCAL", "INIT: AT DM_LOCAL", "EVENT:", "FINISH:"};
    for (const char* section : sections) {
        add(section);
        for (int i = 0; i < blocks / 4; ++i) {
            add("ASM{");
            add("  XR0 = [J31 + 5];;");
            add("  XR1 = XR0 + XR0;; ' doubled");
            add("}END_ASM");
        }
    }
    return text;
}

void BM_TigerFrontEnd(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tarvo_tiger_bench";
    std::filesystem::create_directories(dir);
    int lines = 0;
    port::WriteFileBytes(dir / "p.BAS", Process(static_cast<int>(state.range(0)), lines));
    CompileSettings_tiger settings;
    settings.baseName = (dir / "p").string();
    settings.processNumber = 3;
    for (auto _ : state) {
        g_HighPriorityProcess = 1;
        CompileSource_tiger(settings);
        state.PauseTiming();
        ResetCompilerState_tiger();
        ResetCoreState();
        MainFrame().BeginBuild();
        state.ResumeTiming();
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * lines, benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}

} // namespace

// About 5 000, 50 000 and 500 000 source lines.
BENCHMARK(BM_TigerFrontEnd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
