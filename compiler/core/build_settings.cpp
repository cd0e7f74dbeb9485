#include "build_settings.h"

int g_LanguageEnglish = 1;
int g_DebugMode = 0;
int g_ExtendedOutput = 0;
std::string g_LibraryDirectory;
std::string g_IncludeDirectory;
int g_BoardMemorySize = 1000000;
int g_TarvoSorelFlag = 0;
int g_TimingAnalyser = 0;
int g_HighPriorityProcess = 0;
int g_SystemModel = 2000;
int g_BatchMode = 0;
std::unordered_set<std::string> g_ReservedWords;
