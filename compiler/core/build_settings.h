// The settings the compilers read during a build. The IDE loads them at
// start-up (and from the command line); the build commands set the
// per-document ones before a build on the build's own thread.
#pragma once

#include "build_request.h"

#include <string>
#include <unordered_set>

extern int g_LanguageEnglish; // 1 English, 0 German
extern int g_DebugMode;       // the window's: exactly 0 or 1; forced to 0 by /M and /L
extern int g_ExtendedOutput;  // ETC/ExtOutput: write listing files beside the source
extern std::string g_LibraryDirectory;
extern std::string g_IncludeDirectory;
extern int g_BoardMemorySize;
extern int g_TarvoSorelFlag;
extern int g_TimingAnalyser;
// The priority of the section being compiled: compiler state, not an input.
// A target's build starts it at the request's; the front ends switch it per
// section.
extern int g_HighPriorityProcess;
extern int g_SystemModel; // 1000 Vedra, 2000 Sorel, 3000 Nilo16, 4000 Dorka
extern int g_BatchMode;   // 1 while /M or /L runs: no message boxes
// Reserved words of the language; a lookup by exact text.
extern std::unordered_set<std::string> g_ReservedWords;
