// Per-build state of the transputer front end alone: the blocks it has open
// and where source lines put jumps and assembler text. What it found for the
// later stages is in transputer/program.h. A reset assigns a fresh struct.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace transputer {

struct SourcePlace {
    int line = 0;
    int file = 0;
    std::string text;
    bool operator==(const SourcePlace&) const = default;
};

struct FrontState {
    // Per open IF block (as deep as the IF label stack): its ELSE has passed.
    std::vector<char> ElsePassed;
    // Where a source line put a jump or an assembler line, so that its error
    // names that line: the user's labels defined, the first jump to each
    // user label, and each inline assembly text's first line.
    std::unordered_set<std::string> DefinedLabels;
    std::vector<std::pair<std::string, SourcePlace>> LabelJumps;
    std::unordered_map<std::string, SourcePlace> AssemblerLines;
    bool operator==(const FrontState&) const = default;
};

extern FrontState g_FrontState;

inline std::vector<char>& g_ElsePassed = g_FrontState.ElsePassed;

} // namespace transputer
