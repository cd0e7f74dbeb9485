// The emit and stack-depth passes over an expression's token list, and the
// expression driver.
#include "mibo/emit/emit_state.h"
#include "mibo/expr/expression.h"
#include "mibo/expr/token.h"

#include "compile_error.h"

#include <algorithm>

namespace {

using Token = CAusdruck_mibo;
using Diff = std::ptrdiff_t;

bool IsOperatorText(const Token& t, const char* a, const char* b = nullptr) {
    return t.GetKind() == Token::kOperator && (t.m_Text == a || (b && t.m_Text == b));
}

void Nop(const char* mode) {
    Emit_mibo("NOP", "", mode);
}

// The leading-minus rewrite both operator passes start with.
// A list of one token must hold something that has a value.
void CheckLoneOperand(const Token& token) {
    const int k = token.GetKind();
    if (k != Token::kConstant && k != Token::kValue && k != Token::kText && k != Token::kCall)
        RaiseCompileError(8);
}

void LeadingMinus(TokenList_mibo& list, int processorCode) {
    if (list.size() < 2 || list[0]->GetKind() != Token::kOperator) return;
    if (list[0]->m_Text != "-") RaiseCompileError(8);
    list.erase(list.begin());
    if (list[0]->GetKind() == Token::kConstant) {
        list[0]->NegateConstant();
        return;
    }
    int type = 3;
    auto one = std::make_unique<Token>("1", type, processorCode);
    one->NegateConstant();
    list.insert(list.begin(), std::make_unique<Token>("*", type, processorCode));
    list.insert(list.begin(), std::move(one));
}

// The innermost group that closes first: [open, close], or false when none.
bool FindGroup(TokenList_mibo& list, int dataType, size_t& open, size_t& close) {
    bool seen = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const int k = list[i]->GetKind();
        if (k == Token::kOpen) {
            if (dataType == 10) RaiseCompileError(96);
            seen = true;
            open = i;
        } else if (k == Token::kClose) {
            if (!seen) RaiseCompileError(8);
            if (open + 1 == i) RaiseCompileError(8);
            close = i;
            return true;
        }
    }
    if (seen) RaiseCompileError(11);
    return false;
}

// The stand-in of a result while depths are counted: no temporary is taken.
std::unique_ptr<Token> Placeholder(int processorCode) {
    auto token = std::make_unique<Token>();
    token->m_Kind = Token::kValue;
    token->m_ProcessorCode = processorCode;
    token->m_HeldInTemporary = 1;
    return token;
}

// Takes the group out and puts a temporary in its place.
TokenList_mibo TakeGroup(TokenList_mibo& list, size_t open, size_t close, int processorCode, int dataType,
                         Token*& temporary, bool named = true) {
    TokenList_mibo group;
    for (size_t i = open + 1; i < close; ++i)
        group.push_back(std::move(list[i]));
    list.erase(list.begin() + static_cast<Diff>(open + 1), list.begin() + static_cast<Diff>(close + 1));
    list[open] = named ? Token::ConstructFromResult(dataType, processorCode) : Placeholder(processorCode);
    temporary = list[open].get();
    return group;
}

void CheckTriple(const TokenList_mibo& list) {
    if (list[1]->GetKind() != Token::kOperator) RaiseCompileError(8);
}

// The first "^" (or "*"/"/") at `i`, with operands on both sides.
size_t FindReduction(const TokenList_mibo& list, bool power) {
    for (size_t i = 0; i < list.size(); ++i) {
        const bool hit = power ? IsOperatorText(*list[i], "^") : IsOperatorText(*list[i], "*", "/");
        if (!hit) continue;
        if (i + 1 >= list.size() || i == 0) RaiseCompileError(8);
        return i;
    }
    return list.size();
}

void ReplaceByResult(TokenList_mibo& list, size_t i, std::unique_ptr<Token> result) {
    list.erase(list.begin() + static_cast<Diff>(i), list.begin() + static_cast<Diff>(i + 2));
    list[i - 1] = std::move(result);
}

void CheckSingle(const Token& t) {
    const int k = t.GetKind();
    if (k != Token::kConstant && k != Token::kValue) RaiseCompileError(8);
}

