// SHARC assembler speed: generated instruction texts of the kinds the code
// generators write, encoded line by line. Lines per second should not fall
// as the text grows.
#include "asm/assemble_line.h"
#include "asm/compute_encoders.h"
#include "chip_tables.h"
#include "state.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> GeneratedLines(int count) {
    static const char* const kForms[] = {
        "R1 = R2 + R3",
        "R0 = R1 * R2 (SSFR)",
        "BTST R1 BY 3",
        "R4 = DM( 0 , I0 )",
        "DM( 2 , I0 ) = R5",
        "F2 = F3 * F4",
        "IF EQ JUMPR(PC,1A)",
        "R7 = LSHIFT R6 BY R2",
        "COMP( R1 , R0 )",
        "R3 = MAX( R3 , R2 )",
        "NOP",
        "R2 = 0ff",
    };
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        lines.emplace_back(kForms[i % (sizeof kForms / sizeof kForms[0])]);
    return lines;
}

void Assemble(benchmark::State& state) {
    ResetCompilerState_adsp();
    SetHardwareAddresses_adsp(21062);
    RegisterMnemonics_adsp(21062);
    const std::vector<std::string> lines = GeneratedLines(static_cast<int>(state.range(0)));
    uint8_t word[6];
    for (auto _ : state) {
        for (size_t i = 0; i < lines.size(); ++i) {
            AssembleInstruction_adsp(lines[i], static_cast<int>(i), 21062, word);
            benchmark::DoNotOptimize(word);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
    ResetCompilerState_adsp();
}
BENCHMARK(Assemble)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
