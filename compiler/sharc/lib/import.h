// IMPORT of SHARC library files, and the library objects as the back end
// links them and the optimiser and final pass rewrite them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class CLibrary;

// Reads a library for a build of `processorCode`: errors 71 and 103 from the
// file, 100 when the file was made for the other processor. The use marks of
// its routines are 0.
CLibrary* ReadLibraryForBuild_adsp(std::FILE* file, int processorCode);

// The library builder's IMPORT: resolves the name in the library directory,
// reads the file (43 when it cannot be opened) and registers its routines
// (70 for a name already taken).
struct BuildContext;
void ImportLibraryFile_adsp(const BuildContext& context, const std::string& name, int processorCode);

// The routines of one library as the back end links them: its LIB_FUNCTIONs
// first, then its LIB_SUBs, each in file order.
struct LibraryRoutine_adsp;
void LinkRoutines_adsp(CLibrary* library, std::vector<LibraryRoutine_adsp>& out);
// The two code copies of the library's LIB_FUNCTIONs or LIB_SUBs, in file order.
struct OptLibraryRoutine_adsp;
std::vector<OptLibraryRoutine_adsp> RoutineCode_adsp(CLibrary& library, bool functions);
