// One TigerSHARC front-end run per benchmark iteration over a generated
// source, reported as source lines per second.
#pragma once

#include "tiger/front/front.h"
#include "tiger/state.h"

#include "build_settings.h"
#include "compiler_state.h"
#include "diagnostics.h"
#include "port.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

// `lines` must be the line count of `source`: it is not recounted here and only scales the
// reported rate.
inline void RunTigerFrontEnd(benchmark::State& state, const std::string& folder, const std::string& source,
                             int lines, int highPriority) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / folder;
    std::filesystem::create_directories(dir);
    // Written once before the loop, so creating the source is never timed.
    port::WriteFileBytes(dir / "p.BAS", source);
    CompileSettings_tiger settings;
    settings.baseName = (dir / "p").string();
    settings.processNumber = 3;
    for (auto _ : state) {
        // Set on every pass, so that no run depends on what the previous one or the resets left in
        // this global.
        g_HighPriorityProcess = highPriority;
        CompileSource_tiger(BuildContext{}, settings);
        state.PauseTiming();
        ResetCompilerState_tiger();
        ResetCoreState();
        MainFrame().BeginBuild();
        state.ResumeTiming();
    }
    // kIsRate divides by the elapsed time: 20 iterations of 5000 lines in 2 s give 50000.
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * lines, benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}
