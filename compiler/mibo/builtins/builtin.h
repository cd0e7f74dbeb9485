// The built-in function generators of the Mibo language and the base the
// library function calls share. One prototype per keyword serves every call
// of a build; everything of one call lives in the caller's argument records.
#pragma once

#include "mibo/expr/token.h"

#include "arguments.h"
#include "generator_base.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One argument of one call.
struct CParaOpt_mibo : CParaOpt_core<TokenList_mibo> {
    CParaOpt_mibo();
    ~CParaOpt_mibo();
    CParaOpt_mibo(const CParaOpt_mibo&) = delete;
    CParaOpt_mibo& operator=(const CParaOpt_mibo&) = delete;

    // The argument's stack need, counted once (count -1 until then).
    StackNeed_mibo m_Need{-1, -1};
    // Where the argument's text stands in its call's text, when it was cut
    // from a blank-free one (npos otherwise).
    size_t m_TextAt = std::string::npos;
    size_t m_TextLength = 0;
};
using ArgumentList_mibo = std::vector<std::unique_ptr<CParaOpt_mibo>>;

// The TigerSHARC's generator base, shared through core.
class Cftocken_mibo : public CBasetocken_core {
public:
    Cftocken_mibo(std::string keyword, int argumentCount, int registryValue, int resultType,
                  int argumentType1, int argumentType2);

    // One record per argument, tokenised and tested for a constant; on an
    // error the array is left empty.
    void ParseArguments(const std::string& callText, ArgumentList_mibo& arguments);
    // The same; `closes`, when given, is that of the blank- and tab-free text
    // the call stands at `origin` of, so that nested calls are not read again.
    virtual void ParseArgumentsAt(std::string_view callText, ArgumentList_mibo& arguments,
                                  const ParenthesisCloses* closes, size_t origin);
    // Leaves the call's value on top of the register stack and releases the
    // records. The base emits nothing.
    virtual void Generate(std::string_view callText, ArgumentList_mibo& arguments);
    // Deletes the records; an empty array is left alone.
    virtual void ReleaseArguments(ArgumentList_mibo& arguments);
    virtual int AreArgumentsConstant(ArgumentList_mibo& arguments);
    // The folded call as a constant text of the result type.
    virtual std::string FoldConstant(ArgumentList_mibo& arguments);
    // The register-stack entries the call's code needs, as the in-place rule
    // counts them, and the most its code holds (by default the same).
    virtual int StackDepth(ArgumentList_mibo& arguments);
    virtual int StackPeak(ArgumentList_mibo& arguments);

    int GetResultType() const { return m_ResultType; }
    // Cuts the argument texts and flags; returns 1 (failures raise 1 or 8).
    int SplitArgumentList(const std::string& callText);

    int m_ArgumentCount = 0;
    int m_RegistryValue = 0x9001;
    int m_ResultType = 3;
    int m_ArgumentIsExpression[3] = {0, 0, 0};
    int m_ArgumentType[3] = {0, 0, 0};
    // Scratch of the last split: a call nested in an argument overwrites
    // them, so every operation works on its own copy.
    std::string m_ArgumentText[3];

protected:
    // The split texts of this call, taken before anything nested can run.
    std::vector<std::string> ArgumentTexts(std::string_view callText);
    // The same, from where the records say the texts stand when they all do;
    // a record that still has its tokens gets an empty text.
    std::vector<std::string> ArgumentTexts(std::string_view callText, const ArgumentList_mibo& arguments);
    // The three depth passes over a copy of the record's tokens.
    StackNeed_mibo ArgumentNeed(CParaOpt_mibo& record) const;
    // Pushes argument `index`'s value: the record's tokens when they are
    // there, else the text compiled anew.
    void CompileArgument(ArgumentList_mibo& arguments, size_t index, const std::string& text) const;
    // Record `index`, error 1 when the array is short.
    static CParaOpt_mibo& Record(ArgumentList_mibo& arguments, size_t index);
};

