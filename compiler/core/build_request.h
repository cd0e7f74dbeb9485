// What a build is asked to do and what it gives back. The build commands fill
// the request on their thread; a compiler reads its inputs from it and from
// nothing the window may change meanwhile.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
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
    bool operator==(const TraceSettings&) const = default;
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
    bool operator==(const ProcessSettings&) const = default;
};

enum class BuildKind { Compile, MakeBinFile, MakeLibFile };

struct BuildRequest {
    BuildKind kind = BuildKind::Compile;
    std::string sourcePath; // the file to build, as the user gave it (header included)
    std::string basePath;   // sourcePath without its extension
    // Where an #INCLUDE is looked for when no include directory is set: the
    // document's folder (Compile builds a scratch copy elsewhere); empty: the
    // folder of sourcePath.
    std::string documentFolder;
    int processorCode = 21062;
    ProcessSettings process;
    TraceSettings* trace = nullptr;
    int localVariables = 0; // the view's local-variables flag (Compile only)
    // Taken from the settings when the build is asked for, so that the build
    // never reads what the window may change meanwhile.
    int deviceNumber = 0; // Compile loads into this device when it is above 0
    int autostart = 0;    // a loaded process is started only when this is 0
    int boardMemorySize = 1000000;
    int tarvoSorelFlag = 0;
    int timingAnalyser = 0;
    // The switches of this build, as the build command decided them (never
    // the window's, which may change meanwhile).
    int optimize = 0;     // the optimiser runs (OPT_LEVEL above 0, not in debug mode)
    int highPriority = 0; // the process runs at high priority
    int noNops = 0;       // the document's "No Nops"
    int debugMode = 0;    // the window's debug mode when the build was asked for
    // Make Bin File and Make Lib File: the file the back end writes, by its
    // final name (process image, library, /A name); empty: basePath with the
    // target's extension. The file is replaced whole, never rewritten in place.
    std::string outputFile;
    bool operator==(const BuildRequest&) const = default;
};

// Everything one build reads: the request and the settings of the program
// that asked for it. The caller fills one for each build and passes it to the
// target's build, which hands it on to its stages.
class CDiagnostics;

struct BuildContext {
    BuildContext() = default;
    // The request with the settings of a fresh program.
    explicit BuildContext(BuildRequest buildRequest) : request(std::move(buildRequest)) {}

    BuildRequest request;
    int extendedOutput = 0; // write listing files beside the source
    std::string libraryDirectory;
    std::string includeDirectory; // empty: the request's document folder
    int systemModel = 2000;       // 1000 Vedra, 2000 Sorel, 3000 Nilo16, 4000 Dorka
    int batchMode = 0;            // /M or /L: no message boxes; the /C definitions apply
    int languageEnglish = 1;      // the language of the build's messages: 1 English, 0 German
    // The /C name=value pairs of the command line.
    std::vector<std::string> globalDefineNames, globalDefineValues;
    // Where this build reports its messages (null: the process's MainFrame())
    // and its progress position (null: nobody listens).
    CDiagnostics* diagnostics = nullptr;
    void (*progress)(int position) = nullptr;
    bool operator==(const BuildContext&) const = default;
};

// The request's base path; without one, the source path without its extension.
inline std::string BasePathOf(const BuildRequest& request) {
    return request.basePath.empty() ? std::filesystem::path(request.sourcePath).replace_extension().string()
                                    : request.basePath;
}

// The file a back end of this request writes.
inline std::string OutputFileOf(const BuildRequest& request, const char* extension) {
    return request.outputFile.empty() ? request.basePath + extension : request.outputFile;
}

// Where a traced program's sections begin in the expanded program, as the
// trace window steps through them; -1 where there is no such section.
struct TraceSectionLines {
    int lowInitLine = -1;
    int initLine = -1;
    int eventLine = -1;
    int finishLine = -1;
    bool operator==(const TraceSectionLines&) const = default;
};

// What must outlive a build. A target's reset empties every stage's state
// after the build, so the windows read what they need from here only.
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
    // A traced Compile's section lines, from a target that gives them back
    // here rather than writing them into the request's trace settings.
    std::optional<TraceSectionLines> traceLines;
    // What the local-variable bar reads after a Compile with the
    // local-variables flag: encoded local symbol -> its word offset (hex) in
    // the process's local area, which is workspaceSize words long.
    std::map<std::string, std::string> localSymbols;
};

// One whole build (front end, optimiser, back end); reports through
// DiagnosticsOf(context); throws only CCompilerexception.
using BuildFunction = std::function<BuildResult(const BuildContext&)>;
