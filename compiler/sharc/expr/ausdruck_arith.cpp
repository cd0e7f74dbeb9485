// The arithmetic of operator tokens: plain and bitwise forms, products,
// division, power (run-time routine 22), DOUBLE library calls and the
// concatenation of two strings.
#include "build_settings.h"
#include "compile_error.h"
#include "port.h"
#include "sharc/expr/ausdruck.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_internal.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/library_callee.h"
#include "sharc/expr/register_pool.h"
#include "sharc/front/front_state.h"
#include "text_utils.h"

std::string CAusdruck_adsp::EmitArithmetic(int wantedType, const std::string& d, const std::string& l,
                                           const std::string& r) const {
    char op = m_Text.empty() ? '\0' : m_Text[0];
    if (std::string("+-*/^&|%").find(op) == std::string::npos || op == '\0') RaiseCompileError(1);
    bool integer = wantedType == kTypeShort_adsp || wantedType == kTypeInteger_adsp;
    if (wantedType == kTypeString_adsp) {
        if (op == '+') return EmitConcatenation(d, l, r);
        for (const std::string* reg : {&d, &l, &r})
            if (!reg->empty()) FreeRegister_adsp(*reg);
        RaiseCompileError(87);
    }
    if (wantedType == kTypeDouble_adsp) {
        switch (op) {
        case '+':
            return EmitLibraryCall(wantedType, d, l, r, "DOUBLE_ADD");
        case '-':
            return EmitLibraryCall(wantedType, d, l, r, "DOUBLE_SUB");
        case '*':
            return EmitLibraryCall(wantedType, d, l, r, "DOUBLE_MUL");
        case '/':
            return EmitLibraryCall(wantedType, d, l, r, "DOUBLE_DIV");
        default:
            // The DOUBLE library has no power, and routine 22 takes FLOATs:
            // "^" is refused like the bit operators.
            RaiseCompileError(54);
        }
    }
    switch (op) {
    case '+':
        return d + "=" + l + "+" + r + ";\n";
    case '-':
        return d + "=" + l + "-" + r + ";\n";
    case '^':
        return EmitPower(wantedType, d, l, r);
    default:
        break;
    }
    if (op == '&' || op == '|' || op == '%') {
        if (wantedType == kTypeFloat_adsp) RaiseCompileError(54);
        if (!integer) RaiseCompileError(9);
        const char* word = op == '&' ? " AND " : op == '|' ? " OR " : " XOR ";
        return d + "=" + l + word + r + ";\n";
    }
    if (!integer && wantedType != kTypeFloat_adsp) RaiseCompileError(9);
    if (op == '/' && m_ConstantDivisor && integer) return EmitConstantDivision(d, l, r);
    if (op == '/') return EmitDivision(wantedType, d, l, r);
    if (wantedType == kTypeFloat_adsp) {
        std::string code = d + "=" + l + "*" + r + ";\n";
        if (m_FloatReciprocal) code += d + " = RND " + d + ";\n";
        return code;
    }
    return d + "=" + l + "*" + r + "(SSI);\n";
}

ConstantDivision_adsp PlanConstantDivision_adsp(int32_t divisor) {
    ConstantDivision_adsp plan;
    const uint32_t magnitude =
        divisor < 0 ? 0u - static_cast<uint32_t>(divisor) : static_cast<uint32_t>(divisor);
    if ((magnitude & (magnitude - 1)) == 0) {
        plan.powerOfTwo = true;
        plan.multiplier = magnitude - 1;
        while ((1u << plan.shift) != magnitude)
            ++plan.shift;
        plan.negate = divisor < 0;
        return plan;
    }
    // The smallest p >= 32 for which 2^p / |divisor|, rounded up, is a
    // multiplier whose error stays below one for every 32-bit X.
    const uint32_t two31 = 0x80000000u;
    const uint32_t t = two31 + (static_cast<uint32_t>(divisor) >> 31);
    const uint32_t anc = t - 1 - t % magnitude;
    int p = 31;
    uint32_t q1 = two31 / anc, r1 = two31 - q1 * anc;
    uint32_t q2 = two31 / magnitude, r2 = two31 - q2 * magnitude;
    uint32_t delta = 0;
    do {
        ++p;
        q1 *= 2;
        r1 *= 2;
        if (r1 >= anc) {
            ++q1;
            r1 -= anc;
        }
        q2 *= 2;
        r2 *= 2;
        if (r2 >= magnitude) {
            ++q2;
            r2 -= magnitude;
        }
        delta = magnitude - r2;
    } while (q1 < delta || (q1 == delta && r1 == 0));
    plan.multiplier = q2 + 1;
    if (divisor < 0) plan.multiplier = 0u - plan.multiplier;
    plan.shift = p - 32;
    const bool multiplierNegative = (plan.multiplier & two31) != 0;
    if (divisor > 0 && multiplierNegative) plan.correction = 1;
    if (divisor < 0 && !multiplierNegative) plan.correction = -1;
    return plan;
}

