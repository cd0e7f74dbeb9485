// TigerSHARC assembler: lines per second over programs of three sizes, a mix
// of the encoder families with labels and jumps.
#include "asm/line.h"
#include "asm/registry.h"
#include "state.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Program(int blocks) {
    std::vector<std::string> lines;
    for (int i = 0; i < blocks; ++i) {
        std::string label = "L" + std::to_string(i);
        g_AsmState_tiger.LabelAddressMap[label] = "";
        lines.push_back(label + ":");
        lines.push_back("XR5=R3+R4;J1 = J2 + 4;K0 = 12345678;;");
        lines.push_back("XFR5=R3*R4;[J0+=1]=XR5;;");
        lines.push_back("XR5 = LSHIFT R2 BY 1C;XR1:0=XR2*XR3;;");
        lines.push_back("IF NXAEQ, JUMP " + label + " (NP);;");
    }
    return lines;
}

void BM_AssembleLines(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ResetAsmState_tiger();
        RegisterMnemonics_tiger(0);
        std::vector<std::string> lines = Program(blocks);
        std::vector<uint32_t> code;
        code.reserve(static_cast<size_t>(blocks) * 9);
        state.ResumeTiming();
        for (const auto& line : lines)
            AssembleLine_tiger(line, code);
        benchmark::DoNotOptimize(code.data());
    }
    state.SetItemsProcessed(state.iterations() * blocks * 5);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * blocks * 5, benchmark::Counter::kIsRate);
    ResetAsmState_tiger();
}

} // namespace

// About 1 000, 10 000 and 60 000 lines (the largest some 108 000 code words).
BENCHMARK(BM_AssembleLines)->Arg(200)->Arg(2000)->Arg(12000)->Unit(benchmark::kMillisecond);
