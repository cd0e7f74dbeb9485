// The Mibo instruction list at OPT_LEVEL 0, 1 and 2 over 10^3 to 10^5
// instructions of expression-like code (loads, reloads, stores, temporaries,
// wide constants, now and then a label): instructions per second, and the
// time per instruction must stay the same as the count grows.
#include "mibo/emit/emit_state.h"
#include "mibo/state.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Instruction {
    std::string mnemonic;
    std::string operand;
    int isLabel = 0;
    int keepNop = 0;
};

// Statement-shaped code: each keeps at most four values on the stack and
// ends with a store.
std::vector<Instruction> Program(int count) {
    std::mt19937 random(46);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const char* const cells[] = {"@IGN@2@A", "@IGN@2@B", "@IGN@2@C", "@IGN@2@D", "@IGN@2@E"};
    const char* const constants[] = {"05", "07fff", "012345", "0fffe0001"};
    std::vector<Instruction> program;
    program.reserve(count + 8);
    int depth = 0;
    int labels = 0;
    while (static_cast<int>(program.size()) < count) {
        const int kind = pick(0, 9);
        if (kind <= 3 && depth < 4) {
            program.push_back({"LDI", cells[pick(0, 4)]});
            ++depth;
        } else if (kind == 4 && depth < 4) {
            program.push_back({"LDC", constants[pick(0, 3)]});
            ++depth;
        } else if (kind == 5 && depth >= 2) {
            program.push_back({pick(0, 1) ? "ADD" : "PROD", ""});
            --depth;
        } else if (kind == 6 && depth >= 1) {
            program.push_back({"ADD", constants[pick(0, 3)]});
        } else if (kind == 7 && depth >= 1) {
            program.push_back({"STI", "@ILN@2_1_@@TempInt1", 0, 1});
            program.push_back({"LDI", "@ILN@2_1_@@TempInt1"});
        } else if (kind == 8 && depth >= 1) {
            program.push_back({"STI", cells[pick(0, 4)]});
            --depth;
        } else if (kind == 9 && depth == 0 && pick(0, 20) == 0) {
            program.push_back({"", "MA" + std::to_string(++labels), 1});
        }
    }
    for (; depth > 0; --depth)
        program.push_back({"STI", cells[0]});
    return program;
}

void BM_MiboInstructionList(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const std::vector<Instruction> program = Program(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        ResetCompilerState_mibo();
        LineArray_mibo out;
        out.reserve(program.size() * 2);
        CAnweisungStack_mibo list(CAnweisungStack_mibo::SearchDepthForLevel(level));
        list.SetOutput(&out);
        for (const Instruction& i : program)
            list.AddInstruction(i.mnemonic, i.operand, i.isLabel, 0, "", i.keepNop);
        list.FlushInstructions();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(program.size()));
}

} // namespace

BENCHMARK(BM_MiboInstructionList)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})
    ->ArgNames({"level", "instructions"})
    ->Unit(benchmark::kMillisecond);
