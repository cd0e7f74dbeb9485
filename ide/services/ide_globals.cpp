/*
 * Defines the IDE's settings with the values they hold until something else is loaded, and gathers
 * those a build reads into one CompilerSettings. Current copies the strings and lists too, so a
 * later change of a global does not reach settings already taken. The defaults of the build
 * settings are repeated in the struct and have to be kept equal in both places.
 */
#include "ide_globals.h"

int g_LanguageEnglish = 1;
int g_DebugMode = 0;
int g_ExtendedOutput = 0;
std::string g_LibraryDirectory;
std::string g_IncludeDirectory;
int g_BoardMemorySize = 1000000;
int g_TarvoSorelFlag = 0;
int g_TimingAnalyser = 0;
int g_SystemModel = 2000;
int g_BatchMode = 0;
std::string g_BootLoaderDirectory;
int g_ProcessorCode = 21062;
int g_DeviceNumber = 336;
int g_Autostart = 0;
int g_TabSize = 2;
int g_InterfaceT9Enabled = 0;
int g_SpecialUserMode = 0;
int g_BootMode = 0;
int g_RememberDeviceNumber = 1;
int g_ExtDefaultName = 0;
int g_SyntaxColoring = 1;
int g_SyntaxColors[10] = {0, 0x8000, 0x80, 0x800080, 0x800000, 0, 0, 0, 0, 0};
int g_SyntaxBold[10] = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
int g_SyntaxItalic[10] = {};
int g_OptimizeOption = 0;
int g_NoNopsCommand = 0;
std::string g_ZentrelPath;
std::vector<std::string> g_GlobalDefineNames;
std::vector<std::string> g_GlobalDefineValues;

// The initializers must follow the declaration order of the struct. A field left out here compiles
// and keeps its struct default instead of the global's value.
CompilerSettings CompilerSettings::Current() {
    return {.processorCode = g_ProcessorCode,
            .deviceNumber = g_DeviceNumber,
            .autostart = g_Autostart,
            .boardMemorySize = g_BoardMemorySize,
            .tarvoSorelFlag = g_TarvoSorelFlag,
            .timingAnalyser = g_TimingAnalyser,
            .debugMode = g_DebugMode,
            .systemModel = g_SystemModel,
            .extendedOutput = g_ExtendedOutput,
            .batchMode = g_BatchMode,
            .languageEnglish = g_LanguageEnglish,
            .libraryDirectory = g_LibraryDirectory,
            .includeDirectory = g_IncludeDirectory,
            .globalDefineNames = g_GlobalDefineNames,
            .globalDefineValues = g_GlobalDefineValues};
}
