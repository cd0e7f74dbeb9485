// TigerSHARC back end: lines per second from process text to the image file,
// at three sizes up to near the 249996-word limit, with the assembler alone
// beside it; the whole /P11 build of a source that uses every kind of
// statement; the front end over built-in calls and device statements; and
// assignment lines through the "=" generator.
#include "tiger_front_run.h"

#include "text_utils.h"
#include "tiger/asm/asm_state.h"
#include "tiger/asm/line.h"
#include "tiger/asm/registry.h"
#include "tiger/front/front.h"
#include "tiger/image/back_end.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"
#include "tiger/state.h"
#include "tiger/stmt/assignment.h"
#include "tiger/stmt/bus.h"
#include "tiger/target.h"

#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "diagnostics.h"
#include "port.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Generates programs of a chosen size and times the TigerSHARC compiler on them at several depths:
// the assembler alone, the back end, the front end, the assignment generator and whole builds from
// source to image. The generator functions return text and usually a line count, which the
// benchmarks turn into a lines/s counter. The compiler keeps its state in globals, so the
// benchmarks reset it around their passes, mostly with the timer stopped, and set up labels,
// variables and the register allocator again where they call the inner stages directly.
constexpr int kLinesPerBlock = 5;

// Some 9 code words per block.
std::vector<std::string> Process(int blocks) {
    // The frame a process text has around its code: the blocks stand after @EVENTPOINTER, and the
    // finish and context markers follow them. Every element is one line with its newline, which
    // BM_AssemblerAlone relies on when it strips the last character.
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

// Only the block lines count, not the 13 lines of the frame: 300 blocks are 1,500 lines per
// iteration. kIsRate divides the total by the measured time, so the product with the iterations
// must be passed, not the size of one pass.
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
        // The text is generated anew in each pass, with the timer stopped, because the back end
        // gets it as a modifiable vector; no pass then depends on what the one before left in it.
        std::vector<std::string> text = Process(blocks);
        TigerBackEndArgs args;
        args.baseName = base;
        state.ResumeTiming();
        RunBackEnd_tiger(BuildContext{}, text, args);
    }
    Rate(state, blocks);
    ResetAsmState_tiger();
}

