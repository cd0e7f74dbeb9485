// The Mibo's assembly optimiser: the jump rules over the split assembly lines.
#pragma once

#include <string>
#include <vector>

// Removes unreachable double JMPs and short-cuts labels whose first
// instruction is a JMP; repeats until nothing changes. Returns 1.
int OptimizeJumps_mibo(std::vector<std::string>& lines);
// Split, then OptimizeJumps_mibo; with extendedOutput the result goes to "ORVEL.opt".
int OptimizeAssembly_mibo(std::vector<std::string>& elements, bool extendedOutput);
