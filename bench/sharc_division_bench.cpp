// SHARC integer division: the device cycles of the sequences the expression
// compiler emits for A / B (a variable divisor) and A / 10 (a constant one),
// per chip and priority, and the time to compile them. The sequences have no
// branch but the interrupt lock's retry, which runs once: every instruction
// is one cycle, so the cycles are the instructions.
#include <benchmark/benchmark.h>

#include <string>

#include "build_settings.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/register_pool.h"
#include "sharc/front/front_state.h"
#include "sharc/state.h"

namespace {

// Instructions of the text: every line but labels and the empty ones.
int Instructions(const std::string& code) {
    int n = 0;
    size_t start = 0;
    for (size_t end; (end = code.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = code.substr(start, end - start);
        const size_t colon = line.find(':');
        if (line.empty() || (colon != std::string::npos && line.find(';', colon) != std::string::npos &&
                             line.find('=') == std::string::npos))
            continue;
        ++n;
    }
    return n;
}

std::string Compile(const char* expression, int processor, int priority) {
    ResetSharcTarget();
    g_VariableMap["A"] = "@IGN@LD@A";
    g_VariableMap["B"] = "@IGN@LD@B";
    g_ExprState_adsp.debugMode = 0;
    g_HighPriorityProcess = priority == 0;
    MarkRegisterInUse_adsp("R2"); // the assignment's value register
    return CompileIntegerExpression_adsp(expression, "R2", processor);
}

// range(0): the chip; range(1): 0 high priority, 1 low; range(2): 1 for a
// variable divisor, 0 for the constant 10.
void BM_IntegerDivision(benchmark::State& state) {
    const int processor = static_cast<int>(state.range(0));
    const int priority = static_cast<int>(state.range(1));
    const char* expression = state.range(2) ? "A/B" : "A/10";
    // The loads of A and B are not the division's (the constant's multiplier is).
    const int cycles = Instructions(Compile(expression, processor, priority)) - (state.range(2) ? 2 : 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(Compile(expression, processor, priority));
    state.counters["cycles"] = cycles;
    state.SetLabel(std::string(state.range(2) ? "A/B" : "A/10") + (priority ? " low" : " high"));
}

} // namespace

BENCHMARK(BM_IntegerDivision)->ArgsProduct({{21062, 21160, 21065}, {0, 1}, {1, 0}});

BENCHMARK_MAIN();
