// Cutting an expression text into tokens, the unary-minus rewrites and the
// compile-time folding.
#include "expr/token.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "number_literals.h"
#include "preprocessor.h"
#include "text_utils.h"

#include <cstring>

namespace {

using Token = CAusdruck_mibo;
const char kSplit[] = "+-*/()&|^%";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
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

// -1 and "*" in front of position `at`, standing in for a unary minus.
void InsertMinusOne(TokenList_mibo& list, size_t at, int processorCode, int type) {
    auto one = Make("1", type, processorCode);
    one->NegateConstant();
    list.insert(list.begin() + static_cast<Diff>(at), Make("*", type, processorCode));
    list.insert(list.begin() + static_cast<Diff>(at), std::move(one));
}

size_t CloseBracket(const std::string& text, size_t open) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) return i + 1;
    }
    RaiseCompileError(8);
}

void Cut(TokenList_mibo& list, std::string text, int processorCode, int& dataType) {
    while (!text.empty()) {
        size_t pos = text.find_first_of(kSplit);
        if (pos == std::string::npos) {
            list.push_back(Make(text, dataType, processorCode));
            return;
        }
        const size_t sign = text.find_first_of("+-");
        if (sign == pos && pos > 0 && text[pos - 1] == 'E' && IsDigit(text[0])) {
            const size_t next = text.find_first_of(kSplit, pos + 1);
            if (next == std::string::npos) {
                list.push_back(Make(text, dataType, processorCode));
                return;
            }
            if (!IsDigit(text[pos + 1])) RaiseCompileError(8);
            pos = next;
        }
        std::string operand = text.substr(0, pos);
        if (operand.find('[') != std::string::npos) {
            size_t end = CloseBracket(text, text.find('['));
            while (end < text.size() && text[end] == '[')
                end = CloseBracket(text, end);
            if (end >= text.size()) {
                list.push_back(Make(text, dataType, processorCode));
                return;
            }
            pos = end;
            operand = text.substr(0, pos);
        }
        if (!operand.empty()) list.push_back(Make(operand, dataType, processorCode));
        list.push_back(Make(std::string(1, text[pos]), dataType, processorCode));
        text.erase(0, pos + 1);
    }
}

// At most one warning each for "/-" and "^-" per expression.
void WarnOperatorPairs(const TokenList_mibo& list, int& slashWarned, int& caretWarned) {
    for (size_t i = 0; i + 2 < list.size(); ++i) {
        if (!IsOperator(list[i + 1].get(), "-")) continue;
        const Token* third = list[i + 2].get();
        if (!IsKind(third, Token::kValue) && !IsOperator(third, "-")) continue;
        const bool slash = IsOperator(list[i].get(), "/");
        if (!slash && !IsOperator(list[i].get(), "^")) continue;
        int& flag = slash ? slashWarned : caretWarned;
        if (flag) continue;
        flag = 1;
        const std::string op = slash ? "/" : "^";
        const std::string text =
            g_LanguageEnglish
                ? "The operator \"-\" is directly following after the \"" + op +
                      "\". Unexpected results may be avoided with parentheses."
                : "Die Operatoren \"" + op +
                      "\" und \"-\" folgen direkt aufeinander. Mit Klammern k\xf6nnen unerwartete "
                      "Ergebnisse vermieden werden.";
        MainFrame().ReportCompileWarning(text, g_CurrentLineText, g_CurrentFileName, g_CurrentLineNumber);
    }
}

void RewriteUnaryMinus(TokenList_mibo& list, int processorCode, int dataType) {
    int slashWarned = 0, caretWarned = 0;
    for (;;) {
        WarnOperatorPairs(list, slashWarned, caretWarned);
        if (list.empty()) RaiseCompileError(8);
        size_t i = 0;
        for (; i + 1 < list.size(); ++i) {
            const int k = list[i]->GetKind();
            if ((k == Token::kOperator || k == Token::kOpen) && list[i + 1]->GetKind() == Token::kOperator)
                break;
        }
        if (i + 1 >= list.size()) return;
        if (list[i + 1]->m_Text != "-" || i + 2 >= list.size()) RaiseCompileError(8);
        const bool constant = list[i + 2]->GetKind() == Token::kConstant;
        if (constant) list[i + 2]->NegateConstant();
        list.erase(list.begin() + static_cast<Diff>(i + 1));
        if (!constant) InsertMinusOne(list, i + 1, processorCode, dataType);
    }
}

void StripOuterParentheses(TokenList_mibo& list) {
    while (!list.empty() && list.front()->GetKind() == Token::kOpen) {
        int depth = 1;
        for (size_t i = 1; i + 1 < list.size(); ++i) {
            depth += list[i]->GetKind() == Token::kOpen ? 1 : list[i]->GetKind() == Token::kClose ? -1 : 0;
            if (depth < 1) return;
        }
        if (list.size() < 2 || list.back()->GetKind() != Token::kClose) return;
        list.pop_back();
        list.erase(list.begin());
    }
}

