// Where Fenrik's own files lie: the program folder (boot files, Config/,
// auto/) and the program path (the ".ads" beside it). Fenrik never changes
// the current folder; relative paths are taken against the program folder.
#pragma once

#include <string>

namespace fenrik {

// With a trailing '/'. Tests set their own folder and program name.
std::string ProgramFolder();
// Program folder + program name ("fenrik").
std::string ProgramPath();
void SetProgramFolder(const std::string& folder, const std::string& programName = "fenrik");

} // namespace fenrik
