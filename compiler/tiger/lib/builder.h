// Make Lib File for the TigerSHARC: the library source read twice (HIGH and
// LOW pass), every routine compiled with its calling convention and its
// save/restore frame.
#pragma once

#include "build_request.h"
#include "statement_walk.h"

#include <string>
#include <vector>

class CLibObject_tiger;

using LibraryRoutineBlocks_tiger = std::vector<LineSet>;

// The pass's routine blocks from the preprocessed source; the HIGH pass
// reads the IMPORT lines.
void ScanLibrarySource_tiger(const BuildContext& context, const std::string& sourcePath,
                             const std::string& dumpPath, int highPass, int processorCode,
                             int boardMemorySize, int optLevel, LibraryRoutineBlocks_tiger& blocks);
// Every block of the pass into a routine of g_CurrentLibrary_tiger.
void CompileLibraryRoutines_tiger(int processorCode, int highPass, LibraryRoutineBlocks_tiger& blocks);
// The HIGH pass, the LOW pass, the .ASM listing; returns basePath. Compile
// errors leave after the build's state is released.
std::string BuildLibrary_tiger(const BuildContext& context, const std::string& basePath, int processorCode,
                               int boardMemorySize, int optLevel, int sorelFlag);

// Words of the stack-declared data of the code, added to the two counts.
void MeasureRoutineStackWords_tiger(const std::vector<std::string>& code, int& stack1Words, int& stack2Words);
// Saves the used registers on entry, restores them before the return and
// pops the saved words and the caller's stack parameters there.
void EmitSaveRestoreFrame_tiger(int highPass, CLibObject_tiger& routine, int isFunction,
                                const std::string& resultRegister);

// Make Lib File's entry for the TigerSHARC in the compiler registry.
BuildResult BuildTigerLibrary(const BuildContext& context);
