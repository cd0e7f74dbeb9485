// The expression compiler core: cutting the text into tokens and the list
// rewrites in front of the reduction.
#include "expr/expression.h"

#include "expr/reduction.h"
#include "front/front_state.h"
#include "stmt/generator.h"

#include "build_settings.h"
#include "compile_error.h"
#include "text_utils.h"

#include <cstring>

namespace {

using Token = CAusdruck_tiger;
const char kSplit[] = "+-*/()&|^%";

bool IsSplit(char c) {
    return c && std::strchr(kSplit, c);
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::unique_ptr<Token> Make(const std::string& text, int& type, int processorCode) {
    return std::make_unique<Token>(text, type, processorCode, 0, nullptr);
}
// The constant -1 and "*", which stand in for a unary minus.
void InsertMinusOne(TokenList_tiger& list, size_t at, int processorCode, int type) {
    auto one = Make("1", type, processorCode);
    one->NegateConstant();
    auto times = Make("*", type, processorCode);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(times));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(one));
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

// The end of the bracket group that opens at `open` (one past its "]").
size_t CloseBracket(const std::string& text, size_t open) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) return i + 1;
    }
    RaiseCompileError(8);
}

void Tokenise(TokenList_tiger& list, std::string text, int processorCode, int& dataType) {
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
        if (const size_t bracket = operand.find('['); bracket != std::string::npos) {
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
        if (text[pos] == '(') {
            const auto function = g_FunctionMap_tiger.find(operand);
            if (!operand.empty() && function != g_FunctionMap_tiger.end()) {
                if (text.find(')') == std::string::npos) RaiseCompileError(11);
                int depth = 0;
                size_t close = std::string::npos;
                for (size_t i = pos; i < text.size() && close == std::string::npos; ++i) {
                    if (text[i] == '(') ++depth;
                    if (text[i] == ')' && --depth == 0) close = i;
                }
                if (close == std::string::npos) RaiseCompileError(8);
                auto call = std::make_unique<Token>(text.substr(0, close + 1), dataType, processorCode, 1,
                                                    function->second);
                const int result = function->second ? function->second->GetResultType() : 3;
                if (function->second) call->FoldFunctionCall();
                if (result == 5 || result == 7) dataType = result;
                list.push_back(std::move(call));
                text.erase(0, close + 1);
                continue;
            }
        }
        if (!operand.empty()) list.push_back(Make(operand, dataType, processorCode));
        list.push_back(Make(std::string(1, text[pos]), dataType, processorCode));
        text.erase(0, pos + 1);
    }
}

void RewriteUnaryMinus(TokenList_tiger& list, int processorCode, int dataType) {
    int slashWarned = 0, caretWarned = 0;
    for (;;) {
        WarnOperatorPairs_tiger(list, processorCode, slashWarned, caretWarned);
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
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i + 1));
        if (!constant) InsertMinusOne(list, i + 1, processorCode, dataType);
    }
}

} // namespace

void StripOuterParentheses_tiger(TokenList_tiger& list) {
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

void FoldLeadingMinus_tiger(TokenList_tiger& list, int processorCode, int dataType) {
    size_t i = 0;
    while (i < list.size() && list[i]->GetKind() == Token::kOpen)
        ++i;
    if (i + 1 >= list.size() || list[i]->GetKind() != Token::kOperator) return;
    if (list[i]->m_Text != "-") RaiseCompileError(8);
    const bool constant = list[i + 1]->GetKind() == Token::kConstant;
    if (constant) list[i + 1]->NegateConstant();
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    if (!constant) InsertMinusOne(list, 0, processorCode, dataType);
}

void NegateSubtractedConstants_tiger(TokenList_tiger& list, int processorCode, int dataType) {
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i]->GetKind() != Token::kOperator || list[i]->m_Text != "-") continue;
        if (list[i + 1]->GetKind() != Token::kConstant) continue;
        // -2^2 is -(2^2).
        if (i + 2 < list.size() && list[i + 2]->GetKind() == Token::kOperator && list[i + 2]->m_Text == "^")
            continue;
        list[i + 1]->NegateConstant();
        list[i] = Make("+", dataType, processorCode);
    }
}

void CompileExpression_tiger(TokenList_tiger& list, const std::string& textIn, int processorCode,
                             int& dataType) {
    try {
        std::string text = RemoveBlanks(TrimTrailingBlanks(TrimLeadingBlanks(textIn)));
        if (!g_HighPriorityProcess && text.find("NWTIME") != std::string::npos) text = RewriteNwtime(text);
        Tokenise(list, text, processorCode, dataType);
        RewriteUnaryMinus(list, processorCode, dataType);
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
