// The rewrites of an expression's token list that every stack-code target
// shares, written over any token that has the kinds 1 "(", 2 ")",
// 3 operator, 4 constant and 5 value, `GetKind`, `m_Text` and
// `NegateConstant`. `make(text)` builds a new token of the list's type.
#pragma once

#include "arguments.h"
#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "preprocessor.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace token_rules {

enum : int { kOpen = 1, kClose = 2, kOperator = 3, kConstant = 4, kValue = 5 };

template <class T> bool IsOperator(const T* t, const char* text = nullptr) {
    return t && t->GetKind() == kOperator && (!text || t->m_Text == text);
}

template <class T> using List = std::vector<std::unique_ptr<T>>;

// The constant -1 and "*" at `at`, standing in for a unary minus.
template <class T, class Make> void InsertMinusOne(List<T>& list, size_t at, Make make) {
    auto one = make("1");
    one->NegateConstant();
    auto times = make("*");
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(times));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(one));
}

// At most one warning each for "-" after "/" and after "^" while the flags
// are kept.
template <class T>
void WarnOperatorPairs(const BuildContext& context, const List<T>& list, int& slashWarned, int& caretWarned) {
    for (size_t i = 0; i + 2 < list.size(); ++i) {
        const T* first = list[i].get();
        if (!IsOperator(list[i + 1].get(), "-")) continue;
        const T* third = list[i + 2].get();
        if ((!third || third->GetKind() != kValue) && !IsOperator(third, "-")) continue;
        const bool slash = IsOperator(first, "/");
        if (!slash && !IsOperator(first, "^")) continue;
        int& flag = slash ? slashWarned : caretWarned;
        if (flag) continue;
        flag = 1;
        const std::string op = slash ? "/" : "^";
        const std::string text =
            context.languageEnglish
                ? "The operator \"-\" is directly following after the \"" + op +
                      "\". Unexpected results may be avoided with parentheses."
                : "Die Operatoren \"" + op +
                      "\" und \"-\" folgen direkt aufeinander. Mit Klammern k\xf6nnen unerwartete "
                      "Ergebnisse vermieden werden.";
        DiagnosticsOf(context).ReportCompileWarning(text, g_CurrentLineText, g_CurrentFileName,
                                                    g_CurrentLineNumber);
    }
}

// Operator pairs "op -" become "op -C" or "op -1 * V" until none is left.
template <class T, class Make> void RewriteUnaryMinus(const BuildContext& context, List<T>& list, Make make) {
    int slashWarned = 0, caretWarned = 0;
    for (;;) {
        WarnOperatorPairs(context, list, slashWarned, caretWarned);
        if (list.empty()) RaiseCompileError(8);
        size_t i = 0;
        for (; i + 1 < list.size(); ++i) {
            const int k = list[i]->GetKind();
            if ((k == kOperator || k == kOpen) && list[i + 1]->GetKind() == kOperator) break;
        }
        if (i + 1 >= list.size()) return;
        if (list[i + 1]->m_Text != "-" || i + 2 >= list.size()) RaiseCompileError(8);
        const bool constant = list[i + 2]->GetKind() == kConstant;
        if (constant) list[i + 2]->NegateConstant();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i + 1));
        if (!constant) InsertMinusOne(list, i + 1, make);
    }
}

template <class T> void StripOuterParentheses(List<T>& list) {
    while (!list.empty() && list.front()->GetKind() == kOpen) {
        int depth = 1;
        for (size_t i = 1; i + 1 < list.size(); ++i) {
            depth += list[i]->GetKind() == kOpen ? 1 : list[i]->GetKind() == kClose ? -1 : 0;
            if (depth < 1) return;
        }
        if (list.size() < 2 || list.back()->GetKind() != kClose) return;
        list.pop_back();
        list.erase(list.begin());
    }
}

// A leading "-" (after any "(") negates its constant or becomes -1 * at the head.
template <class T, class Make> void FoldLeadingMinus(List<T>& list, Make make) {
    size_t i = 0;
    while (i < list.size() && list[i]->GetKind() == kOpen)
        ++i;
    if (i + 1 >= list.size() || list[i]->GetKind() != kOperator) return;
    if (list[i]->m_Text != "-") RaiseCompileError(8);
    const bool constant = list[i + 1]->GetKind() == kConstant;
    if (constant) list[i + 1]->NegateConstant();
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    if (!constant) InsertMinusOne(list, 0, make);
}

// "- C" becomes "+ -C", except before "^" (-2^2 is -(2^2)) and, for a C that
// `keepsMinus` names, before "/": -(C/D) is (-C)/D only where -C is not C again.
template <class T, class Make, class KeepsMinus>
void NegateSubtractedConstants(List<T>& list, Make make, KeepsMinus keepsMinus) {
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (!IsOperator(list[i].get(), "-") || list[i + 1]->GetKind() != kConstant) continue;
        if (i + 2 < list.size() && IsOperator(list[i + 2].get(), "^")) continue;
        if (i + 2 < list.size() && IsOperator(list[i + 2].get(), "/") && keepsMinus(*list[i + 1])) continue;
        list[i + 1]->NegateConstant();
        list[i] = make("+");
    }
}
template <class T, class Make> void NegateSubtractedConstants(List<T>& list, Make make) {
    NegateSubtractedConstants(list, make, [](const T&) { return false; });
}

template <class T> void CheckParentheses(const List<T>& list) {
    int depth = 0;
    for (const auto& t : list)
        depth += t->GetKind() == kOpen ? 1 : t->GetKind() == kClose ? -1 : 0;
    if (depth > 0) RaiseCompileError(11);
    if (depth < 0) RaiseCompileError(39);
}

