#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

// One input through Orvelload into a booted simulated card: byte 0 chooses
// the card type, the rest is the process file. False when an invariant
// breaks (a load reported as done that the card did not take whole).
bool FuzzProcessFileOnce(const uint8_t* data, size_t size);

} // namespace dos
