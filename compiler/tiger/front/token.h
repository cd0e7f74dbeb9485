// The prototype generators the statement walk dispatches to: one object per
// keyword in the registries, made with the processor code.
#pragma once

#include <memory>
#include <string>
#include <vector>

// One argument of a statement: its tokens and the register it was loaded into.
struct CParaOpt_tiger {
    std::vector<std::string> tokens;
    std::string registerText;
};
using ArgumentList_tiger = std::vector<std::unique_ptr<CParaOpt_tiger>>;

class Ctocken_tiger {
public:
    Ctocken_tiger(std::string keyword, int processorCode, int argumentCount)
        : m_Keyword(std::move(keyword)), m_ProcessorCode(processorCode), m_ArgumentCount(argumentCount) {}
    virtual ~Ctocken_tiger() = default;
    // The code that evaluates the arguments (may be empty).
    virtual std::string EvaluateArguments(std::string line, ArgumentList_tiger& arguments) = 0;
    // The statement's code; releases the arguments before it returns.
    virtual std::string Generate(std::string line, ArgumentList_tiger& arguments) = 0;
    // Gives the argument registers back and deletes the records.
    virtual void ReleaseArguments(ArgumentList_tiger& arguments);

    std::string m_Keyword;
    int m_ProcessorCode = 0x6000;
    int m_ArgumentCount = 0;
};

class Cftocken_tiger {
public:
    Cftocken_tiger(std::string keyword, int processorCode, int argumentCount, std::vector<int> argumentTypes,
                   int resultType)
        : m_Keyword(std::move(keyword)), m_ProcessorCode(processorCode), m_ArgumentCount(argumentCount),
          m_ArgumentTypes(std::move(argumentTypes)), m_ResultType(resultType) {}
    virtual ~Cftocken_tiger() = default;

    std::string m_Keyword;
    int m_ProcessorCode = 0x6000;
    int m_ArgumentCount = 0;
    std::vector<int> m_ArgumentTypes;
    int m_ResultType = 3;
};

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