// `r` holds the plan's multiplier. Only the scratch register and MR are
// written before the result, so `d` may be `l` or `r`.
std::string CAusdruck_adsp::EmitConstantDivision(const std::string& d, const std::string& l,
                                                 const std::string& r) const {
    const ConstantDivision_adsp plan = PlanConstantDivision_adsp(m_Divisor);
    // The scratch register must not be the result register, which the pool
    // may still count as free.
    const bool reserveResult = IsRegisterFree_adsp(d) != 0;
    if (reserveResult) MarkRegisterInUse_adsp(d);
    const std::string t = AllocRRegister_adsp(1);
    if (reserveResult) FreeRegister_adsp(d);
    std::string code;
    if (plan.powerOfTwo) {
        // A negative X is raised by |divisor| - 1 so that the shift rounds toward zero.
        code += t + " = ASHIFT " + l + " BY -1F;\n";
        code += t + " = " + t + " AND " + r + ";\n";
        code += t + " = " + t + " + " + l + ";\n";
        if (plan.negate) {
            if (plan.shift > 0) code += t + " = ASHIFT " + t + " BY -" + port::HexDigits(plan.shift) + ";\n";
            code += d + " = -" + t + ";\n";
        } else {
            code += d + " = ASHIFT " + t + " BY -" + port::HexDigits(plan.shift) + ";\n";
        }
    } else {
        MarkRegisterInUse_adsp("MRF");
        code += "MRF = " + l + " * " + r + " (SSI);\n";
        code += t + " = MR1F;\n";
        FreeRegister_adsp("MRF");
        if (plan.correction > 0) code += t + " = " + t + " + " + l + ";\n";
        if (plan.correction < 0) code += t + " = " + t + " - " + l + ";\n";
        if (plan.shift > 0) code += t + " = ASHIFT " + t + " BY -" + port::HexDigits(plan.shift) + ";\n";
        // A negative quotient is one too small before its sign bit is added.
        code += d + " = LSHIFT " + t + " BY -1F;\n";
        code += d + " = " + d + " + " + t + ";\n";
    }
    FreeRegister_adsp(t);
    return code;
}

std::string CAusdruck_adsp::EmitDivision(int wantedType, const std::string& d, const std::string& l,
                                         const std::string& r) const {
    bool isFloat = wantedType == kTypeFloat_adsp;
    std::string code, end;
    if (g_ExprState_adsp.debugMode) {
        std::string ok = NewInternalJumpLabel();
        end = NewInternalJumpLabel();
        // The zero compared with the divisor must not overwrite an operand.
        std::string zero = d;
        std::string scratch;
        if (RegisterSlot_adsp(d) == RegisterSlot_adsp(l) || RegisterSlot_adsp(d) == RegisterSlot_adsp(r)) {
            scratch = isFloat ? AllocFRegister_adsp(1) : AllocRRegister_adsp(1);
            zero = scratch;
        }
        code += zero + " = 0 ;\n";
        code += "comp( " + r + " , " + zero + " ) ;\n";
        FreeRegister_adsp(scratch);
        code += "IF NE JUMPR(PC , " + ok + " ) ;\n";
        code += d + " = 1 ;\n";
        code += "DM(@IGN@LD@PROZESS_FEHLER)  = " + d + " ;\n";
        code += d + (isFloat ? " = 0FFFFFFFF ;\n" : " = 7FFFFFFF ;\n");
        code += "JUMPR(PC , " + end + " ) ;\n";
        code += ok + ": ;\n";
    }
    if (isFloat) {
        std::string c = AllocFRegister_adsp(1);
        code += c + " = " + r + " ;\n";
        std::string two = d, ownTwo;
        if (d == l || d == r) {
            ownTwo = AllocFRegister_adsp(1);
            two = ownTwo;
        }
        std::string q = AllocFRegister_adsp(1);
        std::string s = AllocFRegister_adsp(1);
        code += two + " = 40000000;\n";
        code += s + " = RECIPS " + c + " , " + q + " = " + l + ";\n";
        for (int i = 0; i < 3; ++i) {
            code += c + " = " + s + " * " + c + ";\n";
            code += q + " = " + s + " * " + q + ";\n";
            code += s + " = " + two + " - " + c + ";\n";
        }
        code += d + " = " + s + " * " + q + ";\n";
        FreeRegister_adsp(s);
        FreeRegister_adsp(q);
        FreeRegister_adsp(c);
        FreeRegister_adsp(ownTwo);
    } else {
        code += EmitIntegerDivision(d, l, r);
    }
    if (!end.empty()) code += end + ": ;\n";
    return code;
}

