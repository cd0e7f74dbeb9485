// The free registers of the four files of the live allocator, so that a test
// sees whether a piece of code gave back what it took.
#pragma once

#include "regs/allocator.h"
#include "regs/regs_state.h"

#include <vector>

inline std::vector<int> FreeRegisterCounts() {
    std::vector<int> counts;
    for (int compute : {0, 1})
        for (int file : {0, 1})
            counts.push_back(g_TigerRegisterAllocator->CountFreeRegisters(compute, file));
    return counts;
}
