// Operator code: one compute instruction per operator, the division by a
// constant as a reciprocal multiplication with its correction, and powers
// as calls of the run-time routines.
#include "tiger/expr/emit_helpers.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/operator_code.h"

#include "compile_error.h"
#include "number_literals.h"

#include <cstdlib>
#include <vector>

namespace {

std::string Plain(const std::string& d, const std::string& l, const char* op, const std::string& r) {
    std::string code;
    code.reserve(d.size() + l.size() + r.size() + 12);
    code.append(d).append("=").append(l).append(op).append(r).append(";;\n");
    return code;
}

// A logical operator on INT64 pairs, one word at a time; each line reads
// its operands' words before it writes its own.
std::string WordwisePair(const std::string& d, const std::string& left, const std::string& right,
                         const char* op) {
    std::string dl, dh, ll, lh, rl, rh;
    SplitRegisterPair(d, &dl, &dh);
    SplitRegisterPair(left, &ll, &lh);
    SplitRegisterPair(right, &rl, &rh);
    return Plain(dl, StripRegisterPrefix(ll), op, StripRegisterPrefix(rl)) +
           Plain(dh, StripRegisterPrefix(lh), op, StripRegisterPrefix(rh));
}

// x / c as q0 = FIX(x * 1/c), stepped once toward or away from zero where
// |q0 * c| and |q0 * c| + |c| show it is off by one.
std::string EmitMarkedMultiplication(const std::string& d, std::string left, std::string right, int compute,
                                     int firstFile, CAusdruck_tiger* rightToken) {
    if (!rightToken) RaiseCompileError(1);
    auto& a = LiveAllocator_tiger();
    std::string code, restore, product, copy;
    bool pickedRight = false, spilled = false;
    if (a.CountFreePairs(compute, firstFile) >= 1) {
        product = AllocateRegister_tiger(compute, firstFile, 7);
    } else {
        std::vector<std::string> borrowed;
        if (right.empty()) {
            const std::string outside[] = {d, left};
            right = a.PickRegisterOutside(outside, 2, compute, firstFile, 7);
            a.ClaimRegister(right);
            borrowed.push_back(right);
            pickedRight = true;
        }
        const std::string outside[] = {right, d, left};
        product = a.PickRegisterOutside(outside, 3, compute, firstFile, 7);
        a.ClaimRegister(product);
        borrowed.push_back(product);
        std::string save;
        a.SpillRegistersToStack(borrowed.data(), static_cast<int>(borrowed.size()), &save, &restore);
        code += save;
        spilled = true;
        if (pickedRight) {
            std::string side;
            code += rightToken->EmitOperandLoad(compute, firstFile, side, 3, right);
            code += side;
        }
    }
    if (left == d) {
        copy = AllocateRegister_tiger(compute, firstFile, 3);
        code += copy + " = " + left + ";;\n";
        left = copy;
    }
    const std::string p = StripRegisterPrefix(product), q = StripRegisterPrefix(right);
    code += product + " = FLOAT " + left + ";;\n" + product + "=" + p + "*" + q + ";;\n";
    std::string rl, rh, pl, ph;
    SplitRegisterPair(right, &rl, &rh);
    SplitRegisterPair(product, &pl, &ph);
    a.ForgetRegisterValue(right);
    a.ForgetRegisterValue(product);
    const std::string srl = StripRegisterPrefix(rl), srh = StripRegisterPrefix(rh),
                      spl = StripRegisterPrefix(pl), sph = StripRegisterPrefix(ph),
                      sd = StripRegisterPrefix(d), sl = StripRegisterPrefix(left);
    const std::string c = rightToken->GetMarkText();
    const std::string v = HexConstant_tiger(std::llabs(static_cast<long long>(ParseNumberLiteral(c + "H"))));
    const std::string b = firstFile ? "X" : "Y";
    code += rh + " = " + c + " ;;\n";
    code += "IF " + b + "MLT; do," + rl + " = -1;" + d + " = FIX " + p + "(T);;\n";
    code += "IF N" + b + "MLT; do," + rl + " = 1;" + pl + " = " + sd + " * " + srh + "(I);;\n";
    code += pl + " = ABS " + spl + " ;;\n";
    code += rh + " = ABS " + sl + " ;;\n";
    // |x| and |q0 * c| compare unsigned: ABS of -2^31 is 2^31.
    code += b + "COMP( " + srh + " , " + spl + ")(U);" + ph + " = " + v + " ;;\n";
    code += "IF " + b + "ALT; do, " + d + " = " + sd + " - " + srl + ";;\n";
    code += pl + " = " + spl + " + " + sph + " ;nop;;\n";
    code += b + "COMP( " + spl + " , " + srh + ")(U);;\n";
    code += "IF " + b + "ALE; do, " + d + " = " + sd + " + " + srl + ";;\n";
    if (spilled) code += restore;
    if (pickedRight) a.ReleaseRegister(right);
    if (!copy.empty()) a.ReleaseRegister(copy);
    a.ReleaseRegister(product);
    return code;
}

// The argument moves of a power call: base into `first`, exponent into
// `second` (written without the float letter).
std::string MovePowerArguments(const std::string& left, const std::string& right, const std::string& first,
                               const std::string& second, const std::string& scratch, int type) {
    auto& a = LiveAllocator_tiger();
    const std::string firstPlain = StripSizePrefix(first), secondPlain = StripSizePrefix(second);
    std::string code;
    const auto move = [&](const std::string& to, const std::string& from) {
        code += to + " = " + from + ";;\n";
        a.ForgetRegisterValue(to);
    };
    if (left == second && right == first) {
        // Crosswise: swapped through a register of its own.
        const std::string t = scratch.empty() ? AllocateRegister_tiger(1, 1, type) : scratch;
        move(t, left);
        move(left, right);
        move(right, t);
        if (scratch.empty()) a.ReleaseRegister(t);
        return code;
    }
    if (right == first) {
        move(secondPlain, right);
        if (left != first) move(firstPlain, left);
        return code;
    }
    if (left != first) move(firstPlain, left);
    if (right != second) move(secondPlain, right);
    return code;
}

std::string EmitPowerCall(const std::string& d, const std::string& left, const std::string& right,
                          int integer) {
    auto& a = LiveAllocator_tiger();
    std::string code;
    const bool pushed = a.IsCjmpReserved();
    a.ReserveCjmp();
    if (pushed) code += EmitPush_tiger("CJMP", 1, 2);
    static const std::string kIntegerClobbers[] = {"XR3:0", "XR5:4", "J16"};
    static const std::string kFloatClobbers[] = {"XR3:0",   "XR7:4",  "XR11:8", "XR15:12",
                                                 "XR17:16", "J17:16", "J18",    "K18"};
    std::string save, restore;
    if (integer)
        a.SaveRegistersAroundCall(kIntegerClobbers, 3, &save, &restore, d);
    else
        a.SaveRegistersAroundCall(kFloatClobbers, 8, &save, &restore, d);
    code += save;
    if (integer) {
        // XR3 is among the routine's clobbers: a free scratch for a swap.
        code += MovePowerArguments(left, right, "XR1", "XR2", "XR3", 3);
        code += "CALL @CALL_ADDRESS@23(ABS);;\n";
        if (d != "XR4") {
            code += d + " = XR4;;\n";
            a.ForgetRegisterValue("XR4");
        }
    } else {
        code += MovePowerArguments(left, right, "FXR5:4", "FXR7:6", {}, 7);
        code += "CALL @CALL_ADDRESS@22(ABS);;\n";
        if (d != "FXR9:8") {
            code += d + " = XR9:8;;\n";
            a.ForgetRegisterValue("XR9:8");
        }
    }
    code += restore;
    if (pushed) code += EmitPop_tiger("CJMP", 1, 2);
    a.ReleaseRegister("CJMP");
    return code;
}

} // namespace

