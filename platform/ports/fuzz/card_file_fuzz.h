#pragma once

#include <cstddef>
#include <cstdint>

namespace ports::sim {

// The input as a card file and as a kept card state. False when a state
// that reads does not read back the same after it is written.
bool FuzzCardFileOnce(const uint8_t* data, size_t size);

} // namespace ports::sim
