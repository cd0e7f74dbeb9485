// Transputer assembler, jumps and back end over generated listings of 10k,
// 100k and 1M lines: lines per second, and the time must grow linearly.
#include "asm/asm_state.h"
#include "image/back_end.h"
#include "state.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Loops with forward exits, nested backward jumps, array operands and calls.
std::vector<std::string> Listing(int lines) {
    std::vector<std::string> out = {"ILNNWTIME",    "ILNGLOBALHEAP", "ILNLOCALHEAP",
                                    "ILNALTERHEAP", "ILNI",          "ILAX[99]"};
    for (int block = 0; static_cast<int>(out.size()) < lines; ++block) {
        const std::string n = std::to_string(block);
        for (const std::string& line :
             {"MALOOP" + n, std::string("ldl ILNI"), std::string("eqc 10"), "cj MAEND" + n,
              std::string("ldl ILAX[I]"), std::string("adc 12345"), std::string("stl ILAX[3]"),
              std::string("call 2"), "j MALOOP" + n, "MAEND" + n, std::string("ldc -101")})
            out.push_back(line);
    }
    out.resize(static_cast<size_t>(lines));
    return out;
}

void BM_AssembleAndResolve(benchmark::State& state) {
    const std::vector<std::string> listing = Listing(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        transputer::ResetTransputerState();
        transputer::g_AsmLines = listing;
        transputer::g_VariableMap["I"] = "ILNI";
        state.ResumeTiming();
        int counter = 0;
        benchmark::DoNotOptimize(transputer::AssembleListing(800, counter));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AssembleAndResolve)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One long nest of forward jumps to one label: every jump contains all later ones.
void BM_NestedJumps(benchmark::State& state) {
    std::vector<std::string> listing;
    for (int64_t k = 0; k < state.range(0) / 2; ++k) {
        listing.push_back("j MAEND");
        listing.push_back("ldc 1");
    }
    listing.push_back("MAEND");
    for (auto _ : state) {
        state.PauseTiming();
        transputer::ResetTransputerState();
        transputer::g_AsmLines = listing;
        state.ResumeTiming();
        int counter = 0;
        benchmark::DoNotOptimize(transputer::AssembleListing(800, counter));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NestedJumps)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
