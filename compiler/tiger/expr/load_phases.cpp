// The load phases of an expression's token list: calls, groups and the flat
// list, each operation handed to the emitters of the tokens.
#include "tiger/expr/load_phases.h"

#include "tiger/expr/block_choice.h"
#include "tiger/expr/const_tables.h"
#include "tiger/expr/emit_helpers.h"
#include "tiger/expr/reduction.h"
#include "tiger/expr/store_targets.h"
#include "tiger/expr/strings.h"

#include "compile_error.h"

#include <memory>

namespace {

using Token = CAusdruck_tiger;
using TokenPtr = std::unique_ptr<Token>;

bool IsLoaded(const Token& token) {
    return token.HoldsRegister() || token.m_HasValueRegister;
}

std::string ValueRegisterOf(const Token& token) {
    return token.HoldsRegister() ? token.GetText() : token.m_ValueRegister;
}

bool IsValueOperand(const Token& token) {
    const int kind = token.GetKind();
    return kind == Token::kConstant || kind == Token::kValue || (kind == Token::kCall && IsLoaded(token));
}

void CheckNotDouble(const Token& left, const Token& right, int dataType) {
    if (dataType != 6 && (left.IsDoubleVariable() || right.IsDoubleVariable())) RaiseCompileError(88);
}

void RequireOperator(const Token& token) {
    if (token.GetKind() != Token::kOperator) RaiseCompileError(8);
}

std::ptrdiff_t At(size_t index) {
    return static_cast<std::ptrdiff_t>(index);
}

// A leading "-": folded into a constant, else -1 * X.
void ResolveLeadingMinus(TokenList_tiger& tokens, int processorCode, int dataType) {
    if (tokens.size() < 2 || tokens.front()->GetKind() != Token::kOperator) return;
    if (tokens.front()->GetText() != "-") RaiseCompileError(8);
    tokens.erase(tokens.begin());
    if (tokens.front()->GetKind() == Token::kConstant) {
        tokens.front()->NegateConstant();
        return;
    }
    int type = dataType;
    auto one = std::make_unique<Token>("1", type, processorCode, 0, nullptr);
    one->NegateConstant();
    auto times = std::make_unique<Token>("*", type, processorCode, 0, nullptr);
    tokens.insert(tokens.begin(), std::move(times));
    tokens.insert(tokens.begin(), std::move(one));
}

// Ranks 1 and 2: each operation of `ops` into an intermediate result that
// takes its three tokens' place, left to right.
void EmitRank(std::string& result, TokenList_tiger& tokens, int processorCode, int dataType, int computeBlock,
              int firstFile, bool power) {
    for (;;) {
        size_t at = tokens.size();
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token& t = *tokens[i];
            if (t.GetKind() != Token::kOperator) continue;
            if (power ? t.GetText() == "^" : (t.GetText() == "*" || t.GetText() == "/")) {
                at = i;
                break;
            }
        }
        if (at == tokens.size()) return;
        if (at == 0 || at + 1 == tokens.size()) RaiseCompileError(8);
        Token& left = *tokens[at - 1];
        Token& op = *tokens[at];
        Token& right = *tokens[at + 1];
        int type = dataType;
        auto temporary = std::make_unique<Token>(type, processorCode, computeBlock, firstFile, result);
        CheckNotDouble(left, right, dataType);
        std::string rt, rl, rr;
        if (power) {
            rt = temporary->GetValueRegister(dataType, computeBlock, firstFile, result, 0);
            rl = left.GetValueRegister(dataType, computeBlock, firstFile, result, 1);
            rr = right.GetValueRegister(dataType, computeBlock, firstFile, result, 1);
        } else {
            rl = left.GetValueRegister(dataType, computeBlock, firstFile, result, 1);
            rr = right.GetValueRegister(dataType, computeBlock, firstFile, result, 1);
            rt = temporary->GetValueRegister(dataType, computeBlock, firstFile, result, 0);
        }
        result += op.EmitTokenCode(dataType, rt, computeBlock, firstFile, rl, rr, power ? nullptr : &right);
        if (!temporary->HoldsRegister()) {
            if (dataType != 6) result += temporary->EmitStoreFromRegister(rt);
            temporary->ReleaseRegisters();
        }
        tokens.erase(tokens.begin() + At(at - 1), tokens.begin() + At(at + 2));
        tokens.insert(tokens.begin() + At(at - 1), std::move(temporary));
    }
}

