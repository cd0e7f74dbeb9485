// TigerSHARC assembler: lines per second over programs of three sizes, a mix
// of the encoder families with labels and jumps.
//
// The same program as a file, for timing whole processes against another
// assembler on the same number of lines:
//   tiger_asm_bench --write N FILE       the program of N lines (N / 5 blocks)
//   tiger_asm_bench --assemble FILE OUT  assembles FILE, resolves its jumps and
//                                        writes the code words to OUT
#include "asm/line.h"
#include "asm/registry.h"
#include "back/jumps.h"
#include "compile_error.h"
#include "state.h"
#include "text_utils.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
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
    std::vector<std::string> lines;
    for (int i = 0; static_cast<long>(lines.size()) < count; ++i)
        AppendBlock(lines, i);
    lines.resize(static_cast<size_t>(count));
    std::ofstream out(file, std::ios::binary);
    for (const auto& line : lines)
        out << line << '\n';
    out.close();
    if (!out) {
        std::cerr << "cannot write " << file << '\n';
        return 1;
    }
    return 0;
}

// As the back end does: label lines are entered first, every line is trimmed
// and assembled, then the jumps are settled.
int AssembleFile(const char* file, const char* outFile) {
    std::error_code error;
    std::ifstream in;
    if (std::filesystem::is_regular_file(file, error)) in.open(file, std::ios::binary | std::ios::ate);
    std::string source;
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size >= 0) {
        source.resize(static_cast<size_t>(size));
        in.seekg(0);
        in.read(source.data(), size);
    }
    if (size < 0 || !in) {
        std::cerr << "cannot read " << file << '\n';
        return 1;
    }
    // The lines one after another, without their line ends.
    auto eachLine = [&source](auto&& take) {
        size_t number = 0;
        for (size_t at = 0; at < source.size();) {
            size_t end = source.find('\n', at);
            if (end == std::string::npos) end = source.size();
            std::string_view line(source.data() + at, end - at);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            take(line, ++number);
            at = end + 1;
        }
        return number;
    };
    ResetAsmState_tiger();
    RegisterMnemonics_tiger(0);
    const size_t count = eachLine([](std::string_view line, size_t) {
        size_t colon = line.find(':');
        if (line.find(';') == std::string_view::npos && colon != std::string_view::npos)
            g_AsmState_tiger.LabelAddressMap[std::string(line.substr(0, colon))] = "";
    });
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
    std::ofstream out(outFile, std::ios::binary);
    char bytes[4096];
    for (size_t i = 0; i < code.size();) {
        size_t n = 0;
        for (; n < sizeof bytes && i < code.size(); ++i)
            for (int b = 0; b < 4; ++b)
                bytes[n++] = static_cast<char>(code[i] >> (8 * b));
        out.write(bytes, static_cast<std::streamsize>(n));
    }
    out.close();
    if (!out) {
        std::cerr << "cannot write " << outFile << '\n';
        return 1;
    }
    ResetAsmState_tiger();
    return 0;
}

} // namespace

// About 1 000, 10 000 and 60 000 lines (the largest some 108 000 code words).
BENCHMARK(BM_AssembleLines)->Arg(200)->Arg(2000)->Arg(12000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        char* end = nullptr;
        long count = std::strtol(argv[2], &end, 10);
        if (*end || count < 0) {
            std::cerr << "--write: a line count, not \"" << argv[2] << "\"\n";
            return 2;
        }
        return WriteProgram(count, argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--assemble") == 0) return AssembleFile(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
