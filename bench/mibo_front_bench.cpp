// Mibo front end: lines per second over generated programs of three sizes
// (declarations, routine calls, one-line IFs, inline assembly, all three
// sections).
#include "mibo/front/front.h"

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

// For the sizes used here the program has at least `lines` lines and at most three more: the count
// is checked only between statement groups, and the longest group, the inline assembly, adds four.
std::string Program(int lines) {
    std::string text;
    int count = 0;
    auto add = [&](const std::string& line) {
        text += line + "\r\n";
        ++count;
    };
    for (int i = 0; i < 50; ++i)
        add("DIM V" + std::to_string(i) + ", A" + std::to_string(i) + "[10] AS LONG");
    add("GLOBAL DATA_3[100] AS LONG");
    add("SUB BUMP(N)");
    add("  V1 = V1 + N");
    add("ENDSUB");
    const char* sections[] = {"INIT:", "EVENT:", "FINISH:"};
    for (int s = 0; s < 3; ++s) {
        add(sections[s]);
        // The limit applies to the running total, declarations included, and not to this section
        // alone. With 1000 lines the sections stop at about 333, 666 and 1000, so INIT, which
        // follows 54 lines of declarations, gets the fewest statements.
        for (int i = 0; count < lines * (s + 1) / 3; ++i) {
            switch (i % 5) {
            case 0:
                add("  V2 = V3 + " + std::to_string(i) + " : V4 = V2");
                break;
            case 1:
                add("  IF (V2 > " + std::to_string(i) + ") THEN V5 = 1");
                break;
            case 2:
                add("  BUMP " + std::to_string(i));
                break;
            case 3:
                add("  ASM{");
                add("    LDC " + std::to_string(i % 1000));
                add("    STREG ALTWAIT_TIMER_DELAY");
                add("  }END_ASM");
                break;
            // `i` restarts at 0 in each section, so the section number keeps the label names
            // apart: L0_4, L1_4 and L2_4.
            default:
                // A jump forward to a label of its own: every GOTO has its target.
                add("  GOTO L" + std::to_string(s) + "_" + std::to_string(i) + " ' a comment");
                add("  LABEL L" + std::to_string(s) + "_" + std::to_string(i));
            }
        }
    }
    return text;
}

void BM_MiboFrontEnd(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-mibo-front-bench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so `dir` can only be taken from `pattern` after this
    // call.
    if (!mkdtemp(pattern.data())) std::abort();
    const std::filesystem::path dir = pattern;
    port::WriteFileBytes(dir / "p.BAS", Program(lines));
    BuildRequest request;
    request.processorCode = 0x9001;
    request.sourcePath = (dir / "p.BAS").string();
    request.basePath = (dir / "p").string();
    for (auto _ : state) {
        CompileSource_mibo(BuildContext{request});
        // Only the compile is timed. The resets still have to run before the next pass, which
        // would otherwise start with the state this one left behind.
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

} // namespace

BENCHMARK(BM_MiboFrontEnd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
