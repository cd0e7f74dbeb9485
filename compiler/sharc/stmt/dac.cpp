// DAC, DACX and DACY: the value clamped to the converter's range, stored into
// the channel's output register, then the conversion started.
#include "sharc/stmt/stmt_common.h"

namespace {

struct DacBlock {
    bool sixteenBit;                       // the 16-bit system's clamp, start word and channel form apply
    const std::string& channelBase;        // base of a channel computed at run time
    std::vector<const std::string*> fixed; // constant channels 1..n
    const std::string& startRegister;
    bool nopAfterIndexedStore;
};

std::string GenerateDac(Ctocken_adsp& statement, const std::string& line, const DacBlock& block) {
    if (statement.ParseArguments(line) != 1) RaiseCompileError(1);
    const int processor = statement.ProcessorType();
    const std::string value = AllocRRegister_adsp(1);
    const std::string work = AllocRRegister_adsp(1);
    std::string text = CompileIntegerExpression_adsp(statement.Argument(2), value, processor);
    text += work + (block.sixteenBit ? " = 0FFFF;\n" : " = 0FFF;\n");
    text += value + " = MIN( " + value + " , " + work + " );\n";
    text += work + " = 0;\n";
    text += value + " = MAX( " + value + " , " + work + " );\n";
    if (statement.ArgumentKind(1) != 0) {
        text += CompileIntegerExpression_adsp(statement.Argument(1), work, processor);
        const std::string base = AllocRRegister_adsp(1);
        if (block.sixteenBit) {
            // Channels 7 and 8 lie 0E0H beyond the first six.
            const std::string offset = AllocRRegister_adsp(1);
            const std::string index = AllocIRegister_adsp(1);
            text += base + " = 6 ;\n";
            text += offset + " = 0E0 ;\n";
            text += "comp( " + work + " , " + base + " );\n";
            text += "IF LE " + offset + " = " + offset + " - " + offset + " ;\n";
            text += work + " = LSHIFT " + work + " BY 4;\n";
            text += work + " = " + work + " + " + offset + " ;\n";
            text += base + " = " + block.channelBase + ";\n";
            text += work + " = " + work + " + " + base + ";\n";
            text += index + " = " + work + ";\n";
            text += "DM( 0," + index + " ) = " + value + ";\n";
            FreeRegister_adsp(base);
            FreeRegister_adsp(offset);
            FreeRegister_adsp(index);
        } else {
            const std::string index = AllocIRegister_adsp(1);
            text += work + " = LSHIFT " + work + " BY 4;\n";
            text += base + " = " + block.channelBase + ";\n";
            text += work + " = " + work + " + " + base + ";\n";
            text += index + " = " + work + ";\n";
            text += "DM( 0," + index + " ) = " + value + ";\n";
            if (block.nopAfterIndexedStore) text += "nop ;\n";
            FreeRegister_adsp(base);
            FreeRegister_adsp(index);
        }
    } else {
        const int channel = ParseNumberLiteral(statement.Argument(1));
        if (channel < 1 || channel > static_cast<int>(block.fixed.size())) RaiseCompileError(6);
        text += "DM( " + *block.fixed[static_cast<size_t>(channel - 1)] + " ) = " + value + ";\n";
    }
    text += value + (block.sixteenBit ? " = 1B;\n" : " = 3;\n");
    text += "DM( " + block.startRegister + " ) = " + value + ";\n";
    FreeRegister_adsp(value);
    FreeRegister_adsp(work);
    return text;
}

} // namespace

std::string CDacOutt_adsp::Generate(std::string line) {
    const ChipAddresses_adsp& hw = HardwareAddresses_adsp(m_ProcessorType);
    const DacBlock block{g_System16Bit == 1,
                         hw.Adc2,
                         {&hw.Dac1, &hw.Dac2, &hw.Dac3, &hw.Dac4, &hw.Dac5, &hw.Dac6, &hw.Dac7, &hw.Dac8},
                         hw.StartConv,
                         false};
    return GenerateDac(*this, line, block);
}

std::string CDacOutXt_adsp::Generate(std::string line) {
    const ChipAddresses_adsp& hw = HardwareAddresses_adsp(m_ProcessorType);
    const DacBlock block{false,
                         hw.Adc2X,
                         {&hw.DacX1, &hw.DacX2, &hw.DacX3, &hw.DacX4, &hw.DacX5, &hw.DacX6},
                         hw.StartConvX,
                         true};
    return GenerateDac(*this, line, block);
}

std::string CDacOutYt_adsp::Generate(std::string line) {
    const ChipAddresses_adsp& hw = HardwareAddresses_adsp(m_ProcessorType);
    const DacBlock block{false,
                         hw.Adc2Y,
                         {&hw.DacY1, &hw.DacY2, &hw.DacY3, &hw.DacY4, &hw.DacY5, &hw.DacY6},
                         hw.StartConvY,
                         true};
    return GenerateDac(*this, line, block);
}
