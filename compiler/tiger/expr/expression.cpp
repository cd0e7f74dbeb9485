// The expression compiler core: cutting the text into tokens and the list
// rewrites in front of the reduction.
#include "tiger/expr/expression.h"

#include "tiger/expr/data_types.h"
#include "tiger/expr/reduction.h"
#include "tiger/front/front_state.h"
#include "tiger/stmt/generator.h"

#include "build_settings.h"
#include "compile_error.h"
#include "constant_types.h"
#include "number_literals.h"
#include "text_utils.h"
#include "token_list_rules.h"

#include <cstdint>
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

void Tokenise(TokenList_tiger& list, const std::string& text, int processorCode, int& dataType,
              bool& called) {
    token_rules::CutExpression(
        list, text, [&](const std::string& piece) { return Make(piece, dataType, processorCode); },
        [](const std::string& name) { return g_FunctionMap_tiger.find(name) != g_FunctionMap_tiger.end(); },
        [&](const std::string& name, const std::string& callText) {
            called = true;
            Cftocken_tiger* function = g_FunctionMap_tiger.find(name)->second;
            auto call = std::make_unique<Token>(callText, dataType, processorCode, 1, function);
            const int result = function ? function->GetResultType() : 3;
            if (function) call->FoldFunctionCall();
            if (result == 5 || result == 7) dataType = result;
            // An INT64 result makes the expression INT64; an INTEGER store keeps its low word.
            if (result == 8) dataType = CombineDataTypes_tiger(dataType, result);
            list.push_back(std::move(call));
        });
}

// A token of the expression's running type, as the list rewrites make them.
auto Maker(int processorCode, int dataType) {
    return [processorCode, type = dataType](const std::string& text) mutable {
        return Make(text, type, processorCode);
    };
}

// INT64 constants that came before the expression's type was known: kept
// in an INT64 expression, a float's value in a float one, and out of range
// (error 6) in an INTEGER one unless `widen` lets them make it INT64.
void SettleInt64Constants(TokenList_tiger& list, int& dataType, bool widen) {
    if (dataType == 8 || dataType == 6 || dataType == 10) return;
    for (const auto& t : list) {
        if (t->GetKind() != Token::kConstant || t->m_ConstantType != 8) continue;
        if (dataType == 5 || dataType == 7) {
            t->m_Text = ConvertConstantType_tiger(t->m_Text, dataType, 8);
            t->m_ConstantType = dataType;
        } else if (widen) {
            dataType = 8;
            return;
        } else {
            RaiseCompileError(6);
        }
    }
}

// -(-2^31) wraps to itself as an INTEGER: a constant negated in an INT64
// expression (a hex literal, a built-in's folded result) is made INT64 first.
void WidenNegatedLeastIntegers(TokenList_tiger& list) {
    for (size_t i = 1; i < list.size(); ++i) {
        Token& t = *list[i];
        if (t.GetKind() != Token::kConstant || t.m_ConstantType != 3) continue;
        if (list[i - 1]->GetKind() != Token::kOperator || list[i - 1]->m_Text != "-") continue;
        if (ParseNumberLiteral(t.m_Text + "H") != INT32_MIN) continue;
        t.m_Text = Int64ConstantText(INT32_MIN);
        t.m_ConstantType = 8;
    }
}

bool IsMinusOne(const Token& t) {
    if (t.GetKind() != Token::kConstant) return false;
    if (t.m_ConstantType == 8) return Int64ConstantValue(t.m_Text) == -1;
    return t.m_ConstantType == 3 && t.m_Text == "0ffffffff";
}

// The chip has no 64-bit multiply: the -1 * X of a unary minus becomes
// (0 - X) in an INT64 expression.
void RewriteInt64Negations(TokenList_tiger& list, int processorCode) {
    for (size_t i = 0; i + 2 < list.size(); ++i) {
        if (!IsMinusOne(*list[i]) || list[i + 1]->GetKind() != Token::kOperator || list[i + 1]->m_Text != "*")
            continue;
        // X: one operand, or a group up to its closing parenthesis.
        size_t end = i + 2;
        if (list[end]->GetKind() == Token::kOpen) {
            for (int depth = 0; end < list.size(); ++end) {
                depth += list[end]->GetKind() == Token::kOpen    ? 1
                         : list[end]->GetKind() == Token::kClose ? -1
                                                                 : 0;
                if (depth == 0) break;
            }
            if (end == list.size()) continue;
        } else if (list[end]->GetKind() == Token::kOperator || list[end]->GetKind() == Token::kClose) {
            continue;
        }
        int type = 8;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(end + 1), Make(")", type, processorCode));
        list[i] = Make("(", type, processorCode);
        list[i + 1] = Make("0", type, processorCode);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i + 2), Make("-", type, processorCode));
    }
}

// What a compile did besides making its list: whether it parsed a call's
// arguments and whether it widened the expression to INT64 for a constant.
struct CompileNotes {
    bool called = false;
    bool widened = false;
};

void CompileExpressionAs(TokenList_tiger& list, const std::string& textIn, int processorCode, int& dataType,
                         bool widen, CompileNotes* notes = nullptr) {
    CompileNotes ignored;
    CompileNotes& noted = notes ? *notes : ignored;
    try {
        std::string text = RemoveBlanks(TrimTrailingBlanks(TrimLeadingBlanks(textIn)));
        if (!g_HighPriorityProcess && text.find("NWTIME") != std::string::npos) text = RewriteNwtime(text);
        Tokenise(list, text, processorCode, dataType, noted.called);
        const int unsettled = dataType;
        SettleInt64Constants(list, dataType, widen);
        noted.widened = dataType != unsettled;
        // A lone operand is what every rewrite below leaves as it is.
        if (list.size() == 1 &&
            (list[0]->GetKind() == Token::kValue || list[0]->GetKind() == Token::kConstant))
            return;
        if (dataType == 8) WidenNegatedLeastIntegers(list);
        token_rules::RewriteUnaryMinus(KeptReportingContext_tiger(), list, Maker(processorCode, dataType));
        StripOuterParentheses_tiger(list);
        FoldLeadingMinus_tiger(list, processorCode, dataType);
        if (dataType == 8) RewriteInt64Negations(list, processorCode);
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
    CompileExpressionAs(list, textIn, processorCode, dataType, false);
}

int GetExpressionType_tiger(const std::string& text, int processorCode) {
    TokenList_tiger scratch;
    int type = 3;
    // A constant beyond 32 bits makes an INTEGER side INT64: a compare grows to it.
    CompileExpressionAs(scratch, text, processorCode, type, true);
    return type;
}

int GetExpressionTypeKeepingList_tiger(TokenList_tiger& list, const std::string& text, int processorCode) {
    const CDiagnostics& diagnostics = BuildDiagnostics_tiger();
    const size_t messages = diagnostics.Messages().size();
    int type = 3;
    CompileNotes notes;
    CompileExpressionAs(list, text, processorCode, type, true, &notes);
    if (notes.called || notes.widened || diagnostics.Messages().size() != messages) list.clear();
    return type;
}
