// What the compilers keep outside a build's context: the section priority the
// front ends switch while compiling, the language of the build's messages, and
// the reserved words.
#pragma once

#include "build_request.h"

#include <string>
#include <unordered_set>

// The priority of the section being compiled: compiler state, not an input
// (it refers into g_CoreBuildState). A target's build starts it at the
// request's; the front ends switch it per section.
extern int& g_HighPriorityProcess;
// The language of the build's messages, from its context (g_CoreBuildState):
// true English, false German.
bool BuildInEnglish();
// What a target's build takes into the core's state from its context first:
// the starting section priority and the message language.
void StartCoreBuildState(const BuildContext& context);
// A context that says only where a build reports and in which language: for
// the code below a target's entry points, which keeps those two beside the
// target's own switches.
BuildContext ReportingContext(CDiagnostics* diagnostics, int languageEnglish);
// Reserved words of the language; a lookup by exact text.
extern std::unordered_set<std::string> g_ReservedWords;