// The exact quotient, cut toward zero, of two 32-bit integers. Everything is
// computed on the negated magnitudes -|x| and -|y|, which -2^31 has too. The
// reciprocal 1/-|y| comes from RECIPS and two Newton steps whose constant is
// a little below 2, so that it is always a little too small in magnitude;
// two estimates from it then never exceed the quotient, and the second one,
// taken from the remainder of the first, is at most one below it. A last
// remainder test adds that one, the sign is set at the end, and -2^31 / -1
// wraps to -2^31. Neither 40-bit registers nor the rounding mode change the
// result, so an interrupt that saves the registers as 32-bit words does no
// harm and the sequence runs with interrupts enabled.
std::string CAusdruck_adsp::EmitIntegerDivision(const std::string& d, const std::string& l,
                                                const std::string& r) const {
    // The result register may still count as free; the scratch registers
    // must not be it.
    const bool reserveResult = IsRegisterFree_adsp(d) != 0;
    if (reserveResult) MarkRegisterInUse_adsp(d);
    const std::string ny = AllocRRegister_adsp(1);            // -|y|
    const std::string nx = AllocRRegister_adsp(1);            // first the Newton constant, then -|x|
    const std::string e = AllocRRegister_adsp(1);             // products and remainders
    const std::string s = FForm_adsp(AllocRRegister_adsp(1)); // the reciprocal
    // The quotient is built in the result register, unless the operands
    // are still read there at the end for the sign.
    const bool ownQuotient =
        RegisterSlot_adsp(d) == RegisterSlot_adsp(l) || RegisterSlot_adsp(d) == RegisterSlot_adsp(r);
    const std::string q = ownQuotient ? AllocRRegister_adsp(1) : RForm_adsp(d);
    std::string code;
    // An operand outside the data registers (an I register, say) is read
    // from a copy.
    auto dataRegister = [&](const std::string& reg, std::string& copy) {
        if (!reg.empty() && (reg[0] == 'R' || reg[0] == 'F')) return RForm_adsp(reg);
        copy = AllocRRegister_adsp(1);
        code += copy + " = " + reg + ";\n";
        return copy;
    };
    std::string copyX, copyY;
    const std::string x = dataRegister(l, copyX), y = dataRegister(r, copyY);
    const std::string fnx = FForm_adsp(nx), fe = FForm_adsp(e), fq = FForm_adsp(q); // fq: FLOAT -|y| first
    code += ny + " = ABS " + y + ";\n";
    code += ny + " = -" + ny + ";\n";
    code += fnx + " = 3FFFFFE0;\n"; // 2 - 2^-18
    code += fq + " = FLOAT " + ny + ";\n";
    code += s + " = RECIPS " + fq + ";\n";
    for (int i = 0; i < 2; ++i) {
        code += fe + " = " + fq + " * " + s + ";\n";
        code += fe + " = " + fnx + " - " + fe + ";\n";
        code += s + " = " + s + " * " + fe + ";\n";
    }
    code += nx + " = ABS " + x + ";\n";
    code += nx + " = -" + nx + ";\n";
    // The first estimate, its remainder, the second estimate, its remainder.
    code += fe + " = FLOAT " + nx + ";\n";
    code += fe + " = " + fe + " * " + s + ";\n";
    code += q + " = TRUNC " + fe + ";\n";
    code += e + " = " + q + " * " + ny + " (SSI);\n";
    code += e + " = " + nx + " - " + e + ";\n";
    code += fe + " = FLOAT " + e + ";\n";
    code += fe + " = " + fe + " * " + s + ";\n";
    code += e + " = TRUNC " + fe + ";\n";
    code += q + " = " + q + " + " + e + ";\n";
    code += e + " = " + q + " * " + ny + " (SSI);\n";
    code += e + " = " + nx + " - " + e + ";\n";
    code += "COMP( " + e + " , " + ny + " );\n";
    code += "IF LE " + q + " = " + q + " + 1;\n";
    code += e + " = " + x + " XOR " + y + ";\n";
    code += "IF LT " + q + " = -" + q + ";\n";
    if (ownQuotient) {
        code += RForm_adsp(d) + " = " + q + ";\n";
        FreeRegister_adsp(q);
    }
    FreeRegister_adsp(copyX);
    FreeRegister_adsp(copyY);
    FreeRegister_adsp(RForm_adsp(s));
    FreeRegister_adsp(e);
    FreeRegister_adsp(nx);
    FreeRegister_adsp(ny);
    if (reserveResult) FreeRegister_adsp(d);
    return code;
}

