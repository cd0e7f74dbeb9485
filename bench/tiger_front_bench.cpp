// TigerSHARC front end: lines per second over generated processes of three
// sizes (declarations, inline assembly blocks, all four sections).
#include "tiger_front_run.h"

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
    int lines = 0;
    const std::string source = Process(static_cast<int>(state.range(0)), lines);
    RunTigerFrontEnd(state, "tarvo_tiger_bench", source, lines, 1);
}

} // namespace

// About 5 000, 50 000 and 500 000 source lines.
BENCHMARK(BM_TigerFrontEnd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
