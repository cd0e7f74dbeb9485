// An expression's text compiled into a register in one call, for the
// generators that do not handle token lists themselves. Each fills `result`
// with the code and returns it.
#pragma once

#include <string>

// An INTEGER value in a new register of the wanted block (and, with
// `fileFixed`, the wanted file); the caller releases `registerText`.
std::string CompileExpressionToRegister_tiger(std::string& result, const std::string& expression,
                                              std::string& registerText, int processorCode, int wantedBlock,
                                              int wantedFile, int fileFixed);
// The value in `target`, converted to `wantedType` (3 INTEGER or 7 FLOAT40).
std::string CompileExpressionIntoRegister_tiger(std::string& result, const std::string& expression,
                                                const std::string& target, int wantedType, int processorCode);
// A STRING value; no conversion and no move.
std::string CompileTestParameterExpression_tiger(std::string& result, const std::string& expression,
                                                 std::string& registerText, int processorCode,
                                                 int wantedBlock, int wantedFile, int fileFixed);
