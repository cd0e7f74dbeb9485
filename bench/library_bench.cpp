// Library speed: Make Lib File of a generated library of many routines, and
// reading a large library file. Both should grow linearly with their size.
#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "port.h"
#include "sharc/lib/builder.h"
#include "sharc/lib/library.h"
#include "sharc/opt/opt_state.h"
#include "sharc/state.h"

#include "tests/executor.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <random>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Measures three things about routine libraries: building one from generated source, parsing a
// serialized one from memory, and running the DOUBLE routines of a built one in an
// instruction-level executor. The build goes through files in a temporary folder and through
// global compiler state, which is reset after each round. The parse works on bytes made once
// before the loop. The executor runs report instruction counts as counters, so their time column
// only tells how fast the simulation is.
const char kHeader[] =
    "****************************************\r\n"
    "*\t Prozessnummer = 1\r\n*\t Delay = 1000\r\n*\t Eventsource = 0\r\n"
    "*\t Number of Loops = 0\r\n*\t Prioritaet = 0\r\n*\t Version = 1\r\n"
    "*\t FastStop = 0\r\n*\t OrvelVersion = 4000001\r\n*\t ATSRAM = 0\r\n"
    "*\t OPT_LEVEL = 0\r\n*\t SAVECOMPIL = 0\r\n****************************************\r\n";

// The name must end in six X characters, which mkdtemp replaces in place to make a unique folder.
// Failure aborts, so a returned path exists; the caller removes it.
std::string TempDir(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / name).string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// Routines with a few statements each; every tenth one calls the one before.
std::string GenerateLibrary(int routines) {
    std::string text = kHeader;
    for (int k = 0; k < routines; ++k) {
        const std::string n = std::to_string(k);
        // Odd numbers become functions F1, F3 and so on, even ones subs S0, S2 and so on.
        if (k % 2) {
            text += "LIB_FUNCTION F" + n + "(BYVAL A AS INTEGER, BYREF B AS INTEGER) AS INTEGER\r\n";
            text += "  DIM T AS INTEGER\r\n  T = A * 3 + B\r\n  IF (T > 100) THEN T = 100\r\n  F" + n +
                    " = T\r\n";
            text += "LIB_ENDFUNCTION\r\n";
        } else {
            text += "LIB_SUB S" + n + "(BYVAL A AS INTEGER, BYVAL X AS FLOAT)\r\n";
            text += "  PAR_1 = A + 1\r\n  FPAR_1 = X * 2.0\r\n";
            // The callee is two numbers back because k - 1 would be a function: S12 calls S10, and
            // S2 calls S0. It is thus defined earlier in the text than its caller.
            if (k % 10 == 2) text += "  S" + std::to_string(k - 2) + "(A, X)\r\n";
            text += "LIB_ENDSUB\r\n";
        }
    }
    return text;
}

