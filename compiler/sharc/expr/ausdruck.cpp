#include "ausdruck.h"

#include "register_pool.h"

CAusdruck_adsp::CAusdruck_adsp(const std::string& text, int&, int processorCode)
    : m_Text(text), m_ProcessorCode(processorCode) {}
CAusdruck_adsp::CAusdruck_adsp(int, int processorCode, std::string&)
    : m_Kind(kOperand), m_ProcessorCode(processorCode) {}
CAusdruck_adsp::CAusdruck_adsp(const CAusdruck_adsp& o)
    : m_Text(o.m_Text), m_Kind(o.m_Kind), m_ProcessorCode(o.m_ProcessorCode),
      m_HoldsRegister(o.m_HoldsRegister), m_IntegerReciprocal(o.m_IntegerReciprocal),
      m_FloatReciprocal(o.m_FloatReciprocal) {}
CAusdruck_adsp::~CAusdruck_adsp() {
    if (m_HoldsRegister && !m_Detached) FreeRegister_adsp(m_Text);
}
std::string CAusdruck_adsp::GetName() const {
    return m_Text.substr(0, m_Text.find(' '));
}
void CAusdruck_adsp::DetachRegister() {
    if (m_HoldsRegister) m_Detached = 1;
}
bool CAusdruck_adsp::IsNotDetached() const {
    return !(m_HoldsRegister && m_Detached);
}
void CAusdruck_adsp::MarkIntegerReciprocal() {
    m_IntegerReciprocal = 1;
}
bool CAusdruck_adsp::IsIntegerReciprocal() const {
    return m_IntegerReciprocal != 0;
}
void CAusdruck_adsp::MarkFloatReciprocal() {
    m_FloatReciprocal = 1;
}
bool CAusdruck_adsp::IsFloatReciprocal() const {
    return m_FloatReciprocal != 0;
}
int CAusdruck_adsp::GetDataType() const {
    return 3;
}
bool CAusdruck_adsp::IsDoubleVariable() const {
    return false;
}
bool CAusdruck_adsp::IsString() const {
    return false;
}
bool CAusdruck_adsp::IsGlobalVariable() const {
    return false;
}
bool CAusdruck_adsp::IsLocalMemoryVariable() const {
    return false;
}
int CAusdruck_adsp::GetSymbolKind() const {
    return 0;
}
bool CAusdruck_adsp::IsFifoElement() const {
    return false;
}
bool CAusdruck_adsp::IsExternalDataOn21160() const {
    return false;
}
void CAusdruck_adsp::NegateConstant() {}
std::string CAusdruck_adsp::GetResultRegister(int) const {
    return {};
}
int CAusdruck_adsp::GetPrecedence() const {
    return -1;
}
bool CAusdruck_adsp::HasLowerPrecedence(const CAusdruck_adsp&) const {
    return false;
}
std::unique_ptr<CAusdruck_adsp> CAusdruck_adsp::FoldConstants(const CAusdruck_adsp&, const CAusdruck_adsp&,
                                                              int) const {
    return nullptr;
}
std::string CAusdruck_adsp::EmitElementAddress(const std::string&, std::string&, std::string&) const {
    return {};
}
std::string CAusdruck_adsp::EmitStoreFromRegister(int, const std::string&) {
    return {};
}
std::string CAusdruck_adsp::LoadIntoRegister(int, const std::string&, const std::string&,
                                             const std::string&) const {
    return {};
}
std::string CAusdruck_adsp::EmitArithmetic(int, const std::string&, const std::string&,
                                           const std::string&) const {
    return {};
}
std::string CAusdruck_adsp::EmitLibraryCall(int, const std::string&, const std::string&, const std::string&,
                                            const std::string&) const {
    return {};
}
std::string CAusdruck_adsp::EmitStringLength(const std::string&, const std::string&) const {
    return {};
}
std::string CAusdruck_adsp::EmitStringCopyForward(const std::string&, const std::string&,
                                                  const std::string&) const {
    return {};
}
std::string CAusdruck_adsp::EmitStringCopyBackward(const std::string&, const std::string&,
                                                   const std::string&) const {
    return {};
}
