#include "build_settings.h"

int g_LanguageEnglish = 1;
int g_DebugMode = 0;
int g_ExtendedOutput = 0;
std::string g_LibraryDirectory;
std::string g_IncludeDirectory;
int g_BoardMemorySize = 1000000;
int g_TarvoSorelFlag = 0;
int g_TimingAnalyser = 0;
int g_OptimizeEnabled = 0;
int g_HighPriorityProcess = 0;
int g_BuildDebugMode = 0;
std::string g_DocumentFolder;
int g_NopsDisabled = 0;
int g_SystemModel = 2000;
int g_BatchMode = 0;
std::unordered_set<std::string> g_ReservedWords;

BuildFlagsScope::BuildFlagsScope(const BuildRequest& request)
    : m_optimize(g_OptimizeEnabled), m_high(g_HighPriorityProcess), m_noNops(g_NopsDisabled),
      m_debug(g_BuildDebugMode), m_folder(g_DocumentFolder) {
    g_DocumentFolder = request.documentFolder;
    g_OptimizeEnabled = request.optimize;
    g_HighPriorityProcess = request.highPriority;
    g_NopsDisabled = request.noNops;
    g_BuildDebugMode = request.debugMode;
}

BuildFlagsScope::~BuildFlagsScope() {
    g_OptimizeEnabled = m_optimize;
    g_HighPriorityProcess = m_high;
    g_NopsDisabled = m_noNops;
    g_DocumentFolder = m_folder;
    g_BuildDebugMode = m_debug;
}
