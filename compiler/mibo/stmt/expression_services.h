// What the statements ask of the expression compiler. The expression stage
// installs its functions; a statement that needs one that is not installed
// is compile error 1.
#pragma once

#include <functional>
#include <string>

struct ExpressionServices_mibo {
    // Leaves the value of an integer expression on the register stack.
    std::function<void(const std::string& expression, int processorCode)> compileIntegerExpression;
};
ExpressionServices_mibo& InstalledExpressionServices_mibo();
void CompileIntegerExpression_mibo(const std::string& expression, int processorCode);
