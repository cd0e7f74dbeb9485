// FIFO_FULL, FIFO_EMPTY, the READADC family, DAC/DACX/DACY as functions and
// the counter-module reads.
#include "sharc/builtins/builtins_adsp.h"

#include "compile_error.h"
#include "port.h"
#include "sharc/chip/chip_tables.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/register_pool.h"
#include "sharc/front/front_state.h"
#include "text_utils.h"

namespace {
// Base of the DATA pointer table; the 21065 has none.
uint32_t DataTableBase(int processorType) {
    // The table word of FIFO n lies at this base plus n; a processor code other than these two
    // ends in error 100.
    if (processorType == 21062) return 0x30130;
    if (processorType == 21160) return 0x50130;
    RaiseCompileError(100);
}

// Emits code that loads the FIFO's descriptor pointer, then works out a count from descriptor word
// 1 (the size) and the two indices in words 3 and 4. `full` selects the occupied count, otherwise
// the free count is computed.
std::string FifoGenerate(Cftocken_adsp& f, const std::string& callText, const std::string& dst, bool full) {
    f.ParseArguments(callText);
    std::string l = NewInternalJumpLabel();
    // The scratch registers are taken before the argument is compiled, so they stay reserved while
    // its code is generated.
    std::string x = AllocIRegister_adsp(1);
    std::string a = AllocRRegister_adsp(1);
    std::string b = AllocRRegister_adsp(1);
    std::string c = AllocRRegister_adsp(1);
    std::string d = AllocRRegister_adsp(1);
    uint32_t base = DataTableBase(f.m_ProcessorType);
    std::string text;
    // A computed FIFO number needs the table address built at run time; a plain number becomes a
    // fixed address below.
    if (f.m_ArgumentKind1 == 1) {
        text += CompileIntegerExpression_adsp(f.m_Argument1, a, f.m_ProcessorType);
        text += c + " = " + port::HexZero(base).substr(1) + ";\n";
        text += c + " = " + c + " + " + a + ";\n";
        text += x + " = " + c + " ;\n";
        text += dst + " = DM( 0 , " + x + " ) ;\n";
    } else {
        // A number outside the pointer table would read some other system word
        // as the FIFO's descriptor.
        const int n = ParseNumberLiteral(f.m_Argument1);
        if (n < 1 || n > kMaxDataStructs_adsp) RaiseCompileError(6);
        // FIFO 5 on the 21062 gives 30130H + 5 = 30135H.
        uint32_t word = base + static_cast<uint32_t>(n);
        text += dst + " = DM(" + port::HexZero(word).substr(1) + " ) ;\n";
    }
    // PASS sets the zero flag from the pointer while the same instruction copies it to the index
    // register.
    text += dst + " = PASS " + dst + " , " + x + " = " + dst + ";\n";
    // A null pointer skips all descriptor reads, and dst, which holds that null, is already the
    // result 0.
    text += "IF EQ jumpr(PC," + l + ");\n";
    text += a + " = DM( 3 , " + x + " );\n";
    if (full) {
        text += d + " = " + d + " - " + d + " , " + b + " = DM( 4 , " + x + " );\n";
        // Occupied count is word 4 minus word 3, plus the size if that wrapped. With size 8, word
        // 3 = 6 and word 4 = 2, it is 2 - 6 + 8 = 4.
        text += dst + " = " + b + " - " + a + " , " + c + " = DM( 1 , " + x + " );\n";
        text += "COMP( " + b + " , " + a + " );\n";
        text += "IF LT " + dst + " = " + c + " + " + dst + ";\n";
        // d was zeroed above, so the count cannot come out negative.
        text += dst + " = MAX( " + dst + " , " + d + " );\n";
    } else {
        text += c + " = " + c + " - " + c + " , " + b + " = DM( 4 , " + x + " );\n";
        // Free count is word 3 minus word 4 minus 1, plus the size unless word 4 is below word 3.
        // With size 8, 6 and 2 give 6 - 2 - 1 = 3, which with the 4 occupied makes 7: one slot
        // stays unused, so equal indices mean empty.
        text += dst + " = " + a + " - " + b + " , " + d + " = DM( 1 , " + x + " );\n";
        text += dst + " = " + dst + " - 1;\n";
        text += "COMP( " + b + " , " + a + " );\n";
        // GE covers equal indices too: 0 - 1 + 8 = 7 free slots in an empty FIFO of size 8.
        text += "IF GE " + dst + " = " + dst + " + " + d + " , " + a + " = DM( 1 , " + x + " );\n";
        text += dst + " = MAX( " + dst + " , " + c + " );\n";
    }
    text += l + ": ;\n";
    for (const std::string* r : {&x, &a, &b, &c, &d})
        FreeRegister_adsp(*r);
    return text;
}
} // namespace

