// ADC, ADC12, ADCX and ADCY: select a channel through the block's
// multiplexer, run one conversion and read the converter's data register.
// A low-priority process masks the two interrupt bits and repeats the whole
// conversion when the high-priority process used the converters meanwhile
// (the flag MZ_WAR_DA, shared by all four functions).
#include "sharc/builtins/builtins_adsp.h"

#include "build_settings.h"
#include "compile_error.h"
#include "port.h"
#include "sharc/chip/chip_tables.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/register_pool.h"
#include "sharc/front/front_state.h"
#include "text_utils.h"

// The converter items in which the four functions differ.
struct AnalogInputKind_adsp {
    // Pointers to members, not texts: a row says which field to take and hw says from which chip,
    // joined as hw.*kind.mux. One row therefore serves each processor.
    std::string ChipAddresses_adsp::*mux;
    std::string ChipAddresses_adsp::*start;
    std::string ChipAddresses_adsp::*eoc;
    std::string ChipAddresses_adsp::*data[2];
    bool blockX_Y;     // ADCX/ADCY: never the 16-bit forms, no nop on the constant path
    bool adc12;        // ADC12's converter items
    // Hexadecimal assembler text like the other constants here. A high-priority process jumps over
    // the waits when this value is greater than GLOBALDELAY.
    const char* delay; // threshold of the skip test
    // The converter's bit in the status word, indexed by converter - 1.
    const char* mask[2];
};

namespace {
enum class SettleWait { Timer, Countdown34, Countdown14 };

const AnalogInputKind_adsp kAdc = {&ChipAddresses_adsp::Mux,
                                   &ChipAddresses_adsp::StartConv,
                                   &ChipAddresses_adsp::Eoc,
                                   {&ChipAddresses_adsp::Adc1, &ChipAddresses_adsp::Adc2},
                                   false,
                                   false,
                                   "320",
                                   {"1", "2"}};
const AnalogInputKind_adsp kAdc12 = {&ChipAddresses_adsp::Mux,
                                     &ChipAddresses_adsp::StartConv,
                                     &ChipAddresses_adsp::Eoc,
                                     {&ChipAddresses_adsp::Adc12_1, &ChipAddresses_adsp::Adc12_2},
                                     false,
                                     true,
                                     "40",
                                     {"8", "10"}};
const AnalogInputKind_adsp kAdcX = {&ChipAddresses_adsp::MuxX,
                                    &ChipAddresses_adsp::StartConvX,
                                    &ChipAddresses_adsp::EocX,
                                    {&ChipAddresses_adsp::Adc1X, &ChipAddresses_adsp::Adc2X},
                                    true,
                                    false,
                                    "320",
                                    {"1", "2"}};
const AnalogInputKind_adsp kAdcY = {&ChipAddresses_adsp::MuxY,
                                    &ChipAddresses_adsp::StartConvY,
                                    &ChipAddresses_adsp::EocY,
                                    {&ChipAddresses_adsp::Adc1Y, &ChipAddresses_adsp::Adc2Y},
                                    true,
                                    false,
                                    "320",
                                    {"1", "2"}};

// The same text goes into BIT CLR and BIT SET, so exactly the bits that were masked are enabled
// again. A processor other than these two raises compile error 1.
const char* InterruptBits(int processorCode) {
    if (processorCode == 21062) return "90000000";
    if (processorCode == 21160) return "48000000";
    RaiseCompileError(1);
}

// One call's texts: the variant and the registers it works with.
struct AnalogCall {
    const AnalogInputKind_adsp& kind;
    const ChipAddresses_adsp& hw;
    // d is the destination register and ends up with the result. a and b are scratch registers and
    // stay empty until Generate allocates them, so a helper that writes them into text must not
    // run earlier.
    std::string d, a, b;
    bool high;
    bool wide;
    std::string text;

    // ADC12 is tested first, so its countdown applies with or without wide. ADCX and ADCY use the
    // timer in both cases; only ADC changes its method with wide.
    SettleWait Settle() const {
        if (kind.adc12) return SettleWait::Countdown14;
        if (!kind.blockX_Y && wide) return SettleWait::Countdown34;
        return SettleWait::Timer;
    }
    int NopsAfterStart() const {
        if (kind.adc12) return 5;
        return !kind.blockX_Y && wide ? 2 : 0;
    }
    const char* StartWord(int converter) const {
        if (kind.adc12 && wide) return converter == 1 ? "17" : "0F";
        if (!kind.blockX_Y && !kind.adc12 && wide) return converter == 1 ? "1E" : "1D";
        return converter == 1 ? "6" : "5";
    }

