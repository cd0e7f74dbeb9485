// DO ... UNTIL and FOR ... NEXT. Both loops test at their end, so the body
// runs at least once; NEXT evaluates the end value and the step anew at
// every pass, and goes on while the variable has not passed the end in the
// step's direction.
#include "tiger/stmt/statements.h"

#include "tiger/expr/condition.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/expression.h"
#include "tiger/expr/front_ends.h"
#include "tiger/expr/load_phases.h"
#include "tiger/expr/reduction.h"
#include "tiger/expr/store.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"

#include "arguments.h"
#include "build_settings.h"
#include "compile_error.h"
#include "control_flow.h"
#include "port.h"
#include "preprocessor.h"
#include "text_utils.h"

// Emits the labels, compares and backward jumps of both loop kinds. DO pushes its head label on
// g_DoLabelStack and UNTIL jumps to it and pops it; FOR pushes a record with label, variable, end
// and step, which NEXT takes off again. The innermost loop is at the back of its stack. The
// opening statements call EnterLoop and the closing ones LeaveLoop, so the allocator's loop
// nesting has to follow the same pairs. While code generation is skipped, the stacks and the
// allocator stay untouched.
std::string CDo_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    const std::string head = NewInternalJumpLabel();
    g_DoLabelStack.push_back(head);
    std::string code = (g_CurrentSectionMemoryClass_tiger == 3 ? ".C_ALLIGN(4);;\n" : "") + head + ":\n";
    ReleaseArguments(arguments);
    LiveAllocator_tiger().EnterLoop();
    return code;
}

std::string CUntil_tiger::Generate(std::string line, ArgumentList_tiger&) {
    if (g_SkipCodeGeneration_tiger) return "";
    const size_t open = line.find('(');
    if (open == std::string::npos) RaiseCompileError(39);
    // The last ')' closes the condition, so inner pairs survive: "UNTIL((A=1) AND (B=2))" gives
    // "(A=1) AND (B=2)".
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close < open) RaiseCompileError(11);
    const std::string condition = TrimLeadingBlanks(line.substr(open + 1, close - open - 1));
    if (g_DoLabelStack.empty()) RaiseCompileError(89);
    const std::string head = g_DoLabelStack.back();
    std::string name;
    int constant = 0, jump = 0;
    std::string code = CompileCondition_tiger(condition, m_ProcessorCode, name, 1, head, constant, jump, 0);
    // A constant condition needs no test at run time. Its code is replaced by an unconditional
    // jump to the head, or by nothing, in which case the loop ends after one pass.
    if (constant) code = jump ? "jump " + head + "(NP);;\n" : "";
    g_DoLabelStack.pop_back();
    LiveAllocator_tiger().LeaveLoop();
    return code;
}

namespace {

ForStatementParts ParseFor(const std::string& line) {
    return SplitForStatement(line, [](const std::string& variable) {
        auto found = g_VariableMap_tiger.find(variable);
        // The lookup relies on RaiseCompileError not returning, as the next line reads the entry
        // found. A name starting with "(" gets an error of its own.
        if (found == g_VariableMap_tiger.end()) RaiseCompileError(StartsWith(variable, "(") ? 90 : 5);
        if (!StartsWith(found->second, "@ILN@") && !StartsWith(found->second, "@ISN@")) RaiseCompileError(45);
    });
}

} // namespace

