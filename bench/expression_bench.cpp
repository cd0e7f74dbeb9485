// The SHARC expression compiler on a generated process of many assignments
// with nested expressions: the time per assignment must stay flat as the
// process grows (linear growth overall).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "build_settings.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/expression.h"
#include "sharc/front/front_state.h"
#include "text_utils.h"

namespace {

const char* const kExpressions[] = {
    "(A+B*3)/(C-2)+X^2-(A*(B+C))", "A*B+C*X-(A-B)*(C+7)/5", "((A+1)*(B+2)*(C+3))&0FFH|X%3", "F*2.5+(A-B)/C",
    "X^3+A*-B-(C/7)*(A+B*C)",
};

void DeclareVariables() {
    g_VariableMap.clear();
    g_VariableMap["A"] = "@IGN@LD@A";
    g_VariableMap["B"] = "@IGN@LD@B";
    g_VariableMap["C"] = "@ILN@LDC";
    g_VariableMap["X"] = "@ILN@EDX";
    g_VariableMap["F"] = "@KGN@LD@F";
}

// Compiles `assignments` right-hand sides the way the statement walker does:
// one statement after another, temporaries reused, all code in one buffer.
size_t CompileProcess(int assignments) {
    ResetRegisterPool_adsp();
    g_ExprState_adsp = ExprState_adsp{};
    DeclareVariables();
    g_InternalLabelCounter = 0;
    g_ExprState_adsp.debugMode = 0;
    g_HighPriorityProcess = 1;
    std::string code;
    code.reserve(static_cast<size_t>(assignments) * 400);
    for (int i = 0; i < assignments; ++i) {
        g_IntTempsInUse_adsp = g_FloatTempsInUse_adsp = g_DoubleTempsInUse_adsp = 0;
        code += CompileIntegerExpression_adsp(kExpressions[i % 5], "R2", 21062);
    }
    return code.size();
}

void BM_ExpressionAssignments(benchmark::State& state) {
    const int assignments = static_cast<int>(state.range(0));
    size_t bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = CompileProcess(assignments));
    state.SetComplexityN(assignments);
    state.counters["code_bytes"] = static_cast<double>(bytes);
    state.counters["per_assignment"] =
        benchmark::Counter(static_cast<double>(assignments),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ExpressionAssignments)
    ->RangeMultiplier(2)
    ->Range(2500, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
