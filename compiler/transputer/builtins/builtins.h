// The built-in function generators of the transputer target. Each family
// is one class parametrised by its board registers; the named classes only
// choose the keyword and the registers.
#pragma once

#include "front/registry.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace transputer {

// The makers of the 51 built-ins by class name, for the registry.
std::unordered_map<std::string, FunctionMaker> BuiltinFunctionMakers();

// Board registers are given by word index: BoardRegisterAddress
// (stmt/statements.h) makes their address text.

// ---- analogue input (ADC, ADCX, ADCY) ----
struct AdcModule {
    int mux, stc, eoc, adc1, adc2; // word indexes
};
class CAdcBase : public Cftocken {
public:
    CAdcBase(const char* keyword, AdcModule module, int processorCode)
        : Cftocken(keyword, 1, 3, processorCode), m_Module(module) {}
    std::string Generate(const std::string& call) override;

private:
    std::string Wait(int converter) const;
    std::string Delay() const;
    static std::string DelayTest(const std::string& label);
    // Idle wait, delay, start, end wait and read of one converter.
    std::string Conversion(int converter, const char* mark) const;
    std::string ExpressionChannel();
    std::string ConstantChannel();
    AdcModule m_Module;
};
class CRAdc : public CAdcBase {
public:
    explicit CRAdc(int code) : CAdcBase("ADC", {0x0, 0x4, 0x8, 0xC, 0x10}, code) {}
};
class CRAdcX : public CAdcBase {
public:
    explicit CRAdcX(int code) : CAdcBase("ADCX", {0x2, 0x6, 0xA, 0xE, 0x12}, code) {}
};
class CRAdcY : public CAdcBase {
public:
    explicit CRAdcY(int code) : CAdcBase("ADCY", {0x3, 0x7, 0xB, 0xF, 0x13}, code) {}
};

// ---- integer, bit and timer built-ins ----
// PEEK, NOT, SHIFT_LEFT, SHIFT_RIGHT: the arguments' code and a tail.
class CIntegerTemplate : public Cftocken {
public:
    CIntegerTemplate(const char* keyword, int arguments, const char* tail, int processorCode)
        : Cftocken(keyword, arguments, 3, processorCode), m_Tail(tail) {}
    std::string Generate(const std::string& call) override;

private:
    const char* m_Tail;
};
class CPook : public CIntegerTemplate {
public:
    explicit CPook(int code) : CIntegerTemplate("PEEK", 1, "\nldnl 0\n", code) {}
};
class Cnotf : public CIntegerTemplate {
public:
    explicit Cnotf(int code) : CIntegerTemplate("NOT", 1, "\nnot\n", code) {}
};
class CShift_Left : public CIntegerTemplate {
public:
    explicit CShift_Left(int code) : CIntegerTemplate("SHIFT_LEFT", 2, "\nshl\n", code) {}
};
class CShift_Right : public CIntegerTemplate {
public:
    explicit CShift_Right(int code) : CIntegerTemplate("SHIFT_RIGHT", 2, "\nshr\n", code) {}
};
class CLongShift : public Cftocken {
public:
    CLongShift(const char* keyword, const char* instruction, int processorCode)
        : Cftocken(keyword, 2, 4, processorCode), m_Instruction(instruction) {}
    std::string Generate(const std::string& call) override;

private:
    const char* m_Instruction;
};
class CShift_Left_Long : public CLongShift {
public:
    explicit CShift_Left_Long(int code) : CLongShift("SHIFT_LEFT_LONG", "lshl", code) {}
};
class CShift_Right_Long : public CLongShift {
public:
    explicit CShift_Right_Long(int code) : CLongShift("SHIFT_RIGHT_LONG", "lshr", code) {}
};
class CAbs : public Cftocken {
public:
    explicit CAbs(int code);
    std::string Generate(const std::string& call) override;
};
class CAbsf : public Cftocken {
public:
    explicit CAbsf(int code) : Cftocken("ABSF", 1, 5, code) {}
    std::string Generate(const std::string& call) override;
};
// READ_TIMER and READTIMER never parse their call.
class CTimerRead : public Cftocken {
public:
    CTimerRead(const char* keyword, int code) : Cftocken(keyword, 0, 3, code) {}
    std::string Generate(const std::string&) override { return "\nldtimer\n"; }
};
class CRead_Timer : public CTimerRead {
public:
    explicit CRead_Timer(int code) : CTimerRead("READ_TIMER", code) {}
};
class CReadTimer : public CTimerRead {
public:
    explicit CReadTimer(int code) : CTimerRead("READTIMER", code) {}
};