std::string CAusdruck_adsp::EmitPower(int wantedType, const std::string& d, const std::string& l,
                                      const std::string& r) const {
    bool integer = wantedType == kTypeShort_adsp || wantedType == kTypeInteger_adsp;
    std::string code;
    std::string lR = l, rR = r;
    std::string scratchL, scratchR;
    if (integer) {
        // A register bound to a variable keeps the variable's integer value:
        // such an operand is converted in a scratch register.
        auto own = [&](std::string& reg, std::string& scratch) {
            int slot = RegisterSlot_adsp(reg);
            if (slot >= 0 && g_RegisterPinned_adsp[slot]) {
                scratch = AllocRRegister_adsp(1);
                reg = scratch;
            }
        };
        own(lR, scratchL);
        if (r == l)
            rR = lR;
        else
            own(rR, scratchR);
    }
    std::string lF = integer ? FForm_adsp(lR) : l;
    std::string rF = integer ? FForm_adsp(rR) : r;
    std::string dF = integer ? FForm_adsp(d) : d;
    std::string dR = RForm_adsp(dF), lRv = RForm_adsp(lF), rRv = RForm_adsp(rF);
    if (integer) {
        code += lF + " = FLOAT " + l + ";\n";
        if (rF != lF) code += rF + " = FLOAT " + r + ";\n";
    }
    std::string one = NewInternalJumpLabel();
    std::string done = NewInternalJumpLabel();
    if (integer) {
        std::string z = AllocRRegister_adsp(1);
        code += z + " = 0 ;\n";
        code += "comp(" + z + " , " + rR + " ) ;\n";
        FreeRegister_adsp(z);
    } else {
        std::string z = AllocFRegister_adsp(1);
        code += z + " = 0 ;\n";
        code += "comp(" + z + " , " + rF + " ) ;\n";
        FreeRegister_adsp(z);
    }
    code += "IF EQ JUMPR(PC , " + one + " ) ;\n";
    static const char* const kSaveList[] = {"R0",  "R1",  "R2", "R3",  "R4",  "R5",  "R6",
                                            "R7",  "R8",  "R9", "R10", "R11", "R12", "R13",
                                            "R14", "R15", "I3", "M5",  "M13", "I13"};
    std::string saved[20];
    for (int i = 0; i < 20; ++i) {
        std::string name = kSaveList[i];
        if (!IsRegisterFree_adsp(name) && name != dR) {
            std::string a = AllocMRegister_adsp(1);
            saved[i] = NewIntTemporary_adsp(code);
            code += a + " = " + saved[i] + " ;\n";
            if (name[0] == 'I' || name[0] == 'M') {
                std::string x = "R15";
                for (const char* candidate : {"R15", "R14", "R13"})
                    if (candidate != dR && candidate != lRv && candidate != rRv) {
                        x = candidate;
                        break;
                    }
                code += x + " = " + name + " ;\n";
                code += "DM( " + a + " ,I0 ) = " + x + " ;\n";
            } else {
                code += "DM( " + a + " ,I0 ) = " + name + " ;\n";
            }
            FreeRegister_adsp(a);
        } else {
            MarkRegisterInUse_adsp(name);
        }
    }
    bool f1Loaded = false;
    if (lRv != "R0") {
        if (rRv != "R0") {
            code += "F0 = " + lF + " ;\n";
        } else if (lRv != "R1") {
            code += "F1 = " + rF + " ;\n";
            code += "F0 = " + lF + " ;\n";
            f1Loaded = true;
        } else {
            code += "F2 = " + lF + " ;\n";
            code += "F1 = " + rF + " ;\n";
            code += "F0 = F2;\n";
            f1Loaded = true;
        }
    }
    if (!f1Loaded && rRv != "R1") code += "F1 = " + rF + " ;\n";
    code += "M13 = 2;\n";
    code += "I13 = PC;\n";
    code += "JUMP @CALL_ADDRESS@22;\n";
    if (dF != "F0") code += dF + " = F0;\n";
    for (int i = 0; i < 20; ++i) {
        std::string name = kSaveList[i];
        if (!saved[i].empty()) {
            std::string a = AllocMRegister_adsp(1);
            code += a + " = " + saved[i] + " ;\n";
            if (name[0] == 'I' || name[0] == 'M') {
                std::string y = AllocRRegister_adsp(1);
                code += y + " = DM( " + a + " ,I0 )  ;\n";
                code += name + " = " + y + " ;\n";
                FreeRegister_adsp(y);
            } else {
                code += name + " = DM( " + a + " , I0 ) ;\n";
            }
            FreeRegister_adsp(a);
        } else if (name != dR) {
            FreeRegister_adsp(name);
        }
    }
    if (integer) code += dR + " = FIX " + dF + ";\n";
    if (wantedType == kTypeFloat_adsp) {
        std::string u = AllocRRegister_adsp(1);
        std::string v = AllocRRegister_adsp(1);
        code += u + " = 0F;\n";
        code += v + " = " + u + " AND " + dR + ";\n";
        code += "COMP( " + u + " , " + v + " );\n";
        code += "IF EQ " + dR + " = " + dR + " + 1;\n";
        FreeRegister_adsp(u);
        FreeRegister_adsp(v);
    }
    code += "JUMPR(PC , " + done + " ) ;\n";
    code += one + ": ;\n";
    code += dR + " = 1 ;\n";
    if (wantedType == kTypeFloat_adsp) code += dF + " = FLOAT " + dR + " ;\n";
    code += done + ": ;\n";
    FreeRegister_adsp(scratchL);
    FreeRegister_adsp(scratchR);
    return code;
}

