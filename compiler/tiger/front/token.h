// The prototype generators the statement walk dispatches to: one object per
// keyword in the registries, made with the processor code.
#pragma once

#include "tiger/stmt/generator.h"

#include <string>
#include <vector>

// One row of the statement or built-in registry. `make` is empty until the
// generator class of the row is built; the row then registers nothing.
struct StatementRow_tiger {
    const char* keyword;
    const char* className;
    int argumentCount;
    Ctocken_tiger* (*make)(int processorCode);
};
struct FunctionRow_tiger {
    const char* keyword;
    const char* className;
    int argumentCount;
    int argumentTypes[2];
    int resultType;
    Cftocken_tiger* (*make)(int processorCode);
};
const std::vector<StatementRow_tiger>& StatementRows_tiger();
const std::vector<FunctionRow_tiger>& FunctionRows_tiger();

// Creates the prototype of every row that has its class and stores it under
// its keyword.
void RegisterStatementKeywords_tiger(int processorCode);
