// Digital outputs: set or clear one bit (read, change, write back), write a
// word, clear by mask, and the I/O configuration register.
#include "sharc/stmt/stmt_common.h"

namespace {

// SET_DIGOUT and CLEAR_DIGOUT: "BSET" or "BCLR" of bit n; the constant 16
// selects no output for SET and all outputs for CLEAR.
std::string ChangeBit(Ctocken_adsp& statement, const std::string& line, const std::string& address,
                      const char* operation, bool clear) {
    statement.ParseArguments(line);
    const std::string work = AllocRRegister_adsp(1);
    const std::string& bit = statement.Argument(1);
    std::string text;
    if (statement.ArgumentKind(1) != 0) {
        const std::string operand = AllocRRegister_adsp(1);
        text = CompileIntegerExpression_adsp(bit, operand, statement.ProcessorType());
        text += work + " = DM( " + address + " );\n";
        text += work + " = " + operation + work + " BY " + operand + ";\n";
        FreeRegister_adsp(operand);
    } else {
        const int n = ParseNumberLiteral(bit);
        if (n == 16) {
            if (clear) text = work + " = 0 ;\nDM( " + address + " ) = " + work + ";\n";
            FreeRegister_adsp(work);
            return text;
        }
        if (n > 16) RaiseCompileError(6);
        text = work + " = DM( " + address + " );\n";
        text += work + " = " + operation + work + " BY " + FormatIntegerConstant_adsp(bit) + ";\n";
    }
    text += "DM( " + address + " ) = " + work + ";\n";
    FreeRegister_adsp(work);
    return text;
}

std::string WriteWord(Ctocken_adsp& statement, const std::string& line, const std::string& address,
                      const char* ending) {
    statement.ParseArguments(line);
    const std::string work = AllocRRegister_adsp(1);
    std::string text = CompileIntegerExpression_adsp(statement.Argument(1), work, statement.ProcessorType());
    text += "DM( " + address + " ) = " + work + ending;
    FreeRegister_adsp(work);
    return text;
}

std::string ClearByMask(Ctocken_adsp& statement, const std::string& line, const std::string& address) {
    statement.ParseArguments(line);
    const std::string work = AllocRRegister_adsp(1);
    const std::string operand = AllocRRegister_adsp(1);
    std::string text = CompileIntegerExpression_adsp(statement.Argument(1), work, statement.ProcessorType());
    text += work + " = NOT " + work + ";\n";
    text += operand + " = DM( " + address + " );\n";
    text += work + " = " + operand + " AND " + work + ";\n";
    text += "DM( " + address + " ) = " + work + ";\n";
    FreeRegister_adsp(work);
    FreeRegister_adsp(operand);
    return text;
}

} // namespace

std::string CSetOutputt_adsp::Generate(std::string line) {
    return ChangeBit(*this, line, HardwareAddresses_adsp(m_ProcessorType).DigOut, "BSET ", false);
}
std::string CSetOutputXt_adsp::Generate(std::string line) {
    return ChangeBit(*this, line, HardwareAddresses_adsp(m_ProcessorType).DigOutX, "BSET ", false);
}
std::string CSetOutputYt_adsp::Generate(std::string line) {
    return ChangeBit(*this, line, HardwareAddresses_adsp(m_ProcessorType).DigOutY, "BSET ", false);
}
std::string CClearOutputt_adsp::Generate(std::string line) {
    return ChangeBit(*this, line, HardwareAddresses_adsp(m_ProcessorType).DigOut, "BCLR ", true);
}
std::string CClearOutputXt_adsp::Generate(std::string line) {
    return ChangeBit(*this, line, HardwareAddresses_adsp(m_ProcessorType).DigOutX, "BCLR ", true);
}
std::string CClearOutputYt_adsp::Generate(std::string line) {
    return ChangeBit(*this, line, HardwareAddresses_adsp(m_ProcessorType).DigOutY, "BCLR ", true);
}
std::string CDigOutt_word_adsp::Generate(std::string line) {
    return WriteWord(*this, line, HardwareAddresses_adsp(m_ProcessorType).DigOut, ";\n");
}
std::string CDigOutt_wordX_adsp::Generate(std::string line) {
    return WriteWord(*this, line, HardwareAddresses_adsp(m_ProcessorType).DigOutX, ";\n");
}
std::string CDigOutt_wordY_adsp::Generate(std::string line) {
    return WriteWord(*this, line, HardwareAddresses_adsp(m_ProcessorType).DigOutY, ";\n");
}
std::string CClearOutputt_word_adsp::Generate(std::string line) {
    return ClearByMask(*this, line, HardwareAddresses_adsp(m_ProcessorType).DigOut);
}
std::string CClearOutputt_wordX_adsp::Generate(std::string line) {
    return ClearByMask(*this, line, HardwareAddresses_adsp(m_ProcessorType).DigOutX);
}
std::string CClearOutputt_wordY_adsp::Generate(std::string line) {
    return ClearByMask(*this, line, HardwareAddresses_adsp(m_ProcessorType).DigOutY);
}
std::string CConf_Dio_adsp::Generate(std::string line) {
    return WriteWord(*this, line, HardwareAddresses_adsp(m_ProcessorType).ConfDio, " ;\n");
}
