// TigerSHARC assembler: lines per second over programs of three sizes, a mix
// of the encoder families with labels and jumps.
//
// The same program as a file (asm_file.h); --assemble resolves its jumps too.
#include "asm_file.h"
#include "compile_error.h"
#include "text_utils.h"
#include "tiger/asm/asm_state.h"
#include "tiger/asm/line.h"
#include "tiger/asm/registry.h"
#include "tiger/back/jumps.h"
#include "tiger/state.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One block of five lines: a label, three instruction lines of the ALU,
// IALU, multiplier, shifter and load/store encoders, and a jump back.
void AppendBlock(std::vector<std::string>& lines, int i) {
    std::string label = "L" + std::to_string(i);
    lines.push_back(label + ":");
    lines.push_back("XR5=R3+R4;J1 = J2 + 4;K0 = 12345678;;");
    lines.push_back("XFR5=R3*R4;[J0+=1]=XR5;;");
    lines.push_back("XR5 = LSHIFT R2 BY 1C;XR1:0=XR2*XR3;;");
    lines.push_back("IF NXAEQ, JUMP " + label + " (NP);;");
}

constexpr int kBlockLines = 5;

std::vector<std::string> Program(int blocks) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(blocks) * kBlockLines);
    for (int i = 0; i < blocks; ++i) {
        g_AsmState_tiger.LabelAddressMap["L" + std::to_string(i)] = "";
        AppendBlock(lines, i);
    }
    return lines;
}

void BM_AssembleLines(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ResetAsmState_tiger();
        RegisterMnemonics_tiger(0);
        std::vector<std::string> lines = Program(blocks);
        std::vector<uint32_t> code;
        code.reserve(static_cast<size_t>(blocks) * 9);
        state.ResumeTiming();
        for (const auto& line : lines)
            AssembleLine_tiger(line, code);
        benchmark::DoNotOptimize(code.data());
    }
    state.SetItemsProcessed(state.iterations() * blocks * kBlockLines);
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * blocks * kBlockLines, benchmark::Counter::kIsRate);
    ResetAsmState_tiger();
}

int WriteProgram(long count, const char* file) {
    return asm_file::WriteProgram({}, AppendBlock, count, file);
}

// As the back end does: label lines are entered first, every line is trimmed
// and assembled, then the jumps are settled.
int AssembleFile(const char* file, const char* outFile) {
    asm_file::MappedFile mapped(file);
    if (!asm_file::Map(mapped, file)) return 1;
    auto eachLine = [source = mapped.text](auto&& take) { return asm_file::EachLine(source, take); };
    ResetAsmState_tiger();
    RegisterMnemonics_tiger(0);
    // The labels gathered first, so that the table is sized once.
    std::vector<std::string_view> labels;
    const size_t count = eachLine([&labels](std::string_view line, size_t) {
        size_t colon = line.find(':');
        if (line.find(';') == std::string_view::npos && colon != std::string_view::npos)
            labels.push_back(line.substr(0, colon));
    });
    g_AsmState_tiger.LabelAddressMap.reserve(labels.size());
    for (std::string_view label : labels)
        g_AsmState_tiger.LabelAddressMap.try_emplace(std::string(label));
    std::vector<uint32_t> code;
    code.reserve(count + count / 2);
    std::string_view current;
    size_t number = 0;
    try {
        std::string text;
        eachLine([&](std::string_view line, size_t n) {
            if (line.empty()) return;
            current = line;
            number = n;
            text.assign(line);
            if (text.front() == ' ' || text.back() == ' ') text = TrimTrailingBlanks(TrimLeadingBlanks(text));
            AssembleLine_tiger(text, code);
        });
        current = {};
        if (!ResolveJumps_tiger(code, 0, nullptr, nullptr)) RaiseCompileError(1);
    } catch (const CCompilerexception& e) {
        std::cerr << file << ": error " << e.m_ErrorNumber;
        if (!current.empty()) std::cerr << " in line " << number << ": " << current;
        std::cerr << '\n';
        return 1;
    }
    ResetAsmState_tiger();
    return asm_file::WriteWords(code, outFile);
}

} // namespace

// About 1 000, 10 000 and 60 000 lines (the largest some 108 000 code words).
BENCHMARK(BM_AssembleLines)->Arg(200)->Arg(2000)->Arg(12000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return asm_file::Main(argc, argv, WriteProgram, AssembleFile);
}
