// The build commands reach the compilers through this table, keyed by
// processor family, so that ide/ never links a compiler directly and a family
// without a compiler is reported plainly. Programs register what they link.
#pragma once

#include <functional>
#include <string>

// Trace settings of a view, as the compile drivers read and write them.
struct TraceSettings {
    int enabled = 0;
    int traceWindow = 0;
    int optionWord = 0;
    int dmLocal = 0;
    int dataNumber = 239;
    int bufferLength = 10000;
    int lowInitLine = 0;
    int initLine = 0;
    int eventLine = 0;
    int finishLine = 0;
    int reserved = 0;
};

// The process settings a source document carries in its options header.
struct ProcessSettings {
    int processNumber = 1;
    int delay = 1000;        // event delay (timer ticks)
    int eventSource = 0;     // 0 timer, 1 external
    int loops = 0;           // number of loops, 0 = endless
    int loopsSet = 0;        // the loops flag of the header
    int priority = 0;        // 0 low, 1 high
    int level = 1;           // priority level of a low-priority process
    std::string version;
    int fastStop = 0;
    int atsram = 0;
    int optLevel = 1;        // OPT_LEVEL 0..2
    int saveCompil = 0;
};

enum class BuildKind { Compile, MakeBinFile, MakeLibFile };

struct BuildRequest {
    BuildKind kind = BuildKind::Compile;
    std::string sourcePath;  // as the user gave it
    std::string basePath;    // sourcePath without its extension
    int processorCode = 21062;
    ProcessSettings process;
    TraceSettings* trace = nullptr;
};

struct BuildResult {
    bool ok = false;
    std::string outputFile; // binary or library written (Make Bin/Lib File)
    int codeSize = 0;       // words
    int workspaceSize = 0;
    int stackSize = 0;
};

// A compiler family's entry: runs one whole build (front end, optimiser,
// back end); reports through MainFrame(); throws only CCompilerexception.
using BuildFunction = std::function<BuildResult(const BuildRequest&)>;

enum class CompilerFamily { Transputer, Sharc, Sharc21065, Tiger, Mibo };

void RegisterCompiler(CompilerFamily family, BuildKind kind, BuildFunction fn);
// Empty function when nothing is registered.
BuildFunction FindCompiler(CompilerFamily family, BuildKind kind);
// Family of a processor code (21065 is its own family for Make Bin File).
bool FamilyOfProcessor(int processorCode, CompilerFamily& family);