// Where an operand is loaded: its list position and the registers left free
// there, counted from an empty stack at the head of the list.
struct Slot {
    size_t index;
    int free;
};

// A value whose own code needs more registers than are free where it is
// loaded is computed at the head of the list, while nothing is held, and
// parked in a temporary.
bool MustPark(Token& t, int freeRegisters, int dataType) {
    if ((t.GetKind() != Token::kValue && t.GetKind() != Token::kCall) || t.m_HeldInTemporary) return false;
    const StackNeed_mibo need = t.TokenStackNeed(dataType);
    return need.count > freeRegisters || need.peak > freeRegisters;
}

void ParkIfDeep(TokenList_mibo& list, const Slot& slot, int dataType) {
    Token& t = *list[slot.index];
    if (!MustPark(t, slot.free, dataType)) return;
    t.EmitLoad(dataType);
    auto parked = std::make_unique<Token>();
    parked->m_Kind = Token::kValue;
    parked->m_ProcessorCode = t.m_ProcessorCode;
    parked->m_Text = SaveStackTopToTemp_mibo(dataType);
    parked->m_HeldInTemporary = 1;
    list[slot.index] = std::move(parked);
}

// A op B at `op`: B is loaded (or immediate) before A.
std::vector<Slot> OperandSlots(const TokenList_mibo& list, size_t op) {
    const bool immediate = list[op + 1]->GetKind() == Token::kConstant &&
                           !IsOperatorText(*list[op], "*", "/") && !IsOperatorText(*list[op], "^");
    if (immediate) return {{op - 1, 4}};
    return {{op + 1, 4}, {op - 1, 3}};
}

// The chain V1 O1 V2 O2 V3 ...: V3, V2 (unless it is kept aside as an
// immediate) and V1; then each pair above the partial result and V3, or a
// last operand above the partial result alone.
std::vector<Slot> ChainSlots(const TokenList_mibo& list) {
    const bool aside = list[2]->GetKind() == Token::kConstant;
    std::vector<Slot> slots = {{4, 4}};
    if (!aside) slots.push_back({2, 3});
    slots.push_back({0, aside ? 3 : 2});
    for (size_t k = 5; k + 1 < list.size(); k += 4) {
        if (k + 2 == list.size()) {
            slots.push_back({k + 1, 3});
            break;
        }
        if (k + 3 < list.size()) slots.push_back({k + 3, 2});
        slots.push_back({k + 1, 1});
    }
    return slots;
}

void ParkSlots(TokenList_mibo& list, const std::vector<Slot>& slots, int dataType) {
    for (const Slot& slot : slots)
        ParkIfDeep(list, slot, dataType);
}

// The fullest the stack gets while the slots' operands are parked and loaded.
int SlotsPeak(const TokenList_mibo& list, const std::vector<Slot>& slots, int dataType) {
    int peak = 0;
    for (const Slot& slot : slots) {
        Token& t = *list[slot.index];
        int load = t.TokenStackNeed(dataType).peak;
        if (MustPark(t, slot.free, dataType)) {
            peak = std::max(peak, ParkedPeak_mibo(load));
            load = 1;
        }
        peak = std::max(peak, 4 - slot.free + load);
    }
    return peak;
}

// A power's sequence fills the stack.
int OperatorPeak(const TokenList_mibo& list, size_t op, int dataType) {
    const int peak = SlotsPeak(list, OperandSlots(list, op), dataType);
    return IsOperatorText(*list[op], "^") ? std::max(peak, 4) : peak;
}

} // namespace

void EmitCallTokens_mibo(TokenList_mibo& list, int, int& dataType) {
    const int ahead = list.size() == 1 ? 0 : 1;
    for (const auto& t : list)
        if (t->GetKind() == Token::kCall) t->EmitFunctionCall(dataType, ahead);
}

