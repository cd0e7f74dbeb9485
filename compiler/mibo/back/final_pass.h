// The final pass over the Mibo assembly text: one upper-case line per element,
// and the NOPs the co-processor needs between certain instructions.
#pragma once

#include <string>
#include <vector>

// Split, then the store/load, LDIE, jump pair, ALTWAIT and LOOP NOPs. With
// extendedOutput the result also goes to "ORVEL.ende".
std::vector<std::string> RunFinalPass_mibo(const std::vector<std::string>& elements, bool extendedOutput);

// Removes unreachable double JMPs and short-cuts labels whose first
// instruction is a JMP; repeats until nothing changes. Returns 1.
int OptimizeJumps_mibo(std::vector<std::string>& lines);
// Split, then OptimizeJumps_mibo; with extendedOutput the result goes to "ORVEL.opt".
int OptimizeAssembly_mibo(std::vector<std::string>& elements, bool extendedOutput);