class CREADTIMER_mibo : public Cftocken_mibo {
public:
    explicit CREADTIMER_mibo(int registryValue = 0x9001, const char* keyword = "READTIMER");
    void Generate(std::string_view callText, ArgumentList_mibo& arguments) override;
    int StackDepth(ArgumentList_mibo& arguments) override;
};
class CREAD_TIMER_mibo : public CREADTIMER_mibo {
public:
    explicit CREAD_TIMER_mibo(int registryValue = 0x9001) : CREADTIMER_mibo(registryValue, "READ_TIMER") {}
};

class CShift_Left_mibo : public Cftocken_mibo {
public:
    explicit CShift_Left_mibo(int registryValue = 0x9001, const char* keyword = "SHIFT_LEFT",
                              const char* mnemonic = "SHL");
    void Generate(std::string_view callText, ArgumentList_mibo& arguments) override;
    int AreArgumentsConstant(ArgumentList_mibo& arguments) override;
    std::string FoldConstant(ArgumentList_mibo& arguments) override;
    int StackDepth(ArgumentList_mibo& arguments) override;
    int StackPeak(ArgumentList_mibo& arguments) override;

private:
    const char* m_Mnemonic;
};
class CShift_Right_mibo : public CShift_Left_mibo {
public:
    explicit CShift_Right_mibo(int registryValue = 0x9001)
        : CShift_Left_mibo(registryValue, "SHIFT_RIGHT", "SHR") {}
};

// ABSI and NOT: one argument compiled, one instruction, folded when constant.
class CUnaryBuiltin_mibo : public Cftocken_mibo {
public:
    CUnaryBuiltin_mibo(int registryValue, const char* keyword, const char* mnemonic);
    void Generate(std::string_view callText, ArgumentList_mibo& arguments) override;
    int AreArgumentsConstant(ArgumentList_mibo& arguments) override;
    std::string FoldConstant(ArgumentList_mibo& arguments) override;
    int StackDepth(ArgumentList_mibo& arguments) override;
    int StackPeak(ArgumentList_mibo& arguments) override;

protected:
    virtual int32_t Apply(int32_t value) const = 0;

private:
    const char* m_Mnemonic;
};
class CAbsi_mibo : public CUnaryBuiltin_mibo {
public:
    explicit CAbsi_mibo(int registryValue = 0x9001) : CUnaryBuiltin_mibo(registryValue, "ABSI", "ABS") {}

protected:
    int32_t Apply(int32_t value) const override;
};
class CNot_mibo : public CUnaryBuiltin_mibo {
public:
    explicit CNot_mibo(int registryValue = 0x9001) : CUnaryBuiltin_mibo(registryValue, "NOT", "NOT") {}

protected:
    int32_t Apply(int32_t value) const override;
};

// PEEK and IN: a constant address as the operand, else the address computed.
class CPeek_mibo : public Cftocken_mibo {
public:
    explicit CPeek_mibo(int registryValue = 0x9001, const char* keyword = "PEEK",
                        const char* mnemonic = "LDI");
    void Generate(std::string_view callText, ArgumentList_mibo& arguments) override;
    int StackDepth(ArgumentList_mibo& arguments) override;
    int StackPeak(ArgumentList_mibo& arguments) override;

protected:
    // Whether a constant address goes into the operand.
    virtual bool TakesOperand(const CParaOpt_mibo&) const { return true; }

private:
    const char* m_Mnemonic;
};
class CIn_mibo : public CPeek_mibo {
public:
    explicit CIn_mibo(int registryValue = 0x9001) : CPeek_mibo(registryValue, "IN", "IN") {}

protected:
    // Port numbers below 10000H fit the operand.
    bool TakesOperand(const CParaOpt_mibo& record) const override;
};

// GLOBAL_ADR_POINTER: the address of a named variable or element.
class CAddr_mibo : public Cftocken_mibo {
public:
    explicit CAddr_mibo(int registryValue = 0x9001);
    void ParseArgumentsAt(std::string_view callText, ArgumentList_mibo& arguments, const ParenthesisCloses*,
                          size_t) override;
    void Generate(std::string_view callText, ArgumentList_mibo& arguments) override;
    int StackDepth(ArgumentList_mibo& arguments) override;
    int StackPeak(ArgumentList_mibo& arguments) override;
};

// Files the nine built-ins in the function map, each made with the code.
void RegisterBuiltinFunctions_mibo(int processorCode);
