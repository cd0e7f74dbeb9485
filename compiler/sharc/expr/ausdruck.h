// CAusdruck_adsp: one token of a SHARC expression and the emitters that turn
// it into SHARC assembly text. The expression driver owns the tokens in a
// token list; a token that holds a pool register returns it when destroyed.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class CAusdruck_adsp {
public:
    enum Kind { kOpen = 1, kClose = 2, kOperator = 3, kConstant = 4, kOperand = 5, kLiteral = 7 };

    CAusdruck_adsp() = default;
    // Classifies and normalises one token text; may raise the wanted type.
    CAusdruck_adsp(const std::string& text, int& wantedType, int processorCode);
    // Result token for an intermediate value: a pool register or a temporary
    // whose declaration line goes to `declarations`.
    CAusdruck_adsp(int wantedType, int processorCode, std::string& declarations);
    // Copies text, kind, processor code, holds-register flag and marks; the
    // copy is not detached.
    CAusdruck_adsp(const CAusdruck_adsp& other);
    CAusdruck_adsp& operator=(const CAusdruck_adsp&) = delete;
    ~CAusdruck_adsp();

    int GetKind() const { return m_Kind; }
    std::string GetName() const;
    const std::string& GetText() const { return m_Text; }
    int GetProcessorCode() const { return m_ProcessorCode; }
    bool HoldsRegister() const { return m_HoldsRegister != 0; }
    void DetachRegister();
    bool IsNotDetached() const;

    // An integer "/" whose right operand is the multiplier (or mask) of the
    // exact division by `divisor` (PlanConstantDivision_adsp).
    void MarkConstantDivisor(int32_t divisor);
    bool IsConstantDivisor() const;
    void MarkFloatReciprocal();
    bool IsFloatReciprocal() const;

    int GetDataType() const;
    bool IsDoubleVariable() const;
    bool IsString() const;
    bool IsGlobalVariable() const;
    bool IsLocalMemoryVariable() const;
    int GetSymbolKind() const; // N 0, A 1, D 2, B 3
    bool IsFifoElement() const;
    bool IsExternalDataOn21160() const;
    void NegateConstant();
    std::string GetResultRegister(int wantedType) const;

    int GetPrecedence() const;
    bool HasLowerPrecedence(const CAusdruck_adsp& other) const;
    std::unique_ptr<CAusdruck_adsp> FoldConstants(const CAusdruck_adsp& left, const CAusdruck_adsp& right,
                                                  int wantedType) const;

    // Address set-up of the token's variable; `access` receives the load that
    // must follow it, `indexRegister` the M register of an array element.
    std::string EmitElementAddress(const std::string& dest, std::string& access,
                                   std::string& indexRegister) const;
    std::string EmitStoreFromRegister(int wantedType, const std::string& source);
    std::string LoadIntoRegister(int wantedType, const std::string& target, const std::string& left,
                                 const std::string& right) const;
    std::string EmitArithmetic(int wantedType, const std::string& dest, const std::string& left,
                               const std::string& right) const;
    std::string EmitLibraryCall(int wantedType, const std::string& dest, const std::string& left,
                                const std::string& right, const std::string& routine) const;

    std::string EmitStringLength(const std::string& source, const std::string& lengthRegister) const;
    // A non-empty `limit` names the register that holds the number of
    // characters to copy (the operand's length cut to the room left in the
    // target); it replaces the operand's own length.
    std::string EmitStringCopyForward(const std::string& target, const std::string& source,
                                      const std::string& position, const std::string& limit = {}) const;
    std::string EmitStringCopyBackward(const std::string& target, const std::string& source,
                                       const std::string& position, const std::string& limit = {}) const;

private:
    void ClassifyConstant(int& wantedType);
    void ClassifyVariable(int& wantedType);
    std::string LoadDouble(int wantedType, const std::string& target) const;
    std::string IntegerToDouble(const std::string& target) const;
    std::string LoadStringVariable(const std::string& target) const;
    std::string LoadHeldRegister(const std::string& target) const;
    std::string LoadRegisterVariable(const std::string& target) const;
    std::string LoadDataElement(int wantedType, const std::string& target) const;
    std::string LoadConstant(int wantedType, const std::string& target) const;
    std::string LoadStringLiteral(const std::string& target) const;
    std::string LoadScalar(int wantedType, const std::string& target) const;
    std::string LoadArrayElement(int wantedType, const std::string& target) const;
    bool TryLoadFifo(int wantedType, const std::string& target, std::string& code) const;
    bool TryLoadMapped(const std::string& target, std::string& code) const;
    std::string EmitConstantDivision(const std::string& d, const std::string& l, const std::string& r) const;
    std::string EmitDivision(int wantedType, const std::string& d, const std::string& l,
                             const std::string& r) const;
    std::string EmitIntegerDivision(const std::string& d, const std::string& l, const std::string& r) const;
    std::string EmitPower(int wantedType, const std::string& d, const std::string& l,
                          const std::string& r) const;
    std::string EmitConcatenation(const std::string& d, const std::string& l, const std::string& r) const;

    std::string m_Text;
    int m_Kind = 0;
    int m_ProcessorCode = 0;
    int m_HoldsRegister = 0;
    int m_ConstantDivisor = 0;
    int32_t m_Divisor = 0;
    int m_FloatReciprocal = 0;
    int m_Detached = 0;
};

// The driver's token list; it owns its tokens.
using CAusdruckList_adsp = std::list<std::unique_ptr<CAusdruck_adsp>>;