std::string CForTo_tiger::Generate(std::string line, ArgumentList_tiger&) {
    if (g_SkipCodeGeneration_tiger) return "";
    const ForStatementParts parts = ParseFor(line);
    CRegisterBelegung_tiger& allocator = LiveAllocator_tiger();
    std::string code, piece, value;
    // The start value is computed and stored ahead of the head label, so the jump back from NEXT
    // does not run it again.
    code += CompileExpressionToRegister_tiger(piece, parts.start, value, m_ProcessorCode, 0, 0, 0);
    std::string base, offset;
    // This call fills base and offset, which the store below needs; the two cannot change places.
    code += EmitStoreToVariable_tiger(value, 3, parts.variable, base, offset, m_ProcessorCode);
    code += EmitConvertedStoreWithNop_tiger(value, 3, 0, StartsWith(value, "J") ? 1 : 0, parts.variable, base,
                                            offset, m_ProcessorCode);
    allocator.ReleaseRegister(value);
    allocator.EnterLoop();
    const std::string head = NewInternalJumpLabel();
    code += head + ":\n";
    // End and step are kept as text, so no register is held for them across the body; NEXT
    // compiles them.
    g_ForNextStack.push_back(std::make_unique<CForNext>(head, parts.variable, parts.end, parts.step));
    // The trace code stands behind the head label and so runs on each pass. It writes the variable
    // and the line number, each after counting down and only while the counter is still above
    // zero: from 3 both words are written (2, 1), from 2 only the first (1, 0).
    if (g_TraceEnabled_tiger && g_TraceThisLoop_tiger) {
        std::string traced;
        code += CompileExpressionToRegister_tiger(piece, parts.variable, traced, m_ProcessorCode, 1, 0, 0);
        // Counter, pointer and scratch register come from a separate K group for a high-priority
        // process, so tracing there does not disturb the group used otherwise.
        const bool high = g_HighPriorityProcess != 0;
        const std::string counter = high ? "K14" : "K26", pointer = high ? "K15" : "K27";
        const std::string scratch = high ? "K13" : "K25", lowScratch = high ? "k13" : "k25";
        code += counter + " = " + counter + " - 1;;\n";
        code += "IF NKLE;do, [" + pointer + " += 2] = " + traced + " ;;\n";
        code += scratch + " = " + port::HexZero(static_cast<uint32_t>(g_CurrentLineNumber)) + " ;;\n";
        code += counter + " = " + counter + " - 1;;\n";
        code += "IF NKLE;do, [" + pointer + " += 2] = " + lowScratch + ";;\n";
        allocator.ReleaseRegister(traced);
    }
    return code;
}