    void Line(const std::string& s) { text += s + ";\n"; }
    void Label(const std::string& l) { text += l + ":;\n"; }
    // Polls while the masked status bit is 1. With mask 1 in d, a status of 1 inverts to a word
    // whose bit 0 is clear, the AND gives 0 and the jump is taken; a status of 0 gives 1 and falls
    // through. The caller must have loaded the mask into d and placed the label; a is overwritten.
    void StatusWait(const std::string& label) {
        Line(a + " = DM( " + hw.*kind.eoc + " )");
        Line(a + " = NOT " + a);
        Line(a + " = " + a + " AND " + d);
        Line("IF EQ jumpr(PC, " + label + " ) ");
    }
    // Belongs directly behind the multiplexer write, because the settling time counts from here. b
    // must stay untouched until SettleLines adds the waiting time to it; the countdown variants
    // need no start time.
    void StartTime() {
        if (Settle() == SettleWait::Timer) Line(b + " = DM( " + hw.Timer + " )");
    }
    void SettleLines(bool blankBeforeSemicolon) {
        std::string settle = NewInternalJumpLabel();
        // The loop tests the sign of target minus timer instead of comparing the two values, so a
        // timer that wraps does not end it early. From a start at FFFFFFF0 the target is 00000090;
        // at FFFFFFF8 the difference is 98, still positive, and the loop goes on.
        if (Settle() == SettleWait::Timer) {
            Line(d + " = 0A0");
            Line(a + " = 0");
            Line(b + " = " + d + " + " + b);
            Label(settle);
            Line(d + " = DM( " + hw.Timer + " )");
            Line(d + " = " + b + " - " + d);
            Line("COMP( " + d + " , " + a + " )");
            Line("IF GT jumpr(PC, " + settle + (blankBeforeSemicolon ? " ) " : " )"));
            return;
        }
        // The decrement comes before the test, so 014 gives 20 passes and 034 gives 52. The length
        // depends on the instruction rate, not on the timer.
        Line(d + (Settle() == SettleWait::Countdown14 ? " = 014" : " = 034"));
        Line(a + " = 0");
        Label(settle);
        Line(d + " = " + d + " - 1 ");
        Line("COMP( " + d + " , " + a + " )");
        Line("IF GT jumpr(PC, " + settle + " )");
    }
    void Nops(int n) {
        for (int i = 0; i < n; ++i)
            Line("nop");
    }
    // The mask is loaded again because the settling loop or the skip test has used d since. The
    // last line puts the data register into d, so code emitted after this must leave d alone.
    void EndWaitAndRead(int converter) {
        std::string end = NewInternalJumpLabel();
        Line(d + " = " + kind.mask[converter - 1]);
        Label(end);
        StatusWait(end);
        Line(d + " = DM( " + hw.*kind.data[converter - 1] + ")");
    }
    // Works with a and b only, since d already holds the converted value. A flag other than 0
    // jumps back to restart, where it is cleared and the conversion repeated; the interrupt bits
    // are set again only once the flag has stayed 0.
    void Release(const std::string& restart, int processorCode, bool constantPath) {
        Line(a + " = DM( @IGN@LD@MZ_WAR_DA )");
        Line(b + " = 0");
        Line("COMP( " + b + " , " + a + " )");
        Line("IF NE jumpr(PC, " + restart + (constantPath ? " ) " : " )"));
        Line(std::string("BIT SET IMASK ") + InterruptBits(processorCode));
    }
    // Steps c to j of one converter branch of the expression-channel path.
    void ExpressionBranch(int converter) {
        // The order matters: take the start time, wait for the converter to be ready, let the
        // input settle, then start. The multiplexer must have been written just before, and a and
        // b must be allocated.
        StartTime();
        std::string skip;
        // With a threshold of 320, a GLOBALDELAY of 200 jumps past the ready wait and the settling
        // loop straight to the start word, while 320 or more runs both waits.
        if (high) {
            skip = NewInternalJumpLabel();
            Line(d + " = " + kind.delay);
            Line(a + " = DM( @IGN@LD@GLOBALDELAY )");
            Line("COMP( " + d + " , " + a + " )");
            Line("IF GT jumpr(PC, " + skip + " )");
        }
        std::string ready = NewInternalJumpLabel();
        Line(d + " = " + kind.mask[converter - 1]);
        Label(ready);
        StatusWait(ready);
        SettleLines(false);
        if (high) Label(skip);
        Line(a + " = " + StartWord(converter));
        Line("DM( " + hw.*kind.start + " ) = " + a);
        Nops(NopsAfterStart());
        EndWaitAndRead(converter);
    }
};

// The field argument 1, 2, 4 or 8 as the two-bit code 0..3.
uint32_t FieldCode(const std::string& argument) {
    // Any other value, 0 and 16 included, raises compile error 6. The argument must be a number
    // literal, so callers reject an expression with error 4 first.
    switch (ParseNumberLiteral(argument)) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        RaiseCompileError(6);
    }
}
} // namespace