void EmitParenthesisGroups_mibo(TokenList_mibo& list, int processorCode, int& dataType) {
    size_t open = 0, close = 0;
    while (FindGroup(list, dataType, open, close)) {
        Token* temporary = nullptr;
        TokenList_mibo group = TakeGroup(list, open, close, processorCode, dataType, temporary);
        if (dataType != 10) FoldConstantTokens_mibo(group, processorCode, dataType, 0);
        EmitOperatorTokens_mibo(group, processorCode, dataType);
        temporary->EmitStackOperand(dataType, 1);
    }
}

void EmitOperatorTokens_mibo(TokenList_mibo& list, int processorCode, int& dataType) {
    LeadingMinus(list, processorCode);
    const size_t n = list.size();
    if (n == 0 || n == 2) RaiseCompileError(8);
    if (n == 1) {
        CheckLoneOperand(*list[0]);
        list[0]->EmitOperator(dataType, nullptr, nullptr);
        return;
    }
    if (n == 3 && dataType != 10) {
        CheckTriple(list);
        ParkSlots(list, OperandSlots(list, 1), dataType);
        list[1]->EmitOperator(dataType, list[2].get(), list[0].get());
        return;
    }
    for (const bool power : {true, false}) {
        for (size_t i; (i = FindReduction(list, power)) < list.size();) {
            ParkSlots(list, OperandSlots(list, i), dataType);
            auto result = Token::ConstructFromResult(dataType, processorCode);
            list[i]->EmitOperator(dataType, list[i + 1].get(), list[i - 1].get());
            result->EmitStackOperand(dataType, 1);
            ReplaceByResult(list, i, std::move(result));
        }
    }
    const size_t m = list.size();
    if (m == 1) {
        CheckSingle(*list[0]);
        list[0]->EmitLoad(dataType);
        return;
    }
    if (dataType == 10) RaiseCompileError(1);
    if (m == 3) {
        CheckTriple(list);
        ParkSlots(list, OperandSlots(list, 1), dataType);
        list[1]->EmitOperator(dataType, list[2].get(), list[0].get());
        return;
    }
    if (m < 5) RaiseCompileError(1);
    // The chain V1 O1 V2 O2 V3 ...: never more than four values on the stack.
    auto at = [&](size_t k) -> Token& {
        if (k >= list.size()) RaiseCompileError(8);
        return *list[k];
    };
    at(4);
    ParkSlots(list, ChainSlots(list), dataType);
    at(4).EmitLoad(dataType);
    const bool aside = at(2).GetKind() == Token::kConstant;
    if (!aside) at(2).EmitLoad(dataType);
    at(0).EmitLoad(dataType);
    at(1).EmitOperator(dataType, aside ? &at(2) : nullptr, nullptr);
    Token* pending = &at(3);
    for (size_t k = 5;; k += 4) {
        if (k == list.size()) {
            pending->EmitOperator(dataType, nullptr, nullptr);
            return;
        }
        Token& op = at(k);
        Token& value = at(k + 1);
        if (k + 2 == list.size()) {
            pending->EmitOperator(dataType, nullptr, nullptr);
            value.EmitLoad(dataType);
            Nop("REV");
            op.EmitOperator(dataType, nullptr, nullptr);
            return;
        }
        Token& nextOp = at(k + 2);
        at(k + 3).EmitLoad(dataType);
        value.EmitLoad(dataType);
        Nop("UP2");
        pending->EmitOperator(dataType, nullptr, nullptr);
        op.EmitOperator(dataType, nullptr, nullptr);
        pending = &nextOp;
    }
}

StackNeed_mibo CallTokensStackDepth_mibo(TokenList_mibo& list, int, int& dataType) {
    if (list.size() == 1 && list[0]->GetKind() == Token::kCall) return list[0]->CallStackNeed(dataType, 0);
    StackNeed_mibo need;
    for (const auto& t : list) {
        if (t->GetKind() != Token::kCall) continue;
        const StackNeed_mibo call = t->CallStackNeed(dataType, 1);
        need.count += call.count;
        need.peak = std::max(need.peak, call.peak);
    }
    return need;
}

