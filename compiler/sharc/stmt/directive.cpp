// Directives: the precalculation marks, register bindings, MARKREGISTER,
// SYSTEMTYP and the return of a library routine.
#include "sharc/stmt/stmt_common.h"

#include "build_settings.h"

namespace {

// "R" or "F" followed by 0..15.
bool IsDataRegisterName(const std::string& reg) {
    if (reg.size() < 2 || reg.size() > 3 || (reg[0] != 'R' && reg[0] != 'F')) return false;
    for (size_t i = 1; i < reg.size(); ++i)
        if (reg[i] < '0' || reg[i] > '9') return false;
    return std::stoi(reg.substr(1)) <= 15 && (reg.size() == 2 || reg[1] != '0');
}

// The text of a register of another chip's directive, such as the
// transputers' "FREE_REGISTER(1)", names no register at all: the line is no
// statement of this chip and gets the error of any unknown one.
void RequireRegisterText(const std::string& reg) {
    const bool named = reg.size() >= 2 && (reg[0] == 'R' || reg[0] == 'F') &&
                       reg.find_first_not_of("0123456789", 1) == std::string::npos;
    if (!named) RaiseCompileError(102);
}

} // namespace

std::string COPT_CALC_OFF_adsp::Generate(std::string) {
    return {};
}
std::string COPT_CALC_ON_adsp::Generate(std::string) {
    return {};
}

std::string CMAPREGISTER_adsp::Generate(std::string line) {
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    const std::string variable = Argument(1);
    const std::string reg = Argument(2);
    RequireRegisterText(reg);
    if (!IsDataRegisterName(reg)) RaiseCompileError(1);
    if (!IsRegisterFree_adsp(reg)) RaiseCompileError(1);
    MarkRegisterInUse_adsp(reg);
    const int type = GetVariableDataType_adsp(variable);
    if ((type == kTypeFloat_adsp) != (reg[0] == 'F')) RaiseCompileError(1);
    std::string code = type == kTypeFloat_adsp
                           ? CompileFloatExpression_adsp(variable, reg, m_ProcessorType)
                           : CompileIntegerExpression_adsp(variable, reg, m_ProcessorType);
    MapVariableToRegister_adsp(variable, reg);
    return code;
}

std::string CFREEREGISTER_adsp::Generate(std::string line) {
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    const std::string reg = Argument(1);
    RequireRegisterText(reg);
    std::string variable;
    if (!LookupRegisterVariable_adsp(reg, variable)) RaiseCompileError(1);
    UnmapRegister_adsp(reg);
    MarkRegisterInUse_adsp(reg);
    std::string setup, aux1, aux2;
    const std::string store = EmitStoreToVariable_adsp(reg, variable, setup, aux1, aux2, m_ProcessorType);
    FreeRegister_adsp(reg);
    FreeRegister_adsp(aux1);
    FreeRegister_adsp(aux2);
    return setup + store;
}

std::string CMarkRegister_adsp::Generate(std::string line) {
    // A text that names no register of the pool is left alone.
    if (ParseArguments(line) == 1 && RegisterSlot_adsp(Argument(1)) >= 0) MarkRegisterUsed_adsp(Argument(1));
    return {};
}

std::string CSystemTyp_adsp::Generate(std::string line) {
    const size_t at = line.find("TARVOSOREL");
    if (at == std::string::npos || at == 0) RaiseCompileError(8);
    g_System16Bit = 1;
    return {};
}

std::string CLIBEND_adsp::Generate(std::string) {
    const std::string m = AllocDag2MRegister_adsp(1);
    const std::string i = AllocDag2IRegister_adsp(1);
    std::string text = m + " = 2;\n";
    text += i + " = DM( 1 , I0 );\n";
    text += "JUMPR( " + m + " , " + i + " ) ;";
    text += g_HighPriorityProcess ? " { K\xf6nnte durch RTS ersetzt werden }\n" : "\n";
    FreeRegister_adsp(m);
    FreeRegister_adsp(i);
    return text;
}
