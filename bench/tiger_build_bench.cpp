// TigerSHARC back end: lines per second from process text to the image file,
// at three sizes up to near the 249996-word limit, with the assembler alone
// beside it.
#include "asm/line.h"
#include "asm/registry.h"
#include "front/front.h"
#include "image/back_end.h"
#include "regs/regs_state.h"
#include "state.h"
#include "stmt/bus.h"
#include "text_utils.h"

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

// The code of `blocks` bus transfers (a run-time fast read, a copy from
// external memory and a fast write, about 150 lines together) in the frame
// of a process; `lines` receives their number.
std::vector<std::string> BusProcess(int blocks, long& lines) {
    ResetCompilerState_tiger();
    InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
    g_TigerRegisterAllocator->ReserveSystemRegisters();
    const std::string a = AllocRegisterIn_tiger(1, 1, 100), b = AllocRegisterIn_tiger(1, 1, 100);
    std::vector<std::string> t = {"NOP;;\n", ".C_ALLIGN(4);;\n", "@INITHIGH:\n",
                                  "NOP;;\n", ".C_ALLIGN(4);;\n", "@EVENTPOINTER:\n"};
    lines = 0;
    for (int i = 0; i < blocks; ++i) {
        const std::string end = NewInternalJumpLabel(), last = NewInternalJumpLabel();
        std::string text =
            EmitFastBusReadLoop_tiger("K5", a, b, 1, 0, "K16", end, last, kFastBusWindow_tiger);
        text += EmitMemcpyPassCopy_tiger(1, "K5", a, b, 0, 0, "J16", "K16", end, last, 0, 0);
        text += EmitFastBusWriteBlocks_tiger(2, "K5", a, b, "J16", end, last, 0, 0, "032300000");
        text += last + ":\n" + end + ":\n";
        for (size_t p = 0, q; (q = text.find('\n', p)) != std::string::npos; p = q + 1, ++lines)
            t.push_back(text.substr(p, q - p + 1));
    }
    for (const char* l : {".C_ALLIGN(4);;\n", "@FINISHPOINTER:\n", "NOP;;\n", "@SAVECONTEXTPOINTER:\n",
                          "NOP;;\n", "@RESTORECONTEXTPOINTER:\n", "NOP;;\n"})
        t.push_back(l);
    return t;
}

// Bus statement code from the emitters through the back end to the image.
void BM_BusStatements(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    const std::string base = (std::filesystem::temp_directory_path() / "tiger_bus_bench").string();
    long lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetAsmState_tiger();
        state.ResumeTiming();
        std::vector<std::string> text = BusProcess(blocks, lines);
        TigerBackEndArgs args;
        args.baseName = base;
        RunBackEnd_tiger(text, args);
    }
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(lines), benchmark::Counter::kIsRate);
    ResetCompilerState_tiger();
    ResetAsmState_tiger();
}

} // namespace

// About 1,500, 15,000 and 120,000 lines; the largest some 240,000 code words.
BENCHMARK(BM_BackEnd)->Arg(300)->Arg(3000)->Arg(24000)->Unit(benchmark::kMillisecond);
// About 1,500, 15,000 and 120,000 lines of bus statement code.
BENCHMARK(BM_BusStatements)->Arg(10)->Arg(100)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssemblerAlone)->Arg(300)->Arg(3000)->Arg(24000)->Unit(benchmark::kMillisecond);
