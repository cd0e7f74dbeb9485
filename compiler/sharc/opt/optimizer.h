// The SHARC assembly optimiser: splits the program text into its sections,
// runs the rewriting passes on them and joins them again.
#pragma once

#include "sharc/opt/opt_passes.h"
#include "sharc/opt/opt_state.h"

#include <string>
#include <vector>

// Optimises g_AsmLines in place. priority 0 high, 1 low; eventSource 0 timer,
// 1 external; optLevel 1 or 2 (2 and above run every pass). Raises nothing.
struct BuildContext;
void OptimizeAssembly_adsp(const BuildContext& build, int processorCode, int priority, int eventSource,
                           int optLevel);

// Optimises the HIGH and LOW copies of the routines in place (upper case,
// one line per element); g_AsmLines is empty afterwards. The listing names
// the functions first.
struct OptLibraryRoutine_adsp;
void OptimizeLibraryAssembly_adsp(const BuildContext& build,
                                  const std::vector<OptLibraryRoutine_adsp>& procedures,
                                  const std::vector<OptLibraryRoutine_adsp>& functions, int processorCode,
                                  int optLevel);

// The routine pass sequence over the lines the caller put into g_AsmLines;
// the result stays in g_OptEventLines. highFlag 1 for the HIGH copy.
void OptimizeRoutineAssembly_adsp(int processorCode, int optLevel, int highFlag);

// Fills the four section arrays from g_AsmLines (upper case, one line per
// element, leading blanks dropped, empty lines dropped) and empties it.
void SplitIntoSections_adsp();
// As SplitIntoSections_adsp, but every line goes to g_OptEventLines.
void LoadRoutineSection_adsp();
// Appends INIT, EVENT, FINISH and the tail to g_AsmLines and empties them.
void JoinSections_adsp();

// The two code copies of one library routine, which the library variants
// rewrite in place.
struct OptLibraryRoutine_adsp {
    std::string name;
    std::vector<std::string>* high = nullptr;
    std::vector<std::string>* low = nullptr;
};
