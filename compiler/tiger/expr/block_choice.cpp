// Block and file choice of an expression and the first load step.
#include "tiger/expr/block_choice.h"

#include "tiger/expr/data_types.h"
#include "tiger/expr/emit_helpers.h"
#include "tiger/stmt/generator.h"

#include "compile_error.h"

namespace {

using Token = CAusdruck_tiger;

// The built-ins an integer ALU can compute; library functions cannot.
bool SupportsIalu(const Cftocken_tiger* function) {
    return function && !function->m_LibraryFlag && function->SupportsIalu();
}

std::string CacheKey(const Token& token) {
    return token.GetKind() == Token::kConstant ? "@KONST@" + token.GetText() : token.GetText();
}

// The answers of the open BlockChoiceScope_tiger (few: one or two lists).
struct Answer {
    const CRegisterBelegung_tiger* allocator;
    std::string key;
    int type, flags;
};
std::vector<Answer> g_Answers;
int g_OpenScopes = 0;

int CachedFlags(CRegisterBelegung_tiger& a, const std::string& key, int type) {
    if (g_OpenScopes == 0) return a.FindCachedVariable(key, type);
    for (const Answer& known : g_Answers)
        if (known.allocator == &a && known.type == type && known.key == key) return known.flags;
    const int flags = a.FindCachedVariable(key, type);
    g_Answers.push_back({&a, key, type, flags});
    return flags;
}

// Free places of a file: pairs for the pair types, else registers, none
// while fewer than four pairs are free.
int FreePlaces(int computeBlock, int firstFile, bool pairs) {
    auto& a = LiveAllocator_tiger();
    if (pairs) return a.CountFreePairs(computeBlock, firstFile);
    return a.CountFreePairs(computeBlock, firstFile) < 4 ? 0 : a.CountFreeRegisters(computeBlock, firstFile);
}

// A value read at a moment: a built-in with the state flag or a FIFO element.
bool DependsOnMoment(const Token& token) {
    if (token.GetKind() == Token::kCall) return token.GetFunction() && token.GetFunction()->m_VolatileFlag;
    return token.GetKind() == Token::kValue && !token.HoldsRegister() && !token.m_IsTemporary &&
           token.GetSymbolKind() == 3;
}

std::string LoadOperand(Token& token, int computeBlock, int firstFile, int dataType,
                        const std::string& target) {
    std::string side;
    std::string code = token.EmitOperandLoad(computeBlock, firstFile, side, dataType, target);
    code += side;
    return code;
}

} // namespace

BlockChoiceScope_tiger::BlockChoiceScope_tiger() {
    if (g_OpenScopes++ == 0) g_Answers.clear();
}

BlockChoiceScope_tiger::~BlockChoiceScope_tiger() {
    if (--g_OpenScopes == 0) g_Answers.clear();
}

int ChooseExpressionBlock_tiger(TokenList_tiger& tokens, int, int type) {
    if (type == 10) return 4;
    if (type == 5 || type == 6 || type == 7) return 8;
    if (tokens.empty()) RaiseCompileError(8);
    auto& a = LiveAllocator_tiger();
    int computeHits = 0, ialuHits = 0;
    const auto count = [&](int flags) {
        if (flags & 0x30) ++computeHits;
        if (flags & 0x300) ++ialuHits;
    };
    for (const auto& token : tokens) {
        switch (token->GetKind()) {
        case Token::kValue:
            // An INTEGER widened into an INT64 takes its sign from a shifter:
            // the compute block, whichever file caches the value.
            if (token->GetDataType() != 3 || type == 8) return 8;
            count(CachedFlags(a, token->GetText(), 3));
            break;
        case Token::kOperator:
            if (token->GetText() == "/" || token->GetText() == "*") return 8;
            break;
        case Token::kConstant:
            count(CachedFlags(a, CacheKey(*token), type));
            break;
        case Token::kCall:
            if (!SupportsIalu(token->GetFunction()) || type == 8) return 8;
            break;
        default:
            break;
        }
    }
    if (computeHits > ialuHits) return 2;
    return computeHits == ialuHits ? 0 : 4;
}

