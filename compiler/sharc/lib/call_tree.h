// Call-tree values of a library routine's priority set, derived from its
// generated code and from the stored values of the routines it calls.
#pragma once

#include <string>
#include <vector>

class CLibRoutine_adsp;

// Workspace words the declarations of a code list need: 3 header words, 1
// per routine parameter, 1 (DOUBLE 2) per local scalar, n + 1 per local
// array, (n + 1) * (m + 1) per two-dimensional local.
int CountLocalDataWords_adsp(const std::vector<std::string>& code);

// Enters the library calls of one code entry in the set's callee list (and,
// with record, each call's position and label). A call of the routine's own
// code at the same priority is no callee of the analysis.
void CollectLibraryCalleeFromLine_adsp(const std::string& line, int position, CLibRoutine_adsp& routine,
                                       int highSet, int record);
void CollectLibraryCallees_adsp(CLibRoutine_adsp& routine, int highSet);
void ComputeCallTreeMax_adsp(CLibRoutine_adsp& routine, int highSet);
// HIGH set: with a call depth of 9 or less the marked return becomes "RTS;".
void UseRtsReturn_adsp(CLibRoutine_adsp& routine, int highSet);
void ComputeCallTreeSum_adsp(CLibRoutine_adsp& routine, int highSet);
void ClearCalleeList_adsp(CLibRoutine_adsp& routine, int highSet);

// The marker the HIGH return sequence carries (Windows-1252).
extern const char* const kRtsMarker_adsp;
