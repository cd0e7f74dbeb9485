#include "sharc/expr/folding.h"
#include "number_literals.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "compile_error.h"
#include "number_literals.h"
#include "port.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_internal.h"
#include "sharc/expr/register_pool.h"

namespace {

using Iter = CAusdruckList_adsp::iterator;

inline bool IsOp(const CAusdruckList_adsp& list, Iter it, const char* text) {
    return it != list.end() && (*it)->GetKind() == CAusdruck_adsp::kOperator && (*it)->GetName() == text;
}
bool IsKind(const CAusdruckList_adsp& list, Iter it, int kind) {
    return it != list.end() && (*it)->GetKind() == kind;
}

std::unique_ptr<CAusdruck_adsp> Make(const std::string& text, int& dataType, int processorCode) {
    return std::make_unique<CAusdruck_adsp>(text, dataType, processorCode);
}

std::unique_ptr<CAusdruck_adsp> MinusOne(int& dataType, int processorCode) {
    auto one = Make("1", dataType, processorCode);
    one->NegateConstant();
    return one;
}

bool Step1(CAusdruckList_adsp& list, bool& stop) {
    for (Iter it = list.begin(); it != list.end(); ++it) {
        if ((*it)->GetKind() != CAusdruck_adsp::kOpen) continue;
        Iter mid = std::next(it);
        if (mid == list.end()) break;
        int kind = (*mid)->GetKind();
        if (kind != CAusdruck_adsp::kConstant && kind != CAusdruck_adsp::kOperand) continue;
        Iter close = std::next(mid);
        if (close == list.end()) {
            stop = true;
            return false;
        }
        if ((*close)->GetKind() == CAusdruck_adsp::kClose) {
            list.erase(close);
            list.erase(it);
            return true;
        }
    }
    return false;
}

bool Step2(CAusdruckList_adsp& list, int& dataType) {
    Iter prev = list.end();
    for (Iter it = list.begin(); it != list.end(); prev = it, ++it) {
        Iter op = std::next(it);
        if (!IsKind(list, it, CAusdruck_adsp::kConstant) || !IsKind(list, op, CAusdruck_adsp::kOperator))
            continue;
        Iter c2 = std::next(op);
        if (!IsKind(list, c2, CAusdruck_adsp::kConstant)) continue;
        Iter next = std::next(c2);
        const CAusdruck_adsp& OP = **op;
        bool allowed = true;
        if (prev != list.end() && (*prev)->GetKind() != CAusdruck_adsp::kOpen) {
            const CAusdruck_adsp& P = **prev;
            std::string o = OP.GetName(), p = P.GetName();
            if (OP.HasLowerPrecedence(P) || (o == "*" && p == "/") || (o == "/" && (p == "*" || p == "/")) ||
                (o == "^" && p == "^"))
                allowed = false;
            else if (OP.GetPrecedence() == P.GetPrecedence() && !SameLevelAllowsFold(p, o))
                allowed = false;
        }
        if (allowed && next != list.end()) {
            int kind = (*next)->GetKind();
            if (kind != CAusdruck_adsp::kClose &&
                !(kind == CAusdruck_adsp::kOperator && !OP.HasLowerPrecedence(**next)))
                allowed = false;
        }
        if (allowed && dataType != kTypeFloat_adsp) {
            if (OP.IsConstantDivisor() ||
                (prev != list.end() && (*prev)->GetKind() == CAusdruck_adsp::kOperator &&
                 (*prev)->IsConstantDivisor()))
                allowed = false;
        }
        if (!allowed) continue;
        auto folded = OP.FoldConstants(**it, **c2, dataType);
        list.insert(it, std::move(folded));
        list.erase(it, next);
        return true;
    }
    return false;
}

// The first token of the operand that ends at `last`: the token itself,
// or the "(" of the group it closes; end() when the group does not open.
Iter OperandStart(CAusdruckList_adsp& list, Iter last) {
    if ((*last)->GetKind() != CAusdruck_adsp::kClose) return last;
    int depth = 0;
    for (Iter it = last;; --it) {
        const int kind = (*it)->GetKind();
        if (kind == CAusdruck_adsp::kClose) ++depth;
        if (kind == CAusdruck_adsp::kOpen && --depth == 0) return it;
        if (it == list.begin()) return list.end();
    }
}

// A small exponent that multiplies out: 2 to 5, else 0.
int SmallExponent(const CAusdruckList_adsp& list, Iter e) {
    if (!IsKind(list, e, CAusdruck_adsp::kConstant)) return 0;
    const std::string exponent = (*e)->GetName();
    if (exponent != "02" && exponent != "03" && exponent != "04" && exponent != "05") return 0;
    return exponent[1] - '0';
}

// Returns false when nothing more is to be expanded.
bool Step3(CAusdruckList_adsp& list, int firstCall) {
    Iter prev = list.end();
    for (Iter it = list.begin(); it != list.end(); prev = it, ++it) {
        if (!IsOp(list, it, "^") || prev == list.end() || (*prev)->GetKind() == CAusdruck_adsp::kClose)
            continue;
        Iter e = std::next(it);
        int n = SmallExponent(list, e);
        if (n == 0) continue;
        bool slash = prev != list.begin() && IsOp(list, std::prev(prev), "/");
        if (slash && firstCall == 0) return false;
        int processorCode = (*prev)->GetProcessorCode();
        int dummy = 3;
        Iter base = prev;
        Iter after = std::next(e);
        // "^" binds to the left. In Y ^ X ^ 2 the base is Y ^ X: the chain
        // before it becomes a group, whose value is squared once it has one.
        if (base != list.begin() && IsOp(list, std::prev(base), "^")) {
            if (firstCall == 0) continue;
            Iter start = base;
            while (start != list.begin() && IsOp(list, std::prev(start), "^") &&
                   std::prev(start) != list.begin()) {
                const Iter operand = OperandStart(list, std::prev(std::prev(start)));
                if (operand == list.end()) break;
                start = operand;
            }
            list.insert(start, Make("(", dummy, processorCode));
            list.insert(it, Make(")", dummy, processorCode));
            return true;
        }
        // X ^ 3 ^ 2 raises the whole product: a group of its own, or, once
        // the groups have their values, the product of all the exponents.
        const bool powerAfter = IsOp(list, after, "^");
        if (powerAfter && firstCall == 0) {
            while (IsOp(list, after, "^")) {
                const int more = SmallExponent(list, std::next(after));
                if (more == 0 || n * more > 32) break;
                n *= more;
                after = std::next(after, 2);
            }
            if (IsOp(list, after, "^")) continue;
        }
        std::vector<std::unique_ptr<CAusdruck_adsp>> copies;
        for (int i = 1; i < n; ++i)
            copies.push_back(std::make_unique<CAusdruck_adsp>(**base));
        // A register that the base holds is released once, by the last
        // copy: the product of B and its copy may not lose it on the way.
        (*base)->DetachRegister();
        for (int i = 0; i + 1 < static_cast<int>(copies.size()); ++i)
            copies[i]->DetachRegister();
        list.erase(it, after);
        Iter insertAt = std::next(base);
        for (auto& copy : copies) {
            list.insert(insertAt, Make("*", dummy, processorCode));
            list.insert(insertAt, std::move(copy));
        }
        if (slash || (powerAfter && firstCall != 0)) {
            list.insert(base, Make("(", dummy, processorCode));
            list.insert(insertAt, Make(")", dummy, processorCode));
        }
        return true;
    }
    return false;
}

bool Step4(CAusdruckList_adsp& list, int& dataType) {
    for (Iter it = list.begin(); it != list.end(); ++it) {
        if (!IsOp(list, it, "/") || (*it)->IsConstantDivisor()) continue;
        Iter c = std::next(it);
        if (!IsKind(list, c, CAusdruck_adsp::kConstant)) continue;
        Iter next = std::next(c);
        if (next != list.end() && (*next)->GetKind() != CAusdruck_adsp::kClose &&
            !((*next)->GetKind() == CAusdruck_adsp::kOperator && !(*it)->HasLowerPrecedence(**next)))
            continue;
        int processorCode = (*it)->GetProcessorCode();
        std::string text = (*c)->GetName();
        std::unique_ptr<CAusdruck_adsp> times, constant;
        if (dataType == kTypeFloat_adsp) {
            double value = text.find('.') != std::string::npos
                               ? port::StrToDouble(text)
                               : static_cast<double>(ParseNumberLiteral(text + "H"));
            if (value == 0) RaiseCompileError(99);
            double r = 1.0 / value;
            times = Make("*", dataType, processorCode);
            times->MarkFloatReciprocal();
            constant = Make(port::FormatGcvt(std::fabs(r), 50), dataType, processorCode);
            if (r < 0) constant->NegateConstant();
        } else if (dataType == kTypeInteger_adsp) {
            // The exact sequence needs MR; one the program holds keeps the run-time division.
            if (!IsMRFree_adsp()) continue;
            const auto divisor = static_cast<int32_t>(static_cast<uint32_t>(ParseNumberLiteral(text + "H")));
            if (divisor == 0) RaiseCompileError(99);
            times = Make("/", dataType, processorCode);
            times->MarkConstantDivisor(divisor);
            constant = Make(port::HexZero(PlanConstantDivision_adsp(divisor).multiplier) + "H", dataType,
                            processorCode);
        } else {
            continue;
        }
        list.insert(it, std::move(times));
        list.insert(it, std::move(constant));
        list.erase(it, next);
        return true;
    }
    return false;
}

} // namespace