std::string CBufferCountf_adsp::Generate(const std::string& c, const std::string& d) {
    return FifoGenerate(*this, c, d, true);
}
std::string CBufferEmptyf_adsp::Generate(const std::string& c, const std::string& d) {
    return FifoGenerate(*this, c, d, false);
}

std::string CReadAdcRegister_adsp::Generate(const std::string& callText, const std::string& d) {
    ParseArguments(callText);
    // The register is chosen while compiling, so the converter must be a literal 1 or 2; an
    // expression raises error 6 like a wrong number.
    if (m_ArgumentKind1 != 0) RaiseCompileError(6);
    int converter = ParseNumberLiteral(m_Argument1);
    if (converter != 1 && converter != 2) RaiseCompileError(6);
    return d + " = DM( " + (converter == 1 ? m_First : m_Second) + " ) ;\n";
}

// Computes the value in d, clamps it, writes it to the channel's register and then writes the
// start register. The clamped value stays in d as the function's result.
std::string CDacOutput_adsp::Generate(const std::string& callText, const std::string& d) {
    ParseArguments(callText);
    const ChipAddresses_adsp& hw = HardwareAddresses_adsp(m_ProcessorType);
    // Only the First block can be 16 bits wide; X and Y keep the 12-bit limit whatever the system
    // setting.
    bool wide = m_Block == First && g_System16Bit == 1;
    // Blocks X and Y fill six entries and leave the last two null, so channelCount must match what
    // was copied.
    const std::string* channels[8] = {};
    int channelCount = 6;
    const std::string* computedBase = nullptr;
    const std::string* start = nullptr;
    switch (m_Block) {
    case First: {
        const std::string* dac[8] = {&hw.Dac1, &hw.Dac2, &hw.Dac3, &hw.Dac4,
                                     &hw.Dac5, &hw.Dac6, &hw.Dac7, &hw.Dac8};
        std::copy(dac, dac + 8, channels);
        channelCount = 8;
        computedBase = wide ? &hw.Adc12_2 : &hw.Adc2;
        start = &hw.StartConv;
        break;
    }
    case X: {
        const std::string* dac[6] = {&hw.DacX1, &hw.DacX2, &hw.DacX3, &hw.DacX4, &hw.DacX5, &hw.DacX6};
        std::copy(dac, dac + 6, channels);
        computedBase = &hw.Adc2X;
        start = &hw.StartConvX;
        break;
    }
    case Y: {
        const std::string* dac[6] = {&hw.DacY1, &hw.DacY2, &hw.DacY3, &hw.DacY4, &hw.DacY5, &hw.DacY6};
        std::copy(dac, dac + 6, channels);
        computedBase = &hw.Adc2Y;
        start = &hw.StartConvY;
        break;
    }
    }
    std::string t = AllocRRegister_adsp(1);
    // Argument 1 is read only after this compile. A nested built-in may have used the same object
    // meanwhile, which is why the restore in GenerateCall matters here.
    std::string text = CompileIntegerExpression_adsp(m_Argument2, d, m_ProcessorType);
    // Constants in the generated text are hex: the upper limit is 65535 or 4095. In the 12-bit
    // case 5000 becomes 4095, and -3 is raised to 0 by the MAX.
    text += t + (wide ? " = 0FFFF;\n" : " = 0FFF;\n");
    text += d + " = MIN( " + d + " , " + t + " );\n";
    text += t + " = 0;\n";
    text += d + " = MAX( " + d + " , " + t + " );\n";
    if (m_ArgumentKind1 == 1) {
        // t can take the channel number now, because the clamping no longer needs it.
        text += CompileIntegerExpression_adsp(m_Argument1, t, m_ProcessorType);
        std::string c = AllocRRegister_adsp(1);
        std::string j = AllocIRegister_adsp(1);
        // base + 10H * channel meets the converter registers only for channels
        // 1..6 (1..8 with 16-bit converters); channel 7 would write the digital
        // input register, 8 the digital outputs. Other channels skip the write.
        std::string skip = NewInternalJumpLabel();
        text += c + " = 1;\n";
        text += "COMP( " + t + " , " + c + " );\n";
        text += "IF LT JUMPR(PC , " + skip + " ) ;\n";
        text += c + (wide ? " = 8;\n" : " = 6;\n");
        text += "COMP( " + t + " , " + c + " );\n";
        text += "IF GT JUMPR(PC , " + skip + " ) ;\n";
        // Channel 3 becomes 30H, the distance from the base to its register.
        text += t + " = LSHIFT " + t + " BY 4;\n";
        text += c + " = " + *computedBase + ";\n";
        text += t + " = " + t + " + " + c + ";\n";
        text += j + " = " + t + ";\n";
        text += "DM( 0," + j + " ) = " + d + ";\n";
        text += skip + ": ;\n";
        FreeRegister_adsp(c);
        FreeRegister_adsp(j);
    } else {
        int channel = ParseNumberLiteral(m_Argument1);
        // A literal channel is checked while compiling and raises error 6 instead of being skipped
        // at run time. The check also keeps the null entries of X and Y from being dereferenced.
        if (channel < 1 || channel > channelCount) RaiseCompileError(6);
        text += "DM( " + *channels[channel - 1] + " ) = " + d + ";\n";
    }
    // Placed after the skip label, so the start register is written even when a computed channel
    // was out of range.
    text += t + (wide ? " = 01B;\n" : " = 3;\n");
    text += "DM( " + *start + " ) = " + t + ";\n";
    FreeRegister_adsp(t);
    return text;
}

