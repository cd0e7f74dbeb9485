// The operator reduction of an expression's token list.
#include "tiger/expr/reduction.h"

#include "tiger/expr/data_types.h"
#include "tiger/front/front_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "number_literals.h"
#include "port.h"
#include "preprocessor.h"
#include "token_list_rules.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Token = CAusdruck_tiger;

bool IsOperator(const Token* t, const char* text = nullptr) {
    return t && t->GetKind() == Token::kOperator && (!text || t->m_Text == text);
}
bool IsKind(const Token* t, int kind) {
    return t && t->GetKind() == kind;
}

// Null past the end lets callers look beyond the last token without a bounds test, since IsKind
// and IsOperator answer false for null.
Token* At(TokenList_tiger& list, size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}

std::unique_ptr<Token> NewToken(const std::string& text, int type, int processorCode) {
    return std::make_unique<Token>(text, type, processorCode, 0, nullptr);
}

// "(" operand ")" loses its parentheses; true when the operand now ends the
// list, which ends the reduction.
bool StripSingleOperand(TokenList_tiger& list, bool& changed) {
    for (size_t i = 0; i + 2 < list.size(); ++i) {
        const int k = list[i + 1]->GetKind();
        if (!IsKind(At(list, i), Token::kOpen) || (k != 4 && k != 5 && k != 6) || !IsKind(At(list, i + 2), 2))
            continue;
        // The closing parenthesis goes first, so index i still points at the opening one. In ( 5 )
        // * x the operand ends up at 0 in a list of three, so the result is false.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i + 2));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        return i + 1 == list.size();
    }
    return false;
}

// Whether the triple c1 op c2 at `i` may be folded given its neighbours.
bool MayFold(TokenList_tiger& list, size_t i) {
    const Token* op = list[i + 1].get();
    // Marked constants stay as they are; ReplaceOneDivision sets such a mark on its integer
    // reciprocals.
    if (list[i]->m_Mark || list[i + 2]->m_Mark) return false;
    if (i > 0) {
        const Token* p = list[i - 1].get();
        if (IsOperator(p)) {
            const std::string &o = op->m_Text, &q = p->m_Text;
            // In x * 2 + 3 the 2 belongs to the product, so 2 + 3 must not fold.
            if (op->HasLowerPrecedence(*p)) return false;
            // Regrouping would change the value: x - 5 + 3 is not x - 8, x / 2 * 3 is not x / 6,
            // and an integer x * 7 / 2 is not x * 3.
            if ((o == "*" && q == "/") || (o == "/" && (q == "*" || q == "/")) || (o == "^" && q == "^") ||
                ((o == "+" || o == "-") && q == "-"))
                return false;
            // The chain runs left to right: L & 255 | 16 is (L & 255) | 16, not L & 0ff.
            if (!p->HasLowerPrecedence(*op) && !SameLevelAllowsFold(q, o)) return false;
        } else if (!IsKind(p, Token::kOpen)) {
            RaiseCompileError(1);
        }
    }
    // The right neighbour must not bind tighter: 2 + 3 * x stays, while 2 * 3 + x becomes 6 + x.
    const Token* n = At(list, i + 3);
    return !n || IsKind(n, Token::kClose) || (IsOperator(n) && !op->HasLowerPrecedence(*n));
}

bool FoldOneTriple(TokenList_tiger& list, int dataType) {
    for (size_t i = 0; i + 2 < list.size(); ++i) {
        if (!IsKind(At(list, i), 4) || !IsOperator(At(list, i + 1)) || !IsKind(At(list, i + 2), 4)) continue;
        if (!MayFold(list, i)) continue;
        // The fold reads both constants, so it runs before the erase destroys the second; the
        // result then takes the first one's slot.
        std::unique_ptr<Token> folded(list[i + 1]->FoldConstantOperation(*list[i], *list[i + 2], dataType));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i + 1),
                   list.begin() + static_cast<std::ptrdiff_t>(i + 3));
        list[i] = std::move(folded);
        return true;
    }
    return false;
}

std::string Digits20(double value) {
    char buffer[64];
    // 17 significant digits identify a double, so 20 lose nothing when the text is read back.
    std::snprintf(buffer, sizeof buffer, "%.20g", value);
    return buffer;
}