namespace {

enum class Direction { Up, Down, AtRunTime };

// A constant step (after folding) counts down when it is negative; any
// other step is tested by its sign on every pass.
Direction StepDirection(const std::string& step, int processorCode) {
    TokenList_tiger tokens;
    // Empties the list on each way out, including the early return and an error thrown by the
    // compile.
    struct Guard {
        TokenList_tiger& list;
        ~Guard() { FreeTokenList_tiger(list); }
    } guard{tokens};
    int type = 3;
    CompileExpression_tiger(tokens, step, processorCode, type);
    if (type != 3 || tokens.size() != 1 || tokens[0]->GetKind() != CAusdruck_tiger::kConstant)
        return Direction::AtRunTime;
    // Step "-2" gives Down. Step 0 counts as Up, so the loop goes on while the variable is not
    // above the end.
    const int32_t value = ConstantTextToInteger_tiger(GetSingleConstant_tiger(tokens, processorCode, 3), 3);
    return value < 0 ? Direction::Down : Direction::Up;
}

std::string NextCode(const CForNext& loop, int processorCode) {
    CRegisterBelegung_tiger& allocator = LiveAllocator_tiger();
    // Results 0x10 and 0x20 select the compute block, anything else the integer ALU. Step and end
    // are then requested in the block and file of the variable, because the add and the compare
    // work within one of them.
    const int found = allocator.FindCachedVariable(loop.m_Variable, 3);
    const int compute = found == 0x10 || found == 0x20 ? 1 : 0;
    std::string code, piece, v;
    code += CompileExpressionToRegister_tiger(piece, loop.m_Variable, v, processorCode, compute, 0, 0);
    const int firstFile = StartsWith(v, compute ? "X" : "J") ? 1 : 0;
    // The comparison is textual: "1" needs no step register, while "2-1" goes through
    // StepDirection and is added from a register.
    const bool stepOne = loop.m_Step == "1";
    const Direction direction = stepOne ? Direction::Up : StepDirection(loop.m_Step, processorCode);
    std::string s;
    if (!stepOne)
        code +=
            CompileExpressionToRegister_tiger(piece, loop.m_Step, s, processorCode, compute, firstFile, 1);
    std::string base, offset;
    code += EmitStoreToVariable_tiger(v, 3, loop.m_Variable, base, offset, processorCode);
    // In the compute block the file letter stands on the result or the instruction, not on the
    // operands: XR5 is stepped by "XR5 = INC R5" and compared by "Xcomp( R5 , ...".
    const std::string bareV = StripRegisterPrefix(v);
    if (compute)
        code += stepOne ? v + " = INC " + bareV + ";;\n"
                        : v + " = " + bareV + " + " + StripRegisterPrefix(s) + ";;\n";
    else
        code += stepOne ? v + " = " + v + " + 1 ;;\n" : v + " = " + s + " + " + v + ";;\n";
    // With a known direction the step register is free after the add, before the end value needs
    // one. Otherwise it is kept for the sign test below.
    if (!stepOne && direction != Direction::AtRunTime) allocator.ReleaseRegister(s);
    code += EmitConvertedStoreWithNop_tiger(v, 3, 0, firstFile, loop.m_Variable, base, offset, processorCode);
    std::string e;
    code += CompileExpressionToRegister_tiger(piece, loop.m_Limit, e, processorCode, compute, firstFile, 1);
    const char* file = compute ? (firstFile ? "X" : "Y") : (firstFile ? "J" : "K");
    const std::string compare =
        compute ? std::string(file) + "comp( " + bareV + " , " + StripRegisterPrefix(e) + " );;\n"
                : "comp( " + v + " , " + e + " );;\n";
    const std::string condition = std::string(file) + (compute ? "A" : "");
    const std::string back = loop.m_LoopLabel + (g_BuildingLibrary_tiger ? "(NP);;\n" : ";;\n");
    // Upward the loop repeats while variable <= end, downward while it is not below the end. From
    // 1 to 3 by 1 the variable is 4 after the third pass and the jump is not taken.
    const std::string up = compare + "IF " + condition + "LE, jump " + back;
    const std::string down = compare + "IF N" + condition + "LT, jump " + back;
    if (direction == Direction::AtRunTime) {
        // The step's sign picks the test; the step register is compared with a zero of its file.
        std::string zero;
        code += CompileExpressionToRegister_tiger(piece, "0", zero, processorCode, compute, firstFile, 1);
        code += compute ? std::string(file) + "comp( " + StripRegisterPrefix(s) + " , " +
                              StripRegisterPrefix(zero) + " );;\n"
                        : "comp( " + s + " , " + zero + " );;\n";
        allocator.ReleaseRegister(zero);
        allocator.ReleaseRegister(s);
        const std::string downward = NewInternalJumpLabel(), after = NewInternalJumpLabel();
        code += "IF " + condition + "LT, jump " + downward + "(NP);;\n";
        // The jump to `after` keeps a finished upward loop out of the downward test: with variable
        // 4 and end 3 that test would hold and jump back to the head.
        code += up + "jump " + after + "(NP);;\n" + downward + ":\n" + down + after + ":\n";
    } else {
        code += direction == Direction::Down ? down : up;
    }
    allocator.ReleaseRegister(v);
    allocator.ReleaseRegister(e);
    allocator.LeaveLoop();
    return code;
}

} // namespace

std::string CNext_tiger::Generate(std::string line, ArgumentList_tiger&) {
    if (g_SkipCodeGeneration_tiger) return "";
    try {
        if (line.empty()) RaiseCompileError(1);
        if (g_ForNextStack.empty()) RaiseCompileError(20);
        // The record leaves the stack before any code is made and is deleted on return. NEXT
        // closes the innermost loop; its own text is only checked for being empty.
        std::unique_ptr<CForNext> loop = std::move(g_ForNextStack.back());
        g_ForNextStack.pop_back();
        return NextCode(*loop, m_ProcessorCode);
    } catch (const CCompilerexception&) {
        // The loops of the section cannot be closed in step any more.
        g_ForNextStack.clear();
        throw;
    }
}