// Uses d for everything: the argument plus 1 is written to the Co4Data register, then d is
// reloaded from DigIn2. The write has to come first, as the read replaces the value.
std::string CCo4_Read_adsp::Generate(const std::string& callText, const std::string& d) {
    ParseArguments(callText);
    const ChipAddresses_adsp& hw = HardwareAddresses_adsp(m_ProcessorType);
    std::string text = CompileIntegerExpression_adsp(m_Argument1, d, m_ProcessorType);
    text += d + " = " + d + " + 1 ;\n";
    text += "DM( " + hw.Co4Data + " ) = " + d + ";\n";
    text += d + " = DM( " + hw.DigIn2 + " );\n";
    return text;
}

namespace {
// Reads two words for the channel in argument 1 and joins them into one value; with `latch` it
// first writes the channel's bit to the latch register.
std::string Vr6Generate(Cftocken_adsp& f, const std::string& callText, const std::string& d, bool latch) {
    f.ParseArguments(callText);
    const ChipAddresses_adsp& hw = HardwareAddresses_adsp(f.m_ProcessorType);
    std::string text = CompileIntegerExpression_adsp(f.m_Argument1, d, f.m_ProcessorType);
    std::string t = AllocRRegister_adsp(1);
    std::string j = AllocIRegister_adsp(1);
    if (latch) text += t + " = 0;\n";
    text += d + " = " + d + " - 1 ;\n";
    if (latch) {
        // Channel 3 is now 2 in d, so bit 2 is set and 4 is written. t had to be zeroed first, or
        // old bits would go out with it.
        text += t + " = BSET " + t + " BY " + d + ";\n";
        text += "DM( " + hw.Vr6Latch + " ) = " + t + ";\n";
    }
    // Hex 20, so channels lie 32 words apart: channel 3 starts 2 * 32 = 64 words after Vr6Read.
    text += t + " = 20;\n";
    text += d + " = " + d + " * " + t + "(SSI) ;\n";
    text += t + " = " + hw.Vr6Read + " ;\n";
    text += d + " = " + d + " + " + t + ";\n";
    text += j + " = " + d + ";\n";
    // The offset is hex as well: the low part is 16 words above the high part. It may overwrite d
    // because the address is already in j.
    text += d + " = DM(" + j + " , 10 );\n";
    text += t + " = DM(" + j + " , 0 );\n";
    // Shifts the high part up by 10H = 16 bits, so a high word of 1 and a low word of 5 give
    // 10005H.
    text += d + " = " + d + " OR LSHIFT " + t + " BY 10 ;\n";
    FreeRegister_adsp(j);
    FreeRegister_adsp(t);
    return text;
}
} // namespace

std::string CVr6_Read_adsp::Generate(const std::string& c, const std::string& d) {
    return Vr6Generate(*this, c, d, true);
}
std::string CVr6_Read_Poor_adsp::Generate(const std::string& c, const std::string& d) {
    return Vr6Generate(*this, c, d, false);
}