std::string CAusdruck_adsp::EmitConcatenation(const std::string& d, const std::string& l,
                                              const std::string& r) const {
    std::string loop1 = NewInternalJumpLabel();
    std::string end1 = NewInternalJumpLabel();
    std::string end2 = NewInternalJumpLabel();
    std::string m = AllocMRegister_adsp(1);
    std::string nl = AllocRRegister_adsp(1);
    std::string t = AllocRRegister_adsp(1);
    std::string nr = AllocRRegister_adsp(1);
    std::string code;
    code += m + " =  1;\n";
    code += nl + " = DM(" + l + " , " + m + " );\n";
    code += nr + " = DM(" + r + " , " + m + " );\n";
    code += t + " = " + nl + " + " + nr + ";\n";
    code += "DM(" + d + " , " + m + " ) = " + t + " ;\n";
    EmitWordCopyLoop_adsp(code, nl, t, l, m, d, m, loop1, end1);
    EmitWordCopyLoop_adsp(code, nr, t, r, m, d, m, NewInternalJumpLabel(), end2);
    code += t + " = DM(" + r + " , " + m + " );\n";
    code += "DM(" + d + " , " + m + " ) = " + t + " ;\n";
    FreeRegister_adsp(nr);
    FreeRegister_adsp(t);
    FreeRegister_adsp(nl);
    FreeRegister_adsp(m);
    return code;
}

