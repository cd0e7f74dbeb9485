// The IDE's settings, loaded from the settings at start-up (and by the command
// line). The build commands hand those a build reads to the compiler in its
// BuildContext. Nothing here needs a window.
#pragma once

#include "build_settings.h"
#include "target.h"

#include <string>
#include <vector>

extern int g_LanguageEnglish; // 1 English, 0 German: the window's texts and the builds it asks for
extern int g_DebugMode;       // the window's: exactly 0 or 1; forced to 0 by /M and /L
extern int g_ExtendedOutput;  // ETC/ExtOutput: write listing files beside the source
extern std::string g_LibraryDirectory;
extern std::string g_IncludeDirectory;
extern int g_BoardMemorySize;
extern int g_TarvoSorelFlag;
extern int g_TimingAnalyser;
extern int g_SystemModel; // 1000 Vedra, 2000 Sorel, 3000 Nilo16, 4000 Dorka
extern int g_BatchMode;   // 1 while /M or /L runs: no message boxes
extern std::string g_BootLoaderDirectory;
extern int g_ProcessorCode; // 200, 400, 450, 800, 21062, 21160, 21065, 0x6000
extern int g_DeviceNumber;  // default 336
extern int g_Autostart;     // a loaded process is started only when this is 0
extern int g_TabSize;       // Option/Tabesize, default 2
extern int g_InterfaceT9Enabled;
extern int g_SpecialUserMode;
extern int g_BootMode;
extern int g_RememberDeviceNumber;
extern int g_ExtDefaultName;      // Option/ExtDefaultName: dated names for untitled documents
extern int g_SyntaxColoring;      // Color/Enabled; 0 in batch mode
extern int g_SyntaxColors[10];    // Color/Color0..9 (RGB)
extern int g_SyntaxBold[10];      // Color/Bold0..9
extern int g_SyntaxItalic[10];    // Color/Italic0..9
extern int g_OptimizeOption;      // Option/Opti_Compil as the window reads it; never written by a build
extern int g_NoNopsCommand;       // ETC/NONOPS is "Enabled": the "No Nops" menu item is offered
extern std::string g_ZentrelPath; // program started for co-processor sources
// /C name=value pairs of the command line; a batch build applies them.
extern std::vector<std::string> g_GlobalDefineNames;
extern std::vector<std::string> g_GlobalDefineValues;

// The settings above that a build reads, as they are when it is asked for:
// the build commands hand them to the compiler in its request and context,
// the compiler options and settings dialogs show them.
struct CompilerSettings {
    int processorCode = 21062;
    int deviceNumber = 336;
    int autostart = 0;
    int boardMemorySize = 1000000;
    int tarvoSorelFlag = 0;
    int timingAnalyser = 0;
    int debugMode = 0;
    int systemModel = 2000;
    int extendedOutput = 0;
    int batchMode = 0;
    int languageEnglish = 1;
    std::string libraryDirectory, includeDirectory;
    std::vector<std::string> globalDefineNames, globalDefineValues;

    // The globals as they are now.
    static CompilerSettings Current();
};
