// Element accesses of local arrays and DATA structures: each index is
// compiled into an index temporary before the expression is reduced, and
// in debug mode checked against its bound at run time.
#pragma once

#include <string>

namespace transputer {

// Rewrites every local array index of `text` into an index temporary (its
// code appended to `code`); DATA accesses are passed over. In debug mode
// the checks of the rewritten accesses follow.
std::string ExpandArrayAccesses(std::string text, std::string& code, int processorCode);
// The run-time bound checks of the local array accesses of `text` (a
// rewritten text cut before its last "]").
void EmitArrayIndexCheck(std::string text, std::string& code);
// Rewrites every DATA element index of `text` from `start` on into index
// temporaries; FIFO accesses stay. In debug mode each access is checked
// against the structure's current length.
std::string CompileDataElementIndex(std::string text, std::string& code, int processorCode, size_t start);

} // namespace transputer
