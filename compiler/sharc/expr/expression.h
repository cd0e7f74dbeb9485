// The SHARC expression compiler driver and its typed entry points. Every
// generator that needs an expression's value in a register calls these.
#pragma once

#include <string>

#include "sharc/expr/ausdruck.h"

// Driver: code that leaves the expression's value in `target`; `dataType` is
// the wanted type on entry and the type the code produced on return.
std::string CompileExpression_adsp(const std::string& expression, const std::string& target,
                                   int processorCode, int& dataType);
// Integer result in an R register; compiled once dry and then for real.
std::string CompileIntegerExpression_adsp(const std::string& expression, const std::string& target,
                                          int processorCode);
// Raises the expression's compile error, if any; emits nothing; returns 1.
int CheckIntegerExpression_adsp(const std::string& expression, int processorCode);
std::string CompileFloatExpression_adsp(const std::string& expression, const std::string& target,
                                        int processorCode);
std::string CompileStringExpression_adsp(const std::string& expression, const std::string& target,
                                         int processorCode);
std::string CompileDoubleExpression_adsp(const std::string& expression, const std::string& target,
                                         int processorCode);

// 1 when `code` only loads one constant into a register; the constant's text
// (upper case, "0" + hex digits, maybe "-") goes to `constant`.
int ExtractLoadedConstant_adsp(const std::string& code, int processorCode, std::string& constant);
int IsConstantFloatExpression_adsp(const std::string& expression, int processorCode,
                                   const std::string& target, std::string& constant);
int IsConstantIntegerExpression_adsp(const std::string& expression, int processorCode,
                                     const std::string& target, std::string& constant);

// Warns once per driver call about "-" directly after "/" or "^".
void WarnMinusAfterOperator_adsp(const CAusdruckList_adsp& tokens, int& slashWarned, int& powerWarned);
