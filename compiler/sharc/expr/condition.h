// Conditions of IF and UNTIL: code that sets the ALU flags, and the mnemonic
// ("EQ", "NE", "LT", "GE", "GT", "LE") under which the condition holds
// (negate = 1: under which it fails).
#pragma once

#include <string>

std::string CompileCondition_adsp(const std::string& condition, int processorCode, std::string& mnemonic,
                                  int negate);
// The operands in registers and their COMP; `reversed` compares right with left.
std::string CompileComparison_adsp(const std::string& left, const std::string& right, int dataType,
                                   int processorCode, bool reversed = false);