void BM_AssemblerAlone(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ResetAsmState_tiger();
        // The mnemonics are registered after the reset and before the first line is assembled.
        // BM_BackEnd has no such call, as it enters through RunBackEnd_tiger and not through the
        // line assembler.
        RegisterMnemonics_tiger(0);
        std::vector<std::string> lines;
        for (auto& l : Process(blocks)) {
            // The newline has to go first, so that the last character tells a label line from an
            // instruction, which ends in ";;". "L7:\n" becomes "L7:" and enters "L7" in the label
            // table. All labels are entered before any line is assembled, and the key is taken
            // before the line is moved away.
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

// `blocks` groups of source lines, each using every kind of statement once.
std::string MixedSource(int blocks, int& lines) {
    // The header is in a single-byte encoding: \xdf and \xe4 are one byte each. The escapes end
    // where they should only because the next letters, n and t, are no hexadecimal digits; a
    // letter from a to f there would be drawn into the escape. These 13 header lines are not
    // counted in `lines`.
    std::string text = "****************************************\n*\t Proze\xdfnummer = 2\n*\t Delay = 3000\n"
                       "*\t Eventsource = 0\n*\t Number of Loops = 0\n*\t Priorit\xe4t = 0\n*\t Version = 1\n"
                       "*\t FastStop = 0\n*\t OrvelVersion = 4000001\n*\t ATSRAM = 0\n*\t OPT_LEVEL = 1\n"
                       "*\t SAVECOMPIL = 0\n****************************************\n";
    lines = 0;
    // Text and count grow together here, so a statement added through this lambda keeps the rate
    // right without a second change.
    auto add = [&](const std::string& line) {
        text += line + "\n";
        ++lines;
    };
    for (const char* d : {"DIM A AS INTEGER", "DIM B AS INTEGER", "DIM C AS INTEGER", "DIM I AS INTEGER",
                          "DIM F AS FLOAT", "DIM G AS FLOAT", "INIT:", "  A = 0", "EVENT:"})
        add(d);
    // One block is 30 lines and the frame 11, so 30 blocks give 911 lines. k also serves as the
    // label of the block's GOTO and LABEL, which makes the label unique in the program.
    for (int k = 1; k <= blocks; ++k) {
        const std::string label = std::to_string(k);
        for (const std::string& l : {std::string("  A = B + 1"),
                                     std::string("  IF (A > 5) THEN"),
                                     std::string("    INC C"),
                                     std::string("  ELSE"),
                                     std::string("    DEC C"),
                                     std::string("  ENDIF"),
                                     std::string("  FOR I = 1 TO 3"),
                                     std::string("    B = B + I"),
                                     std::string("  NEXT I"),
                                     std::string("  DO"),
                                     std::string("    DEC A"),
                                     std::string("  UNTIL (A < 1)"),
                                     std::string("  SELECTCASE C"),
                                     std::string("  CASE 0"),
                                     std::string("    B = 1"),
                                     std::string("  CASE 1, 2"),
                                     std::string("    B = 2"),
                                     std::string("  CASEELSE"),
                                     std::string("    B = 3"),
                                     std::string("  ENDSELECT"),
                                     "  GOTO " + label,
                                     std::string("  NOP"),
                                     "  LABEL " + label,
                                     std::string("  BEGIN_CRITICAL_SECTION"),
                                     std::string("  F = ABS(F) + SQRT(G)"),
                                     std::string("  END_CRITICAL_SECTION"),
                                     std::string("  START_PROCESS 3"),
                                     std::string("  STOP_PROCESS 3"),
                                     std::string("  ACTIVATE_PC"),
                                     std::string("  USER_TIMESTAMP 5, 1")})
            add(l);
    }
    add("FINISH:");
    add("  B = 0");
    return text;
}

// The reset between two timed builds, outside the timing; false after a
// failed build.
bool AfterBuild(benchmark::State& state, bool ok) {
    // The resets run after failed builds too, since an exception can leave a build half done in
    // the global state. Timing is resumed before the error is reported. SkipWithError does not
    // leave a range-for loop by itself, so the caller must break when this returns false.
    state.PauseTiming();
    ResetCompilerState_tiger();
    ResetCoreState();
    MainFrame().BeginBuild();
    state.ResumeTiming();
    if (!ok) state.SkipWithError("the build failed");
    return ok;
}

// Called after the loop on success and on failure alike, so the directory with the source and the
// build's output goes away in both cases. `lines` is the source size of one iteration.
void FinishBuilds(benchmark::State& state, int lines, const std::filesystem::path& dir) {
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * lines, benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}

// The bus and copy statements with run-time and constant counts, in blocks
// of twelve lines (about a thousand code words a block).
std::string BusSource(int blocks, int& lines) {
    int frameLines = 0;
    std::string text = MixedSource(0, frameLines);
    // With no blocks MixedSource returns just the frame. Its FINISH part is cut off here and put
    // back by the return statement, behind the bus blocks. The searches depend on the exact texts
    // "FINISH:\n" and "INIT:\n" in MixedSource: if the first is renamed there, find returns npos
    // and resize throws.
    text.resize(text.find("FINISH:\n"));
    text.insert(text.find("INIT:\n"),
                "DIM BUF[64] AS INTEGER\nDIM HIST[64] AS INTEGER\nGLOBAL DATA[1][100] AS INTEGER\n");
    // The 11 frame lines still include the two of FINISH, which return at the end; the three
    // declarations inserted before INIT come on top, so the count starts at 14.
    lines = frameLines + 3;
    for (int k = 1; k <= blocks; ++k) {
        for (const char* l :
             {"  READ_FAST_BUS(DATA_1[1], 16)", "  READ_FAST_BUS(BUF[2], C)", "  READ_FAST_BUS(BUF[1], 3)",
              "  MEMCPY(DATA_1[1], BUF[1], 16)", "  MEMCPY(BUF[A], HIST[1], C)",
              "  READ_FAST_BUS_UNPACKED(BUF[1], 8)", "  READ_FAST_BUS_UNPACKED1(BUF[1], C)",
              "  READ_FAST_BUS_UNPACKED2(BUF[1], HIST[1], 16)", "  WRITE_FAST_BUS(BUF[1], 4)",
              "  WRITE_FAST_BUS(BUF[A], C, 32300004H)", "  WRITE_FAST_BUS_PACKED(BUF[1], 4, 0, 32300000H)",
              "  WRITE_FAST_BUS_PACKED(BUF[1], C, 1, 32300000H)"}) {
            text += std::string(l) + "\n";
            ++lines;
        }
    }
    return text + "FINISH:\n  B = 0\n";
}

// Builds `source` as process 2 in every iteration; `lines` its line count.
void WholeBuild(benchmark::State& state, const std::string& source, int lines) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tarvo_tiger_build_bench";
    std::filesystem::create_directories(dir);
    // The source is written once, before the loop. The builds are given its path and not its text,
    // so file access is part of the measured time.
    port::WriteFileBytes(dir / "mixed.bas", source);
    BuildRequest request;
    request.kind = BuildKind::MakeBinFile;
    request.sourcePath = (dir / "mixed.bas").string();
    request.basePath = (dir / "mixed").string();
    request.processorCode = 0x6000;
    // Number and delay repeat what the header written by MixedSource says; change them in both
    // places.
    request.process.processNumber = 2;
    request.process.delay = 3000;
    request.highPriority = 1;
    request.optimize = 1;
    for (auto _ : state) {
        BuildResult result;
        try {
            result = BuildTigerProcess(BuildContext{request});
        } catch (const CCompilerexception&) {
            // A compile error is turned into a failed result, so that it takes the same way
            // through AfterBuild as a build that returns ok = false.
            result.ok = false;
        }
        if (!AfterBuild(state, result.ok)) break;
    }
    FinishBuilds(state, lines, dir);
}

void BM_WholeBuild(benchmark::State& state) {
    int lines = 0;
    const std::string source = MixedSource(static_cast<int>(state.range(0)), lines);
    WholeBuild(state, source, lines);
}

void BM_BusWholeBuild(benchmark::State& state) {
    int lines = 0;
    const std::string source = BusSource(static_cast<int>(state.range(0)), lines);
    WholeBuild(state, source, lines);
}

// The code of `blocks` bus transfers (a run-time fast read, a copy from
// external memory and a fast write, about 150 lines together) in the frame
// of a process; `lines` receives their number.
std::vector<std::string> BusProcess(int blocks, long& lines) {
    // The order matters: the reset comes before the new allocator is installed, and the system
    // registers are reserved before a and b are allocated, so that neither can be given one of
    // them. The two registers then serve all blocks.
    ResetCompilerState_tiger();
    InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
    g_TigerRegisterAllocator->ReserveSystemRegisters();
    const std::string a = AllocRegisterIn_tiger(1, 1, 100), b = AllocRegisterIn_tiger(1, 1, 100);
    std::vector<std::string> t = {"NOP;;\n", ".C_ALLIGN(4);;\n", "@INITHIGH:\n",
                                  "NOP;;\n", ".C_ALLIGN(4);;\n", "@EVENTPOINTER:\n"};
    lines = 0;
    for (int i = 0; i < blocks; ++i) {
        // Fresh labels per block keep the blocks' jump targets apart. The three emitters share the
        // pair, and the block defines both only once, behind the last transfer, with `last` in
        // front of `end`.
        const std::string end = NewInternalJumpLabel(), last = NewInternalJumpLabel();
        std::string text =
            EmitFastBusReadLoop_tiger("K5", a, b, 1, 0, "K16", end, last, kFastBusWindow_tiger);
        text += EmitMemcpyPassCopy_tiger(1, "K5", a, b, 0, 0, "J16", "K16", end, last, 0, 0);
        text += EmitFastBusWriteBlocks_tiger(2, "K5", a, b, "J16", end, last, 0, 0, "032300000");
        text += last + ":\n" + end + ":\n";
        // Cuts the block's text into one element per line, newline included: "a\nb\n" gives "a\n"
        // and "b\n" and adds 2 to `lines`. Text after the last newline would be dropped; none is,
        // because the label lines appended above end in one.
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
        // Unlike in BM_BackEnd, generating the text is inside the timing, since the emitters are
        // part of what is measured. The allocator setup in BusProcess is timed with them. `lines`
        // is set again in each pass and the last value is used for the rate.
        std::vector<std::string> text = BusProcess(blocks, lines);
        TigerBackEndArgs args;
        args.baseName = base;
        RunBackEnd_tiger(BuildContext{}, text, args);
    }
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(lines), benchmark::Counter::kIsRate);
    ResetCompilerState_tiger();
    ResetAsmState_tiger();
}

