// The statements of one fixed pattern: GOTO, LABEL, NOP, END and EXIT; the
// waits NOPS and SLEEP, POKE and OUT; the program password and the library
// routine statements; and the argument split of every statement.
#include "mibo/stmt/expression_services.h"
#include "mibo/stmt/statements.h"
#include "mibo/stmt/stmt_state.h"

#include "mibo/emit/emit_state.h"
#include "mibo/front/front_state.h"

#include "arguments.h"
#include "compile_error.h"
#include "number_literals.h"
#include "port.h"
#include "preprocessor.h"

#include "constant_types.h"
#include "mibo/expr/expression.h"

namespace {

bool Skipping() {
    return g_SkipCodeGeneration_mibo != 0;
}

} // namespace

ExpressionServices_mibo DefaultExpressionServices_mibo() {
    ExpressionServices_mibo services;
    services.compileIntegerExpression = [](const std::string& expression, int processorCode) {
        CompileIntegerExpression_mibo(expression, processorCode);
    };
    // The address emitter raises its own errors for an unknown name.
    services.emitVariableAddress = [](const std::string& reference, int processorCode, int* found) {
        if (found) *found = 1;
        EmitVariableAddress_mibo(reference, processorCode);
    };
    services.expressionStackPeak = [](const std::string& expression, int processorCode) {
        try {
            return ExpressionStackNeed_mibo(expression, processorCode).peak;
        } catch (const CCompilerexception&) {
            return 0;
        }
    };
    return services;
}

ExpressionServices_mibo& InstalledExpressionServices_mibo() {
    static ExpressionServices_mibo services = DefaultExpressionServices_mibo();
    return services;
}

void CompileStatementValue_mibo(const std::string& expression, int processorCode) {
    auto& compile = InstalledExpressionServices_mibo().compileIntegerExpression;
    if (!compile) RaiseCompileError(1);
    compile(expression, processorCode);
}

void EmitStatementAddress_mibo(const std::string& reference, int processorCode, int* found) {
    auto& emitAddress = InstalledExpressionServices_mibo().emitVariableAddress;
    if (!emitAddress) RaiseCompileError(1);
    emitAddress(reference, processorCode, found);
}

bool FillsTheRingAboveOne_mibo(const std::string& expression, int processorCode) {
    auto& peak = InstalledExpressionServices_mibo().expressionStackPeak;
    if (!peak) RaiseCompileError(1);
    return peak(expression, processorCode) > 3;
}

namespace {

// Whether the "(" right behind the keyword groups the start of the first of
// several arguments ("OUT (A + B), 5", "POKE (A + B) * 2, 5", as a routine's
// expansion writes a parameter) rather than opening the list: text follows
// its ")" and no "," stands in it at its own depth. A list of several with
// text behind its ")" is refused anyway, so no line that compiles changes.
bool GroupBeginsTheFirstArgument(const std::string& line, size_t keyLength, int count) {
    if (count < 2) return false;
    const size_t open = line.find('(');
    if (open == std::string::npos || open > keyLength + 1) return false;
    int depth = 0;
    for (size_t i = open; i < line.size(); ++i) {
        if (line[i] == '(') {
            ++depth;
        } else if (line[i] == ')') {
            if (--depth == 0) return line.find_first_not_of(" \t", i + 1) != std::string::npos;
        } else if (line[i] == ',' && depth == 1) {
            return false;
        }
    }
    return false;
}

// The list without its own parentheses: all the text behind the keyword,
// cut at the commas outside parentheses, as behind a blank.
std::vector<std::string> SplitUnbracketedList(const std::string& line, size_t keyLength, int count) {
    std::string rest = line.substr(keyLength) + ")";
    std::vector<std::string> arguments(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string& argument = arguments[static_cast<size_t>(i)];
        rest = CutArgument(rest, i + 1 == count ? ')' : ',', argument);
        argument = StripArgument(std::move(argument));
        if (argument.empty()) RaiseCompileError(8);
    }
    return arguments;
}

} // namespace

void Ctocken_mibo::ParseArguments(const std::string& line) {
    if (m_ExpectedArguments == 0) return;
    const std::vector<std::string> arguments =
        GroupBeginsTheFirstArgument(line, m_Keyword.size(), m_ExpectedArguments)
            ? SplitUnbracketedList(line, m_Keyword.size(), m_ExpectedArguments)
            : SplitStatementArguments(line, m_Keyword, m_ExpectedArguments);
    for (size_t i = 0; i < arguments.size() && i < 3; ++i) {
        if (arguments[i].empty()) RaiseCompileError(8);
        m_Argument[i] = arguments[i];
        m_ArgumentKind[i] = ArgumentKind(arguments[i]);
    }
}

