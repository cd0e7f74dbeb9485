// The SHARC built-in function generators, one class per keyword.
#pragma once

#include "sharc/builtins/builtins_common.h"
#include "sharc/chip/chip_tables.h"

// Each row gives the class, its keyword and the number of arguments, followed by one more number
// for the base class. The Generate bodies are defined in source files, so a new row also needs one
// there.
TARVO_BUILTIN_CLASS(CPook_adsp, "PEEK", 1, 3)
TARVO_BUILTIN_CLASS(CPookfast_adsp, "PEEKFAST", 1, 3)
TARVO_BUILTIN_CLASS(CPeek_offset_int_adsp, "PEEK_OFFSET_INT", 2, 3)
TARVO_BUILTIN_CLASS(CPeek_offset_float_adsp, "PEEK_OFFSET_FLOAT", 2, 5)
TARVO_BUILTIN_CLASS(CAddr_adsp, "GLOBAL_ADR_POINTER", 1, 3)

TARVO_BUILTIN_CLASS(CRead_Timer_adsp, "READ_TIMER", 0, 3)
TARVO_BUILTIN_CLASS(CReadTimer_adsp, "READTIMER", 0, 3)
TARVO_BUILTIN_CLASS(CNwtime_adsp, "NWTIME", 0, 3)

TARVO_BUILTIN_CLASS(CASC_adsp, "ASC", 1, 3)
TARVO_BUILTIN_CLASS(CLongToFloat_adsp, "CAST_LONGTOFLOAT", 1, 5)
TARVO_BUILTIN_CLASS(CFloatToLong_adsp, "CAST_FLOATTOLONG", 1, 3)

// The mathematical functions share one generator; the table row differs.
struct MathFunction_adsp;
// The derived classes add nothing but a constructor that picks the row, so a change to this
// Generate reaches each of them except Csqrt_adsp, which overrides it.
class CMathFunction_adsp : public Cftocken_adsp {
public:
    CMathFunction_adsp(const MathFunction_adsp& row, int processorCode);
    std::string Generate(const std::string& callText, const std::string& dest) override;

protected:
    // Held by reference, so the row must live as long as the generator. That is also why the
    // forward declaration above is enough here.
    const MathFunction_adsp& m_Row;
};
// The constructor is only declared, since MathFunction_adsp is an incomplete type in this header
// and its rows cannot be named here.
#define TARVO_MATH_CLASS(Class)                                                                              \
    class Class : public CMathFunction_adsp {                                                                \
    public:                                                                                                  \
        explicit Class(int processorCode);                                                                   \
    };
TARVO_MATH_CLASS(Csin_adsp)
TARVO_MATH_CLASS(Ccos_adsp)
TARVO_MATH_CLASS(Cln_adsp)
TARVO_MATH_CLASS(Clog_adsp)
TARVO_MATH_CLASS(Cexp_adsp)
TARVO_MATH_CLASS(Ctan_adsp)
TARVO_MATH_CLASS(Carctan_adsp)
TARVO_MATH_CLASS(Carcsin_adsp)
TARVO_MATH_CLASS(Carccos_adsp)
class Csqrt_adsp : public CMathFunction_adsp {
public:
    // Written out instead of using the macro because it has its own Generate; it still hands a
    // table row to the base class like the others.
    explicit Csqrt_adsp(int processorCode);
    std::string Generate(const std::string& callText, const std::string& dest) override;
};

// Digital input and output: bit tests and word reads of one address text.
class CDigitalRead_adsp : public Cftocken_adsp {
public:
    // address says which field of the chip table to use and processorCode says which chip. The
    // text is looked up once, here; a generator for another processor has to be constructed anew.
    CDigitalRead_adsp(const char* keyword, int arguments, std::string ChipAddresses_adsp::*address,
                      int processorCode)
        : Cftocken_adsp(keyword, arguments, processorCode, 3),
          m_Address(HardwareAddresses_adsp(processorCode).*address) {}
    std::string Generate(const std::string& callText, const std::string& dest) override;

private:
    // Refers into the chip table, whose entry must stay in place while the generator exists.
    const std::string& m_Address; // the I/O address of the chip
};

// The number of arguments decides what Generate emits: 0 makes a plain word read, 1 a bit test
// that turns into a word read for the constant 16.
#define TARVO_DIGITAL_CLASS(Class, keyword, arguments, address)                                              \
    class Class : public CDigitalRead_adsp {                                                                 \
    public:                                                                                                  \
        explicit Class(int processorCode) : CDigitalRead_adsp(keyword, arguments, address, processorCode) {} \
    };
