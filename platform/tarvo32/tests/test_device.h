// The device number the tests add the simulated device under.
#pragma once

#include <cstdint>

inline constexpr uint16_t kDev = 336;