void BM_MakeLibFile(benchmark::State& state) {
    const int routines = static_cast<int>(state.range(0));
    const std::string dir = TempDir("tarvo-lib-bench-XXXXXX");
    const std::string base = dir + "/BENCH";
    port::WriteFileBytes(base + ".BAS", GenerateLibrary(routines));
    const BuildContext context;
    for (auto _ : state) {
        // Both steps get only the context, the base path and plain numbers, so the reset has to
        // wait until the second is done. Unlike the front-end benchmark, this one counts the reset
        // in the time.
        BuildLibrary_adsp(context, base, 21062, 0x100000, 0, 0);
        if (!AssembleLibrary_adsp(context, base, 21062)) state.SkipWithError("library not written");
        ResetSharcTarget();
    }
    state.counters["routines/s"] = benchmark::Counter(
        static_cast<double>(routines) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MakeLibFile)->Arg(500)->Unit(benchmark::kMillisecond);

// A library of about 10 MB: many routines with long code and relocation lists.
std::vector<uint8_t> LargeLibrary() {
    CLibrary library;
    // 310 routines with two sets of 12000 code entries each make 7.44 million entries; the 124000
    // call positions and their target names add the rest.
    for (int k = 0; k < 310; ++k) {
        auto proc = std::make_unique<CLibProcedure>("ROUTINE" + std::to_string(k), 0, 21062);
        for (CLibRoutineSet_adsp* set : {&proc->high, &proc->low}) {
            set->machineCode.assign(12000, static_cast<uint8_t>(k));
            for (int c = 0; c < 200; ++c) {
                set->callPositions.push_back(c);
                set->callTargets.push_back("CALLEE" + std::to_string(c) + "HIGH");
            }
            set->usedRegisters() = {"R0", "R1", "I8", "M8"};
        }
        library.procedures.push_back(std::move(proc));
    }
    return library.Serialize();
}

void BM_ReadLibraryFile(benchmark::State& state) {
    const std::vector<uint8_t> bytes = LargeLibrary();
    for (auto _ : state) {
        // The library is created and destroyed inside the loop, so each read starts empty and the
        // time includes freeing the routines.
        CLibrary library;
        library.Read(bytes);
        benchmark::DoNotOptimize(library.procedures.size());
    }
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(bytes.size()) * static_cast<double>(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate);
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ReadLibraryFile)->Unit(benchmark::kMillisecond);

// Instructions the executor runs per DOUBLE operation of the installed
// library (beside this program in lib/), over random operand pairs.
void BM_DoubleInstructions(benchmark::State& state, const char* routineName, bool high) {
    std::error_code ec;
    // The path of the running executable is used so that the library is found from whatever
    // directory the benchmark is started in.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string bytes;
    if (ec || !port::ReadFileBytes(self.parent_path() / "lib" / "DOUBLE.LI9", bytes)) {
        state.SkipWithError("lib/DOUBLE.LI9 not built");
        return;
    }
    CLibrary library;
    library.Read(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // Points into a procedure owned by library, which must therefore stay alive and unchanged
    // while set is in use.
    const CLibRoutineSet_adsp* set = nullptr;
    for (auto& p : library.procedures)
        if (p->GetName() == routineName) set = &p->Set(high);
    if (!set) {
        state.SkipWithError("routine missing");
        return;
    }
    SharcExecutor x(set->machineCode, 21062);
    // The fixed seed gives each routine and variant the same sequence of operands, so their counts
    // can be compared.
    std::mt19937_64 rng(1);
    long total = 0, worst = 0, runs = 0;
    for (auto _ : state) {
        // The mask keeps the sign and the 52 fraction bits, and the exponent field is set to 1000
        // to 1047. With the bias of 1023 the magnitudes run from 2^-23 to just under 2^25, so no
        // zero, subnormal, infinity or NaN occurs.
        const uint64_t a = (rng() & 0x800FFFFFFFFFFFFFull) | ((1000 + rng() % 48) << 52);
        const uint64_t b = (rng() & 0x800FFFFFFFFFFFFFull) | ((1000 + rng() % 48) << 52);
        // Each operand is stored as two 32-bit words, the high one at the lower address: a at
        // 0x1000 through I7, b at 0x1010 through I6. Registers and cells are set again for each
        // run, so nothing a routine changed in them carries over.
        x.i[7] = 0x1000;
        x.i[6] = 0x1010;
        x.i[0] = 0x2000;
        x.dm[0x1000] = static_cast<uint32_t>(a >> 32);
        x.dm[0x1001] = static_cast<uint32_t>(a);
        x.dm[0x1010] = static_cast<uint32_t>(b >> 32);
        x.dm[0x1011] = static_cast<uint32_t>(b);
        x.dm[0x2001] = SharcExecutor::kReturn - 2;
        x.dm[0x2003] = 0x1020;
        if (!x.Run()) {
            state.SkipWithError(x.error.c_str());
            return;
        }
        total += x.steps;
        worst = std::max(worst, x.steps);
        ++runs;
    }
    // With no finished run the mean is 0 rather than a division by zero.
    state.counters["mean"] = runs ? static_cast<double>(total) / static_cast<double>(runs) : 0;
    state.counters["worst"] = static_cast<double>(worst);
}
BENCHMARK_CAPTURE(BM_DoubleInstructions, ADD_HIGH, "DOUBLE_ADD", true);
BENCHMARK_CAPTURE(BM_DoubleInstructions, ADD_LOW, "DOUBLE_ADD", false);
BENCHMARK_CAPTURE(BM_DoubleInstructions, SUB_HIGH, "DOUBLE_SUB", true);
BENCHMARK_CAPTURE(BM_DoubleInstructions, SUB_LOW, "DOUBLE_SUB", false);
BENCHMARK_CAPTURE(BM_DoubleInstructions, MUL_HIGH, "DOUBLE_MUL", true);
BENCHMARK_CAPTURE(BM_DoubleInstructions, MUL_LOW, "DOUBLE_MUL", false);
BENCHMARK_CAPTURE(BM_DoubleInstructions, DIV_HIGH, "DOUBLE_DIV", true);
BENCHMARK_CAPTURE(BM_DoubleInstructions, DIV_LOW, "DOUBLE_DIV", false);

} // namespace

BENCHMARK_MAIN();
