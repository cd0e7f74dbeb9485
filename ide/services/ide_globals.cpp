#include "ide_globals.h"

int g_LanguageEnglish = 1;
int g_DebugMode = 0;
int g_ExtendedOutput = 0;
std::string g_LibraryDirectory;
std::string g_IncludeDirectory;
std::string g_BootLoaderDirectory;
int g_ProcessorCode = 21062;
int g_BoardMemorySize = 0;
int g_TarvoSorelFlag = 0;
int g_TimingAnalyser = 0;
int g_DeviceNumber = 336;
int g_Autostart = 0;
int g_OptimizeEnabled = 0;
int g_HighPriorityProcess = 0;
int g_NopsDisabled = 0;
int g_TabSize = 4;
int g_InterfaceT9Enabled = 0;
int g_SpecialUserMode = 0;
int g_SystemModel = 1000;
int g_BootMode = 0;
int g_RememberDeviceNumber = 0;
std::string g_ExtDefaultName;
int g_BatchMode = 0;
std::unordered_set<std::string> g_ReservedWords;
