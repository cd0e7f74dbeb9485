// The Orvel command line. Each argument is looked at on its own: an argument
// that equals a switch (any letter case) is that switch, /A and /C take the
// next part as their value, and any other argument is the file to open. The
// original searched the upper-cased line for substrings, which on Linux
// mistakes absolute paths such as "/mnt/x.bas" for switches.
#pragma once

#include <string>
#include <vector>

struct StartupOptions {
    // Source or project file as given; ".BAS" is appended when the name has no
    // extension. Empty when none was named.
    std::string file;

    bool makeBin = false; // /M: Make Bin File in batch mode
    bool makeLib = false; // /L: Make Lib File in batch mode (only without /M)
    bool batch() const { return makeBin || makeLib; }

    // /A name: output name for Make Bin File and Make Lib File in batch mode.
    bool outputNameGiven = false;
    std::string outputName;

    // /C name=value, repeatable: the global defines of a batch build.
    bool definesGiven = false;
    std::vector<std::string> defineNames;
    std::vector<std::string> defineValues;

    int processorCode = 0;      // /P2 ... /PADSP; 0 when no processor switch was given
    int optLevel = -1;          // /O (optimiser on), /O0 /O1 /O2; -1 when not given
    bool optimizeGiven = false; // /O alone: switch the optimiser on
    int debugMode = -1;         // /D+ 1, /D- 0; /M and /L force 0; -1 when not given
    int timingAnalyser = -1;    // /T+ 1, /T- 0; -1 when not given
    bool traceOn = false;       // /TRACE+
    int sorelFlag = -1;         // /B+ 0, /B- 1 (/B- wins); -1 when not given
    int systemModel = 0;        // /SV 1000, /SS 2000, /SN 3000, /SD 4000; the last one wins
    // /SD sets g_TarvoSorelFlag to 1, the other models to 0; -1 when no model switch
    int systemModelSorelFlag = -1;

    // Usage errors (unknown switch, two files): a batch run stops with exit code 2.
    std::vector<std::string> errors;
    // Switches that were ignored (/A without a name, /C without name=value).
    std::vector<std::string> warnings;
    bool ok() const { return errors.empty(); }
};

// Parses the arguments after the program name.
StartupOptions ParseCommandLine(const std::vector<std::string>& args);
StartupOptions ParseCommandLine(int argc, char** argv);

// Copies what the switches set into the IDE globals (g_DebugMode,
// g_ProcessorCode, g_TarvoSorelFlag, g_SystemModel, g_TimingAnalyser,
// g_BatchMode). Called after the settings are loaded, so switches win.
// (/O and /TRACE+ belong to the document: see OpenStartupDocument.)
void ApplyStartupOptions(const StartupOptions& options);

// The usage text printed for a usage error.
std::string CommandLineUsage();
// A lone --help, -h or /? prints `usage` to stdout: true when it did.
bool PrintUsageIfAsked(int argc, char** argv, const std::string& usage);
// What a program without a window says when asked to open one; the exit code.
int NoWindowExit(const char* program);
