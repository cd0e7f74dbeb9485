// One round of the launcher's readers of outside text: a .desktop file, a
// command line, a file pattern and a registry file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace installer {
// False when a reader broke one of its promises.
bool FuzzDesktopOnce(const uint8_t* data, size_t size);
} // namespace installer