// ---- floating-point run-time routines ----
class CFloatRoutine : public Cftocken {
public:
    CFloatRoutine(const char* keyword, int routine, int code)
        : Cftocken(keyword, 1, 5, code), m_Routine(routine) {}
    std::string Generate(const std::string& call) override;

private:
    int m_Routine;
};
class Csin : public CFloatRoutine {
public:
    explicit Csin(int code) : CFloatRoutine("SIN", 1, code) {}
};
class Ccos : public CFloatRoutine {
public:
    explicit Ccos(int code) : CFloatRoutine("COS", 2, code) {}
};
class Cexp : public CFloatRoutine {
public:
    explicit Cexp(int code) : CFloatRoutine("EXP", 3, code) {}
};
class Clog : public CFloatRoutine {
public:
    explicit Clog(int code) : CFloatRoutine("LOG", 4, code) {}
};
class Ctan : public CFloatRoutine {
public:
    explicit Ctan(int code) : CFloatRoutine("TAN", 8, code) {}
};
class Carcsin : public CFloatRoutine {
public:
    explicit Carcsin(int code) : CFloatRoutine("ARCSIN", 10, code) {}
};
class Carccos : public CFloatRoutine {
public:
    explicit Carccos(int code) : CFloatRoutine("ARCCOS", 11, code) {}
};
class Carctan : public CFloatRoutine {
public:
    explicit Carctan(int code) : CFloatRoutine("ARCTAN", 12, code) {}
};
class Csqrt : public Cftocken {
public:
    // Without a processor code (created by class name) FLOAT.
    explicit Csqrt(int code) : Cftocken("SQRT", 1, code == 800 || code == 450 || code == 0 ? 5 : 3, code) {}
    std::string Generate(const std::string& call) override;
};

// ---- digital input ----
class CDigitalInputBit : public Cftocken {
public:
    CDigitalInputBit(const char* keyword, int word, int code) : Cftocken(keyword, 1, 3, code), m_Word(word) {}
    std::string Generate(const std::string& call) override;

private:
    int m_Word;
};
class CGetinput : public CDigitalInputBit {
public:
    explicit CGetinput(int code) : CDigitalInputBit("DIGIN", 0x2C, code) {}
};
class CDigIn2 : public CDigitalInputBit {
public:
    explicit CDigIn2(int code) : CDigitalInputBit("DIGIN2", 0x34, code) {}
};
class CGetinputX : public CDigitalInputBit {
public:
    explicit CGetinputX(int code) : CDigitalInputBit("DIGINX", 0x2E, code) {}
};
class CGetinputY : public CDigitalInputBit {
public:
    explicit CGetinputY(int code) : CDigitalInputBit("DIGINY", 0x2F, code) {}
};
// A whole board register read (digital inputs, and the digital output
// words read back).
class CRegisterRead : public Cftocken {
public:
    // The input reads begin with an empty line, the output words do not.
    CRegisterRead(const char* keyword, int word, int code, bool input = true)
        : Cftocken(keyword, 0, 3, code), m_Word(word), m_Input(input) {}
    std::string Generate(const std::string& call) override;

private:
    int m_Word;
    bool m_Input;
};
class CGetinput_register : public CRegisterRead {
public:
    explicit CGetinput_register(int code) : CRegisterRead("DIGIN_REGISTER", 0x2C, code) {}
};
class CGetinput_word : public CRegisterRead {
public:
    explicit CGetinput_word(int code) : CRegisterRead("DIGIN_WORD", 0x2C, code) {}
};
class CGetinput_registerX : public CRegisterRead {
public:
    explicit CGetinput_registerX(int code) : CRegisterRead("DIGIN_REGISTERX", 0x2E, code) {}
};
class CGetinput_wordX : public CRegisterRead {
public:
    explicit CGetinput_wordX(int code) : CRegisterRead("DIGIN_WORDX", 0x2E, code) {}
};
class CGetinput_registerY : public CRegisterRead {
public:
    explicit CGetinput_registerY(int code) : CRegisterRead("DIGIN_REGISTERY", 0x2F, code) {}
};
class CGetinput_wordY : public CRegisterRead {
public:
    explicit CGetinput_wordY(int code) : CRegisterRead("DIGIN_WORDY", 0x2F, code) {}
};

// ---- converter result registers ----
class CConverterRead : public Cftocken {
public:
    // `eoc` is the module's EOC word, the base of the computed address.
    CConverterRead(const char* keyword, int eoc, int code) : Cftocken(keyword, 1, 3, code), m_Eoc(eoc) {}
    std::string Generate(const std::string& call) override;

private:
    int m_Eoc;
};
class CReadADC : public CConverterRead {
public:
    explicit CReadADC(int code) : CConverterRead("READADC", 0x8, code) {}
};
class CReadADCX : public CConverterRead {
public:
    explicit CReadADCX(int code) : CConverterRead("READADCX", 0xA, code) {}
};
class CReadADCY : public CConverterRead {
public:
    explicit CReadADCY(int code) : CConverterRead("READADCY", 0xB, code) {}
};

