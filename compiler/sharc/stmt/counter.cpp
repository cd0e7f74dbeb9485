// CO4 and VR6 counter modules: one store into a control register each.
#include "sharc/stmt/stmt_common.h"

namespace {

std::string StoreConstant(const char* value, const std::string& address) {
    const std::string r = AllocRRegister_adsp(1);
    std::string text = r + " = " + value + ";\n";
    text += "DM( " + address + " ) = " + r + " ;\n";
    FreeRegister_adsp(r);
    return text;
}

std::string StoreArgument(Ctocken_adsp& statement, const std::string& line, const std::string& address,
                          bool complement) {
    statement.ParseArguments(line);
    const std::string r = AllocRRegister_adsp(1);
    std::string text = CompileIntegerExpression_adsp(statement.Argument(1), r, statement.ProcessorType());
    if (complement) text += r + " = NOT " + r + " ;\n";
    text += "DM( " + address + " ) = " + r + " ;\n";
    FreeRegister_adsp(r);
    return text;
}

} // namespace

std::string CCo4_start_adsp::Generate(std::string) {
    return StoreConstant("2", HardwareAddresses_adsp(m_ProcessorType).Co4Control);
}
std::string CCo4_stop_adsp::Generate(std::string) {
    return StoreConstant("0", HardwareAddresses_adsp(m_ProcessorType).Co4Control);
}
std::string CCo4_clear_adsp::Generate(std::string) {
    return StoreConstant("1", HardwareAddresses_adsp(m_ProcessorType).Co4Control);
}

std::string CVr6_start_adsp::Generate(std::string line) {
    return StoreArgument(*this, line, HardwareAddresses_adsp(m_ProcessorType).Vr6StartStop, false);
}
std::string CVr6_stop_adsp::Generate(std::string line) {
    return StoreArgument(*this, line, HardwareAddresses_adsp(m_ProcessorType).Vr6StartStop, true);
}
std::string CVr6_clear_adsp::Generate(std::string line) {
    return StoreArgument(*this, line, HardwareAddresses_adsp(m_ProcessorType).Vr6Clear, false);
}
std::string CVr6_setmode_adsp::Generate(std::string line) {
    return StoreArgument(*this, line, HardwareAddresses_adsp(m_ProcessorType).Vr6Mode, false);
}
std::string CVr6_setlatch_adsp::Generate(std::string line) {
    return StoreArgument(*this, line, HardwareAddresses_adsp(m_ProcessorType).Vr6Latch, false);
}
