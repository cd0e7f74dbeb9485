// The built-in function keywords of the SHARC registries, in registration order.
#include "sharc/front/function_table.h"

#include "port.h"
#include "sharc/builtins/builtins_adsp.h"

namespace {
// One row of the registry. The create pointer lets the table hold constructors as plain data, so
// no generator object exists until a registry is built.
struct FunctionEntry {
    const char* keyword;
    // True for keywords that the reduced 21065 registry also offers.
    bool in21065;
    std::unique_ptr<Cftocken_adsp> (*create)(int processorCode);
};

// Gives each generator class the same factory signature, so one pointer type fits all rows. The
// derived pointer converts to a base pointer, which can delete the object because the base
// destructor is virtual.
template <class T> std::unique_ptr<Cftocken_adsp> Make(int processorCode) {
    return std::make_unique<T>(processorCode);
}

// A new built-in needs a row here to enter either registry; its position decides its place in both
// lists.
const FunctionEntry kFunctions[] = {
    {"ADC", false, Make<CRAdc_adsp>},
    {"ADC12", false, Make<CRAdc12_adsp>},
    {"ADCX", false, Make<CRAdcX_adsp>},
    {"ADCY", false, Make<CRAdcY_adsp>},
    {"PEEK", true, Make<CPook_adsp>},
    {"PEEKFAST", true, Make<CPookfast_adsp>},
    {"DIGIN", false, Make<CGetinput_adsp>},
    {"DIGIN2", false, Make<CDigIn2_adsp>},
    {"READADC", false, Make<CReadADC_adsp>},
    {"READADC12", false, Make<CReadADC12_adsp>},
    {"DIGINX", false, Make<CGetinputX_adsp>},
    {"DIGINY", false, Make<CGetinputY_adsp>},
    {"READADCX", false, Make<CReadADCX_adsp>},
    {"READADCY", false, Make<CReadADCY_adsp>},
    {"SHIFT_LEFT", true, Make<CShift_Left_adsp>},
    {"SHIFT_RIGHT", true, Make<CShift_Right_adsp>},
    {"NOT", true, Make<Cnotf_adsp>},
    {"READ_TIMER", true, Make<CRead_Timer_adsp>},
    {"READTIMER", true, Make<CReadTimer_adsp>},
    {"SIN", false, Make<Csin_adsp>},
    {"COS", false, Make<Ccos_adsp>},
    {"EXP", false, Make<Cexp_adsp>},
    {"LOG", false, Make<Clog_adsp>},
    {"LN", false, Make<Cln_adsp>},
    {"SQRT", false, Make<Csqrt_adsp>},
    {"TAN", false, Make<Ctan_adsp>},
    {"CO4_READ", false, Make<CCo4_Read_adsp>},
    {"VR6_READ", false, Make<CVr6_Read_adsp>},
    {"VR6_READLATCH", false, Make<CVr6_Read_Poor_adsp>},
    {"DIGIN_REGISTER", false, Make<CGetinput_register_adsp>},
    {"DIGIN_WORD", false, Make<CGetinput_word_adsp>},
    {"DIGIN_REGISTERX", false, Make<CGetinput_registerX_adsp>},
    {"DIGIN_WORDX", false, Make<CGetinput_wordX_adsp>},
    {"DIGIN_REGISTERY", false, Make<CGetinput_registerY_adsp>},
    {"DIGIN_WORDY", false, Make<CGetinput_wordY_adsp>},
    {"ABS", true, Make<CAbs_adsp>},
    {"ABSI", true, Make<CAbsi_adsp>},
    {"ABSF", true, Make<CAbsf_adsp>},
    {"ABSD", true, Make<CAbsd_adsp>},
    {"FIFO_FULL", true, Make<CBufferCountf_adsp>},
    {"FIFO_EMPTY", true, Make<CBufferEmptyf_adsp>},
    {"DAC", false, Make<CDacOutf_adsp>},
    {"DACX", false, Make<CDacOutXf_adsp>},
    {"DACY", false, Make<CDacOutYf_adsp>},
    {"DIGOUT_WORD", false, Make<CDigOutf_word_adsp>},
    {"DIGOUT_WORDX", false, Make<CDigOutf_wordX_adsp>},
    {"DIGOUT_WORDY", false, Make<CDigOutf_wordY_adsp>},
    {"ARCSIN", false, Make<Carcsin_adsp>},
    {"ARCCOS", false, Make<Carccos_adsp>},
    {"ARCTAN", false, Make<Carctan_adsp>},
    {"GLOBAL_ADR_POINTER", true, Make<CAddr_adsp>},
    {"NWTIME", true, Make<CNwtime_adsp>},
    {"ASC", true, Make<CASC_adsp>},
    {"PEEK_OFFSET_INT", true, Make<CPeek_offset_int_adsp>},
    {"PEEK_OFFSET_FLOAT", true, Make<CPeek_offset_float_adsp>},
    {"CAST_LONGTOFLOAT", false, Make<CLongToFloat_adsp>},
    {"CAST_FLOATTOLONG", false, Make<CFloatToLong_adsp>},
};

// Builds new generator objects on each call and hands their ownership to the caller, so two
// registries share no argument state. With only21065 set, the first entries are PEEK, PEEKFAST and
// SHIFT_LEFT, since the four ADC rows before PEEK and the rows from DIGIN to READADCY are left
// out.
FunctionPrototypes_adsp CreatePrototypes(int processorCode, bool only21065) {
    FunctionPrototypes_adsp out;
    // The filter comes before create, so a generator that is left out is not even constructed.
    for (const FunctionEntry& e : kFunctions)
        if (!only21065 || e.in21065) out.emplace_back(e.keyword, e.create(processorCode));
    return out;
}
} // namespace

// Full registry: each row is taken, whatever its in21065 flag says.
FunctionPrototypes_adsp CreateFunctionPrototypes_adsp(int processorCode) {
    return CreatePrototypes(processorCode, false);
}

// The choice of this function selects the reduced list, not processorCode, which is only passed on
// to the generators.
FunctionPrototypes_adsp CreateFunctionPrototypes_21065(int processorCode) {
    return CreatePrototypes(processorCode, true);
}
