// The statement generator base: argument parsing, evaluation of the
// arguments into registers, their load code and release.
#include "tiger/stmt/generator.h"

#include "tiger/expr/block_choice.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/expression.h"
#include "tiger/expr/load_phases.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "tiger/builtins/support.h"

#include "arguments.h"
#include "compile_error.h"

// Turns the argument text of a keyword into code that leaves each argument in a register.
// EvaluateArguments splits the line, compiles each text to tokens, picks a register and returns
// the preload code. Generate then finishes the load from the same tokens, and ReleaseArguments
// gives the registers back. The argument records carry tokens, type and register between these
// steps, so they have to run in that order on one list. The expression pipeline and the SELECT
// stack are single objects shared by all generators.
void FreeTokenList_tiger(TokenList_tiger& list) {
    list.clear();
}

void ReleaseArgumentRecords_tiger(ArgumentList_tiger& arguments) {
    for (const auto& argument : arguments) {
        if (!argument) continue;
        // The name stays empty until BindArgumentRegister has allocated a register, so a record
        // whose compile failed halfway is dropped without calling the allocator.
        if (!argument->m_Register.empty() && g_TigerRegisterAllocator)
            g_TigerRegisterAllocator->ReleaseRegister(argument->m_Register);
        if (argument->m_Tokens) FreeTokenList_tiger(*argument->m_Tokens);
    }
    arguments.clear();
}

ExpressionPipeline_tiger& TigerExpressionPipeline() {
    // The load phases fill their result text; the pipeline returns it.
    using Phase = void (*)(std::string&, TokenList_tiger&, const std::string&, int, int&, int, int);
    const auto phase = [](Phase run) -> ExpressionPipeline_tiger::Phase {
        return [run](TokenList_tiger& tokens, const std::string& target, int processorCode, int& type,
                     int compute, int firstFile) {
            std::string code;
            run(code, tokens, target, processorCode, type, compute, firstFile);
            return code;
        };
    };
    // The order must match the members of ExpressionPipeline_tiger. The last four have one type,
    // so swapping two of them would still compile and emit the load code in the wrong order.
    static ExpressionPipeline_tiger pipeline{CompileExpression_tiger,
                                             ChooseExpressionBlock_tiger,
                                             ChooseRegisterFile_tiger,
                                             PreloadOperands_tiger,
                                             phase(EmitFunctionCallTokens_tiger),
                                             phase(EmitParenthesisedGroups_tiger),
                                             phase(EmitTokenListCode_tiger)};
    return pipeline;
}

std::deque<SelectBlock_tiger>& TigerSelectCaseStack() {
    static std::deque<SelectBlock_tiger> stack;
    return stack;
}

using tiger_gen::Step;

int Ctocken_tiger::ParseArguments(const std::string& lineIn) {
    if (m_ArgumentCount == 0) return 1;
    std::string line = lineIn;
    const size_t keyLength = m_Keyword.size();
    size_t open = line.find('(');
    // A parenthesis directly behind the keyword, or one blank later, opens the argument list; one
    // further on belongs to the argument. With keyword ABC, "ABC x+(y)" has it at 6, beyond 3 + 1,
    // and becomes "ABC(x+(y))".
    if (open == std::string::npos || open > keyLength + 1) {
        if (line.size() <= keyLength || line[keyLength] != ' ') RaiseCompileError(11);
        line[keyLength] = '(';
        line += ")";
        open = line.find('(');
    }
    if (line.find(m_Keyword) == std::string::npos) RaiseCompileError(1);
    if (m_ArgumentCount > 3) RaiseCompileError(1);
    std::string rest = line.substr(open + 1);
    for (int n = 1; n <= m_ArgumentCount; ++n)
        rest = ExtractArgument(rest, n == m_ArgumentCount ? ")" : ",", n);
    // A non-empty result replaces the first argument that the loop has just stored. It is taken
    // from lineIn, not from the rewritten line.
    if (std::string whole = ArgumentBehindStatementList(lineIn, m_Keyword, m_ArgumentCount); !whole.empty()) {
        m_ArgumentIsExpression[0] = ArgumentKind(whole);
        m_ArgumentText[0] = std::move(whole);
    }
    return 1;
}

std::string Ctocken_tiger::ExtractArgument(const std::string& rest, const std::string& separator,
                                           int number) {
    if (number < 1 || number > 3 || separator.size() != 1) RaiseCompileError(1);
    std::string argument;
    std::string after = CutArgument(rest, separator[0], argument);
    // Only a pair that encloses the whole argument goes: (A) is A, ((A))
    // and (A)+(B) stay.
    for (;;) {
        const size_t first = argument.find_first_not_of(' ');
        if (first == std::string::npos) {
            argument.clear();
            break;
        }
        argument = argument.substr(first, argument.find_last_not_of(' ') - first + 1);
        // The first ')' is the last character only if there is no other. "( A )" loses its pair
        // and is trimmed to "A" in the next round; "()" ends up empty and raises error 8 below.
        if (argument[0] != '(' || argument.find(')') != argument.size() - 1) break;
        argument = argument.substr(1, argument.size() - 2);
    }
    if (argument.empty()) RaiseCompileError(8);
    m_ArgumentIsExpression[number - 1] = ArgumentKind(argument);
    m_ArgumentText[number - 1] = std::move(argument);
    return after;
}

