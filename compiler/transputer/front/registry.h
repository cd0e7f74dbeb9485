// The statement and built-in function generators of the transputer target,
// registered by keyword at the start of every compile, and the dispatch of
// a section's lines to them.
#pragma once

#include "core_types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace transputer {

// A statement generator: the whole line in, assembly text out.
class Ctocken {
public:
    Ctocken(std::string keyword, int arguments, int processorCode)
        : m_Keyword(std::move(keyword)), m_Arguments(arguments), m_ProcessorCode(processorCode) {}
    virtual ~Ctocken() = default;
    virtual std::string Generate(const std::string& line) = 0;

    // Up to three arguments of the statement into the argument texts and
    // kinds; a statement without parentheses is bracketed after its
    // keyword. Returns 1.
    int ParseArguments(std::string statement);
    // Argument n (1..3) up to `delimiter` outside parentheses; returns what
    // follows the delimiter.
    std::string ExtractArgument(const std::string& text, char delimiter, int n);

    std::string m_Keyword;
    int m_Arguments = -1; // -1: none stored
    int m_ProcessorCode = 0;
    // Scratch of the statement handled last: kind 0 a plain number, 1 an
    // expression.
    int m_ArgumentKind1 = 0;
    int m_ArgumentKind2 = 0;
    int m_ArgumentKind3 = 0;
    int m_TargetIsGlobal = 0; // the assignment's target
    std::string m_ArgumentText1;
    std::string m_ArgumentText2;
    std::string m_ArgumentText3;
};

// A built-in function generator; the expression compiler calls it.
class Cftocken {
public:
    Cftocken(std::string keyword, int arguments, int resultType, int processorCode)
        : m_Keyword(std::move(keyword)), m_Arguments(arguments), m_ResultType(resultType),
          m_ProcessorCode(processorCode) {}
    virtual ~Cftocken() = default;
    virtual std::string Generate(const std::string& call) = 0;
    int GetResultType() const { return m_ResultType; }

    // Fills the argument texts and flags 1 up to m_Arguments from the call
    // (builtins/builtins.cpp).
    int ParseArguments(const std::string& call);
    // Cuts argument n (1 to 3) off `text` at `delimiter` outside
    // parentheses and returns the rest.
    std::string ExtractArgument(const std::string& text, const std::string& delimiter, int n);

    std::string m_Keyword;
    int m_Arguments = 0;
    int m_ResultType = 3; // 3 INTEGER, 4 LONG, 5 FLOAT
    int m_ProcessorCode = 0;
    int m_ArgumentFlags[3] = {}; // 0 plain number, 1 expression
    std::string m_ArgumentTexts[3];
};

// MAP_REGISTER and FREE_REGISTER: nothing to generate on a transputer.
class CLeer : public Ctocken {
public:
    explicit CLeer(int processorCode) : Ctocken("", -1, processorCode) {}
    std::string Generate(const std::string&) override { return {}; }
};

struct StatementRow {
    const char* keyword;
    const char* className;
    int arguments; // -1: none
};
struct FunctionRow {
    const char* keyword;
    const char* className;
    int arguments;
    int resultType;
};
// The 80 statements and 51 built-in functions in registration order.
const std::vector<StatementRow>& StatementRows();
const std::vector<FunctionRow>& FunctionRows();

// Makers of the generator classes by class name; a row whose class has no
// maker yet is not registered.
using StatementMaker = std::unique_ptr<Ctocken> (*)(const StatementRow& row, int processorCode);
using FunctionMaker = std::unique_ptr<Cftocken> (*)(const FunctionRow& row, int processorCode);
void SetStatementMaker(const std::string& className, StatementMaker maker);
void ClearGeneratorMakers(); // tests: back to the built-in makers

struct RegistryState {
    std::map<std::string, std::unique_ptr<Ctocken>> StatementMap;
    std::map<std::string, std::unique_ptr<Cftocken>> FunctionMap;
    bool operator==(const RegistryState&) const = default;
};
extern RegistryState g_RegistryState;
// The statement keywords (the assembler's mnemonics are g_StatementMap).
inline std::map<std::string, std::unique_ptr<Ctocken>>& g_StatementGenerators = g_RegistryState.StatementMap;
inline std::map<std::string, std::unique_ptr<Cftocken>>& g_FunctionMap = g_RegistryState.FunctionMap;

void RegisterStatementKeywords(int processorCode);

// Compiles the lines of one section in order, one output entry per line;
// a single-line IF becomes an IF block. Errors carry their line's position,
// after which the arrays and the output are emptied.
void CompileStatementLines(StringArray& texts, IntArray& lineNumbers, IntArray& fileIndexes,
                           StringArray& output);

} // namespace transputer