std::string CAusdruck_adsp::EmitLibraryCall(int, const std::string& dest, const std::string& left,
                                            const std::string& right, const std::string& name) const {
    CLibCallee_adsp* routine = FindLibraryProcedure_adsp(name);
    if (!routine) RaiseCompileError(8);
    bool high = g_HighPriorityProcess == 1;
    CLibPrioritySet_adsp& set = routine->PrioritySet(high);
    set.called = 1;
    routine->SetArgumentCount(routine->GetParameterCount());
    int w = set.values[0];
    int t = high ? set.values[1] : w + 1;
    bool rts = high && routine->GetRtsFlag();
    bool direct = high && rts && t == 0;
    std::string size = port::HexZero(static_cast<uint32_t>(w));
    std::string code;
    std::vector<std::string> temporaries =
        SaveRoutineRegisters_adsp(code, set.registers, [&](const std::string& x) {
            return (!high && (x == "I8" || x == "M8")) || IsRegisterFree_adsp(x) || x == "I0";
        });
    // The arguments go to I7 and I6: an address already in one of them is
    // read before it is written over.
    std::string result = dest;
    if ((dest == "I7" && left != "I7") || (dest == "I6" && right != "I6")) {
        result = AllocRRegister_adsp(1);
        code += result + " = " + dest + ";\n";
    }
    if (right == "I7" && left != "I7") {
        std::string swap;
        if (left == "I6") {
            swap = AllocRRegister_adsp(1);
            code += swap + " = I6;\n";
        }
        code += "I6 = I7;\n";
        code += "I7 = " + (swap.empty() ? left : swap) + ";\n";
        FreeRegister_adsp(swap);
    } else {
        code += "I7 = " + left + ";\n";
        code += "I6 = " + right + ";\n";
    }
    MarkRegisterInUse_adsp("I6");
    MarkRegisterInUse_adsp("I7");
    std::string a = AllocRRegister_adsp(1);
    std::string b, i1Temporary;
    bool i1Borrowed = false;
    if (CountFreeIRegisters_adsp() > 0) {
        b = AllocIRegister_adsp(1);
    } else {
        i1Borrowed = true;
        i1Temporary = NewIntTemporary_adsp(code);
        code += a + " = I1 ;\n";
        code += "DM( " + i1Temporary + " ,I0 ) = " + a + " ;\n";
        b = "I1";
    }
    code += b + " = @IGN@LD@@PROCESSSTRUKTGL;\n";
    code += a + "  = DM( M5 , " + b + " );\n";
    code += b + "  = " + a + " ;\n";
    code += a + " = DM( 10 , " + b + " );\n";
    if (!high) {
        std::string c = AllocRRegister_adsp(1);
        code += c + " = " + size + ";\n";
        code += c + " = " + c + " + " + a + ";\n";
        code += "DM( 10 , " + b + " ) = " + c + ";\n";
        FreeRegister_adsp(c);
    }
    code += b + " = " + a + ";\n";
    code += a + " = " + result + ";\n";
    code += "DM( 3 , " + b + " ) = " + a + ";\n";
    if (result != dest) FreeRegister_adsp(result);
    if (high) {
        if (i1Borrowed) {
            code += a + " = DM( " + i1Temporary + " ,I0 ) ;\n";
            code += "I1 = " + a + " ;\n";
        } else {
            FreeRegister_adsp(b);
        }
    }
    FreeRegister_adsp(a);
    FreeRegister_adsp("I6");
    FreeRegister_adsp("I7");
    const std::string label = "@CALL@LIBPROC@" + routine->GetName();
    const LibraryFrame_adsp frame{size, w < t, direct ? "CALL (PC , " + label + "HIGH );\n" : std::string(),
                                  rts ? "CALL (PC , " + label + "HIGH ) (DB);\n" : std::string(), false};
    if (!high) {
        EnterArgumentBlockFrame_adsp(code, b, label + "LOW", std::string());
        if (!i1Borrowed) FreeRegister_adsp(b);
    } else if (w > 1) {
        EnterLibraryFrame_adsp(code, frame);
        if (!rts) {
            code += "DM( 1 , I0 ) = PC ;\n";
            code += "JUMP (PC , " + label + "HIGH ) ;\n";
        }
    } else if (rts) {
        // A routine without a frame of its own is still entered.
        code += "CALL (PC , " + label + "HIGH );\n";
    } else {
        code += "DM( 1 , I0 ) = PC ;\n";
        code += "JUMP (PC , " + label + "HIGH ) ;\n";
    }
    if (w > 1) {
        LeaveLibraryFrame_adsp(code, frame);
    } else if (!high) {
        // A routine without a frame of its own: the depth raised for the jump
        // is given back so that later calls see the right nesting.
        --g_CallNestingDepth;
    }
    if (!high && i1Borrowed) {
        std::string j = AllocRRegister_adsp(1);
        code += j + " = DM( " + i1Temporary + " ,I0 ) ;\n";
        code += "I1 = " + j + " ;\n";
        FreeRegister_adsp(j);
    }
    RestoreRoutineRegisters_adsp(code, set.registers, temporaries,
                                 [](const std::string& x) { return x == "I0"; });
    return code;
}