// One token that is neither a value nor a call (kind 6).
template <class T> bool IsSingleOperandExpression(const List<T>& list) {
    return list.size() == 1 && list[0]->GetKind() != kValue && list[0]->GetKind() != 6;
}

// The text of the one constant (or text, kind 7) of the list in `type`; error 1 otherwise.
template <class T> std::string GetSingleConstant(const List<T>& list, int type) {
    if (list.size() != 1) RaiseCompileError(1);
    const T& t = *list[0];
    if ((t.GetKind() != kConstant && t.GetKind() != 7) || t.GetDataType() != type) RaiseCompileError(1);
    return t.m_Text;
}

// The end of the bracket group that opens at `open` (one past its "]").
inline size_t CloseBracket(std::string_view text, size_t open) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) return i + 1;
    }
    RaiseCompileError(8);
}

// The exponent 2 to 5 of a constant text (integer or extended float), else 0.
inline int SmallExponent(const std::string& text) {
    static const char* const texts[][2] = {{"02", "040000000\t00"},
                                           {"03", "040000000\t040000000"},
                                           {"04", "040800000\t00"},
                                           {"05", "040800000\t020000000"}};
    for (int e = 0; e < 4; ++e)
        if (text == texts[e][0] || text == texts[e][1]) return e + 2;
    return 0;
}

// Expands one small power B^n into B * B ... (copies of B); -1 when a power
// after "/" must stay (no parentheses allowed), 1 when one was expanded, 0
// when none is left. With `keepChained` a power next to another "^" (X^2^3)
// stays for the operator pass, which runs such chains left to right.
template <class T, class Make>
int ExpandOnePower(List<T>& list, Make make, int parenthesesAllowed, bool keepChained) {
    const auto at = [&](size_t i) -> const T* { return i < list.size() ? list[i].get() : nullptr; };
    for (size_t i = 1; i + 1 < list.size(); ++i) {
        if (!IsOperator(at(i), "^") || list[i + 1]->GetKind() != kConstant) continue;
        T* base = list[i - 1].get();
        if (base->GetKind() == kClose || base->GetKind() == 6) continue;
        const int factors = SmallExponent(list[i + 1]->m_Text);
        if (!factors ||
            (keepChained && (IsOperator(at(i + 2), "^") || (i >= 2 && IsOperator(at(i - 2), "^")))))
            continue;
        const bool divided = i >= 2 && IsOperator(at(i - 2), "/");
        if (divided && !parenthesesAllowed) return -1;
        List<T> product;
        for (int f = 1; f < factors; ++f) {
            product.push_back(make("*"));
            product.push_back(std::make_unique<T>(*base));
        }
        if (divided) product.push_back(make(")"));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i),
                   list.begin() + static_cast<std::ptrdiff_t>(i + 2));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(product.begin()),
                    std::make_move_iterator(product.end()));
        if (divided) list.insert(list.begin() + static_cast<std::ptrdiff_t>(i - 1), make("("));
        return 1;
    }
    return 0;
}

// Cuts a blank-free expression text into tokens: operands (numbers with an
// exponent sign, elements with their bracket groups), operator characters,
// parentheses, and calls of the names `isFunction` takes, which `addCall`
// receives whole ("NAME(...)", a view when it takes one). `closes`, when
// given, is that of the whole text `text` starts at `origin` of: a call's
// close is then looked up, not searched.
template <class T, class Make, class IsFunction, class AddCall>
void CutExpression(List<T>& list, std::string_view text, Make make, IsFunction isFunction, AddCall addCall,
                   const ParenthesisCloses* closes = nullptr, size_t origin = 0) {
    static constexpr std::string_view kSplit = "+-*/()&|^%";
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (!text.empty()) {
        size_t pos = text.find_first_of(kSplit);
        if (pos == std::string_view::npos) {
            list.push_back(make(std::string(text)));
            return;
        }
        // The first split character is the first sign when it is one.
        const bool sign = text[pos] == '+' || text[pos] == '-';
        if (sign && pos > 0 && text[pos - 1] == 'E' && isDigit(text[0])) {
            const size_t next = text.find_first_of(kSplit, pos + 1);
            if (next == std::string_view::npos) {
                list.push_back(make(std::string(text)));
                return;
            }
            if (!isDigit(text[pos + 1])) RaiseCompileError(8);
            pos = next;
        }
        std::string operand(text.substr(0, pos));
        if (operand.find('[') != std::string::npos) {
            size_t end = CloseBracket(text, text.find('['));
            while (end < text.size() && text[end] == '[')
                end = CloseBracket(text, end);
            if (end >= text.size()) {
                list.push_back(make(std::string(text)));
                return;
            }
            pos = end;
            operand = std::string(text.substr(0, pos));
        }
        if (text[pos] == '(' && !operand.empty() && isFunction(operand)) {
            size_t close = closes ? closes->Close(text, origin, pos) : std::string_view::npos;
            if (close == std::string_view::npos) {
                if (text.find(')') == std::string_view::npos) RaiseCompileError(11);
                int depth = 0;
                for (size_t i = pos; i < text.size() && close == std::string_view::npos; ++i) {
                    if (text[i] == '(') ++depth;
                    if (text[i] == ')' && --depth == 0) close = i;
                }
                if (close == std::string_view::npos) RaiseCompileError(8);
            }
            if constexpr (std::is_invocable_v<AddCall&, const std::string&, std::string_view>)
                addCall(operand, text.substr(0, close + 1));
            else
                addCall(operand, std::string(text.substr(0, close + 1)));
            text.remove_prefix(close + 1);
            origin += close + 1;
            continue;
        }
        if (!operand.empty()) list.push_back(make(operand));
        list.push_back(make(std::string(1, text[pos])));
        text.remove_prefix(pos + 1);
        origin += pos + 1;
    }
}

} // namespace token_rules