// GOTO, LABEL and NOP stand in dead branches as well; a jump there would be
// taken although its branch never runs, so only LABEL stays.
void CGoto_mibo::Generate(std::string line) {
    ParseArguments(line);
    if (Skipping()) return;
    g_GotoUses_mibo.push_back(
        {"MA" + m_Argument[0], g_CurrentFileName, g_CurrentLineText, g_CurrentLineNumber});
    Emit_mibo("JMP", "MA" + m_Argument[0]);
}

void CLabel_mibo::Generate(std::string line) {
    ParseArguments(line);
    EmitLabel_mibo("MA" + m_Argument[0]);
}

void CNop_mibo::Generate(std::string line) {
    ParseArguments(line);
    if (Skipping()) return;
    Emit_mibo("NOP");
}

void CEnd_mibo::Generate(std::string line) {
    if (g_StackLocalsMode_mibo) RaiseCompileError(95);
    if (Skipping()) return;
    ParseArguments(line);
    Emit_mibo("LDC", "0FFFFFFFF");
    Emit_mibo("STI", "@IGN@2@PROZESS_RUNNING");
    Emit_mibo("JMP", "MAINTENDE");
}

void CNops_mibo::Generate(std::string line) {
    if (Skipping()) return;
    ParseArguments(line);
    const std::string& count = m_Argument[0];
    if (m_ArgumentKind[0] != 0) {
        CompileStatementValue_mibo(count, m_RegistryValue);
        Emit_mibo("WAIT");
        return;
    }
    const int32_t n = ParseNumberLiteral(count);
    if (n < 0) RaiseCompileError(6);
    if (n == 0) return;
    if (n == 1)
        Emit_mibo("NOP");
    else
        Emit_mibo("WAIT", FormatConstant(count, 3));
}

void CSleep_mibo::Generate(std::string line) {
    if (Skipping()) return;
    ParseArguments(line);
    const std::string& time = m_Argument[0];
    if (m_ArgumentKind[0] != 0) {
        CompileStatementValue_mibo(time, m_RegistryValue);
        Emit_mibo("LDC", "5");
        Emit_mibo("PROD");
        Emit_mibo("WAIT");
        return;
    }
    const int32_t n = ParseNumberLiteral(time);
    if (n < 0) RaiseCompileError(6);
    // Five cycles per unit must still fit the wait's 32 bits.
    const uint64_t cycles = uint64_t{5} * static_cast<uint32_t>(n);
    if (cycles > UINT32_MAX) RaiseCompileError(6);
    Emit_mibo("WAIT", port::HexZero(static_cast<uint32_t>(cycles)));
}

namespace {

// The value first, then the address or port: an immediate when the
// constant fits `limit`, else computed onto the stack. A target that needs
// the whole ring is computed first and parked while the value is built.
void ValueThenTarget(Ctocken_mibo& t, const char* mnemonic, uint64_t limit) {
    if (t.m_ArgumentKind[0] != 0 && FillsTheRingAboveOne_mibo(t.m_Argument[0], t.m_RegistryValue)) {
        CompileStatementValue_mibo(t.m_Argument[0], t.m_RegistryValue);
        const std::string target = SaveStackTopToTemp_mibo(3);
        CompileStatementValue_mibo(t.m_Argument[1], t.m_RegistryValue);
        LoadIntVariable_mibo(target, 3);
        Emit_mibo(mnemonic);
        return;
    }
    CompileStatementValue_mibo(t.m_Argument[1], t.m_RegistryValue);
    if (t.m_ArgumentKind[0] == 0) {
        const uint32_t target = static_cast<uint32_t>(ParseNumberLiteral(t.m_Argument[0]));
        if (target < limit) {
            Emit_mibo(mnemonic, port::HexZero(target));
            return;
        }
    }
    CompileStatementValue_mibo(t.m_Argument[0], t.m_RegistryValue);
    Emit_mibo(mnemonic);
}

} // namespace

void CPoke_mibo::Generate(std::string line) {
    if (Skipping()) return;
    ParseArguments(line);
    ValueThenTarget(*this, "STI", uint64_t{1} << 32);
}

void COut_mibo::Generate(std::string line) {
    if (Skipping()) return;
    ParseArguments(line);
    ValueThenTarget(*this, "OUT", 65536);
}

// The reader keeps a directive's quotes: without them the first and the
// last character of the password would be lost.
void CPassword_mibo::Generate(std::string line) {
    if (Skipping()) return;
    ParseArguments(line);
    const std::string& text = m_Argument[0];
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') RaiseCompileError(8);
    g_MiboPasswordText = text.substr(1, text.size() - 2) + "\r";
}

void CLib_Endsub_mibo::Generate(std::string) {
    if (Skipping()) return;
    Emit_mibo("RET");
}

void CLib_LoadVar_Intern_mibo::Generate(std::string line) {
    if (Skipping()) return;
    ParseArguments(line);
    CompileStatementValue_mibo(m_Argument[0], m_RegistryValue);
}