// Rank 3: one chain left to right through one temporary register, the last
// operation into the target.
void EmitChain(std::string& result, TokenList_tiger& tokens, const std::string& target, int processorCode,
               int dataType, int computeBlock, int firstFile) {
    // An even count would leave its last token out of the chain.
    if (tokens.size() < 3 || tokens.size() % 2 == 0) RaiseCompileError(8);
    const size_t n = (tokens.size() - 3) / 2;
    std::unique_ptr<Token> temporary;
    std::string rt;
    if (n > 0) {
        int type = dataType;
        temporary = std::make_unique<Token>(type, processorCode, computeBlock, firstFile, result);
        rt = temporary->GetValueRegister(dataType, computeBlock, firstFile, result, 0);
        if (dataType == 6) RaiseCompileError(1);
    }
    Token& left = *tokens[0];
    Token& right = *tokens[2];
    CheckNotDouble(left, right, dataType);
    RequireOperator(*tokens[1]);
    const std::string rl = left.GetValueRegister(dataType, computeBlock, firstFile, result, 1);
    const std::string rr = right.GetValueRegister(dataType, computeBlock, firstFile, result, 1);
    result +=
        tokens[1]->EmitTokenCode(dataType, n > 0 ? rt : target, computeBlock, firstFile, rl, rr, &right);
    left.ReleaseRegisters();
    right.ReleaseRegisters();
    for (size_t i = 1; i <= n; ++i) {
        Token& op = *tokens[1 + 2 * i];
        Token& x = *tokens[2 + 2 * i];
        if (!IsValueOperand(x)) RaiseCompileError(8);
        // Before the load, which cannot put a DOUBLE into the chain's register.
        if (x.IsDoubleVariable()) RaiseCompileError(88);
        const std::string rx = x.GetValueRegister(dataType, computeBlock, firstFile, result, 1);
        result += x.EmitTokenCode(dataType, rx, computeBlock, firstFile, {}, {}, nullptr);
        RequireOperator(op);
        result += op.EmitTokenCode(dataType, i < n ? rt : target, computeBlock, firstFile, rt, rx, &x);
        x.ReleaseRegisters();
    }
}

int FreeOf(int computeBlock, int firstFile, int dataType) {
    auto& a = LiveAllocator_tiger();
    if (dataType == 7) return a.CountFreePairs(computeBlock, firstFile);
    return a.CountFreePairs(computeBlock, firstFile) < 3 ? 0 : a.CountFreeRegisters(computeBlock, firstFile);
}

} // namespace

void EmitFunctionCallTokens_tiger(std::string& result, TokenList_tiger& tokens, const std::string& target,
                                  int, int& dataType, int computeBlock, int firstFile) {
    result.clear();
    const std::string callTarget = tokens.size() == 1 ? target : std::string();
    for (const auto& token : tokens)
        if (token->GetKind() == Token::kCall)
            result += token->EmitFunctionCall(computeBlock, firstFile, dataType, callTarget);
}

void EmitParenthesisedGroups_tiger(std::string& result, TokenList_tiger& tokens, const std::string&,
                                   int processorCode, int& dataType, int computeBlock, int firstFile) {
    result.clear();
    for (;;) {
        size_t open = tokens.size(), close = tokens.size();
        for (size_t i = 0; i < tokens.size(); ++i) {
            const int kind = tokens[i]->GetKind();
            if (kind == Token::kOpen) {
                if (dataType == 10) RaiseCompileError(96);
                open = i;
            } else if (kind == Token::kClose) {
                close = i;
                break;
            }
        }
        if (close == tokens.size()) {
            if (open != tokens.size()) RaiseCompileError(11);
            return;
        }
        if (open == tokens.size() || open + 1 == close) RaiseCompileError(8);
        TokenList_tiger group;
        group.reserve(close - open - 1);
        for (size_t i = open + 1; i < close; ++i)
            group.push_back(std::move(tokens[i]));
        auto temporary = std::make_unique<Token>(dataType, processorCode, computeBlock, firstFile, result);
        Token& t = *temporary;
        tokens.erase(tokens.begin() + At(open), tokens.begin() + At(close + 1));
        tokens.insert(tokens.begin() + At(open), std::move(temporary));

        const int otherFile = firstFile ? 0 : 1;
        const int own = FreeOf(computeBlock, firstFile, dataType);
        const int other = dataType == 7 ? LiveAllocator_tiger().CountFreePairs(computeBlock, otherFile)
                                        : LiveAllocator_tiger().CountFreeRegisters(computeBlock, otherFile);
        const std::string r = t.GetValueRegister(dataType, computeBlock, firstFile, result, 0);
        if (dataType != 10) ReduceOperatorTokens_tiger(group, processorCode, dataType, 0);
        std::string code;
        if (own < 5 && own < other) {
            // The group is computed in the other file and joined by one move.
            Token moved(dataType, processorCode, computeBlock, otherFile, result);
            const std::string r2 = moved.GetValueRegister(dataType, computeBlock, otherFile, result, 0);
            result += MoveTokensToRegisterFile_tiger(group, computeBlock, firstFile, processorCode, dataType);
            EmitTokenListCode_tiger(code, group, r2, processorCode, dataType, computeBlock, otherFile);
            result += code + r + " = " + r2 + ";;\n";
            if (!moved.HoldsRegister()) moved.ReleaseRegisters();
        } else {
            EmitTokenListCode_tiger(code, group, r, processorCode, dataType, computeBlock, firstFile);
            result += code;
        }
        result += t.EmitStoreFromRegister(r);
        if (!t.HoldsRegister()) t.ReleaseRegisters();
    }
}

