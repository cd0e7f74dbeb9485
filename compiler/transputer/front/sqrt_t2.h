// The T2 computes SQRT by Newton's iteration in ordinary statements: each
// "T = SQRT (A)" line of a section becomes a block of 34 lines.
#pragma once

#include "core_types.h"

namespace transputer {

// Nothing changes for another processor code. Error 5 when A is no
// variable, 8 when text follows the ")" or the line holds a second SQRT.
void ExpandSqrtForT2(StringArray& lines, IntArray& lineNumbers, IntArray& fileIndexes, int processorCode);

} // namespace transputer
