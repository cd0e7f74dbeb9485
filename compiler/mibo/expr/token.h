// One token of a Mibo integer expression and the operations the passes use:
// classification of its text, loads, operators, stores and stack depths.
#pragma once

#include "mibo/expr/expression.h"

#include "generator_base.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Cftocken_mibo;
class ParenthesisCloses;
struct CParaOpt_mibo;

class CAusdruck_mibo : public TokenKinds_core {
public:
    CAusdruck_mibo();
    // Classifies one piece of an expression; `wantedType` is the running type.
    CAusdruck_mibo(const std::string& text, int& wantedType, int processorCode);
    // A call of `function`: its arguments are parsed and, when all are
    // constant, the call folds into a constant. `closes`, when given, is that
    // of the blank- and tab-free text the call stands at `origin` of. With
    // `textStays` that text outlives the token (it is the enclosing call's),
    // so the token only views it: a nesting then holds its text once.
    CAusdruck_mibo(std::string_view callText, int& wantedType, int processorCode, Cftocken_mibo* function,
                   const ParenthesisCloses* closes = nullptr, size_t origin = 0, bool textStays = false);
    // Error 1 for a call: its arguments belong to one token.
    CAusdruck_mibo(const CAusdruck_mibo& other);
    CAusdruck_mibo& operator=(const CAusdruck_mibo&) = delete;
    ~CAusdruck_mibo();

    // The value token of a new integer temporary.
    static std::unique_ptr<CAusdruck_mibo> ConstructFromResult(int wantedType, int processorCode);

    int GetKind() const { return m_Kind; }
    std::string GetText() const { return m_Text; }
    int GetDataType() const;
    int GetSymbolKind() const;
    int GetPrecedence() const;
    bool HasLowerPrecedence(const CAusdruck_mibo& other) const;
    void NegateConstant();

    void EmitLoad(int wantedType);
    void EmitOperator(int wantedType, CAusdruck_mibo* right, CAusdruck_mibo* left);
    void EmitStackOperand(int wantedType, int temporary);
    // A call in place (ahead 0), or, with ahead 1 and a deep call, its value
    // computed now into a temporary that the token then names.
    void EmitFunctionCall(int wantedType, int ahead);
    // The registers the call needs; with ahead 1 a deep call counts as held,
    // and the peak is that of the code generated now (none for a call that
    // stays in place).
    StackNeed_mibo CallStackNeed(int wantedType, int ahead);
    // A copy for a depth count, which rewrites its list: a call comes as its
    // depth alone, so the token's own arguments stay for the code.
    std::unique_ptr<CAusdruck_mibo> CopyForDepth();
    int TokenStackDepth(int wantedType);
    StackNeed_mibo TokenStackNeed(int wantedType);
    int OperatorStackDepth(int wantedType, CAusdruck_mibo* right, CAusdruck_mibo* left);
    // The constant this operator makes of two constants.
    std::unique_ptr<CAusdruck_mibo> FoldConstants(const CAusdruck_mibo& left, const CAusdruck_mibo& right,
                                                  int wantedType) const;

    std::string m_Text;
    int m_Kind = kNone;
    int m_ProcessorCode = 0;
    int m_HeldInTemporary = 0;
    int m_ConstantType = 3;
    int m_Evaluated = 0;
    // A call: its prototype (not owned) and this call's own arguments.
    Cftocken_mibo* m_Function = nullptr;
    std::vector<std::unique_ptr<CParaOpt_mibo>> m_Arguments;
    // A call's text: m_Text, or the part of the enclosing call's text it stands in.
    std::string_view m_CallText;

private:
    // The function's need, asked once: the count rewrites the argument lists.
    StackNeed_mibo FunctionNeed();
    void HoldInTemporary(std::string name);
    StackNeed_mibo m_FunctionNeed{-1, -1};
    // An element's, asked once: its index is counted from its text.
    StackNeed_mibo m_ElementNeed{-1, -1};

    // The base symbol (the DATA array's own for a DATA element) and index text.
    void ElementParts(std::string& base, std::string& index) const;
    void EmitElementLoad();
    void EmitPowerSequence();
};

using TokenList_mibo = std::vector<std::unique_ptr<CAusdruck_mibo>>;

void TokenizeExpression_mibo(TokenList_mibo& list, const std::string& text, int processorCode, int& dataType);
// The same for a text already without blanks and tabs: a view into the
// whole text whose `closes` it has, standing at `origin` of it. The text
// must outlive the tokens: their calls view it.
void TokenizeBlankFreeExpression_mibo(TokenList_mibo& list, std::string_view text, int processorCode,
                                      int& dataType, const ParenthesisCloses& closes, size_t origin);
void FoldConstantTokens_mibo(TokenList_mibo& list, int processorCode, int& dataType, int parenthesesAllowed);

void EmitCallTokens_mibo(TokenList_mibo& list, int processorCode, int& dataType);
void EmitParenthesisGroups_mibo(TokenList_mibo& list, int processorCode, int& dataType);
void EmitOperatorTokens_mibo(TokenList_mibo& list, int processorCode, int& dataType);
StackNeed_mibo CallTokensStackDepth_mibo(TokenList_mibo& list, int processorCode, int& dataType);
StackNeed_mibo ParenthesesStackDepth_mibo(TokenList_mibo& list, int processorCode, int& dataType);
StackNeed_mibo OperatorTokensStackDepth_mibo(TokenList_mibo& list, int processorCode, int& dataType);
// The three depth passes in their order.
StackNeed_mibo TokenListStackNeed_mibo(TokenList_mibo& list, int processorCode, int& dataType);