void EmitTokenListCode_tiger(std::string& result, TokenList_tiger& tokens, const std::string& target,
                             int processorCode, int& dataType, int computeBlock, int firstFile) {
    result.clear();
    ResolveLeadingMinus(tokens, processorCode, dataType);
    if (tokens.size() > 2 && dataType == 6)
        for (const auto& token : tokens)
            if (token->GetKind() == Token::kValue && !token->IsDoubleVariable()) RaiseCompileError(88);
    if (tokens.empty() || tokens.size() == 2) RaiseCompileError(8);
    if (tokens.size() == 1) {
        Token& only = *tokens.front();
        const int kind = only.GetKind();
        if (kind != Token::kConstant && kind != Token::kValue && kind != Token::kText &&
            !(kind == Token::kCall && IsLoaded(only)))
            RaiseCompileError(8);
        result += only.EmitTokenCode(dataType, target, computeBlock, firstFile, {}, {}, nullptr);
        return;
    }
    if (tokens.size() == 3 && dataType != 10) {
        Token& left = *tokens[0];
        Token& right = *tokens[2];
        CheckNotDouble(left, right, dataType);
        for (Token* operand : {&left, &right}) {
            if (IsLoaded(*operand)) continue;
            std::string side;
            result += operand->EmitOperandLoad(computeBlock, firstFile, side, dataType, {});
            result += side;
        }
        RequireOperator(*tokens[1]);
        result += tokens[1]->EmitTokenCode(dataType, target, computeBlock, firstFile, ValueRegisterOf(left),
                                           ValueRegisterOf(right), &right);
        return;
    }
    EmitRank(result, tokens, processorCode, dataType, computeBlock, firstFile, true);
    EmitRank(result, tokens, processorCode, dataType, computeBlock, firstFile, false);
    if (tokens.size() == 1) {
        Token& only = *tokens.front();
        if (only.GetKind() != Token::kConstant && only.GetKind() != Token::kValue) RaiseCompileError(8);
        if (dataType != 6 && only.IsDoubleVariable()) RaiseCompileError(88);
        result += only.EmitTokenCode(dataType, target, computeBlock, firstFile, {}, {}, nullptr);
        return;
    }
    if (dataType == 10) {
        std::string code;
        EmitStringConcatenation_tiger(code, tokens, target, processorCode, computeBlock, firstFile);
        result += code;
        return;
    }
    EmitChain(result, tokens, target, processorCode, dataType, computeBlock, firstFile);
}

std::string EmitLoadPhases_tiger(TokenList_tiger& tokens, const std::string& target, int processorCode,
                                 int& dataType, int computeBlock, int firstFile) {
    std::string code, part;
    EmitFunctionCallTokens_tiger(part, tokens, target, processorCode, dataType, computeBlock, firstFile);
    code += part;
    EmitParenthesisedGroups_tiger(part, tokens, target, processorCode, dataType, computeBlock, firstFile);
    code += part;
    EmitTokenListCode_tiger(part, tokens, target, processorCode, dataType, computeBlock, firstFile);
    return code + part;
}
