#include "build_settings.h"

int g_LanguageEnglish = 1;
std::unordered_set<std::string> g_ReservedWords;
