// What the statements and library calls ask of the expression compiler.
// The members start as the expression stage's own functions; a test may put
// a stand-in in their place to see a statement's code without its values'.
#pragma once

#include <functional>
#include <string>

struct ExpressionServices_mibo {
    // Leaves the value of an integer expression on the register stack.
    std::function<void(const std::string& expression, int processorCode)> compileIntegerExpression;
    // Leaves a variable's or element's address on the stack; *found 0 when
    // there is no such variable.
    std::function<void(const std::string& reference, int processorCode, int* found)> emitVariableAddress;
    // The most registers the expression's code holds; 0 for a text that does
    // not compile, which raises its error where its code is made.
    std::function<int(const std::string& expression, int processorCode)> expressionStackPeak;
};
ExpressionServices_mibo& InstalledExpressionServices_mibo();
// The installed services with nothing replaced.
ExpressionServices_mibo DefaultExpressionServices_mibo();

// Through the installed services; error 1 where a test removed one.
void CompileStatementValue_mibo(const std::string& expression, int processorCode);
void EmitStatementAddress_mibo(const std::string& reference, int processorCode, int* found);
// Whether the expression's code needs more than the three registers left
// above one held value.
bool FillsTheRingAboveOne_mibo(const std::string& expression, int processorCode);
