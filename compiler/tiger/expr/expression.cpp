// The expression compiler core: cutting the text into tokens and the list
// rewrites in front of the reduction.
#include "tiger/expr/expression.h"

#include "tiger/expr/reduction.h"
#include "tiger/front/front_state.h"
#include "tiger/stmt/generator.h"

#include "build_settings.h"
#include "compile_error.h"
#include "text_utils.h"
#include "token_list_rules.h"

#include <cstring>

namespace {

using Token = CAusdruck_tiger;
const char kSplit[] = "+-*/()&|^%";

bool IsSplit(char c) {
    return c && std::strchr(kSplit, c);
}

std::unique_ptr<Token> Make(const std::string& text, int& type, int processorCode) {
    return std::make_unique<Token>(text, type, processorCode, 0, nullptr);
}
// A low-priority process reads NWTIME through its built-in call.
std::string RewriteNwtime(const std::string& text) {
    std::string out;
    size_t from = 0;
    for (size_t at; (at = text.find("NWTIME", from)) != std::string::npos; from = at + 6) {
        out += text.substr(from, at + 6 - from);
        const size_t next = at + 6;
        if (next == text.size() || IsSplit(text[next])) out += "()";
    }
    return out + text.substr(from);
}

void Tokenise(TokenList_tiger& list, const std::string& text, int processorCode, int& dataType) {
    token_rules::CutExpression(
        list, text, [&](const std::string& piece) { return Make(piece, dataType, processorCode); },
        [](const std::string& name) { return g_FunctionMap_tiger.find(name) != g_FunctionMap_tiger.end(); },
        [&](const std::string& name, const std::string& callText) {
            Cftocken_tiger* function = g_FunctionMap_tiger.find(name)->second;
            auto call = std::make_unique<Token>(callText, dataType, processorCode, 1, function);
            const int result = function ? function->GetResultType() : 3;
            if (function) call->FoldFunctionCall();
            if (result == 5 || result == 7) dataType = result;
            list.push_back(std::move(call));
        });
}

// A token of the expression's running type, as the list rewrites make them.
auto Maker(int processorCode, int dataType) {
    return [processorCode, type = dataType](const std::string& text) mutable {
        return Make(text, type, processorCode);
    };
}

} // namespace

void StripOuterParentheses_tiger(TokenList_tiger& list) {
    token_rules::StripOuterParentheses(list);
}

void FoldLeadingMinus_tiger(TokenList_tiger& list, int processorCode, int dataType) {
    token_rules::FoldLeadingMinus(list, Maker(processorCode, dataType));
}

void NegateSubtractedConstants_tiger(TokenList_tiger& list, int processorCode, int dataType) {
    token_rules::NegateSubtractedConstants(list, Maker(processorCode, dataType));
}

void CompileExpression_tiger(TokenList_tiger& list, const std::string& textIn, int processorCode,
                             int& dataType) {
    try {
        std::string text = RemoveBlanks(TrimTrailingBlanks(TrimLeadingBlanks(textIn)));
        if (!g_HighPriorityProcess && text.find("NWTIME") != std::string::npos) text = RewriteNwtime(text);
        Tokenise(list, text, processorCode, dataType);
        token_rules::RewriteUnaryMinus(ReportingContext_tiger(), list, Maker(processorCode, dataType));
        StripOuterParentheses_tiger(list);
        FoldLeadingMinus_tiger(list, processorCode, dataType);
        NegateSubtractedConstants_tiger(list, processorCode, dataType);
        if (dataType != 6 && dataType != 10) {
            ReduceOperatorTokens_tiger(list, processorCode, dataType, 1);
            StripOuterParentheses_tiger(list);
        }
        CheckParentheses_tiger(list);
    } catch (const CCompilerexception&) {
        list.clear();
        throw;
    }
}

int GetExpressionType_tiger(const std::string& text, int processorCode) {
    TokenList_tiger scratch;
    int type = 3;
    CompileExpression_tiger(scratch, text, processorCode, type);
    return type;
}