// ---- counters ----
class CCo4_Read : public Cftocken {
public:
    explicit CCo4_Read(int code) : Cftocken("CO4_READ", 1, 3, code) {}
    std::string Generate(const std::string& call) override;
};
class CVr6Read : public Cftocken {
public:
    CVr6Read(const char* keyword, bool latch, int code)
        : Cftocken(keyword, 1, code == 200 ? 4 : 3, code), m_Latch(latch) {}
    std::string Generate(const std::string& call) override;

private:
    bool m_Latch;
};
class CVr6_Read : public CVr6Read {
public:
    explicit CVr6_Read(int code) : CVr6Read("VR6_READ", true, code) {}
};
class CVr6_Read_Poor : public CVr6Read {
public:
    explicit CVr6_Read_Poor(int code) : CVr6Read("VR6_READLATCH", false, code) {}
};

// ---- link input ----
class Clinkindbl : public Cftocken {
public:
    explicit Clinkindbl(int code) : Cftocken("LINKINDBL", 1, 5, code) {}
    std::string Generate(const std::string& call) override;
};

// ---- FIFO status ----
class CBufferCountf : public Cftocken {
public:
    explicit CBufferCountf(int code) : Cftocken("FIFO_FULL", 1, 3, code) {}
    std::string Generate(const std::string& call) override;
};
class CBufferEmptyf : public Cftocken {
public:
    explicit CBufferEmptyf(int code) : Cftocken("FIFO_EMPTY", 1, 3, code) {}
    std::string Generate(const std::string& call) override;
};

// ---- board output ----
struct DacBlock {
    int channelBase; // word index of channel 0 (channel c at base + 4c)
    int start;       // word index of the start register
};
class CDacBase : public Cftocken {
public:
    CDacBase(const char* keyword, DacBlock block, int code) : Cftocken(keyword, 2, 3, code), m_Block(block) {}
    std::string Generate(const std::string& call) override;

private:
    DacBlock m_Block;
};
class CDacOutf : public CDacBase {
public:
    explicit CDacOutf(int code) : CDacBase("DAC", {0x10, 0x4}, code) {}
};
class CDacOutXf : public CDacBase {
public:
    explicit CDacOutXf(int code) : CDacBase("DACX", {0x12, 0x6}, code) {}
};
class CDacOutYf : public CDacBase {
public:
    explicit CDacOutYf(int code) : CDacBase("DACY", {0x13, 0x7}, code) {}
};
class CDigOutf_word : public CRegisterRead {
public:
    explicit CDigOutf_word(int code) : CRegisterRead("DIGOUT_WORD", 0x30, code, false) {}
};
class CDigOutf_wordX : public CRegisterRead {
public:
    explicit CDigOutf_wordX(int code) : CRegisterRead("DIGOUT_WORDX", 0x32, code, false) {}
};
class CDigOutf_wordY : public CRegisterRead {
public:
    explicit CDigOutf_wordY(int code) : CRegisterRead("DIGOUT_WORDY", 0x33, code, false) {}
};

// ---- variable address ----
class CAddr : public Cftocken {
public:
    explicit CAddr(int code) : Cftocken("GLOBAL_ADR_POINTER", 1, 3, code) {}
    std::string Generate(const std::string& call) override;
};

// ---- SCSI unit on link 1 ----
class CScsiBase : public Cftocken {
public:
    using Cftocken::Cftocken;

protected:
    // The transfer word: its low half on the T2.
    std::string Word() const;
    std::string Send() const;
    std::string Receive() const;
    std::string Command(const char* code) const;
    // An INTEGER value sent as one word; `clearHigh` zeroes the T2's high half.
    std::string Parameter(const std::string& value, bool clearHigh) const;
};
class CSCSI_OPENf : public CScsiBase {
public:
    explicit CSCSI_OPENf(int code) : CScsiBase("SCSI_OPEN", 3, 3, code) {}
    std::string Generate(const std::string& call) override;
};
class CSCSI_CLOSEf : public CScsiBase {
public:
    explicit CSCSI_CLOSEf(int code) : CScsiBase("SCSI_CLOSE", 0, 3, code) {}
    std::string Generate(const std::string& call) override;
};
class CSCSI_INITf : public CScsiBase {
public:
    explicit CSCSI_INITf(int code) : CScsiBase("SCSI_INIT", 1, 3, code) {}
    std::string Generate(const std::string& call) override;
};

} // namespace transputer
