#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvousb {

// One control request from the input to a started unit: byte 0 picks the
// code, bytes 1-2 the output length, the rest is the input. False when an
// invariant breaks (an answer longer than the buffers, an allocation left).
bool FuzzIoctlOnce(const uint8_t* data, size_t size);

} // namespace tarvousb
