// The expression services of the Mibo code generators: integer expressions
// into register-stack code, their stack depth, stores, conditions and
// variable addresses.
#pragma once

#include <string>

// The stack registers a value takes. `count` is the estimate the in-place
// and computed-ahead rules compare; `peak` is what its code holds at its
// fullest, a constant counted where it is loaded and not where it is an
// immediate operand. A value is built on held ones only where its peak fits
// the free registers; a place that compares the count keeps doing so, so
// that code that fits there keeps its form.
struct StackNeed_mibo {
    int count = 0;
    int peak = 0;
};

// Appends the code that leaves the expression's integer value on top of the
// register stack.
void CompileIntegerExpression_mibo(std::string text, int processorCode);
// The stack registers the expression needs; appends no instruction.
int ExpressionStackDepth_mibo(std::string text, int processorCode);
StackNeed_mibo ExpressionStackNeed_mibo(std::string text, int processorCode);
// The result type as the tokenizer leaves it; appends nothing.
int ExpressionDataType_mibo(std::string text, int processorCode);

// Stores the value on top of the stack into a variable, array element or
// DATA element. With checkOnly 1: only the errors such a store would raise.
void EmitStoreToVariable_mibo(std::string target, int processorCode, int dataType, int checkOnly);

// Compare-and-jump code: jumps to `label` when the condition holds (jump
// sense 0) or does not hold (1). A constant condition sets *isConstant and
// *alwaysJumps and appends nothing.
void CompileCondition_mibo(std::string condition, int processorCode, int jumpSense, std::string label,
                           int* isConstant, int* alwaysJumps);

// Leaves the data-memory address of a variable or element on the stack.
void EmitVariableAddress_mibo(std::string reference, int processorCode, int* singleValue = nullptr);
// Whether the reference is an element of an array or DATA array in external memory.
bool IsExternalElement_mibo(const std::string& reference);
// Whether `reference` names an array (or an element of one) in external memory.
bool IsExternalArray_mibo(const std::string& reference);
// Whether `reference` names a whole array, without an index.
bool IsWholeArray_mibo(const std::string& reference);
int VariableAddressStackDepth_mibo(std::string reference, int processorCode);
StackNeed_mibo VariableAddressStackNeed_mibo(std::string reference, int processorCode);

// Parks the top of stack in a new temporary and gives its name.
std::string SaveStackTopToTemp_mibo(int dataType);
// The registers computing a value of `peak` and parking it take: a routine's
// temporary needs its frame address above the value.
int ParkedPeak_mibo(int peak);
void LoadIntVariable_mibo(const std::string& name, int dataType);
// Store and load of a temporary; a library routine's lie in its frame and
// take one register more for the address. Mode "NOP" keeps the value.
void EmitTempStore_mibo(const std::string& name, const std::string& mode = "", int temporary = 0);
void EmitTempLoad_mibo(const std::string& name);
