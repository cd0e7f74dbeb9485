// One run of the configuration reader over arbitrary bytes: it must neither
// crash nor hang, and what it saves must read back to the same text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fenrik {

// False when the saved text does not survive a second load and save.
bool FuzzConfigurationOnce(const uint8_t* data, size_t size);

} // namespace fenrik
