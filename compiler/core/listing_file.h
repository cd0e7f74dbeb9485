// The files a build leaves for the user to read (assembly listings,
// "ORVEL.opt", "Orvel.Binbefor", library listings): each is replaced whole,
// never written through a link, and one that cannot be written is a warning
// that names it, never a failed build.
#pragma once

#include "build_request.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The warning goes where the build's context reports.
bool WriteListingFile(const BuildContext& context, const std::string& path, std::string_view bytes);
// One line per entry, each followed by `end` (empty where the lines end themselves).
bool WriteListingLines(const BuildContext& context, const std::string& path,
                       const std::vector<std::string>& lines, std::string_view end = "\n");
