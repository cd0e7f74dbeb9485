// Linking the precompiled routines of imported libraries into a process.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CLibrary;

// One priority (HIGH or LOW) of a library routine, as the back end links it.
struct LibraryRoutineCode_adsp {
    int used = 0;                                  // set by the process's call sites
    std::vector<std::string> callees;              // names with "HIGH"/"LOW" behind them
    std::vector<uint8_t> code;                     // six bytes per word, most significant first
    int localDataTotal = 0;                        // words
    std::vector<std::string> callSiteNames;        // callee with its priority suffix
    std::vector<int> callSiteOffsets;              // word offsets within the routine
    std::vector<std::pair<int, int>> runtimeCalls; // (word offset, run-time routine number)
};

struct LibraryRoutine_adsp {
    std::string name;
    bool isFunction = true;              // LIB_FUNCTION, else LIB_SUB
    LibraryRoutineCode_adsp priority[2]; // 0 HIGH, 1 LOW
};

// Marks every routine that a used routine calls as used at the same priority,
// until nothing changes.
void CloseLibraryUse_adsp(std::vector<LibraryRoutine_adsp>& routines);

// Places the used routines' code behind `processWords` instructions: enters
// their labels in g_LabelAddressMap, appends their code to `libraryCode`,
// patches their calls to each other (error 98 for a routine no library holds)
// and records their run-time calls at the head of g_RuntimeCallFixups.
// Returns the largest local-data total of a used routine.
int LinkLibraryRoutines_adsp(std::vector<LibraryRoutine_adsp>& routines, int processWords,
                             std::vector<uint8_t>& libraryCode);
