// Transputer assembler, jumps and optimiser over generated listings of 10k,
// 100k and 1M lines, and the whole back end up to the largest image: lines
// per second, and the time must grow linearly.
#include "transputer/asm/asm_state.h"
#include "transputer/image/back_end.h"
#include "transputer/opt/optimizer.h"
#include "transputer/state.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Loops with forward exits, nested backward jumps, array operands and calls.
std::vector<std::string> Listing(int lines) {
    std::vector<std::string> out = {"ILNNWTIME",    "ILNGLOBALHEAP", "ILNLOCALHEAP",
                                    "ILNALTERHEAP", "ILNI",          "ILAX[99]"};
    // Whole blocks only, so that every jump finds its label.
    for (int block = 0; static_cast<int>(out.size()) + 11 <= lines; ++block) {
        const std::string n = std::to_string(block);
        for (const std::string& line :
             {"MALOOP" + n, std::string("ldl ILNI"), std::string("eqc 10"), "cj MAEND" + n,
              std::string("ldl ILAX[I]"), std::string("adc 12345"), std::string("stl ILAX[3]"),
              std::string("call 2"), "j MALOOP" + n, "MAEND" + n, std::string("ldc -101")})
            out.push_back(line);
    }
    out.resize(static_cast<size_t>(lines), "rev");
    return out;
}

// Fresh state with the listing, outside the timing.
void Prepare(benchmark::State& state, const std::vector<std::string>& listing) {
    state.PauseTiming();
    transputer::ResetTransputerState();
    transputer::g_AsmLines = listing;
    transputer::g_VariableMap["I"] = "ILNI";
    state.ResumeTiming();
}

void ReportLines(benchmark::State& state) {
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                                                   benchmark::Counter::kIsRate);
}

// Line pass and jump resolution over `listing`.
void Assemble(benchmark::State& state, const std::vector<std::string>& listing) {
    for (auto _ : state) {
        Prepare(state, listing);
        int counter = 0;
        benchmark::DoNotOptimize(transputer::AssembleListing(BuildContext{}, 800, counter));
    }
    ReportLines(state);
}

void BM_AssembleAndResolve(benchmark::State& state) {
    Assemble(state, Listing(static_cast<int>(state.range(0))));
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
    Assemble(state, listing);
}
BENCHMARK(BM_NestedJumps)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Temporaries stored and loaded back, calculation regions, rev and compares.
std::vector<std::string> OptimiserListing(int lines) {
    const int blocks = lines / 16;
    std::vector<std::string> out = {"PRI_HIGH",     "ILNNWTIME",    "ILNGLOBALHEAP",
                                    "ILNLOCALHEAP", "ILNALTERHEAP", "ILNI"};
    for (int k = 0; k < blocks; ++k)
        out.push_back("ILN@Temp" + std::to_string(k));
    for (int k = 0; static_cast<int>(out.size()) < lines; ++k) {
        const std::string t = "ILN@Temp" + std::to_string(k % (blocks + 1));
        for (const std::string& line :
             {std::string("ldl ILNI"), "stl " + t, "ldl " + t, std::string("stl ILNI"),
              std::string("opt_calc_on"), std::string("ldc 3"), std::string("ldc 4"), std::string("prod"),
              std::string("stl ILNI"), std::string("opt_calc_off"), std::string("ldl ILNI"),
              std::string("ldc 1"), std::string("rev"), std::string("diff"), std::string("eqc 0"),
              std::string("stl ILNI")})
            out.push_back(line);
    }
    out.resize(static_cast<size_t>(lines));
    return out;
}

void BM_Optimise(benchmark::State& state) {
    const std::vector<std::string> listing = OptimiserListing(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Prepare(state, listing);
        transputer::OptimizeAssembly(BuildContext{}, 800);
        benchmark::DoNotOptimize(transputer::g_AsmLines.size());
    }
    ReportLines(state);
}
BENCHMARK(BM_Optimise)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The whole back end: listing to process image (nothing written or loaded).
void BM_BackEnd(benchmark::State& state) {
    const std::vector<std::string> listing = Listing(static_cast<int>(state.range(0)));
    transputer::BackEndArguments args;
    args.processNumber = 3;
    for (auto _ : state) {
        Prepare(state, listing);
        try {
            benchmark::DoNotOptimize(transputer::RunBackEnd(BuildContext{}, args).codeSize);
        } catch (...) {
            state.SkipWithError("the image is over the limit");
            break;
        }
    }
    ReportLines(state);
}
// An image holds at most 500,000 bytes, about 196,000 lines of this listing.
BENCHMARK(BM_BackEnd)->Arg(10000)->Arg(50000)->Arg(190000)->Unit(benchmark::kMillisecond);

} // namespace