std::string EmitOperatorCode_tiger(CAusdruck_tiger& op, int type, const std::string& d, int compute,
                                   int firstFile, const std::string& left, const std::string& right,
                                   CAusdruck_tiger* rightToken) {
    auto& a = LiveAllocator_tiger();
    if (d == left || d == right) a.ForgetRegisterValue(d);
    const std::string l = StripRegisterPrefix(left), r = StripRegisterPrefix(right);
    const char c = op.GetText().empty() ? '\0' : op.GetText()[0];
    const bool floating = type == 5 || type == 7;
    // The chip multiplies and divides no 64-bit integers.
    if (type == 8 && (c == '*' || c == '/' || c == '^')) RaiseCompileError(54);
    switch (c) {
    case '+':
        if (type == 6) op.EmitDoubleCall(type, d, left, right, "DOUBLE_ADD");
        return type == 10 ? std::string() : Plain(d, l, "+", r);
    case '-':
        if (type == 6) op.EmitDoubleCall(type, d, left, right, "DOUBLE_SUB");
        if (type == 10) RaiseCompileError(87);
        return Plain(d, l, "-", r);
    case '*':
        if (type == 6) op.EmitDoubleCall(type, d, left, right, "DOUBLE_MUL");
        if (type == 10) RaiseCompileError(87);
        if (type == 3) {
            if (op.m_Mark) return EmitMarkedMultiplication(d, left, right, compute, firstFile, rightToken);
            return d + "=" + l + "*" + r + " (I);;\n";
        }
        return Plain(d, l, "*", r);
    case '/':
        if (type == 6) op.EmitDoubleCall(type, d, left, right, "DOUBLE_DIV");
        if (type == 10) RaiseCompileError(87);
        if (type != 3 && !floating) RaiseCompileError(9);
        return op.EmitDivision(type, d, compute, firstFile, left, right);
    case '&':
    case '|':
    case '%':
        if (type == 6 || floating) RaiseCompileError(54);
        if (type == 10) RaiseCompileError(87);
        if (type == 8) return WordwisePair(d, left, right, c == '&' ? " AND " : c == '|' ? " OR " : " XOR ");
        if (type != 3) RaiseCompileError(9);
        return Plain(d, l, c == '&' ? " AND " : c == '|' ? " OR " : " XOR ", r);
    case '^':
        if (type == 10) RaiseCompileError(87);
        return EmitPowerCall(d, left, right, type == 3);
    default:
        RaiseCompileError(1);
    }
}
