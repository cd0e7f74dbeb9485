// Cutting an expression text into tokens, the unary-minus rewrites and the
// compile-time folding.
#include "mibo/expr/token.h"

#include "mibo/builtins/builtins_state.h"
#include "mibo/reporting.h"

#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"
#include "token_list_rules.h"

#include <cstring>

namespace {

using Token = CAusdruck_mibo;
bool IsOperator(const Token* t, const char* text = nullptr) {
    return t && t->GetKind() == Token::kOperator && (!text || t->m_Text == text);
}
bool IsKind(const Token* t, int kind) {
    return t && t->GetKind() == kind;
}
Token* At(TokenList_mibo& list, size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}
std::unique_ptr<Token> Make(const std::string& text, int& type, int processorCode) {
    return std::make_unique<Token>(text, type, processorCode);
}
using Diff = std::ptrdiff_t;

auto Maker(int processorCode, int dataType) {
    return [processorCode, type = dataType](const std::string& text) mutable {
        return Make(text, type, processorCode);
    };
}

// Stage 1: "(" operand ")" loses its parentheses. 1 changed, 2 end of pass.
int StripSingleOperand(TokenList_mibo& list) {
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (!IsKind(At(list, i), Token::kOpen)) continue;
        const int k = list[i + 1]->GetKind();
        if (k != 4 && k != 5 && k != 6) continue;
        if (i + 2 == list.size()) return 2;
        if (!IsKind(At(list, i + 2), Token::kClose)) continue;
        list.erase(list.begin() + static_cast<Diff>(i + 2));
        list.erase(list.begin() + static_cast<Diff>(i));
        return 1;
    }
    return 0;
}

bool MayFold(TokenList_mibo& list, size_t i) {
    const Token* op = list[i + 1].get();
    if (i > 0 && !IsKind(list[i - 1].get(), Token::kOpen)) {
        const Token* p = list[i - 1].get();
        const std::string &o = op->m_Text, &q = p->m_Text;
        if (op->HasLowerPrecedence(*p)) return false;
        if ((o == "*" && q == "/") || (o == "/" && (q == "*" || q == "/")) || (o == "^" && q == "^"))
            return false;
        // The chain runs left to right: A-2+3 is (A-2)+3, A&255|16 is (A&255)|16.
        if (!p->HasLowerPrecedence(*op) && !SameLevelAllowsFold(q, o)) return false;
    }
    const Token* n = At(list, i + 3);
    return !n || IsKind(n, Token::kClose) || (IsOperator(n) && !op->HasLowerPrecedence(*n));
}

bool FoldOnePair(TokenList_mibo& list, int dataType) {
    for (size_t i = 0; i + 2 < list.size(); ++i) {
        if (!IsKind(At(list, i), 4) || !IsOperator(At(list, i + 1)) || !IsKind(At(list, i + 2), 4)) continue;
        if (!MayFold(list, i)) continue;
        auto folded = list[i + 1]->FoldConstants(*list[i], *list[i + 2], dataType);
        list.erase(list.begin() + static_cast<Diff>(i + 1), list.begin() + static_cast<Diff>(i + 3));
        list[i] = std::move(folded);
        return true;
    }
    return false;
}

// "- c" becomes "+ -c" only where c is a whole additive operand: before "*"
// or "/" the product is subtracted whole, since -(c * Y) / d and (-c * Y) / d
// differ where the product is -2^31, which has no negative in 32 bits.
void NegateSubtractedConstants(TokenList_mibo& list, int processorCode, int dataType) {
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (!IsOperator(At(list, i), "-") || !IsKind(At(list, i + 1), Token::kConstant)) continue;
        const Token* after = At(list, i + 2);
        if (IsOperator(after, "^") || IsOperator(after, "*") || IsOperator(after, "/")) continue;
        list[i + 1]->NegateConstant();
        list[i] = Make("+", dataType, processorCode);
    }
}

} // namespace

void FoldConstantTokens_mibo(TokenList_mibo& list, int processorCode, int& dataType, int parenthesesAllowed) {
    for (;;) {
        const int stripped = StripSingleOperand(list);
        if (stripped == 2) return;
        if (stripped == 1) continue;
        if (!FoldOnePair(list, dataType)) break;
    }
    // X^2^3 runs left to right in the operator pass.
    while (token_rules::ExpandOnePower(list, Maker(processorCode, 3), parenthesesAllowed, true) == 1) {
    }
    if (dataType != 3) return;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (!IsOperator(At(list, i), "/") || !IsKind(At(list, i + 1), 4)) continue;
        const Token* after = At(list, i + 2);
        if (after && !IsKind(after, Token::kClose) &&
            !(IsOperator(after) && !list[i]->HasLowerPrecedence(*after)))
            continue;
        if (ParseNumberLiteral(list[i + 1]->m_Text + "H") == 0) RaiseCompileError(99);
    }
}

namespace {

// textStays: `text` outlives the tokens (an enclosing call's), so calls only view it.
void TokenizeInto(TokenList_mibo& list, std::string_view text, int processorCode, int& dataType,
                  const ParenthesisCloses* closes, size_t origin, bool textStays = false) {
    try {
        token_rules::CutExpression(
            list, text, [&](const std::string& piece) { return Make(piece, dataType, processorCode); },
            [](const std::string& name) { return g_FunctionMap_mibo.Contains(name); },
            [&](const std::string& name, std::string_view call) {
                Cftocken_mibo* function = g_FunctionMap_mibo.Find(name);
                const int result = function ? function->GetResultType() : 3;
                if (result == 5 || result == 7) dataType = result;
                const size_t at = origin + static_cast<size_t>(call.data() - text.data());
                list.push_back(
                    std::make_unique<Token>(call, dataType, processorCode, function, closes, at, textStays));
            },
            closes, origin);
        token_rules::RewriteUnaryMinus(ReportingContext_mibo(), list, Maker(processorCode, dataType));
        token_rules::StripOuterParentheses(list);
        token_rules::FoldLeadingMinus(list, Maker(processorCode, dataType));
        NegateSubtractedConstants(list, processorCode, dataType);
        if (dataType != 6 && dataType != 10) {
            FoldConstantTokens_mibo(list, processorCode, dataType, 1);
            token_rules::StripOuterParentheses(list);
        }
        token_rules::CheckParentheses(list);
    } catch (const CCompilerexception&) {
        list.clear();
        throw;
    }
}

} // namespace

void TokenizeExpression_mibo(TokenList_mibo& list, const std::string& textIn, int processorCode,
                             int& dataType) {
    const std::string text = RemoveBlanks(TrimTrailingBlanks(TrimLeadingBlanks(textIn)));
    // The closes are found once for the whole text; a tab would still be
    // turned into a blank by the argument cut, so such a text is cut anew.
    if (text.find('\t') != std::string::npos) {
        TokenizeInto(list, text, processorCode, dataType, nullptr, 0);
        return;
    }
    const ParenthesisCloses closes(text);
    TokenizeInto(list, text, processorCode, dataType, &closes, 0);
}

void TokenizeBlankFreeExpression_mibo(TokenList_mibo& list, std::string_view text, int processorCode,
                                      int& dataType, const ParenthesisCloses& closes, size_t origin) {
    TokenizeInto(list, text, processorCode, dataType, &closes, origin, true);
}