// The REGISTER and WORD keywords of a block share address and argument count, so DIGIN_REGISTER,
// DIGIN_WORD and DIGIN(16) emit the same read. The DIGOUT_WORD rows also go through the read
// generator: they take no argument and load the word at the output address into the destination.
TARVO_DIGITAL_CLASS(CGetinput_adsp, "DIGIN", 1, &ChipAddresses_adsp::DigIn)
TARVO_DIGITAL_CLASS(CDigIn2_adsp, "DIGIN2", 1, &ChipAddresses_adsp::DigIn2)
TARVO_DIGITAL_CLASS(CGetinputX_adsp, "DIGINX", 1, &ChipAddresses_adsp::DigInX)
TARVO_DIGITAL_CLASS(CGetinputY_adsp, "DIGINY", 1, &ChipAddresses_adsp::DigInY)
TARVO_DIGITAL_CLASS(CGetinput_register_adsp, "DIGIN_REGISTER", 0, &ChipAddresses_adsp::DigIn)
TARVO_DIGITAL_CLASS(CGetinput_word_adsp, "DIGIN_WORD", 0, &ChipAddresses_adsp::DigIn)
TARVO_DIGITAL_CLASS(CGetinput_registerX_adsp, "DIGIN_REGISTERX", 0, &ChipAddresses_adsp::DigInX)
TARVO_DIGITAL_CLASS(CGetinput_wordX_adsp, "DIGIN_WORDX", 0, &ChipAddresses_adsp::DigInX)
TARVO_DIGITAL_CLASS(CGetinput_registerY_adsp, "DIGIN_REGISTERY", 0, &ChipAddresses_adsp::DigInY)
TARVO_DIGITAL_CLASS(CGetinput_wordY_adsp, "DIGIN_WORDY", 0, &ChipAddresses_adsp::DigInY)
TARVO_DIGITAL_CLASS(CDigOutf_word_adsp, "DIGOUT_WORD", 0, &ChipAddresses_adsp::DigOut)
TARVO_DIGITAL_CLASS(CDigOutf_wordX_adsp, "DIGOUT_WORDX", 0, &ChipAddresses_adsp::DigOutX)
TARVO_DIGITAL_CLASS(CDigOutf_wordY_adsp, "DIGOUT_WORDY", 0, &ChipAddresses_adsp::DigOutY)

TARVO_BUILTIN_CLASS(CShift_Left_adsp, "SHIFT_LEFT", 2, 3)
TARVO_BUILTIN_CLASS(CShift_Right_adsp, "SHIFT_RIGHT", 2, 3)
TARVO_BUILTIN_CLASS(Cnotf_adsp, "NOT", 1, 3)

TARVO_BUILTIN_CLASS(CAbs_adsp, "ABS", 1, 5)
TARVO_BUILTIN_CLASS(CAbsi_adsp, "ABSI", 1, 3)
TARVO_BUILTIN_CLASS(CAbsf_adsp, "ABSF", 1, 5)
TARVO_BUILTIN_CLASS(CAbsd_adsp, "ABSD", 1, 6)

TARVO_BUILTIN_CLASS(CBufferCountf_adsp, "FIFO_FULL", 1, 3)
TARVO_BUILTIN_CLASS(CBufferEmptyf_adsp, "FIFO_EMPTY", 1, 3)

// READADC family: converter 1 or 2 of one block.
class CReadAdcRegister_adsp : public Cftocken_adsp {
public:
    // Takes the data register fields of one block, converter 1 first. Both texts are looked up
    // here for the given processor, so Generate has only to choose between them.
    CReadAdcRegister_adsp(const char* keyword, std::string ChipAddresses_adsp::*first,
                          std::string ChipAddresses_adsp::*second, int processorCode)
        : Cftocken_adsp(keyword, 1, processorCode, 3), m_First(HardwareAddresses_adsp(processorCode).*first),
          m_Second(HardwareAddresses_adsp(processorCode).*second) {}
    std::string Generate(const std::string& callText, const std::string& dest) override;

private:
    const std::string& m_First;
    const std::string& m_Second;
};

