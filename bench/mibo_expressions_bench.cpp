// The Mibo expression compiler on growing same-level chains (A+B+...) and
// growing nesting ((((A+B)+B)+B)...), and built-in calls nested in their own
// arguments (ABSI(ABSI(A+B)+B)...): expressions per second, and the time per
// operator must stay flat (linear growth overall).
#include <benchmark/benchmark.h>

#include "mibo_bench_compile.h"

#include "mibo/expr/expression.h"

#include <memory>
#include <string>

namespace {

std::string Chain(int operands) {
    std::string text = "A";
    for (int i = 1; i < operands; ++i)
        text += i % 2 ? "+B" : "-C";
    return text;
}

std::string Nesting(int depth) {
    std::string text = "A";
    for (int i = 0; i < depth; ++i)
        text = "(" + text + "+B)";
    return text + "*C";
}

std::string CallNesting(int depth) {
    std::string text = "A";
    for (int i = 0; i < depth; ++i)
        text = "ABSI(" + text + "+B)";
    return text + "*C";
}

void Compile(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        LineArray_mibo out;
        StartMiboCompile(out, {"A", "B", "C"});
        CompileIntegerExpression_mibo(text, 0x9001);
        g_InstructionStack->FlushInstructions();
        benchmark::DoNotOptimize(out.size());
    }
    state.SetComplexityN(state.range(0));
    state.counters["expressions"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MiboChain(benchmark::State& state) {
    Compile(state, Chain(static_cast<int>(state.range(0))));
}
void BM_MiboNesting(benchmark::State& state) {
    Compile(state, Nesting(static_cast<int>(state.range(0))));
}

// Each level's arguments are cut from the one blank-free text of the whole
// expression: a level that searched its arguments' text again would make
// the time per call grow with the depth (at 1024 levels about 7 KB a level).
void BM_MiboCallNesting(benchmark::State& state) {
    Compile(state, CallNesting(static_cast<int>(state.range(0))));
}

} // namespace

BENCHMARK(BM_MiboChain)->RangeMultiplier(4)->Range(16, 1024)->Complexity(benchmark::oN);
BENCHMARK(BM_MiboNesting)->RangeMultiplier(4)->Range(16, 1024)->Complexity(benchmark::oN);
BENCHMARK(BM_MiboCallNesting)->RangeMultiplier(4)->Range(16, 1024)->Complexity(benchmark::oN);
