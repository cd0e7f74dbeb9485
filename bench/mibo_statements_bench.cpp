// The Mibo statement walk over programs of N IF/FOR/SELECT CASE blocks, in
// a row and nested: statements per second, which must stay flat as N grows
// (every IF a side buffer, every block labels, jumps and a jump table).
#include <benchmark/benchmark.h>

#include "mibo_bench_compile.h"

#include "mibo/front/front.h"

#include <memory>
#include <string>
#include <vector>

namespace {

struct Program {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    void Select() {
        for (const char* line : {"SELECTCASE X", "CASE 0", "Y = Y + 1", "CASE 1, 2", "Y = Y - 1", "CCASE 3",
                                 "Y = X", "CASEELSE", "Y = 0", "ENDSELECT"})
            Add(line);
    }
};

// Each block an IF holding a FOR holding a SELECT CASE, with DO/UNTIL in
// its ELSE.
Program InARow(int blocks) {
    Program p;
    for (int b = 0; b < blocks; ++b) {
        p.Add("IF (X > " + std::to_string(b % 100) + ") THEN");
        p.Add("FOR I = 1 TO 10");
        p.Select();
        p.Add("NEXT");
        p.Add("ELSE");
        p.Add("DO");
        p.Add("X = X + 1");
        p.Add("UNTIL (X > 5)");
        p.Add("ENDIF");
    }
    return p;
}

// IFs and FORs nested `depth` deep, a SELECT CASE at every tenth level.
Program Nested(int depth) {
    Program p;
    for (int d = 0; d < depth; ++d) {
        p.Add(d % 2 ? "FOR I = 1 TO 3" : "IF (X > Y) THEN");
        if (d % 10 == 0) p.Select();
    }
    for (int d = depth - 1; d >= 0; --d)
        p.Add(d % 2 ? "NEXT" : "ENDIF");
    return p;
}

void Walk(benchmark::State& state, const Program& program) {
    for (auto _ : state) {
        state.PauseTiming();
        LineArray_mibo out;
        StartMiboCompile(out, {"X", "Y"});
        g_CurrentSection_mibo = 3;
        g_VariableMap_mibo["I"] = "@ILN@2@I";
        RegisterStatementKeywords_mibo(0x9001);
        std::vector<std::string> lines = program.lines;
        std::vector<int32_t> numbers(lines.size(), 1), files(lines.size(), 0);
        state.ResumeTiming();
        CompileStatementLines_mibo(BuildContext{}, lines, numbers, files);
        if (g_CurrentSideBuffer >= 0) g_InstructionStack->SelectOutputBuffer(-1);
        g_InstructionStack->FlushInstructions();
        benchmark::DoNotOptimize(out.size());
    }
    state.SetComplexityN(state.range(0));
    state.counters["statements"] = benchmark::Counter(static_cast<double>(program.lines.size()),
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MiboBlocksInARow(benchmark::State& state) {
    Walk(state, InARow(static_cast<int>(state.range(0))));
}
void BM_MiboBlocksNested(benchmark::State& state) {
    Walk(state, Nested(static_cast<int>(state.range(0))));
}

} // namespace

BENCHMARK(BM_MiboBlocksInARow)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_MiboBlocksNested)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
