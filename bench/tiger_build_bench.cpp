// TigerSHARC back end: lines per second from process text to the image file,
// at three sizes up to near the 249996-word limit, with the assembler alone
// beside it.
#include "asm/line.h"
#include "asm/registry.h"
#include "front/front.h"
#include "front/front_state.h"
#include "image/back_end.h"
#include "regs/regs_state.h"
#include "state.h"
#include "stmt/assignment.h"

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

// Assignments and expressions of every kind the generators make: sums with
// a group, products, divisions by a constant and by a variable, float
// arithmetic, conversions, array and parameter stores.
std::vector<std::string> AssignmentLines(int count) {
    static const char* const kForms[] = {"I%a = I%b + I%c * 3 - (I%d - 1)",
                                         "F%a = F%b / F%c + 2.5",
                                         "I%a = I%b / 7",
                                         "I%a = F%b",
                                         "ARR[I%a] = I%b & 255",
                                         "PAR[%n] = I%c",
                                         "FPAR[I%a] = F%b * F%c",
                                         "F%a = I%b ^ 2"};
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string line = kForms[i % 8];
        const auto put = [&](const char* key, int value) {
            for (size_t at; (at = line.find(key)) != std::string::npos;)
                line.replace(at, 2, std::to_string(value));
        };
        put("%a", i % 8);
        put("%b", (i / 8) % 8);
        put("%c", (i / 3) % 8);
        put("%d", (i / 5) % 8);
        put("%n", i % 100 + 1);
        lines.push_back(line);
    }
    return lines;
}

void BM_AssignmentLines(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::string> lines = AssignmentLines(count);
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetCompilerState_tiger();
        for (int i = 0; i < 8; ++i) {
            const std::string n = std::to_string(i);
            g_VariableMap_tiger["I" + n] = "@ILN@2@I" + n;
            g_VariableMap_tiger["F" + n] = "@FLN@2@F" + n;
        }
        g_VariableMap_tiger["ARR"] = "@ILA@2@ARR";
        g_VariableMap_tiger["PAR"] = "@IGA@2@PAR";
        g_VariableMap_tiger["FPAR"] = "@FGA@2@FPAR";
        g_ArrayDimensions_tiger["@ILA@2@ARR"] = "10";
        InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
        g_TigerRegisterAllocator->ReserveSystemRegisters();
        Cgleicht_tiger assignment(0x6000);
        std::string code;
        code.reserve(static_cast<size_t>(count) * 400);
        state.ResumeTiming();
        for (const std::string& line : lines) {
            ArgumentList_tiger arguments;
            code += assignment.EvaluateArguments(line, arguments);
            code += assignment.Generate(line, arguments);
        }
        bytes = code.size();
        benchmark::DoNotOptimize(code.data());
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
    state.counters["code bytes"] = static_cast<double>(bytes);
    ResetCompilerState_tiger();
}

} // namespace

// 1,000, 10,000 and 100,000 assignment lines.
BENCHMARK(BM_AssignmentLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// About 1,500, 15,000 and 120,000 lines; the largest some 240,000 code words.
BENCHMARK(BM_BackEnd)->Arg(300)->Arg(3000)->Arg(24000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssemblerAlone)->Arg(300)->Arg(3000)->Arg(24000)->Unit(benchmark::kMillisecond);