void FoldLeadingMinus_adsp(CAusdruckList_adsp& tokens, int processorCode, int& dataType) {
    Iter it = tokens.begin();
    while (it != tokens.end() && (*it)->GetKind() == CAusdruck_adsp::kOpen)
        ++it;
    if (it == tokens.end() || (*it)->GetKind() != CAusdruck_adsp::kOperator || std::next(it) == tokens.end())
        return;
    if ((*it)->GetName() != "-") RaiseCompileError(8);
    Iter next = std::next(it);
    if ((*next)->GetKind() == CAusdruck_adsp::kConstant) {
        (*next)->NegateConstant();
        tokens.erase(it);
        return;
    }
    tokens.erase(it);
    tokens.push_front(Make("*", dataType, processorCode));
    tokens.push_front(MinusOne(dataType, processorCode));
}

namespace {

// Whether the term that constant c begins, up to the next operator of the
// level of + and -, keeps its value negated when c is: (-c) * x is -(c * x)
// in 32 bits, but a quotient of the least integer is no negated quotient,
// so a division may not follow c itself when c is the least integer, nor a
// product, which may have become it.
bool NegationCrossesTerm(const CAusdruckList_adsp& list, Iter c, int dataType) {
    if (dataType != kTypeInteger_adsp && dataType != kTypeShort_adsp) return true;
    bool product = false, divided = false;
    int depth = 0;
    for (Iter it = std::next(c); it != list.end(); ++it) {
        const int kind = (*it)->GetKind();
        if (kind == CAusdruck_adsp::kOpen) ++depth;
        if (kind == CAusdruck_adsp::kClose && depth-- == 0) break;
        if (kind != CAusdruck_adsp::kOperator || depth > 0) continue;
        const std::string op = (*it)->GetName();
        if (op == "*") {
            product = true;
        } else if (op == "/") {
            if (product || (!divided && ParseNumberLiteral((*c)->GetName() + "H") == INT32_MIN)) return false;
            divided = true;
        } else if (op != "^") {
            break;
        }
    }
    return true;
}

} // namespace

void FoldMinusConstant_adsp(CAusdruckList_adsp& tokens, int processorCode, int& dataType) {
    for (Iter it = tokens.begin(); it != tokens.end() && std::next(it) != tokens.end(); ++it) {
        if (!IsOp(tokens, it, "-")) continue;
        Iter c = std::next(it);
        if ((*c)->GetKind() != CAusdruck_adsp::kConstant || IsOp(tokens, std::next(c), "^")) continue;
        if (!NegationCrossesTerm(tokens, c, dataType)) continue;
        (*c)->NegateConstant();
        *it = Make("+", dataType, processorCode);
    }
}

void FoldConstantTokens_adsp(CAusdruckList_adsp& tokens, int processorCode, int& dataType, int firstCall) {
    for (;;) {
        bool stop = false;
        if (Step1(tokens, stop)) continue;
        if (stop) return;
        if (Step2(tokens, dataType)) continue;
        break;
    }
    while (Step3(tokens, firstCall)) {
    }
    while (Step4(tokens, dataType)) {
    }
}
