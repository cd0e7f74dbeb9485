// The build commands reach the compilers through this table, keyed by
// processor family, so that ide/ never links a compiler directly and a family
// without a compiler is reported plainly. Programs register what they link.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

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

// The process settings a source document carries in its options header, with
// the values of a new document.
struct ProcessSettings {
    int processNumber = 1; // 1..255 (8 bits in the header)
    int delay = 1000;      // event delay (timer ticks); 3000 is the TigerSHARC default
    int eventSource = 0;   // 0 timer, 1 external, 2 none
    int noEvent = 0;       // 1 when the event source is 2 (set by the process options)
    int loops = 0;         // number of loops, 0 = endless
    int loopsSet = 0;      // loops > 0
    int priority = 0;      // 0 high, 1 low
    int level = 1;         // priority level of a low-priority process
    int version = 1;
    int fastStop = 0;
    int atsram = 0;
    int optLevel = 1; // OPT_LEVEL 0..2
    int saveCompil = 0;
    // Co-processor external event (Zentrel only; Orvel's header does not carry them).
    int extEventSource = 256;
    int extEventMask = 1;
    int extEventValue = 0;
    int extEventOption = 1;
};

enum class BuildKind { Compile, MakeBinFile, MakeLibFile };

struct BuildRequest {
    BuildKind kind = BuildKind::Compile;
    std::string sourcePath; // the file to build, as the user gave it (header included)
    std::string basePath;   // sourcePath without its extension
    int processorCode = 21062;
    ProcessSettings process;
    TraceSettings* trace = nullptr;
    int localVariables = 0; // the view's local-variables flag (Compile only)
    // Taken from the settings when the build is asked for, so that the build
    // never reads what the window may change meanwhile.
    int deviceNumber = 0; // Compile loads into this device when it is above 0
    int autostart = 0;    // a loaded process is started only when this is 0
};

struct BuildResult {
    bool ok = false;
    // The file the back end wrote: for Make Bin File the process file it was
    // told to write (base + ".BIN", TigerSHARC base + ".TBT"), for Make Lib
    // File base + ".BIN". The build command moves it to its final name (the
    // process image name or the library name, or the /A name in batch mode).
    // Empty after Compile.
    std::string outputFile;
    // The three numbers of the size line, as the line shows them (bytes).
    int codeSize = 0;
    int workspaceSize = 0;
    int stackSize = 0;
    // What the trace window reads after a traced Compile: source variable ->
    // stored symbol, and the #DEFINE names with their texts.
    std::map<std::string, std::string> traceVariables;
    std::vector<std::string> defineNames, defineValues;
};

// A compiler family's entry: runs one whole build (front end, optimiser,
// back end); reports through MainFrame(); throws only CCompilerexception.
using BuildFunction = std::function<BuildResult(const BuildRequest&)>;

enum class CompilerFamily { Transputer, Sharc, Sharc21065, Tiger, Mibo };

void RegisterCompiler(CompilerFamily family, BuildKind kind, BuildFunction fn);
// Empty function when nothing is registered.
BuildFunction FindCompiler(CompilerFamily family, BuildKind kind);
// Resets the family's per-build state; the build commands call it after every
// build, whether it succeeded, reported errors or threw.
void RegisterCompilerReset(CompilerFamily family, std::function<void()> reset);
std::function<void()> FindCompilerReset(CompilerFamily family);
// Name of a family for messages ("SHARC", "TigerSHARC", ...).
const char* CompilerFamilyName(CompilerFamily family);
// Family of a processor code: 21065 is its own family (its Make Bin File has a
// front and back end of its own; its libraries are SHARC ones), 0x9001 Mibo.
bool FamilyOfProcessor(int processorCode, CompilerFamily& family);
