// Transputer expressions and conditions of 10, 100 and 1000 terms (nested
// groups, built-in calls, array and DATA indexes): expressions per second,
// and the time per expression must grow linearly with its terms.
#include "transputer/expr/condition.h"
#include "transputer/expr/expression.h"
#include "transputer/front/registry.h"
#include "transputer/front/system_variables.h"
#include "transputer/state.h"

#include "build_settings.h"
#include "text_utils.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A built-in whose code is one load.
class Builtin : public transputer::Cftocken {
public:
    Builtin() : Cftocken("ABS", 1, 3, 800) {}
    std::string Generate(const std::string&) override { return "ldl ILNA\n"; }
};

// `terms` operands joined by every INTEGER operator; every fourth term a
// group, a built-in call, an array or a DATA element.
std::string Expression(int terms) {
    static const char* const kOperands[] = {"A", "(B*C-1)", "ABS(A)", "X[I+1]", "DATA[1][I]", "12", "B", "C"};
    static const char* const kOperators[] = {"+", "*", "-", "/", "&", "|", "%"};
    std::string text = "A";
    for (int i = 1; i < terms; ++i) {
        text += kOperators[i % 7];
        text += kOperands[i % 8];
    }
    return text;
}

// Parts of the same size joined by AND and OR, grouped to the right.
std::string Condition(int terms) {
    const int parts = terms / 10 < 2 ? 2 : terms / 10;
    std::string text;
    for (int p = 0; p < parts - 1; ++p)
        text += "(" + Expression(10) + (p % 2 ? ">" : "=") + "B)" + (p % 2 ? "|" : "&") + "(";
    text += Expression(10) + "<C";
    text.append(static_cast<size_t>(parts - 1), ')');
    return text;
}

// Fresh symbols outside the timing.
void Prepare(benchmark::State& state) {
    state.PauseTiming();
    transputer::ResetTransputerState();
    ResetBuildCounters();
    transputer::DefineSystemVariables(1);
    transputer::g_VariableMap.insert({{"A", "ILNA"},
                                      {"B", "ILNB"},
                                      {"C", "ILNC"},
                                      {"I", "ILNI"},
                                      {"X", "ILAX"},
                                      {"DATA[1]", "IGDDATA[1]"}});
    transputer::g_FunctionMap["ABS"] = std::make_unique<Builtin>();
    state.ResumeTiming();
}

void BM_CompileIntegerExpression(benchmark::State& state) {
    const std::string text = Expression(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Prepare(state);
        benchmark::DoNotOptimize(transputer::CompileIntegerExpression(text, 800));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["terms/s"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileIntegerExpression)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CompileCondition(benchmark::State& state) {
    const std::string text = Condition(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Prepare(state);
        benchmark::DoNotOptimize(transputer::CompileCondition(text, 800));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["terms/s"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileCondition)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
