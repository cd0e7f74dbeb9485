// The library side of linking a Mibo program: the used library routines
// placed behind the program's code, between the assembler's two passes.
#pragma once

#include <cstdint>
#include <vector>

// Appends the used variants (functions then procedures, each HIGH before
// LOW) to `code`, enters their call labels in the assembler's label map,
// raises *maxStackDepth by the deepest placed variant and patches the
// routines' internal calls (98 for an unknown callee). Empties the used
// routine copies. Fits MiboBackEndRecord::linkLibraries.
void LinkLibraryRoutines_mibo(std::vector<uint32_t>& code, int* maxStackDepth);
