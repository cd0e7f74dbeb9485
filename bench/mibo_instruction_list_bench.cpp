// The Mibo instruction list at OPT_LEVEL 0, 1 and 2 over 10^3 to 10^5
// instructions of expression-like code (loads, reloads, stores, temporaries,
// wide constants, now and then a label): instructions per second, and the
// time per instruction must stay the same as the count grows. Each run is a
// first build of its program.
#include "mibo/emit/emit_state.h"
#include "mibo/emit/mode_search.h"
#include "mibo/state.h"

#include <benchmark/benchmark.h>

#include <cstdint>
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

// The program as a generator hands it over: a few kinds of instruction over
// and over. Each is kept once and the program is their numbers, so that the
// input of 10^5 instructions is not itself megabytes that crowd the caches.
struct Program {
    std::vector<Instruction> kinds;
    std::vector<uint32_t> order;

    void Add(Instruction i) {
        for (size_t k = 0; k < kinds.size(); ++k)
            if (kinds[k].mnemonic == i.mnemonic && kinds[k].operand == i.operand &&
                kinds[k].isLabel == i.isLabel && kinds[k].keepNop == i.keepNop) {
                order.push_back(static_cast<uint32_t>(k));
                return;
            }
        order.push_back(static_cast<uint32_t>(kinds.size()));
        kinds.push_back(std::move(i));
    }
};

// Statement-shaped code: each keeps at most four values on the stack and
// ends with a store.
Program MakeProgram(int count) {
    std::mt19937 random(46);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const char* const cells[] = {"@IGN@2@A", "@IGN@2@B", "@IGN@2@C", "@IGN@2@D", "@IGN@2@E"};
    const char* const constants[] = {"05", "07fff", "012345", "0fffe0001"};
    Program program;
    program.order.reserve(static_cast<size_t>(count) + 8);
    int depth = 0;
    int labels = 0;
    while (static_cast<int>(program.order.size()) < count) {
        const int kind = pick(0, 9);
        if (kind <= 3 && depth < 4) {
            program.Add({"LDI", cells[pick(0, 4)]});
            ++depth;
        } else if (kind == 4 && depth < 4) {
            program.Add({"LDC", constants[pick(0, 3)]});
            ++depth;
        } else if (kind == 5 && depth >= 2) {
            program.Add({pick(0, 1) ? "ADD" : "PROD", ""});
            --depth;
        } else if (kind == 6 && depth >= 1) {
            program.Add({"ADD", constants[pick(0, 3)]});
        } else if (kind == 7 && depth >= 1) {
            program.Add({"STI", "@ILN@2_1_@@TempInt1", 0, 1});
            program.Add({"LDI", "@ILN@2_1_@@TempInt1"});
        } else if (kind == 8 && depth >= 1) {
            program.Add({"STI", cells[pick(0, 4)]});
            --depth;
        } else if (kind == 9 && depth == 0 && pick(0, 20) == 0) {
            // Labels are each new: appended, not looked for.
            program.order.push_back(static_cast<uint32_t>(program.kinds.size()));
            program.kinds.push_back({"", "MA" + std::to_string(++labels), 1});
        }
    }
    for (; depth > 0; --depth)
        program.Add({"STI", cells[0]});
    return program;
}

void BM_MiboInstructionList(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const Program program = MakeProgram(static_cast<int>(state.range(1)));
    // One output for every run: its memory is the allocator's from the first on.
    LineArray_mibo out;
    out.reserve(program.order.size() * 2);
    for (auto _ : state) {
        // Each run as a first build: the searches' answers of the run before
        // would answer every search of this one.
        ForgetModeSearchAnswers_mibo();
        ResetCompilerState_mibo();
        out.clear();
        CAnweisungStack_mibo list(CAnweisungStack_mibo::SearchDepthForLevel(level));
        list.SetOutput(&out);
        for (const uint32_t k : program.order) {
            const Instruction& i = program.kinds[k];
            list.AddInstruction(i.mnemonic, i.operand, i.isLabel, 0, "", i.keepNop);
        }
        list.FlushInstructions();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(program.order.size()));
}

} // namespace

BENCHMARK(BM_MiboInstructionList)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})
    ->ArgNames({"level", "instructions"})
    ->Unit(benchmark::kMillisecond);
