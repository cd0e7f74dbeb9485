// IMPORT of SHARC library files and the hooks through which the compiler,
// the optimiser and the back end reach the library objects.
#pragma once

#include <cstdio>
#include <string>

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

// Installs the hooks and registers Make Lib File for the SHARC family.
void InstallSharcLibraries();
