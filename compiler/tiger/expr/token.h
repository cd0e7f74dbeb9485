// One token of a TigerSHARC expression: what it is, its text in the form the
// assembly needs, and the register claims it owns.
#pragma once

#include "generator_base.h"

#include <memory>
#include <string>
#include <vector>

class Cftocken_tiger;
struct CParaOpt_tiger;
using ArgumentList_tiger = std::vector<std::unique_ptr<CParaOpt_tiger>>;

// The token kinds are core's, shared with the other targets' expressions.
class CAusdruck_tiger : public TokenKinds_core {
public:
    CAusdruck_tiger();
    // Classifies one piece of an expression; `dataType` is the running type
    // of the expression, raised by what the token brings.
    CAusdruck_tiger(std::string text, int& dataType, int processorCode, int isCall, Cftocken_tiger* function);
    // An operand that receives an intermediate result: a register of the
    // block and file, or a memory temporary when the file runs short.
    CAusdruck_tiger(int& dataType, int processorCode, int computeBlock, int firstFile, std::string& code);
    CAusdruck_tiger(const CAusdruck_tiger& other);
    CAusdruck_tiger& operator=(const CAusdruck_tiger&) = delete;
    virtual ~CAusdruck_tiger();

    void SetFromText(std::string text, int& dataType, int processorCode, int isCall,
                     Cftocken_tiger* function);

    int GetKind() const { return m_Kind; }
    const std::string& GetText() const { return m_Text; }
    int HoldsRegister() const { return m_HoldsRegister; }
    void KeepRegister();
    int GetDataType() const;
    int IsDoubleVariable() const;
    void SetMark();
    void SetMarkText(const std::string& text);
    std::string GetMarkText() const;
    void NegateConstant();
    int GetPrecedence() const;
    // True when the other operator binds tighter than this one.
    int HasLowerPrecedence(const CAusdruck_tiger& other) const;
    int GetSymbolKind() const;
    // Brings the token's value into a register of the block and file (or
    // into `target`); the load text goes to `code`, the returned text is
    // what the caller emits before it.
    std::string EmitOperandLoad(int computeBlock, int firstFile, std::string& code, int dataType,
                                const std::string& target);
    // A register that holds the token's value, loaded into when needed; a
    // memory temporary is only given a register when `loadTemporary` is 0.
    std::string GetValueRegister(int dataType, int computeBlock, int firstFile, std::string& code,
                                 int loadTemporary);
    int IsExternalMemoryOperand() const;
    // STRING copies: the operand's characters into the string at `base` from
    // position `offset` + 1 on; the forward copy also takes a literal and
    // advances `source`, the reverse copy moves the last character first.
    // With a `capacity` of 0 or more nothing is written past that character
    // of the destination (a longer literal is cut when compiled, with a warning).
    std::string EmitStringCopyLoop(const std::string& base, const std::string& source,
                                   const std::string& offset, int capacity = -1);
    std::string EmitStringCopyLoopReverse(const std::string& base, const std::string& source,
                                          const std::string& offset, int capacity = -1);
    // The operand's length into `target`.
    std::string EmitStringLength(const std::string& source, const std::string& target) const;
    // Moves the token's register into the block (1 compute) and file (1 X or J).
    std::string MoveToRegisterFile(int compute, int firstFile);
    [[noreturn]] void RejectOperand() const;
    // The code of one token into `destination`: an operand loaded or moved,
    // a STRING copied, a string literal stored, or an operator applied to
    // the `left` and `right` registers (`rightToken` is the right operand).
    std::string EmitTokenCode(int dataType, const std::string& destination, int computeBlock, int firstFile,
                              const std::string& left, const std::string& right, CAusdruck_tiger* rightToken);
    // destination = dividend / divisor for types 3, 5 and 7.
    std::string EmitDivision(int type, const std::string& destination, int computeBlock, int firstFile,
                             const std::string& dividend, const std::string& divisor);
    // DOUBLE arithmetic is not generated: always the internal error.
    [[noreturn]] void EmitDoubleCall(int type, const std::string& destination, const std::string& left,
                                     const std::string& right, const std::string& routine);
    Cftocken_tiger* GetFunction() const { return m_Function; }
    // A built-in call: parses its arguments and becomes a constant when the
    // function folds them.
    void FoldFunctionCall();
    // Emits a call so that its value ends in m_ValueRegister of `dataType`
    // in the block and file (in `target` when one is given); a result that
    // finds its file short of registers goes to a memory temporary.
    // A call whose arguments hold calls is first tried as it stands; when the
    // registers run out, each innermost call goes to a memory temporary
    // before the next is compiled.
    std::string EmitFunctionCall(int computeBlock, int firstFile, int dataType, std::string target);
    // Stores `reg` into this operand: a register move or a memory store.
    std::string EmitStoreFromRegister(std::string reg);
    // Gives back the value, held and load registers.
    void ReleaseRegisters();
    // The constant that this operator makes of two constants, computed in
    // `dataType` (3, 5 or 7); the caller owns it.
    CAusdruck_tiger* FoldConstantOperation(const CAusdruck_tiger& left, const CAusdruck_tiger& right,
                                           int dataType) const;

    std::string m_Text;
    int m_Kind = kNone;
    int m_ProcessorCode = 0x6000;
    int m_HoldsRegister = 0;
    int m_IsTemporary = 0;
    int m_Mark = 0;
    int m_KeepRegister = 0;
    int m_HasLoadRegister = 0;
    std::string m_LoadRegister;
    int m_ConstantType = 3;
    std::string m_MarkText;
    Cftocken_tiger* m_Function = nullptr;
    int m_ArgumentsLoaded = 0;
    std::unique_ptr<ArgumentList_tiger> m_Arguments;
    int m_HasValueRegister = 0;
    std::string m_ValueRegister;

private:
    // The rest of SetFromText for a constant or a name in m_Text; false for
    // a string literal.
    bool TakeConstantOrName(int& dataType);
    std::string EmitCallCode(int computeBlock, int firstFile, int dataType, const std::string& target);
    // Compiles the innermost calls of the arguments one by one into memory
    // temporaries, which the call's text then names.
    std::string StageNestedCalls(int computeBlock, int firstFile);
    // The symbol of an operand, a DATA structure element resolved.
    std::string OperandSymbol() const;
    // Whether that symbol is the text itself (neither a register reference
    // nor a DATA structure element): no copy to make.
    bool IsOwnSymbol() const;
    // The element half of EmitOperandLoad: `receiving` is the register without
    // its "F", `sizeLetter` "L" for a pair; the returned text is an address
    // (STRING elements), the load goes to `code`.
    std::string EmitElementLoad(const std::string& value, const std::string& receiving,
                                const std::string& sizeLetter, std::string& code);
    // An array element through the pointer `pointer` of a register variable.
    std::string EmitRegisterArrayElementLoad(const std::string& value, const std::string& receiving,
                                             const std::string& sizeLetter, const std::string& pointer,
                                             int pointerFile, std::string& code);
};
using TokenList_tiger = std::vector<std::unique_ptr<CAusdruck_tiger>>;
