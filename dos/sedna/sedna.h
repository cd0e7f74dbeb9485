// Sedna: resets the transputer on the link card, boots it from a boot file
// and serves the booted program's start-up requests, twice: the first pass
// learns the board size, the second boots with it and prints the program's
// first two texts.
#pragma once

#include "link.h"
#include "ports.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dos {

struct SednaEnv {
    ports::PortIo& io;
    ports::Console& out;
};

// One boot pass: the board-size value for the next pass, or 1 when it failed.
int32_t BootCardOverLink(SednaEnv env, const std::string& fileName, int16_t base, int32_t boardSize,
                         bool print);

// The command line (arguments without the program name). Exit status: 0 the
// second pass booted the card or usage asked for, 1 it failed, 2 bad arguments.
int SednaMain(const std::vector<std::string>& args, SednaEnv env);

} // namespace dos
