// The statements that change one variable: the assignment, INC and DEC. A
// timer process that assigns its own delay in EVENT also retimes the
// running timer, so the new delay takes effect at the next tick.
#include "mibo/stmt/expression_services.h"
#include "mibo/stmt/statements.h"
#include "mibo/stmt/stmt_state.h"

#include "mibo/emit/emit_state.h"
#include "mibo/expr/expression.h"
#include "mibo/expr/symbols.h"
#include "mibo/front/front_state.h"

#include "compile_error.h"
#include "text_utils.h"

namespace {

// Only the delay variables themselves: a longer name that merely begins
// like one (GLOBALDELAY_OLD) is an ordinary variable.
bool IsDelayVariable(const std::string& target) {
    return target == "GLOBALDELAY" || target == "PROCESSDELAY" ||
           target == "PROZESS" + std::to_string(g_CurrentProcessDigit_mibo) + "_DELAY";
}

// The new delay stays on the stack below these for the store that follows.
void RetimeRunningTimer() {
    static constexpr const char* kSteps[][3] = {
        {"LDI", "@IGN@2@GLOBALDELAY", "UP"},
        {"LDREG", "121", "UP"},
        {"SUB", "", "DOWN"},
        {"ADD", "", "NOP"},
        {"STREG", "121", "DOWN"},
        {"STREG", "12A", "NOP"},
        {"STI", "@ILN@2@ZUSTAND_DELAY", "NOP"},
    };
    for (const auto& step : kSteps)
        Emit_mibo(step[0], step[1], step[2]);
}

// INC and DEC: load, step by one, store back.
void StepVariable(Ctocken_mibo& t, const std::string& line, const char* mnemonic) {
    if (g_SkipCodeGeneration_mibo) return;
    t.ParseArguments(line);
    const std::string& variable = t.m_Argument[0];
    GetVariableDataType_mibo(variable);
    CompileStatementValue_mibo(variable, t.m_RegistryValue);
    Emit_mibo(mnemonic, "1");
    EmitStoreToVariable_mibo(variable, t.m_RegistryValue, 3, 0);
}

} // namespace

void Cgleicht_mibo::Generate(std::string line) {
    if (g_SkipCodeGeneration_mibo) return;
    if (line.empty()) RaiseCompileError(1);
    line = RemoveBlanks(line);
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) RaiseCompileError(8);
    const std::string target = line.substr(0, equals);
    CompileStatementValue_mibo(line.substr(equals + 1), m_RegistryValue);
    if (g_ProcessEventSource_mibo == 0 && g_CurrentSection_mibo == 3 && IsDelayVariable(target))
        RetimeRunningTimer();
    EmitStoreToVariable_mibo(target, m_RegistryValue, 3, 0);
}

void CINCT_mibo::Generate(std::string line) {
    StepVariable(*this, line, "ADD");
}

void CDECT_mibo::Generate(std::string line) {
    StepVariable(*this, line, "SUB");
}
