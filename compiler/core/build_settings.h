// What the compilers keep outside a build's context: the language of their
// messages (set by the program that runs them) and the section priority the
// front ends switch while compiling.
#pragma once

#include "build_request.h"

#include <string>
#include <unordered_set>

extern int g_LanguageEnglish; // 1 English, 0 German
// The priority of the section being compiled: compiler state, not an input
// (it refers into g_CoreBuildState). A target's build starts it at the
// request's; the front ends switch it per section.
extern int& g_HighPriorityProcess;
// Reserved words of the language; a lookup by exact text.
extern std::unordered_set<std::string> g_ReservedWords;
