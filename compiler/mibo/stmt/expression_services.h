// What the statements ask of the expression compiler. The expression stage
// installs its functions; a statement that needs one that is not installed
// is compile error 1.
#pragma once

#include <functional>
#include <string>

struct ExpressionServices_mibo {
    // Leaves the value of an integer expression on the register stack.
    std::function<void(const std::string& expression, int processorCode)> compileIntegerExpression;
    // Leaves a variable's or element's address on the stack; *found 0 when
    // there is no such variable.
    std::function<void(const std::string& reference, int processorCode, int* found)> emitVariableAddress;
};
ExpressionServices_mibo& InstalledExpressionServices_mibo();
void CompileIntegerExpression_mibo(const std::string& expression, int processorCode);
