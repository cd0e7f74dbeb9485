// Reading and writing whole Mibo library files (.LIT).
#pragma once

#include "mibo/front/library_use.h"

#include <memory>
#include <string>

// Every field a build compiles the calls of the routines from holds what
// Make Lib File writes (error 103 naming the routine and the field).
void CheckLibraryForBuild_mibo(const CLibrary_mibo& library);
// Reads the library at `path`: 43 when it cannot be opened, 71 for a wrong
// version or format, 103 for a damaged file or one that fails the check above.
std::unique_ptr<CLibrary_mibo> ReadLibraryFromPath_mibo(const std::string& path);
// Makes the front end's IMPORT read real library files.
void InstallLibraryReader_mibo();