// Only the innermost block counts: inside a nested SELECT whose branch has not begun the answer is
// 0, even if the outer block is within a branch.
int Ctocken_tiger::IsAllowedInSelect() const {
    return g_SelectCaseStack_tiger.empty() || g_SelectCaseStack_tiger.front().inCase ? 1 : 0;
}

std::string Ctocken_tiger::EvaluateArguments(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    if (!IsAllowedInSelect()) RaiseCompileError(8);
    ParseArguments(line);
    if (!g_TigerRegisterAllocator) RaiseCompileError(1);
    std::string code;
    for (int i = 0; i < m_ArgumentCount; ++i) {
        if (arguments.size() <= static_cast<size_t>(i)) arguments.resize(static_cast<size_t>(i) + 1);
        arguments[static_cast<size_t>(i)] = std::make_unique<CParaOpt_tiger>();
        CParaOpt_tiger& record = *arguments[static_cast<size_t>(i)];
        const std::string& text = m_ArgumentText[i];
        int type = m_ArgumentType[i] ? m_ArgumentType[i] : 3;
        Step(g_ExpressionPipeline_tiger.compile)(*record.m_Tokens, text, m_ProcessorCode, type);
        // compile may have raised the type, so the record takes the result and not the configured
        // type; register choice and load phases work from it.
        record.m_DataType = type;
        code += BindArgumentRegister(i, text, record);
    }
    return code;
}

std::string Ctocken_tiger::BindArgumentRegister(int i, const std::string& text, CParaOpt_tiger& record) {
    int type = record.m_DataType;
    {
        const BlockChoiceScope_tiger once;
        // Mode 0 asks for no preference. With preference 0 or 2, mode 1 takes the compute block
        // and mode 2 the integer ALU; 4 moves mode 1 to the integer ALU, and 8 moves mode 2 to the
        // compute block.
        if (m_ArgumentMode[i] == 0) {
            record.m_Compute = 1;
        } else {
            const int preference =
                Step(g_ExpressionPipeline_tiger.chooseBlock)(*record.m_Tokens, m_ProcessorCode, type);
            record.m_Compute = m_ArgumentMode[i] == 2 ? (preference == 8 ? 1 : 0) : (preference == 4 ? 0 : 1);
        }
        record.m_FirstFile = Step(g_ExpressionPipeline_tiger.chooseFile)(*record.m_Tokens, m_ProcessorCode,
                                                                         record.m_Compute, type);
    }

    // Only single registers of these widths carry an argument; a STRING
    // lives in the integer ALU.
    if (type == 6 || (type == 10 && record.m_Compute)) RaiseCompileError(1);
    const std::string key = IsRegisterVariable_tiger(text) ? "[" + text + "]" : text;
    g_TigerRegisterAllocator->AllocRegisterFor(&record.m_Register, record.m_Compute, record.m_FirstFile, type,
                                               &key, &record.m_Reused);
    // The value is already there: no preload here, and Generate skips the record by the same flag.
    if (record.m_Reused) return {};
    std::string code = Step(g_ExpressionPipeline_tiger.preload)(
        *record.m_Tokens, record.m_Register, m_ProcessorCode, type, record.m_Compute, record.m_FirstFile);
    // The register is recorded under the key used for the allocation, although Generate emits the
    // rest of its load later. Both pieces of code must therefore reach the output.
    g_TigerRegisterAllocator->SetRegisterValue(key, record.m_Register, type);
    return code;
}

std::string Ctocken_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    std::string code;
    for (int i = 0; i < m_ArgumentCount && static_cast<size_t>(i) < arguments.size(); ++i) {
        CParaOpt_tiger* record = arguments[static_cast<size_t>(i)].get();
        if (!record || record->m_Reused) continue;
        // The three phases work on one token list that they may change, so their order matters:
        // function calls, then parenthesised groups, then the remaining flat list.
        for (const auto* phase : {&g_ExpressionPipeline_tiger.functionCalls,
                                  &g_ExpressionPipeline_tiger.groups, &g_ExpressionPipeline_tiger.flatList})
            code += Step(*phase)(*record->m_Tokens, record->m_Register, m_ProcessorCode, record->m_DataType,
                                 record->m_Compute, record->m_FirstFile);
    }
    return code;
}

void Ctocken_tiger::ReleaseArguments(ArgumentList_tiger& arguments) {
    ReleaseArgumentRecords_tiger(arguments);
}
