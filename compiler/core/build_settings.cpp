#include "build_settings.h"

int g_LanguageEnglish = 1;
int g_HighPriorityProcess = 0;
std::unordered_set<std::string> g_ReservedWords;
