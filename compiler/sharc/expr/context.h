// The context save and restore routines of a SHARC process, built from the
// used flags of the register pool.
#pragma once

#include <string>
#include <vector>

// Appends "@SAVECONTEXTPOINTER;" ... and "@RESTORECONTEXTPOINTER;" ...;
// returns the number of words of the save area.
int EmitContextSaveRestore_adsp(std::vector<std::string>& lines, int processorCode);
// The names of every used register (R0-R15, I0-I15, M0-M15, MR0F-MR2F, L, B).
void ListUsedRegisters_adsp(std::vector<std::string>& list);
