// The call tree of a library routine's priority set: which library routines
// it calls, the depth of its calls and the words its whole tree needs on
// each of the two software stacks.
#pragma once

#include <string>

class CLibObject_tiger;

// Fills the set's calleeNames from its codeLines (every call of every text).
void CollectLibraryCallees_tiger(CLibObject_tiger& routine, int highSet, const std::string& routineName);
void CollectLibraryCalleesFromLine_tiger(const std::string& text, CLibObject_tiger& routine, int highSet,
                                         const std::string& routineName);
// 0 without a known callee, else 1 + the largest callee depth.
void ComputeCallTreeMax_tiger(CLibObject_tiger& routine, int highSet);
// Own words plus the largest callee total, for each stack apart.
void ComputeCallTreeSum_tiger(CLibObject_tiger& routine, int highSet);
