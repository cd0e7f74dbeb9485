/*
 * Defines the reserved-word set, which is empty until other code fills it.
 */
#include "build_settings.h"

std::unordered_set<std::string> g_ReservedWords;
