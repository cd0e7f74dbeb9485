// TigerSHARC back end: lines per second from process text to the image file,
// at three sizes up to near the 249996-word limit, with the assembler alone
// beside it; and the front end over built-in calls and device statements.
#include "tiger_front_run.h"

#include "asm/line.h"
#include "asm/registry.h"
#include "image/back_end.h"
#include "state.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kLinesPerBlock = 5;

// Some 9 code words per block.
std::vector<std::string> Process(int blocks) {
    std::vector<std::string> t = {"NOP;;\n", ".C_ALLIGN(4);;\n", "@INITHIGH:\n",
                                  "NOP;;\n", ".C_ALLIGN(4);;\n", "@EVENTPOINTER:\n"};
    t.reserve(t.size() + static_cast<size_t>(blocks) * kLinesPerBlock + 8);
    for (int i = 0; i < blocks; ++i) {
        std::string label = "L" + std::to_string(i);
        t.push_back(label + ":\n");
        t.push_back("XR5=R3+R4;J1 = J2 + 4;K0 = 12345678;;\n");
        t.push_back("XFR5=R3*R4;[J0+=1]=XR5;;\n");
        t.push_back("XR5 = LSHIFT R2 BY 1C;XR1:0=XR2*XR3;;\n");
        // Every other branch is quad-aligned: NOP words go in front of it.
        t.push_back("IF NXAEQ, JUMP " + label + (i % 2 ? ";;\n" : " (NP);;\n"));
    }
    for (const char* l : {".C_ALLIGN(4);;\n", "@FINISHPOINTER:\n", "NOP;;\n", "@SAVECONTEXTPOINTER:\n",
                          "NOP;;\n", "@RESTORECONTEXTPOINTER:\n", "NOP;;\n"})
        t.push_back(l);
    return t;
}

void Rate(benchmark::State& state, int blocks) {
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * blocks * kLinesPerBlock, benchmark::Counter::kIsRate);
}

void BM_BackEnd(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    const std::string base = (std::filesystem::temp_directory_path() / "tiger_build_bench").string();
    for (auto _ : state) {
        state.PauseTiming();
        ResetAsmState_tiger();
        std::vector<std::string> text = Process(blocks);
        TigerBackEndArgs args;
        args.baseName = base;
        state.ResumeTiming();
        RunBackEnd_tiger(text, args);
    }
    Rate(state, blocks);
    ResetAsmState_tiger();
}

void BM_AssemblerAlone(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ResetAsmState_tiger();
        RegisterMnemonics_tiger(0);
        std::vector<std::string> lines;
        for (auto& l : Process(blocks)) {
            l.pop_back();
            if (l.back() == ':') g_AsmState_tiger.LabelAddressMap[l.substr(0, l.size() - 1)] = "";
            lines.push_back(std::move(l));
        }
        std::vector<uint32_t> code;
        state.ResumeTiming();
        for (const auto& line : lines)
            AssembleLine_tiger(line, code);
        benchmark::DoNotOptimize(code.data());
    }
    Rate(state, blocks);
    ResetAsmState_tiger();
}

// `groups` repetitions of every built-in inside expressions and every device
// statement in the EVENT of a low-priority process.
std::string BuiltinProcess(int groups, int& lines) {
    static const char* const kGroup[] = {
        "X = PEEK(100H) + PEEK(X + 4) + ABSI(Y) + NOT(Y)",
        "F = ABS(G) + SQRT(G) + SIN(G) + EXP(G) + ARCTAN(G)",
        "X = SHIFT_LEFT(Y, 3) + SHIFT_RIGHT(Y, N) + READTIMER()",
        "X = FIFO_FULL(1) + FIFO_EMPTY(N) + CAST_FLOATTOLONG(F) + NWTIME",
        "POKE 20000000H, X",
        "POKE_FAST_BUS X + 1, Y",
        "FIFO_CLEAR 1",
        "FIFO_CLEAR N",
        "NOPS 5",
        "CPU_SLEEP N",
        "BUS_SLEEP 6",
        "P1_SLEEP N",
        "P2_SLEEP 300",
    };
    std::string text =
        "DIM X, Y, N AS LONG\nDIM F, G AS FLOAT\nGLOBAL DATA[1][100] AS LONG AS FIFO\nEVENT:\n";
    lines = 4;
    for (int i = 0; i < groups; ++i)
        for (const char* line : kGroup) {
            text += line;
            text += "\n";
            ++lines;
        }
    return text;
}

void BM_BuiltinsAndDeviceStatements(benchmark::State& state) {
    int lines = 0;
    const std::string source = BuiltinProcess(static_cast<int>(state.range(0)), lines);
    RunTigerFrontEnd(state, "tarvo_tiger_builtin_bench", source, lines, 0);
}

} // namespace

// About 1,500, 15,000 and 120,000 lines; the largest some 240,000 code words.
BENCHMARK(BM_BackEnd)->Arg(300)->Arg(3000)->Arg(24000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssemblerAlone)->Arg(300)->Arg(3000)->Arg(24000)->Unit(benchmark::kMillisecond);
// About 1 300, 13 000 and 52 000 source lines.
BENCHMARK(BM_BuiltinsAndDeviceStatements)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
