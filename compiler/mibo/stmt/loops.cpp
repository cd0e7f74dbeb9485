// FOR and NEXT. The loop tests at its end, so the body runs at least once;
// NEXT evaluates the end value and the step anew at every pass, and goes on
// while the variable has not passed the end in the step's direction.
#include "mibo/stmt/expression_services.h"
#include "mibo/stmt/statements.h"
#include "mibo/stmt/stmt_state.h"

#include "mibo/emit/emit_state.h"
#include "mibo/expr/expression.h"
#include "mibo/expr/symbols.h"
#include "mibo/front/front_state.h"

#include "arguments.h"
#include "compile_error.h"
#include "number_literals.h"
#include "port.h"
#include "text_utils.h"

namespace {

enum class Direction { Up, Down, AtRunTime };

// A number, with or without a leading "-", counts by its sign; any other
// step is tested by its sign on every pass.
Direction StepDirection(const std::string& step) {
    std::string number = RemoveBlanks(step);
    const bool minus = StartsWith(number, "-");
    if (minus) number.erase(0, 1);
    if (number.empty() || ArgumentKind(number) != 0) return Direction::AtRunTime;
    int32_t value = ParseNumberLiteral(number);
    if (minus) value = port::WrapNeg(value);
    return value < 0 ? Direction::Down : Direction::Up;
}

// With the end on top of the variable: JGE goes on while end >= variable
// (counting up), JLE while end <= variable (counting down). An end that
// needs the whole ring comes first, with the variable and the test turned
// round.
void JumpBackUnlessPassed(const CForNext& loop, const char* jump, int processorCode) {
    if (FillsTheRingAboveOne_mibo(loop.m_Limit, processorCode)) {
        CompileStatementValue_mibo(loop.m_Limit, processorCode);
        CompileStatementValue_mibo(loop.m_Variable, processorCode);
        Emit_mibo(std::string(jump) == "JGE" ? "JLE" : "JGE", loop.m_LoopLabel);
        return;
    }
    CompileStatementValue_mibo(loop.m_Variable, processorCode);
    CompileStatementValue_mibo(loop.m_Limit, processorCode);
    Emit_mibo(jump, loop.m_LoopLabel);
}

void NextCode(const CForNext& loop, int processorCode) {
    const bool stepOne = loop.m_Step == "1";
    if (stepOne) {
        CompileStatementValue_mibo(loop.m_Variable, processorCode);
        Emit_mibo("ADD", "1");
    } else if (FillsTheRingAboveOne_mibo(loop.m_Step, processorCode)) {
        CompileStatementValue_mibo(loop.m_Step, processorCode);
        CompileStatementValue_mibo(loop.m_Variable, processorCode);
        Emit_mibo("ADD");
    } else {
        CompileStatementValue_mibo(loop.m_Variable, processorCode);
        CompileStatementValue_mibo(loop.m_Step, processorCode);
        Emit_mibo("ADD");
    }
    EmitStoreToVariable_mibo(loop.m_Variable, processorCode, 3, 0);
    const Direction direction = stepOne ? Direction::Up : StepDirection(loop.m_Step);
    if (direction != Direction::AtRunTime) {
        JumpBackUnlessPassed(loop, direction == Direction::Up ? "JGE" : "JLE", processorCode);
        return;
    }
    // With 0 on top of the step: JG when the step is negative.
    const std::string downward = NewInternalJumpLabel_mibo(), after = NewInternalJumpLabel_mibo();
    CompileStatementValue_mibo(loop.m_Step, processorCode);
    CompileStatementValue_mibo("0", processorCode);
    Emit_mibo("JG", downward);
    JumpBackUnlessPassed(loop, "JGE", processorCode);
    Emit_mibo("JMP", after);
    EmitLabel_mibo(downward);
    JumpBackUnlessPassed(loop, "JLE", processorCode);
    EmitLabel_mibo(after);
}

} // namespace

void CForTo_mibo::Generate(std::string line) {
    if (g_SkipCodeGeneration_mibo) return;
    const ForStatementParts parts = SplitForStatement(line, [](const std::string& variable) {
        auto found = g_VariableMap_mibo.find(variable);
        if (found == g_VariableMap_mibo.end()) RaiseCompileError(StartsWith(variable, "(") ? 90 : 5);
        if (!StartsWith(found->second, "@ILN@") && !StartsWith(found->second, "@ISN@")) RaiseCompileError(45);
    });
    CompileStatementValue_mibo(parts.start, m_RegistryValue);
    EmitStoreToVariable_mibo(parts.variable, m_RegistryValue, 3, 0);
    const std::string head = NewInternalJumpLabel_mibo();
    EmitLabel_mibo(head);
    g_ForNextStack.push_back(std::make_unique<CForNext>(head, parts.variable, parts.end, parts.step));
}

void CNext_mibo::Generate(std::string) {
    if (g_SkipCodeGeneration_mibo) return;
    try {
        if (g_ForNextStack.empty()) RaiseCompileError(20);
        const std::unique_ptr<CForNext> loop = std::move(g_ForNextStack.back());
        g_ForNextStack.pop_back();
        NextCode(*loop, m_RegistryValue);
    } catch (const CCompilerexception&) {
        // The open loops cannot be closed in step any more.
        g_ForNextStack.clear();
        throw;
    }
}
