// The Mibo final pass, jump optimiser and assembler over generated assembly
// text: lines per second, which must stay the same as the text grows.
//
// As a file (asm_file.h) the program is the final pass's output, the text the
// assembler takes, cut to N lines; --assemble assembles it as the Assembler
// benchmark does.
#include "asm_file.h"
#include "compile_error.h"
#include "mibo/asm/assembler.h"
#include "mibo/asm/registry.h"
#include "mibo/back/final_pass.h"
#include "mibo/opt/jump_optimizer.h"
#include "mibo/state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Statement-shaped code with local labels, jumps among them and now and then
// a label whose first instruction is a jump (an optimiser chain).
std::vector<std::string> Program(int count) {
    std::mt19937 random(50);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(count) + 8);
    int label = 0;
    while (static_cast<int>(lines.size()) < count) {
        const std::string here = "MA_1_L" + std::to_string(label);
        switch (pick(0, 9)) {
        case 0:
            lines.push_back(here + ":\n");
            lines.push_back("JMP MA_1_L" + std::to_string(label + 1) + "\n");
            ++label;
            break;
        case 1:
            lines.push_back(here + ":\n");
            ++label;
            break;
        case 2:
            lines.push_back("JE MA_1_L" + std::to_string(label) + "\n");
            break;
        case 3:
            lines.push_back("STI 0b4\n");
            break;
        case 4:
            lines.push_back("LDI 0b5\n");
            break;
        case 5:
            lines.push_back("PROD\n");
            lines.push_back("LDIE2+\n");
            break;
        default:
            lines.push_back(pick(0, 1) ? "LDC 012345\n" : "ADD 5 (DUP)\n");
        }
    }
    lines.push_back("MA_1_L" + std::to_string(label) + ":\n");
    lines.push_back("NOP\n");
    return lines;
}

void FinalPass(benchmark::State& state) {
    ResetCompilerState_mibo();
    RegisterMnemonics_mibo(0);
    const std::vector<std::string> program = Program(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RunFinalPass_mibo(program, false));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ResetCompilerState_mibo();
}

void Optimiser(benchmark::State& state) {
    const std::vector<std::string> program = Program(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> lines = program;
        OptimizeJumps_mibo(lines);
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Assembler(benchmark::State& state) {
    ResetCompilerState_mibo();
    RegisterMnemonics_mibo(0);
    AsmInput_mibo input;
    input.asmLines = RunFinalPass_mibo(Program(static_cast<int>(state.range(0))), false);
    input.linesSplit = true; // as the back end hands them over
    for (auto _ : state) {
        g_AsmState_mibo.LabelAddressMap.clear();
        g_AsmState_mibo.LabelRecords.clear();
        benchmark::DoNotOptimize(AssembleProgram_mibo(input));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ResetCompilerState_mibo();
}

int WriteProgram(long count, const char* file) {
    ResetCompilerState_mibo();
    RegisterMnemonics_mibo(0);
    std::vector<std::string> lines = RunFinalPass_mibo(Program(static_cast<int>(count)), false);
    ResetCompilerState_mibo();
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\n') line.pop_back();
    // Cut to count lines. The jumps only go forward, to the next label, so
    // the last line defines it.
    if (count > 0 && lines.size() > static_cast<size_t>(count)) {
        lines.resize(static_cast<size_t>(count - 1));
        const auto labels = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return !line.empty() && line.back() == ':';
        });
        lines.push_back("MA_1_L" + std::to_string(labels) + ":");
    }
    return asm_file::WriteLines(lines, file);
}

int AssembleFile(const char* file, const char* outFile) {
    asm_file::MappedFile mapped(file);
    if (!asm_file::Map(mapped, file)) return 1;
    ResetCompilerState_mibo();
    RegisterMnemonics_mibo(0);
    AsmInput_mibo input;
    input.asmLines.reserve(static_cast<size_t>(std::count(mapped.text.begin(), mapped.text.end(), '\n')) + 1);
    asm_file::EachLine(mapped.text, [&input](std::string_view line, size_t) {
        std::string& element = input.asmLines.emplace_back();
        element.reserve(line.size() + 1);
        element.append(line).push_back('\n');
    });
    AsmResult_mibo result;
    try {
        result = AssembleProgram_mibo(std::move(input));
    } catch (const CCompilerexception& e) {
        std::cerr << file << ": error " << e.m_ErrorNumber;
        if (!e.m_LineText.empty()) std::cerr << " in line: " << e.m_LineText;
        std::cerr << '\n';
        return 1;
    }
    ResetCompilerState_mibo();
    return asm_file::WriteWords(result.code, outFile);
}

} // namespace

BENCHMARK(FinalPass)->Arg(2000)->Arg(8000)->Arg(64000);
BENCHMARK(Optimiser)->Arg(2000)->Arg(8000)->Arg(64000);
// Below the code limit of 8166 words.
BENCHMARK(Assembler)->Arg(1000)->Arg(2000)->Arg(4000);

int main(int argc, char** argv) {
    return asm_file::Main(argc, argv, WriteProgram, AssembleFile);
}
