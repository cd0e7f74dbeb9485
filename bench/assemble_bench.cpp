// SHARC assembler speed: generated instruction texts of the kinds the code
// generators write, encoded line by line. Lines per second should not fall
// as the text grows.
//
// The same kind of program as a file (asm_file.h): declarations, then blocks
// of a label, eleven instructions of the compute, memory and shifter
// encoders and a PC-relative jump back to the label.
#include "asm_file.h"
#include "compile_error.h"
#include "control_flow.h"
#include "port.h"
#include "sharc/asm/assemble_line.h"
#include "sharc/asm/compute_encoders.h"
#include "sharc/chip/chip_tables.h"
#include "sharc/front/front_state.h"
#include "sharc/state.h"
#include "text_utils.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kProcessor = 21062;

std::vector<std::string> GeneratedLines(int count) {
    static const char* const kForms[] = {
        "R1 = R2 + R3",
        "R0 = R1 * R2 (SSFR)",
        "BTST R1 BY 3",
        "R4 = DM( 0 , I0 )",
        "DM( 2 , I0 ) = R5",
        "F2 = F3 * F4",
        "IF EQ JUMPR(PC,1A)",
        "R7 = LSHIFT R6 BY R2",
        "COMP( R1 , R0 )",
        "R3 = MAX( R3 , R2 )",
        "NOP",
        "R2 = 0ff",
    };
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        lines.emplace_back(kForms[i % (sizeof kForms / sizeof kForms[0])]);
    return lines;
}

void Assemble(benchmark::State& state) {
    ResetCompilerState_adsp();
    RegisterMnemonics_adsp(kProcessor);
    const std::vector<std::string> lines = GeneratedLines(static_cast<int>(state.range(0)));
    uint8_t word[6];
    for (auto _ : state) {
        for (size_t i = 0; i < lines.size(); ++i) {
            AssembleInstruction_adsp(lines[i], static_cast<int>(i), kProcessor, word);
            benchmark::DoNotOptimize(word);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
    ResetCompilerState_adsp();
}
BENCHMARK(Assemble)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

const char* const kDeclarations[] = {"@ILN@LDX;", "@ILN@LDY;", "@KLN@LDF;"};

// One block of thirteen lines; the registers move with the block number.
void AppendBlock(std::vector<std::string>& lines, int i) {
    const std::string label = "MAL" + std::to_string(i);
    auto r = [i](int k) { return std::to_string((i + k) % 16); };
    lines.push_back(label + ":");
    lines.push_back("R" + r(0) + " = R" + r(3) + " + R" + r(7) + ";");
    lines.push_back("R0 = R" + r(1) + " * R" + r(2) + " (SSFR);");
    lines.push_back("R" + r(4) + " = DM(@ILN@LDX,I0);");
    lines.push_back("DM( 2 , I0 ) = R" + r(5) + ";");
    lines.push_back("F" + r(2) + " = F" + r(3) + " * F" + r(4) + ";");
    lines.push_back("R7 = LSHIFT R" + r(6) + " BY R2;");
    lines.push_back("COMP( R" + r(1) + " , R" + r(0) + " );");
    lines.push_back("R3 = MAX( R" + r(3) + " , R2 );");
    lines.push_back("BTST R" + r(1) + " BY 3;");
    lines.push_back("NOP;");
    lines.push_back("R2 = 0" + port::HexDigits(static_cast<uint32_t>(i)) + ";");
    lines.push_back("IF NE JUMP (PC, " + label + ");");
}

int WriteProgram(long count, const char* file) {
    return asm_file::WriteProgram({std::begin(kDeclarations), std::end(kDeclarations)}, AppendBlock, count,
                                  file);
}

// As the back end's collect step does for such a text: declarations get
// local addresses, labels the address of the next word, and every
// instruction (without its ";") is assembled.
int AssembleFile(const char* file, const char* outFile) {
    asm_file::MappedFile mapped(file);
    if (!asm_file::Map(mapped, file)) return 1;
    ResetCompilerState_adsp();
    std::vector<std::string_view> instructions;
    instructions.reserve(mapped.size / 16);
    uint32_t local = 2;
    asm_file::EachLine(mapped.text, [&](std::string_view line, size_t) {
        while (!line.empty() && (line.back() == ' ' || line.back() == ';'))
            line.remove_suffix(1);
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        if (line.empty()) return;
        if (line.front() == '@') {
            g_LocalAddressMap[std::string(line)] = port::HexZero(local++);
        } else if (StartsWith(line, "MA") && line.back() == ':') {
            line.remove_suffix(1);
            g_LabelAddressMap[std::string(line)] = static_cast<long long>(instructions.size());
        } else {
            instructions.push_back(line);
        }
    });
    RegisterMnemonics_adsp(kProcessor);
    std::vector<uint8_t> code(instructions.size() * 6);
    size_t i = 0;
    try {
        std::string text;
        for (; i < instructions.size(); ++i) {
            text.assign(instructions[i]);
            AssembleInstruction_adsp(text, static_cast<int>(i), kProcessor, &code[6 * i]);
        }
    } catch (const CCompilerexception& e) {
        std::cerr << file << ": error " << e.m_ErrorNumber << " in instruction " << i << ": "
                  << instructions[i] << '\n';
        return 1;
    }
    ResetCompilerState_adsp();
    return asm_file::WriteBytes(code.data(), code.size(), outFile);
}

} // namespace

int main(int argc, char** argv) {
    return asm_file::Main(argc, argv, WriteProgram, AssembleFile);
}
