// Conditions of IF and UNTIL: the truth value (1 or 0) into Areg.
#pragma once

#include <string>

namespace transputer {

// One comparison, or two conditions joined by "&" or "|"; the text ends
// with a line break.
std::string CompileCondition(std::string text, int processorCode);
// b into a new comparison temporary, then a, then b again: a in Breg (FB)
// and b in Areg (FA). Type 3 INTEGER or 5 FLOAT; any other type: empty.
std::string StoreComparisonOperand(std::string a, std::string b, int type, int processorCode);

} // namespace transputer
