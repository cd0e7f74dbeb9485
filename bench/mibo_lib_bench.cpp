// Make Lib File of the Mibo over generated libraries, and the reading of the
// files it writes: routines per second, which must stay the same as the
// library grows.
#include "mibo/lib/library_build.h"
#include "mibo/lib/library_file.h"
#include "mibo/state.h"

#include "compiler_state.h"
#include "diagnostics.h"
#include "port.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Routines that call the one before them; every fifth is a function.
std::string LibrarySource(int count) {
    std::string source;
    for (int i = 0; i < 13; ++i)
        source += "* option line\r\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // Routines 4, 9, 14 and so on are functions named F, the rest are subs named P.
        const bool function = i % 5 == 4;
        source += function ? "LIB_FUNCTION F" + n + "(BYVAL A AS LONG, BYVAL B AS LONG) AS LONG\r\n"
                           : "LIB_SUB P" + n + "(BYVAL A AS LONG, BYVAL B AS LONG)\r\n";
        source += "  DIM T AS LONG\r\n  ASM{\r\n    LDC 5\r\n    ADD 3 (DUP)\r\n  }END_ASM\r\n";
        // Only a sub is called: routine 4 calls P3, but routine 5 follows the function F4 and has
        // no call, nor has routine 0. A chain of calls is thus at most five routines long (F4, P3,
        // P2, P1, P0), however large the library.
        if (i > 0 && (i - 1) % 5 != 4) source += "  P" + std::to_string(i - 1) + "(A, 2)\r\n";
        source += function ? "LIB_ENDFUNCTION\r\n" : "LIB_ENDSUB\r\n";
    }
    return source;
}

struct Folder {
    Folder() {
        char pattern[] = "/tmp/mibo-lib-bench-XXXXXX";
        path = mkdtemp(pattern);
    }
    // The error_code overload reports a failure instead of throwing it; an exception leaving a
    // destructor would end the program.
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// The folder comes by reference: the destructor of a copy would delete the directory on return.
BuildRequest Request(const Folder& folder, int count) {
    BuildRequest request;
    request.kind = BuildKind::MakeLibFile;
    request.processorCode = 0x9001;
    request.basePath = (folder.path / "L").string();
    request.sourcePath = request.basePath + ".BAS";
    port::WriteFileBytes(request.sourcePath, LibrarySource(count));
    return request;
}

void MakeLibFile(benchmark::State& state) {
    CDiagnostics frame;
    SetMainFrame(&frame);
    Folder folder;
    const BuildRequest request = Request(folder, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const BuildResult result = BuildMiboLibrary(request);
        // These resets are inside the timed loop, so their cost counts towards each build.
        ResetCompilerState_mibo();
        ResetCoreState();
        if (!result.ok) state.SkipWithError("Make Lib File failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // `frame` is a local, so it must be unset as the main frame before it goes out of scope.
    SetMainFrame(nullptr);
}

void ReadLibrary(benchmark::State& state) {
    CDiagnostics frame;
    SetMainFrame(&frame);
    Folder folder;
    const BuildRequest request = Request(folder, static_cast<int>(state.range(0)));
    const BuildResult result = BuildMiboLibrary(request);
    ResetCompilerState_mibo();
    ResetCoreState();
    // After this call the loop below runs no iterations, so a failed build shows up as an error
    // and not as a reading time.
    if (!result.ok) state.SkipWithError("Make Lib File failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadLibraryFromPath_mibo(result.outputFile));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    SetMainFrame(nullptr);
}

} // namespace

BENCHMARK(MakeLibFile)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLibrary)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