// `groups` repetitions of every built-in inside expressions and every device
// statement in the EVENT of a low-priority process.
std::string BuiltinProcess(int groups, int& lines) {
    // Several built-ins and statements appear with a constant and with a variable argument, such
    // as FIFO_CLEAR 1 and FIFO_CLEAR N, or PEEK(100H) and PEEK(X + 4). A group is 13 lines and the
    // frame 4, so 100 groups give 1,304 lines.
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
            // Replaces all occurrences of the key. The length 2 fits because all keys are a
            // percent sign and one letter, and the loop ends because the digits put in can never
            // form a key again.
            for (size_t at; (at = line.find(key)) != std::string::npos;)
                line.replace(at, 2, std::to_string(value));
        };
        // The divisors differ so that the operands change from line to line while the form repeats
        // every eight lines. For i = 8 the first form becomes "I0 = I1 + I2 * 3 - (I1 - 1)"; for i
        // = 10 the third becomes "I2 = I1 / 7". Variable numbers stay in 0 to 7, the range
        // BM_AssignmentLines declares, and %n runs from 1 to 100.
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
        // The reset has to come first, as the variable table and the allocator are set up anew
        // after it. No declarations are compiled here, so the names the lines use are entered by
        // hand.
        ResetCompilerState_tiger();
        for (int i = 0; i < 8; ++i) {
            const std::string n = std::to_string(i);
            g_VariableMap_tiger["I" + n] = "@ILN@2@I" + n;
            g_VariableMap_tiger["F" + n] = "@FLN@2@F" + n;
        }
        g_VariableMap_tiger["ARR"] = "@ILA@2@ARR";
        g_VariableMap_tiger["PAR"] = "@IGA@2@PAR";
        g_VariableMap_tiger["FPAR"] = "@FGA@2@FPAR";
        // The dimension is filed under the variable's table entry, "@ILA@2@ARR", and not under its
        // source name; the two strings must stay equal.
        g_ArrayDimensions_tiger["@ILA@2@ARR"] = "10";
        InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
        g_TigerRegisterAllocator->ReserveSystemRegisters();
        Cgleicht_tiger assignment(0x6000);
        std::string code;
        // Room for 400 characters a line is reserved while the timer is stopped, to keep regrowth
        // of the string out of the measurement.
        code.reserve(static_cast<size_t>(count) * 400);
        state.ResumeTiming();
        for (const std::string& line : lines) {
            // Each line gets its own argument list, so no arguments carry over to the next.
            // EvaluateArguments has to run before Generate, which receives the same list, and its
            // code goes in front.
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

// A library of `routines` LIB_SUBs (each calling a LIB_FUNCTION of the same
// library) and a process that imports it and calls every routine in INIT and
// EVENT; `lines` receives the source lines of both.
void WriteLibraryAndProcess(const std::filesystem::path& dir, int routines, int& lines) {
    std::string library, process = "IMPORT BENCHLIB.LIB\nDIM G AS FLOAT\n";
    library += "LIB_FUNCTION SCALE(BYVAL N AS LONG) AS FLOAT\n  SCALE = N\nLIB_ENDFUNCTION\n";
    lines = 5;
    std::string calls;
    for (int k = 0; k < routines; ++k) {
        const std::string name = "FILTER" + std::to_string(k);
        library +=
            "LIB_SUB " + name + "(BYREF X AS FLOAT, BYVAL K AS FLOAT)\n  X = K * SCALE(3)\nLIB_ENDSUB\n";
        calls += "  " + name + "(G, 2.0)\n";
        // A routine adds five lines: three in the library and one call each in INIT and EVENT.
        // With the five counted at the start, 10 routines make 55.
        lines += 5;
    }
    process += "INIT:\n" + calls + "EVENT:\n" + calls;
    port::WriteFileBytes(dir / "benchlib.bas", library);
    port::WriteFileBytes(dir / "proc.bas", process);
}

// `name` without its extension is also the base path of the output, so the two requests of
// BM_LibraryImport can share a directory without overwriting each other's files.
BuildRequest BenchRequest(const std::filesystem::path& dir, const char* name, BuildKind kind) {
    BuildRequest request;
    request.kind = kind;
    request.sourcePath = (dir / (std::string(name) + ".bas")).string();
    request.basePath = (dir / name).string();
    request.processorCode = 0x6000;
    request.process.processNumber = 2;
    request.process.delay = 3000;
    request.highPriority = 1;
    return request;
}

// Make Lib File of the library, then the process that imports it.
void BM_LibraryImport(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tarvo_tiger_library_bench";
    std::filesystem::create_directories(dir);
    int lines = 0;
    WriteLibraryAndProcess(dir, static_cast<int>(state.range(0)), lines);
    BuildContext library{BenchRequest(dir, "benchlib", BuildKind::MakeLibFile)};
    BuildContext process{BenchRequest(dir, "proc", BuildKind::MakeBinFile)};
    library.libraryDirectory = process.libraryDirectory = dir.string() + "/";
    const CompilerTarget target = TigerTarget();
    for (auto _ : state) {
        bool ok = false;
        try {
            ok = target.buildLibrary(library).ok;
            // Clears what the library build left in the global state before the process is built.
            // This reset lies between two timed builds and is timed with them, unlike the one in
            // AfterBuild.
            ResetCompilerState_tiger();
            ResetCoreState();
            // The process imports BENCHLIB.LIB, while the library build leaves benchlib.BIN, so
            // the file must be renamed before the second build. From the second pass on, the
            // rename replaces the library of the pass before.
            std::filesystem::rename(dir / "benchlib.BIN", dir / "BENCHLIB.LIB");
            ok = ok && BuildTigerProcess(process).ok;
        } catch (const CCompilerexception&) {
            ok = false;
        }
        if (!AfterBuild(state, ok)) break;
    }
    FinishBuilds(state, lines, dir);
}

} // namespace

