// SHARC built-ins nested in their own arguments: NOT(NOT(...(A))) at nesting
// depths 1 to 16, 24 and 32, SHIFT_LEFT(SHIFT_LEFT(...(A),1),1) and the count
// nested, SHIFT_RIGHT(1,SHIFT_RIGHT(1,...(A))), at depths 1 to 16, and
// ABSI(ABSI(... + B) + B) seven deep; the float forms SIN(SIN(...(F))),
// SQRT(SQRT(... + 1.0) + 1.0) and COS(COS(...) - F). Each level compiles its
// argument once, and the dry runs and constant tests of the levels below once
// each: the time grows with the depth, not with a power of it.
#include <benchmark/benchmark.h>

#include <string>

#include "build_settings.h"
#include "sharc/chip/chip_tables.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/expression.h"
#include "sharc/front/front.h"
#include "sharc/front/front_state.h"
#include "sharc/state.h"

namespace {

std::string Nested(const std::string& open, const std::string& close, int depth, const char* leaf = "A") {
    std::string text = leaf;
    for (int k = 0; k < depth; ++k)
        text = open + text + close;
    return text;
}

void Prepare() {
    ResetSharcTarget();
    RegisterStatementKeywords_adsp(21062);
    g_VariableMap["A"] = "@IGN@LD@A";
    g_VariableMap["B"] = "@IGN@LD@B";
    g_VariableMap["F"] = "@KGN@LD@F";
    g_ExprState_adsp.debugMode = 0;
}

// The compile of `expression` into R2, or into F2 as a FLOAT.
void Run(benchmark::State& state, const std::string& expression, bool asFloat = false) {
    Prepare();
    for (auto _ : state) {
        benchmark::DoNotOptimize(asFloat ? CompileFloatExpression_adsp(expression, "F2", 21062)
                                         : CompileIntegerExpression_adsp(expression, "R2", 21062));
        ResetTempCounters_adsp();
    }
    ReleaseKeywordRegistries_adsp();
    state.SetComplexityN(state.range(0));
}

void BM_NestedSin(benchmark::State& state) {
    Run(state, Nested("SIN(", ")", static_cast<int>(state.range(0)), "F"), true);
}
void BM_NestedSqrtSum(benchmark::State& state) {
    Run(state, Nested("SQRT(", "+1.0)", static_cast<int>(state.range(0)), "F"), true);
}
void BM_NestedCosDifference(benchmark::State& state) {
    Run(state, Nested("COS(", "-F)", static_cast<int>(state.range(0)), "F"), true);
}

void BM_NestedNot(benchmark::State& state) {
    Run(state, Nested("NOT(", ")", static_cast<int>(state.range(0))));
}
void BM_NestedShiftLeft(benchmark::State& state) {
    Run(state, Nested("SHIFT_LEFT(", ",1)", static_cast<int>(state.range(0))));
}
void BM_NestedShiftCount(benchmark::State& state) {
    Run(state, Nested("SHIFT_RIGHT(1,", ")", static_cast<int>(state.range(0))));
}
void BM_NestedAbsiSum(benchmark::State& state) {
    Run(state, Nested("ABSI(", "+B)", static_cast<int>(state.range(0))));
}

} // namespace

BENCHMARK(BM_NestedNot)->DenseRange(1, 16)->Arg(24)->Arg(32)->Complexity();
BENCHMARK(BM_NestedShiftLeft)->DenseRange(1, 16)->Complexity();
BENCHMARK(BM_NestedShiftCount)->DenseRange(1, 16)->Complexity();
BENCHMARK(BM_NestedAbsiSum)->DenseRange(1, 7)->Complexity();
BENCHMARK(BM_NestedSin)->DenseRange(1, 14)->Complexity();
BENCHMARK(BM_NestedSqrtSum)->DenseRange(1, 10)->Complexity();
BENCHMARK(BM_NestedCosDifference)->DenseRange(1, 12)->Complexity();

BENCHMARK_MAIN();
