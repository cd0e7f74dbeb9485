// The core's own per-build state: line tables, string literals, counters,
// routine tables, control-flow stacks, #C_DEFINE table. One struct with
// default member initialisers; the g_ names of the core's headers refer into
// it. A target's reset (its descriptor in target.h) empties its own state
// first, then calls ResetCoreState. Safe to call twice.
#pragma once

#include "control_flow.h"
#include "preprocessor.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

struct CoreBuildState {
    // The preprocessor's line tables and the line being compiled.
    StringArray sourceLines;
    IntArray lineNumbers;
    IntArray lineFileIndex;
    StringArray sourceFileNames;
    std::string currentLineText;
    int currentLineNumber = 0;
    std::string currentFileName;
    int needsFullPreprocessing = 0;
    StringMap cDefines;
    TracedDefinitions tracedDefinitions;
    StringArray stringLiteralTable;
    // SUB and FUNCTION routines, and the copies a library build keeps.
    RoutineTables subTables, functionTables;
    RoutineTables savedSubTables, savedFunctionTables;
    StringMap functionTempCounters;
    StringMap functionResultTypes;
    int declarationInsertLine = -1;
    int libraryRoutineMode = 0;
    // Labels and temporaries numbered through the build.
    int internalLabelCounter = 0;
    int tempIntCounter = 0;
    int tempLongCounter = 0;
    int tempDouCounter = 0;
    int tempVergCounter = 0;
    int tempIndexCounter = 0;
    // Open blocks, and the run-time calls the back end patches.
    std::vector<std::unique_ptr<CForNext>> forNextStack;
    std::deque<std::unique_ptr<CSelectCase>> selectCaseStack;
    std::vector<std::string> ifLabelStack;
    std::vector<std::string> doLabelStack;
    std::vector<std::unique_ptr<CCallauswerten>> runtimeCallFixups;
    // The priority of the section being compiled (g_HighPriorityProcess).
    int highPriorityProcess = 0;
    // The message language of the build (its context's): 1 English, 0 German.
    int languageEnglish = 1;
    bool operator==(const CoreBuildState&) const = default;
};
extern CoreBuildState g_CoreBuildState;

void ResetCoreState();
// The preprocessor's own tables (line tables, literals, #C_DEFINE table,
// function temporaries, declaration insert line): the part of the core's
// reset that every preprocessing run starts with. A library build
// preprocesses twice in one build, so this is not the whole reset.
void ResetPreprocessorTables();