// About 900, 9,000 and 60,000 source lines; the largest some 234,000 code
// words, its image just under the 1 MB file limit.
BENCHMARK(BM_WholeBuild)->Arg(30)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);
// Some 600, 6,000 and 24,000 lines of bus statements, the largest near the code limit.
BENCHMARK(BM_BusWholeBuild)->Arg(5)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
// 1,000, 10,000 and 100,000 assignment lines.
BENCHMARK(BM_AssignmentLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// About 1,500, 15,000 and 120,000 lines; the largest some 240,000 code words.
BENCHMARK(BM_BackEnd)->Arg(300)->Arg(3000)->Arg(24000)->Unit(benchmark::kMillisecond);
// About 1,500, 15,000 and 120,000 lines of bus statement code.
BENCHMARK(BM_BusStatements)->Arg(10)->Arg(100)->Arg(800)->Unit(benchmark::kMillisecond);
// About 50, 500 and 5,000 lines of library and process.
BENCHMARK(BM_LibraryImport)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
// The same block counts as for BM_BackEnd, so that the two rates can be compared size by size; the
// gap between them is the work the back end does beyond assembling lines.
BENCHMARK(BM_AssemblerAlone)->Arg(300)->Arg(3000)->Arg(24000)->Unit(benchmark::kMillisecond);
// About 1 300, 13 000 and 52 000 source lines.
BENCHMARK(BM_BuiltinsAndDeviceStatements)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