// DAC, DACX, DACY as functions.
class CDacOutput_adsp : public Cftocken_adsp {
public:
    // Nested in the class so that the names First, X and Y stay out of the global scope; the rows
    // below write them as CDacOutput_adsp::X.
    enum Block { First, X, Y };
    CDacOutput_adsp(const char* keyword, Block block, int processorCode)
        : Cftocken_adsp(keyword, 2, processorCode, 3), m_Block(block) {}
    std::string Generate(const std::string& callText, const std::string& dest) override;

private:
    // Unlike the address members of the other classes this is a plain value; no chip address is
    // looked up at construction.
    Block m_Block;
};

// first and second are pointers to members, so the order in a row fixes which register counts as
// converter 1; swapping them would compile without complaint.
#define TARVO_READADC_CLASS(Class, keyword, first, second)                                                   \
    class Class : public CReadAdcRegister_adsp {                                                             \
    public:                                                                                                  \
        explicit Class(int processorCode) : CReadAdcRegister_adsp(keyword, first, second, processorCode) {}  \
    };
// These are the same register pairs that the ADC functions read at the end of a conversion:
// READADC matches ADC, READADC12 matches ADC12, and so on. A changed pair has to be changed in the
// rows of analog_input.cpp too.
TARVO_READADC_CLASS(CReadADC_adsp, "READADC", &ChipAddresses_adsp::Adc1, &ChipAddresses_adsp::Adc2)
TARVO_READADC_CLASS(CReadADC12_adsp, "READADC12", &ChipAddresses_adsp::Adc12_1, &ChipAddresses_adsp::Adc12_2)
TARVO_READADC_CLASS(CReadADCX_adsp, "READADCX", &ChipAddresses_adsp::Adc1X, &ChipAddresses_adsp::Adc2X)
TARVO_READADC_CLASS(CReadADCY_adsp, "READADCY", &ChipAddresses_adsp::Adc1Y, &ChipAddresses_adsp::Adc2Y)

#define TARVO_DAC_CLASS(Class, keyword, block)                                                               \
    class Class : public CDacOutput_adsp {                                                                   \
    public:                                                                                                  \
        explicit Class(int processorCode) : CDacOutput_adsp(keyword, block, processorCode) {}                \
    };
TARVO_DAC_CLASS(CDacOutf_adsp, "DAC", CDacOutput_adsp::First)
TARVO_DAC_CLASS(CDacOutXf_adsp, "DACX", CDacOutput_adsp::X)
TARVO_DAC_CLASS(CDacOutYf_adsp, "DACY", CDacOutput_adsp::Y)

TARVO_BUILTIN_CLASS(CCo4_Read_adsp, "CO4_READ", 1, 3)
TARVO_BUILTIN_CLASS(CVr6_Read_adsp, "VR6_READ", 1, 3)
TARVO_BUILTIN_CLASS(CVr6_Read_Poor_adsp, "VR6_READLATCH", 1, 3)

// ADC, ADC12, ADCX and ADCY: one conversion on the analogue-input block
// that the class names; the variants differ in their converter items.
struct AnalogInputKind_adsp;
// One Generate serves the four keywords; everything that differs between them comes from m_Kind,
// so a further variant needs a row and a constructor but no new generator code.
class CAnalogInput_adsp : public Cftocken_adsp {
public:
    // The 1 is just the starting value for the argument count. Generate sets it to 1 or 2 for each
    // call that contains the keyword, because the second argument, the field, may be left out.
    CAnalogInput_adsp(const char* keyword, const AnalogInputKind_adsp& kind, int processorCode)
        : Cftocken_adsp(keyword, 1, processorCode, 3), m_Kind(kind) {}
    std::string Generate(const std::string& callText, const std::string& dest) override;

private:
    // Refers to a constant row in analog_input.cpp, which lasts for the whole program run. The row
    // type is incomplete here, so its items can be used only in that file.
    const AnalogInputKind_adsp& m_Kind;
};
// Only declares the constructor: the rows sit in an unnamed namespace of analog_input.cpp and
// cannot be reached from a header.
#define TARVO_ANALOG_CLASS(Class)                                                                            \
    class Class : public CAnalogInput_adsp {                                                                 \
    public:                                                                                                  \
        explicit Class(int processorCode);                                                                   \
    };
TARVO_ANALOG_CLASS(CRAdc_adsp)
TARVO_ANALOG_CLASS(CRAdc12_adsp)
TARVO_ANALOG_CLASS(CRAdcX_adsp)
TARVO_ANALOG_CLASS(CRAdcY_adsp)

#include "sharc/front/function_table.h"
// The 18 keywords an ADSP-21065L build knows as functions.
FunctionPrototypes_adsp CreateFunctionPrototypes_21065(int processorCode);