int ChooseRegisterFile_tiger(TokenList_tiger& tokens, int, int computeBlock, int type) {
    if (tokens.empty()) RaiseCompileError(8);
    auto& a = LiveAllocator_tiger();
    const int firstFlag = computeBlock ? 0x10 : 0x100, secondFlag = computeBlock ? 0x20 : 0x200;
    int first = 0, second = 0;
    for (const auto& token : tokens) {
        if (token->GetKind() != Token::kConstant && token->GetKind() != Token::kValue) continue;
        const int flags = CachedFlags(a, CacheKey(*token), type);
        if (flags & firstFlag) ++first;
        if (flags & secondFlag) ++second;
    }
    if (first != second) return first > second ? 1 : 0;
    return PickRegisterFile_tiger(computeBlock);
}

std::string PreloadOperands_tiger(TokenList_tiger& tokens, const std::string& target, int, int& dataType,
                                  int computeBlock, int firstFile) {
    if (dataType == 10) return {};
    std::string code;
    if (tokens.size() > 1) {
        if (FreePlaces(computeBlock, firstFile, IsPairType(dataType)) < 4) return {};
        bool momentary = false;
        for (const auto& token : tokens)
            if (DependsOnMoment(*token)) momentary = true;
        // Calls whose value depends on the moment come first, in list order.
        if (momentary)
            for (const auto& token : tokens)
                if (token->GetKind() == Token::kCall) {
                    code += LoadOperand(*token, computeBlock, firstFile, dataType, {});
                    code += token->EmitFunctionCall(computeBlock, firstFile, dataType, {});
                }
    }
    for (const auto& token : tokens) {
        // A DOUBLE in another type's expression is refused by the load phase.
        if (dataType != 6 && token->IsDoubleVariable()) continue;
        const bool call = token->GetKind() == Token::kCall;
        const bool valueToken = token->GetKind() == Token::kConstant || token->GetKind() == Token::kValue;
        if (tokens.size() > 1 || call) {
            // Operators and parentheses load nothing.
            if (!call && !valueToken) continue;
            const bool pairs = IsPairType(dataType) || (valueToken && IsPairType(token->GetDataType()));
            const int free = FreePlaces(computeBlock, firstFile, pairs);
            if (free > (call ? 5 : 4)) code += LoadOperand(*token, computeBlock, firstFile, dataType, {});
        } else {
            code += LoadOperand(*token, computeBlock, firstFile, dataType, target);
        }
    }
    return code;
}

std::string MoveTokensToRegisterFile_tiger(TokenList_tiger& tokens, int computeBlock, int invertedFile, int,
                                           int type) {
    if (tokens.empty()) RaiseCompileError(8);
    const int file = invertedFile ? 0 : 1;
    std::string code;
    for (const auto& token : tokens) {
        if (token->HoldsRegister()) {
            code += token->MoveToRegisterFile(computeBlock, file);
        } else if (token->GetKind() == Token::kCall) {
            if (!token->m_HasValueRegister) RaiseCompileError(1);
            const std::string moved = AllocateRegister_tiger(computeBlock, file, type);
            code += moved + " = " + token->m_ValueRegister + ";;\n";
            token->ReleaseRegisters();
            token->m_HasValueRegister = 1;
            token->m_ValueRegister = moved;
        } else {
            token->ReleaseRegisters();
        }
    }
    return code;
}

bool GetConstantOperandText_tiger(const TokenList_tiger& tokens, std::string& key) {
    if (tokens.size() != 1) return false;
    const Token& token = *tokens.front();
    if (token.GetKind() != Token::kValue && token.GetKind() != Token::kConstant) return false;
    key = CacheKey(token);
    return true;
}

int GetSingleOperandType_tiger(const TokenList_tiger& tokens, int type) {
    if (tokens.size() != 1) return 0;
    const Token& token = *tokens.front();
    if (token.GetKind() == Token::kValue) return token.GetDataType();
    return token.GetKind() == Token::kConstant ? type : 0;
}
