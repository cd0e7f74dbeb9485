// Operand loading and the reduction of a flat token list by precedence
// (string lists by concatenation).
#pragma once

#include <string>

#include "sharc/expr/ausdruck.h"

std::string LoadOperandToken_adsp(CAusdruck_adsp& left, CAusdruck_adsp& right, std::string& leftRegister,
                                  std::string& rightRegister, int& dataType, int processorCode);
// Returns `code` followed by the code that leaves the list's value in `target`.
std::string ReduceExpressionTokens_adsp(CAusdruckList_adsp& tokens, const std::string& target,
                                        std::string code, int processorCode, int& dataType);