bool ReplaceOneDivision(TokenList_tiger& list, int processorCode, int dataType) {
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (!IsOperator(At(list, i), "/") || !IsKind(At(list, i + 1), 4)) continue;
        // The division stays when the constant is followed by an operator of precedence above 100,
        // or by a token that is neither an operator nor a closing parenthesis.
        const Token* after = At(list, i + 2);
        if (after && !IsKind(after, Token::kClose) && !(IsOperator(after) && after->GetPrecedence() <= 100))
            continue;
        const Token& c = *list[i + 1];
        std::unique_ptr<Token> times = NewToken("*", 3, processorCode), reciprocal;
        if (dataType == 5 || dataType == 7) {
            double value = 0;
            if (c.m_Text.find('.') != std::string::npos) {
                value = port::StrToDouble(c.m_Text);
            } else if (c.m_ConstantType == 3) {
                value = ParseNumberLiteral(c.m_Text + "H");
            } else if (c.m_ConstantType == 7) {
                value = ParseConstantText_tiger(c.m_Text + "H");
            } else if (c.m_ConstantType == 5) {
                // A single-float constant is its IEEE bit pattern.
                value = SingleFloatValue_tiger(c.m_Text);
            } else {
                RaiseCompileError(1);
            }
            if (value == 0) RaiseCompileError(99);
            // The text is made from the absolute value and the sign is put on afterwards: a
            // divisor of -4 gives 0.25, then NegateConstant.
            reciprocal = NewToken(Digits20(std::fabs(1.0 / value)), dataType, processorCode);
            if (value < 0) reciprocal->NegateConstant();
        } else if (dataType == 3) {
            // Type 3 constants are kept as hex digits without a suffix: "0A" is read as "0AH",
            // which is 10. Divisors from -65535 to 65535 are replaced, larger ones keep the
            // division.
            const int32_t value = ParseNumberLiteral(c.m_Text + "H");
            if (value <= -65536 || value >= 65536) continue;
            if (value == 0) RaiseCompileError(99);
            // The reciprocal is type 7 although the expression is type 3, so both tokens are
            // marked and the divisor's own text is kept with the constant.
            reciprocal = NewToken(Digits20(1.0 / value), 7, processorCode);
            times->SetMark();
            reciprocal->SetMark();
            reciprocal->SetMarkText(c.m_Text);
        } else {
            continue;
        }
        list[i] = std::move(times);
        list[i + 1] = std::move(reciprocal);
        return true;
    }
    return false;
}

} // namespace

void ReduceOperatorTokens_tiger(TokenList_tiger& list, int processorCode, int& dataType,
                                int parenthesesAllowed) {
    for (;;) {
        bool changed = false;
        if (StripSingleOperand(list, changed)) return;
        if (changed) continue;
        // A fold can leave a lone constant in parentheses, so the strip pass runs again: ( 2 + 3 )
        // * x becomes ( 5 ) * x, then 5 * x.
        if (!FoldOneTriple(list, dataType)) break;
    }
    for (;;) {
        // Each copy of the base takes a register claim of its own and gives it back itself.
        const int expanded = token_rules::ExpandOnePower(
            list, [processorCode](const std::string& text) { return NewToken(text, 3, processorCode); },
            parenthesesAllowed, false);
        if (expanded != 1) break;
    }
    // Each round turns one "/" into "*", so the loop ends.
    while (ReplaceOneDivision(list, processorCode, dataType)) {
    }
}

void WarnOperatorPairs_tiger(const TokenList_tiger& list, int, int& slashWarned, int& caretWarned) {
    token_rules::WarnOperatorPairs(KeptReportingContext_tiger(), list, slashWarned, caretWarned);
}

void CheckParentheses_tiger(const TokenList_tiger& list) {
    token_rules::CheckParentheses(list);
}

bool IsSingleOperandExpression_tiger(const TokenList_tiger& list, int) {
    return token_rules::IsSingleOperandExpression(list);
}

std::string GetSingleConstant_tiger(const TokenList_tiger& list, int, int type) {
    return token_rules::GetSingleConstant(list, type);
}
