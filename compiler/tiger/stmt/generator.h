// The generator objects every keyword compiles through, and the record of one
// compiled argument of one use of a keyword.
#pragma once

#include "tiger/expr/token.h"

#include "generator_base.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The text is `word` once its blanks are gone (RemoveBlanks(text) == word, without the copy).
inline bool IsWordWithoutBlanks_tiger(std::string_view text, std::string_view word) {
    size_t k = 0;
    for (const char c : text) {
        if (c == ' ') continue;
        if (k == word.size() || c != word[k]) return false;
        ++k;
    }
    return k == word.size();
}

// Empties a token list (the tokens go with it).
void FreeTokenList_tiger(TokenList_tiger& list);

// Common base of the statement, built-in and library routine generators.
using CBasetocken_tiger = CBasetocken_core;

// One compiled argument of one use of a keyword, with where it is loaded.
struct CParaOpt_tiger : CParaOpt_core<TokenList_tiger> {
    int m_Compute = 0;   // 1 compute block (X/Y), 0 integer ALU (J/K)
    int m_FirstFile = 0; // 1 X or J, 0 Y or K
    int m_Reused = 0;    // the register already held the value
    std::string m_Register;
};
using ArgumentList_tiger = std::vector<std::unique_ptr<CParaOpt_tiger>>;
// Gives every record's register back and deletes the records; the list is
// empty afterwards, so a second release does nothing.
void ReleaseArgumentRecords_tiger(ArgumentList_tiger& arguments);

// The expression compiler's entry points the generators call; a step that
// is not in place yet is an internal error.
struct ExpressionPipeline_tiger {
    // tokens, text, processor code, expected type (may be raised)
    std::function<void(TokenList_tiger&, const std::string&, int, int&)> compile;
    // tokens, processor code, type -> 8 compute required, 4 IALU preferred, 2 compute preferred, 0 none
    std::function<int(TokenList_tiger&, int, int)> chooseBlock;
    // tokens, processor code, compute block, type -> 1 first file, 0 second
    std::function<int(TokenList_tiger&, int, int, int)> chooseFile;
    // tokens, register, processor code, type, compute block, first file -> code
    using Phase = std::function<std::string(TokenList_tiger&, const std::string&, int, int&, int, int)>;
    Phase preload, functionCalls, groups, flatList;
};
ExpressionPipeline_tiger& TigerExpressionPipeline();
inline auto& g_ExpressionPipeline_tiger = TigerExpressionPipeline();

// One open SELECT CASE block: whether the walk is inside one of its branches.
struct SelectBlock_tiger {
    int inCase = 0;
};
// Innermost block first.
std::deque<SelectBlock_tiger>& TigerSelectCaseStack();
inline auto& g_SelectCaseStack_tiger = TigerSelectCaseStack();

// Base of every statement generator: the argument parser, the default
// evaluation of the arguments into registers and their load code.
class Ctocken_tiger : public CBasetocken_tiger {
public:
    Ctocken_tiger(std::string keyword, int processorCode, int argumentCount)
        : CBasetocken_tiger(std::move(keyword)), m_ProcessorCode(processorCode),
          m_ArgumentCount(argumentCount) {}
    // The code that must precede the statement's own code.
    virtual std::string EvaluateArguments(std::string line, ArgumentList_tiger& arguments);
    // The statement's code; the base gives the load code of the arguments
    // whose value was not in a register yet.
    virtual std::string Generate(std::string line, ArgumentList_tiger& arguments);
    // Gives the argument registers back and deletes the records.
    virtual void ReleaseArguments(ArgumentList_tiger& arguments);

    // Fills the argument texts and kinds; failures raise compile errors.
    int ParseArguments(const std::string& line);
    // Cuts argument `number` (1 to 3) off `rest` at `separator`; returns the
    // text behind it.
    std::string ExtractArgument(const std::string& rest, const std::string& separator, int number);
    // Places compiled argument `index` (tokens and type set) in a register
    // by its mode; returns the preload code when the value was not there.
    std::string BindArgumentRegister(int index, const std::string& text, CParaOpt_tiger& record);
    // Outside a SELECT block, or inside one of its CASE branches.
    int IsAllowedInSelect() const;

    int m_ProcessorCode = 0x6000;
    int m_ArgumentCount = 0;
    int m_ArgumentMode[3] = {
        0, 0, 0}; // 0 compute block, 1 compute unless IALU preferred, 2 IALU unless compute needed
    int m_ArgumentType[3] = {0, 0, 0}; // 0 stands for 3
    int m_ArgumentIsExpression[3] = {0, 0, 0};
    std::string m_ArgumentText[3];
};

// Base of the built-in function generators. One call's state lives in the
// caller's argument records; the argument texts are scratch of the last
// split (a nested call of the same keyword overwrites them).
class Cftocken_tiger : public CBasetocken_tiger {
public:
    Cftocken_tiger(std::string keyword, int processorCode, int argumentCount, std::vector<int> argumentTypes,
                   int resultType)
        : CBasetocken_tiger(std::move(keyword)), m_ProcessorCode(processorCode),
          m_ArgumentCount(argumentCount), m_ArgumentTypes(std::move(argumentTypes)),
          m_ResultType(resultType) {
        m_ArgumentTypes.resize(3, 0);
    }

    int GetResultType() const { return m_ResultType; }
    // Splits the call and compiles every argument into a record.
    virtual void ParseArguments(std::string callText, ArgumentList_tiger& arguments);
    // The load code of a call's arguments, each placed in a register.
    virtual std::string LoadArguments(std::string text, ArgumentList_tiger* arguments, int computeBlock,
                                      int firstFile);
    // The call's code with the result in `resultRegister`; the base gives
    // the remaining argument code.
    virtual std::string Generate(std::string callText, std::string resultRegister, int computeBlock,
                                 int firstFile, ArgumentList_tiger& arguments);
    // Gives the argument registers of one call back and deletes the records.
    virtual void ReleaseArguments(ArgumentList_tiger& arguments) { ReleaseArgumentRecords_tiger(arguments); }
    // Non-zero: the call folds to FoldConstant's text.
    virtual int AreArgumentsConstant(ArgumentList_tiger& arguments);
    virtual int SupportsIalu() const { return m_IaluCapable; }
    virtual std::string FoldConstant(ArgumentList_tiger& arguments);

    // Fills the argument texts from the call text; errors 1 and 8.
    int SplitArgumentList(const std::string& callText);

    int m_ProcessorCode = 0x6000;
    int m_ArgumentCount = 0;
    std::vector<int> m_ArgumentTypes; // three slots
    int m_ResultType = 3;
    int m_IaluCapable = 0;
    int m_ArgumentIsExpression[3] = {0, 0, 0};
    // 0 compute block, 1 compute unless IALU preferred, 2 IALU unless compute needed
    int m_ArgumentMode[3] = {0, 0, 0};
    int m_ArgumentFollowsResult[3] = {0, 0, 0};
    std::string m_ArgumentText[3];
};