void RewriteLeadingMinus(TokenList_mibo& list, int processorCode, int dataType) {
    size_t i = 0;
    while (i < list.size() && list[i]->GetKind() == Token::kOpen)
        ++i;
    if (i + 1 >= list.size() || list[i]->GetKind() != Token::kOperator) return;
    if (list[i]->m_Text != "-") RaiseCompileError(8);
    const bool constant = list[i + 1]->GetKind() == Token::kConstant;
    if (constant) list[i + 1]->NegateConstant();
    list.erase(list.begin() + static_cast<Diff>(i));
    if (!constant) InsertMinusOne(list, 0, processorCode, dataType);
}

void RewriteMinusConstants(TokenList_mibo& list, int processorCode, int dataType) {
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (!IsOperator(list[i].get(), "-") || list[i + 1]->GetKind() != Token::kConstant) continue;
        if (IsOperator(At(list, i + 2), "^")) continue;
        list[i + 1]->NegateConstant();
        list[i] = Make("+", dataType, processorCode);
    }
}

void CheckParentheses(const TokenList_mibo& list) {
    int depth = 0;
    for (const auto& t : list)
        depth += t->GetKind() == Token::kOpen ? 1 : t->GetKind() == Token::kClose ? -1 : 0;
    if (depth > 0) RaiseCompileError(11);
    if (depth < 0) RaiseCompileError(39);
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

int SmallExponent(const std::string& text) {
    static const char* const texts[][2] = {{"02", "040000000\t00"},
                                           {"03", "040000000\t040000000"},
                                           {"04", "040800000\t00"},
                                           {"05", "040800000\t020000000"}};
    for (int e = 0; e < 4; ++e)
        if (text == texts[e][0] || text == texts[e][1]) return e + 2;
    return 0;
}

// 1 when a power was expanded, 0 when none is left, -1 when one after "/"
// must stay.
int ExpandOnePower(TokenList_mibo& list, int processorCode, int parenthesesAllowed) {
    for (size_t i = 1; i + 1 < list.size(); ++i) {
        if (!IsOperator(At(list, i), "^") || !IsKind(At(list, i + 1), 4)) continue;
        Token* base = list[i - 1].get();
        if (IsKind(base, Token::kClose) || IsKind(base, Token::kCall)) continue;
        const int factors = SmallExponent(list[i + 1]->m_Text);
        // X^2^3 runs left to right in the operator pass.
        if (!factors || IsOperator(At(list, i + 2), "^")) continue;
        const bool divided = i >= 2 && IsOperator(At(list, i - 2), "/");
        if (divided && !parenthesesAllowed) return -1;
        int type = 3;
        TokenList_mibo product;
        for (int f = 1; f < factors; ++f) {
            product.push_back(Make("*", type, processorCode));
            product.push_back(std::make_unique<Token>(*base));
        }
        if (divided) product.push_back(Make(")", type, processorCode));
        list.erase(list.begin() + static_cast<Diff>(i), list.begin() + static_cast<Diff>(i + 2));
        list.insert(list.begin() + static_cast<Diff>(i), std::make_move_iterator(product.begin()),
                    std::make_move_iterator(product.end()));
        if (divided) list.insert(list.begin() + static_cast<Diff>(i - 1), Make("(", type, processorCode));
        return 1;
    }
    return 0;
}

} // namespace

void FoldConstantTokens_mibo(TokenList_mibo& list, int processorCode, int& dataType, int parenthesesAllowed) {
    for (;;) {
        const int stripped = StripSingleOperand(list);
        if (stripped == 2) return;
        if (stripped == 1) continue;
        if (!FoldOnePair(list, dataType)) break;
    }
    while (ExpandOnePower(list, processorCode, parenthesesAllowed) == 1) {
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

void TokenizeExpression_mibo(TokenList_mibo& list, const std::string& textIn, int processorCode,
                             int& dataType) {
    try {
        Cut(list, RemoveBlanks(TrimTrailingBlanks(TrimLeadingBlanks(textIn))), processorCode, dataType);
        RewriteUnaryMinus(list, processorCode, dataType);
        StripOuterParentheses(list);
        RewriteLeadingMinus(list, processorCode, dataType);
        RewriteMinusConstants(list, processorCode, dataType);
        if (dataType != 6 && dataType != 10) {
            FoldConstantTokens_mibo(list, processorCode, dataType, 1);
            StripOuterParentheses(list);
        }
        CheckParentheses(list);
    } catch (const CCompilerexception&) {
        list.clear();
        throw;
    }
}
