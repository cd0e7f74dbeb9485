// FOR ... TO ... [STEP ...] and NEXT: the start value is stored once, the end
// and step expressions are compiled again at NEXT and evaluated every pass.
#include "sharc/stmt/stmt_common.h"

#include <memory>

namespace {

// The register MAP_REGISTER binds to the loop variable, if any.
bool PinnedLoopRegister(const std::string& variable, std::string& reg) {
    auto it = g_VariableMap.find(variable);
    return it != g_VariableMap.end() && LookupVariableRegister_adsp(it->second, reg);
}

enum class Direction { Up, Down, AtRunTime };

// A constant step (after folding: "-1", "- 3", "(-3)", "-03") counts down
// when it is negative: its loop repeats while the variable has not fallen
// below the end value. Any other step decides its direction on every pass.
// `stepCode` is the compiled step: one constant load for a constant.
Direction StepDirection(const std::string& stepCode, int processorType) {
    std::string constant;
    if (!ExtractLoadedConstant_adsp(stepCode, processorType, constant)) return Direction::AtRunTime;
    return static_cast<int32_t>(static_cast<uint32_t>(ParseNumberLiteral(constant + "H"))) < 0
               ? Direction::Down
               : Direction::Up;
}

std::string OpenLoop(std::string line, int processorType) {
    line = TrimLeadingBlanks(std::move(line));
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) RaiseCompileError(8);
    std::string rest = TrimLeadingBlanks(line.substr(blank + 1));
    const size_t equals = rest.find('=');
    if (equals == std::string::npos) RaiseCompileError(8);
    const std::string variable = RemoveBlanks(rest.substr(0, equals));
    auto symbol = g_VariableMap.find(variable);
    if (symbol == g_VariableMap.end()) RaiseCompileError(!variable.empty() && variable[0] == '(' ? 90 : 5);
    if (symbol->second.rfind("@ILN@", 0) != 0) RaiseCompileError(45);
    rest = TrimLeadingBlanks(rest.substr(equals + 1));
    const size_t to = rest.find(" TO ");
    if (to == std::string::npos) RaiseCompileError(8);
    const std::string start = RemoveBlanks(rest.substr(0, to));
    if (start.empty()) RaiseCompileError(8);
    rest = TrimLeadingBlanks(rest.substr(to + 4));
    std::string limit = rest;
    std::string step = "1";
    const size_t stepAt = rest.find(" STEP ");
    if (stepAt != std::string::npos) {
        step = TrimLeadingBlanks(rest.substr(stepAt + 6));
        limit = rest.substr(0, stepAt);
    }

    std::string reg;
    const bool pinned = LookupVariableRegister_adsp(symbol->second, reg);
    if (!pinned) reg = AllocRRegister_adsp(1);
    std::string setup, aux1, aux2;
    const std::string store = EmitStoreToVariable_adsp(reg, variable, setup, aux1, aux2, processorType);
    std::string code = setup;
    code += CompileIntegerExpression_adsp(start, reg, processorType);
    code += store;
    FreeRegister_adsp(aux1);
    FreeRegister_adsp(aux2);
    if (!pinned) FreeRegister_adsp(reg);
    const std::string head = NewInternalJumpLabel();
    code += head + ":;\n";
    CheckIntegerExpression_adsp(limit, processorType);
    g_ForNextStack.push_back(std::make_unique<CForNext>(head, variable, limit, step));

    if (g_TraceEnabled && g_TraceThisLoop) {
        code += "R9 = R9 - 1;\n";
        const std::string t = AllocRRegister_adsp(1);
        code += CompileIntegerExpression_adsp(variable, t, processorType);
        code += "IF GT DM(I4,M4) = " + t + ";\n";
        code += t + " = " + port::HexZero(static_cast<uint32_t>(g_CurrentLineNumber)) + " ;\n";
        code += "R9 = R9 - 1;\n";
        code += "IF GT DM(I4,M4) = " + t + ";\n";
        FreeRegister_adsp(t);
    }
    return code;
}

} // namespace

std::string CForTo_adsp::Generate(std::string line) {
    const size_t open = g_ForNextStack.size();
    try {
        return OpenLoop(std::move(line), m_ProcessorType);
    } catch (CCompilerexception&) {
        // A FOR that fails still opens its loop, empty, for its NEXT to close
        // without a word: the line's own error is the one to read.
        if (g_ForNextStack.size() == open) g_ForNextStack.push_back(std::make_unique<CForNext>());
        throw;
    }
}

std::string CNext_adsp::Generate(std::string line) {
    if (line.empty()) RaiseCompileError(1);
    if (g_ForNextStack.empty()) RaiseCompileError(20);
    RefuseEndOutsideSelect_adsp(1);
    std::unique_ptr<CForNext> loop = std::move(g_ForNextStack.back());
    g_ForNextStack.pop_back();
    if (loop->m_Variable.empty()) return {};
    try {
        const bool stepIsOne = loop->m_Step == "1";
        std::string reg;
        const bool pinned = PinnedLoopRegister(loop->m_Variable, reg);
        if (!pinned) reg = AllocRRegister_adsp(1);
        std::string code = CompileIntegerExpression_adsp(loop->m_Variable, reg, m_ProcessorType);
        const std::string s = AllocRRegister_adsp(1);
        const std::string stepCode =
            stepIsOne ? std::string() : CompileIntegerExpression_adsp(loop->m_Step, s, m_ProcessorType);
        const Direction direction = stepIsOne ? Direction::Up : StepDirection(stepCode, m_ProcessorType);
        code += stepCode;
        // A step known only at run time: all ones when it is negative. Both
        // sides of the test are inverted with it, which turns LE into GE
        // without a branch and without overflow.
        std::string sign;
        if (direction == Direction::AtRunTime) {
            sign = AllocRRegister_adsp(1);
            code += sign + " = ASHIFT " + s + " BY -1F;\n";
        }
        const std::string increment =
            stepIsOne ? reg + " = " + reg + " + 1 ;\n" : reg + " = " + s + " + " + reg + ";\n";
        std::string aux1, aux2;
        if (!pinned) {
            std::string setup;
            const std::string store =
                EmitStoreToVariable_adsp(reg, loop->m_Variable, setup, aux1, aux2, m_ProcessorType);
            code += setup;
            code += increment;
            code += store;
        } else {
            code += increment;
        }
        FreeRegister_adsp(aux1);
        FreeRegister_adsp(aux2);
        code += CompileIntegerExpression_adsp(loop->m_Limit, s, m_ProcessorType);
        if (direction == Direction::AtRunTime) {
            code += s + " = " + s + " XOR " + sign + ";\n";
            code += sign + " = " + reg + " XOR " + sign + ";\n";
            code += "comp( " + sign + " , " + s + " ) ;\n";
        } else {
            code += "comp( " + reg + " , " + s + " ) ;\n";
        }
        code += (direction == Direction::Down ? "if GE jump (PC," : "if LE jump (PC,") + loop->m_LoopLabel +
                ");\n";
        if (!pinned) FreeRegister_adsp(reg);
        FreeRegister_adsp(s);
        if (!sign.empty()) FreeRegister_adsp(sign);
        return code;
    } catch (CCompilerexception&) {
        // A NEXT that fails closes every open loop.
        g_ForNextStack.clear();
        throw;
    }
}
