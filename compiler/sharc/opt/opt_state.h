// Per-build globals of the assembly optimiser: the section arrays, empty
// whenever no optimiser entry point runs, and the library being built.
#pragma once

#include <string>
#include <vector>

class CLibrary;

// INIT: every line before the EVENT marker.
extern std::vector<std::string> g_OptInitLines;
// EVENT: from "@EVENTPOINTER;" up to the FINISH marker; also the routine
// lines of the library variant.
extern std::vector<std::string> g_OptEventLines;
// FINISH: from "@FINISHPOINTER;" up to the context marker.
extern std::vector<std::string> g_OptFinishLines;
// The context routines from "@SAVECONTEXTPOINTER;" on; no pass touches them.
extern std::vector<std::string> g_OptTailLines;

// The library that Make Lib File builds for a SHARC target; set by the
// library builder before the optimiser runs. Defined here until library
// support exists.
extern CLibrary* g_CurrentLibrary;

// Empties every global of this stage.
void ResetOptState_adsp();