StackNeed_mibo ParenthesesStackDepth_mibo(TokenList_mibo& list, int processorCode, int& dataType) {
    StackNeed_mibo need;
    size_t open = 0, close = 0;
    while (FindGroup(list, dataType, open, close)) {
        Token* temporary = nullptr;
        TokenList_mibo group = TakeGroup(list, open, close, processorCode, dataType, temporary, false);
        if (dataType != 10) FoldConstantTokens_mibo(group, processorCode, dataType, 0);
        const StackNeed_mibo inner = OperatorTokensStackDepth_mibo(group, processorCode, dataType);
        need.count += inner.count;
        need.peak = std::max(need.peak, ParkedPeak_mibo(inner.peak));
    }
    return need;
}

StackNeed_mibo OperatorTokensStackDepth_mibo(TokenList_mibo& list, int processorCode, int& dataType) {
    LeadingMinus(list, processorCode);
    const size_t n = list.size();
    if (n == 0 || n == 2) RaiseCompileError(8);
    if (n == 1) {
        CheckLoneOperand(*list[0]);
        // A lone call was generated by the call pass.
        const int count = list[0]->OperatorStackDepth(dataType, nullptr, nullptr);
        return {count, list[0]->GetKind() == Token::kCall ? 0 : list[0]->TokenStackNeed(dataType).peak};
    }
    if (n == 3 && dataType != 10) {
        CheckTriple(list);
        return {list[1]->OperatorStackDepth(dataType, list[2].get(), list[0].get()),
                OperatorPeak(list, 1, dataType)};
    }
    StackNeed_mibo need;
    for (const bool power : {true, false}) {
        for (size_t i; (i = FindReduction(list, power)) < list.size();) {
            need.count += list[i]->OperatorStackDepth(dataType, list[i + 1].get(), list[i - 1].get());
            need.peak = std::max(need.peak, ParkedPeak_mibo(OperatorPeak(list, i, dataType)));
            ReplaceByResult(list, i, Placeholder(processorCode));
        }
    }
    const size_t m = list.size();
    if (m == 1) {
        CheckSingle(*list[0]);
        const StackNeed_mibo single = list[0]->TokenStackNeed(dataType);
        return {need.count + single.count, std::max(need.peak, single.peak)};
    }
    if (dataType == 10) RaiseCompileError(1);
    if (m == 3) {
        CheckTriple(list);
        return {need.count + list[1]->OperatorStackDepth(dataType, list[2].get(), list[0].get()),
                std::max(need.peak, OperatorPeak(list, 1, dataType))};
    }
    if (m >= 5) return {5, std::max(need.peak, SlotsPeak(list, ChainSlots(list), dataType))};
    RaiseCompileError(1);
}

StackNeed_mibo TokenListStackNeed_mibo(TokenList_mibo& list, int processorCode, int& dataType) {
    const StackNeed_mibo calls = CallTokensStackDepth_mibo(list, processorCode, dataType);
    const StackNeed_mibo groups = ParenthesesStackDepth_mibo(list, processorCode, dataType);
    const StackNeed_mibo rest = OperatorTokensStackDepth_mibo(list, processorCode, dataType);
    return {calls.count + groups.count + rest.count, std::max({calls.peak, groups.peak, rest.peak})};
}

void CompileIntegerExpression_mibo(std::string text, int processorCode) {
    TokenList_mibo list;
    int type = 3;
    TokenizeExpression_mibo(list, text, processorCode, type);
    EmitCallTokens_mibo(list, processorCode, type);
    EmitParenthesisGroups_mibo(list, processorCode, type);
    EmitOperatorTokens_mibo(list, processorCode, type);
    if (type != 3) RaiseCompileError(1);
}

StackNeed_mibo ExpressionStackNeed_mibo(std::string text, int processorCode) {
    TokenList_mibo list;
    int type = 3;
    TokenizeExpression_mibo(list, text, processorCode, type);
    const StackNeed_mibo need = TokenListStackNeed_mibo(list, processorCode, type);
    if (type != 3) RaiseCompileError(1);
    return need;
}

int ExpressionStackDepth_mibo(std::string text, int processorCode) {
    return ExpressionStackNeed_mibo(std::move(text), processorCode).count;
}

int ExpressionDataType_mibo(std::string text, int processorCode) {
    TokenList_mibo list;
    int type = 3;
    TokenizeExpression_mibo(list, text, processorCode, type);
    return type;
}