// The constructors live here because the rows are local to this file; the generator keeps a
// reference to its row, not a copy.
CRAdc_adsp::CRAdc_adsp(int processorCode) : CAnalogInput_adsp("ADC", kAdc, processorCode) {}
CRAdc12_adsp::CRAdc12_adsp(int processorCode) : CAnalogInput_adsp("ADC12", kAdc12, processorCode) {}
CRAdcX_adsp::CRAdcX_adsp(int processorCode) : CAnalogInput_adsp("ADCX", kAdcX, processorCode) {}
CRAdcY_adsp::CRAdcY_adsp(int processorCode) : CAnalogInput_adsp("ADCY", kAdcY, processorCode) {}

std::string CAnalogInput_adsp::Generate(const std::string& callText, const std::string& dest) {
    // The argument count has to be known before ParseArguments runs, as the field argument is
    // optional. Only a comma at depth 1 counts: "ADC(3,4)" gives 2, but in "ADC(F(1,2))" the comma
    // is at depth 2 and the count stays 1. Starting from 1 each time keeps a two-argument call
    // from affecting the next one.
    if (callText.find(m_Keyword) != std::string::npos) {
        m_ArgumentCount = 1;
        int depth = 0;
        for (char c : callText) {
            if (c == ',' && depth == 1) {
                m_ArgumentCount = 2;
                break;
            }
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
        }
    }
    ParseArguments(callText);
    const bool field = m_ArgumentCount == 2;
    AnalogCall call{m_Kind,
                    HardwareAddresses_adsp(m_ProcessorType),
                    dest,
                    {},
                    {},
                    g_HighPriorityProcess != 0,
                    g_System16Bit == 1,
                    {}};
    const std::string& d = call.d;
    std::string restart;
    // The interrupt bits are cleared ahead of the restart label, so they stay masked through all
    // repeats. The flag is cleared behind the label, so that each repeat starts with 0 and is
    // judged by what happened during that pass alone.
    if (!call.high) {
        restart = NewInternalJumpLabel();
        call.Line(std::string("BIT CLR IMASK ") + InterruptBits(m_ProcessorType));
        call.Label(restart);
        call.Line(d + " = 0 ");
        call.Line("DM( @IGN@LD@MZ_WAR_DA ) = " + d);
    }

    // Channel known only at run time: code for both converters is emitted and the lowest bit of
    // the channel picks the branch.
    if (m_ArgumentKind1 == 1) {
        // The 1 tells an interrupted low-priority conversion that its result is lost. It is stored
        // before the channel is computed, because both steps use d.
        if (call.high) {
            call.Line(d + " = 1 ");
            call.Line("DM( @IGN@LD@MZ_WAR_DA ) = " + d);
        }
        call.text += CompileIntegerExpression_adsp(m_Argument1, d, m_ProcessorType);
        if (field && m_ArgumentKind2 == 1) RaiseCompileError(4);
        std::string even = NewInternalJumpLabel();
        call.a = AllocRRegister_adsp(1);
        call.b = AllocRRegister_adsp(1);
        const std::string& a = call.a;
        const std::string& b = call.b;
        // For channel 6 the AND gives 0, which differs from 1, so the jump to the even branch is
        // taken; channel 5 gives 1 and falls through to converter 1.
        call.Line(a + " = 1 ");
        call.Line(b + " = " + a + " AND " + d);
        call.Line("COMP( " + a + " , " + b + " )");
        call.Line("IF NE jumpr(PC, " + even + " )");
        // The field code is added before the right shift and so placed one bit higher than on the
        // constant path. Channel 5 with field 4 gives 5 + 100 hex = 105, shifted to 82:
        // multiplexer code 2 with field code 2 from bit 6 up.
        if (field) {
            call.Line(b + " = " + port::HexDigits(FieldCode(m_Argument2) << 7) + " ");
            call.Line(d + " = " + b + " + " + d);
        }
        call.Line(a + " = LSHIFT " + d + " BY -1");
        call.Line("DM( " + call.hw.*m_Kind.mux + " ) = " + a);
        call.ExpressionBranch(1);
        std::string join = NewInternalJumpLabel();
        call.Line("jumpr(PC,  " + join + " )");
        call.Label(even);
        // Even channels map to (channel - 2) * 4, so channel 6 gives 10 hex. Here the field code
        // is added after the shift and goes to bit 8 directly; field 2 makes it 110.
        call.Line(a + " = 2");
        call.Line(a + " = " + d + " - " + a);
        call.Line(a + " = LSHIFT " + a + " BY 2");
        if (field) {
            call.Line(b + " = " + port::HexDigits(FieldCode(m_Argument2) << 8) + " ");
            call.Line(a + " = " + a + " + " + b);
        }
        call.Line("DM( " + call.hw.*m_Kind.mux + " ) = " + a);
        call.ExpressionBranch(2);
        call.Label(join);
        // Stands behind the join label so that both branches pass through it; otherwise one of
        // them would leave the interrupts masked.
        if (!call.high) call.Release(restart, m_ProcessorType, false);
    } else {
        // Channel known now: converter and multiplexer word are worked out here and only one
        // branch is emitted. Channel 5 gives converter 1 and word 2, channel 6 converter 2 and
        // word 10 hex.
        const int channel = ParseNumberLiteral(m_Argument1);
        if (channel < 1 || channel > 16) RaiseCompileError(6);
        const int converter = channel % 2 == 1 ? 1 : 2;
        uint32_t mux =
            converter == 1 ? static_cast<uint32_t>(channel - 1) / 2 : static_cast<uint32_t>(channel - 2) * 4;
        if (field) {
            if (m_ArgumentKind2 == 1) RaiseCompileError(4);
            mux += FieldCode(m_Argument2) << (converter == 1 ? 6 : 8);
        }
        // From here on m_Argument1 holds the multiplexer word and no longer the channel; channel
        // keeps the number for the tests below.
        m_Argument1 = port::HexZero(mux);
        std::string startWord = call.StartWord(converter);
        // ADC writes its 16-bit start words of channels 2..16 with a leading zero.
        if (startWord == "1E" || startWord == "1D") startWord = channel == 1 ? "1E" : "0" + startWord;
        call.Line(d + " = " + m_Argument1);
        call.Line("DM( " + call.hw.*m_Kind.mux + " ) = " + d);
        call.a = AllocRRegister_adsp(1);
        call.b = AllocRRegister_adsp(1);
        const std::string& a = call.a;
        if (!m_Kind.blockX_Y) call.Nops(1);
        call.StartTime();
        std::string skip;
        if (call.high) {
            skip = NewInternalJumpLabel();
            call.Line(d + " = " + m_Kind.delay);
            call.Line(a + " = DM( @IGN@LD@GLOBALDELAY )");
            call.Line("COMP( " + d + " , " + a + " )");
            call.Line("IF GT jumpr(PC, " + skip + " ) ");
            call.Line(d + " = 1");
            call.Line("DM( @IGN@LD@MZ_WAR_DA ) = " + d);
        }
        std::string ready = NewInternalJumpLabel();
        if (!m_Kind.blockX_Y) call.Nops(1);
        call.Label(ready);
        call.Line(a + " = DM( " + call.hw.*m_Kind.eoc + " )");
        call.Line(a + " = NOT " + a);
        call.Line(d + " = " + m_Kind.mask[converter - 1]);
        call.Line(a + " = " + a + " AND " + d);
        call.Line("IF EQ jumpr(PC, " + ready + " ) ");
        call.SettleLines(true);
        if (call.high) call.Label(skip);
        call.Line(a + " = " + startWord);
        call.Line("DM( " + call.hw.*m_Kind.start + " ) = " + a);
        call.Nops(call.NopsAfterStart());
        call.EndWaitAndRead(converter);
        if (!call.high) call.Release(restart, m_ProcessorType, true);
    }
    // Both paths have allocated a and b by now, and all text naming them is complete.
    FreeRegister_adsp(call.a);
    FreeRegister_adsp(call.b);
    return call.text;
}
