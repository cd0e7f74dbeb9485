// STRING expressions: the concatenation of operands into the destination
// string whose address is in a register.
#pragma once

#include "tiger/expr/token.h"

#include <string>

// Appends to `result` the code that writes the operands of `tokens` (operands
// alternating with "+") one after another into the string at `target`, then
// its terminator and length. A destination that is also an operand (S = S + T)
// is rebuilt in place. Errors 87 (another operator), 1, 8.
void EmitStringConcatenation_tiger(std::string& result, const TokenList_tiger& tokens,
                                   const std::string& target, int processorCode, int block, int file);
// The declared number of characters of a STRING variable (source name or
// symbol), -1 when none is known.
int StringCapacity_tiger(const std::string& name);
