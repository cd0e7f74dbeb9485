// Reading and writing whole Mibo library files (.LIT).
#pragma once

#include "mibo/front/library_use.h"

#include <memory>
#include <string>

// Reads the library at `path`: 43 when it cannot be opened, 71 for a wrong
// version or format, 103 for a damaged file.
std::unique_ptr<CLibrary_mibo> ReadLibraryFromPath_mibo(const std::string& path);
// Makes the front end's IMPORT read real library files.
void InstallLibraryReader_mibo();
