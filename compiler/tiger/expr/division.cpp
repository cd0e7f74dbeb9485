// Division: a RECIPS seed refined by three iterations of convergence
// division; integers go through extended float and are corrected by one.
#include "tiger/expr/emit_helpers.h"
#include "tiger/expr/token.h"
#include "tiger/front/front_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "text_utils.h"

#include <vector>

namespace {

// Source operands are written without the register prefix; the destination keeps it.
std::string S(const std::string& r) {
    return StripRegisterPrefix(r);
}

std::string Low(const std::string& pair) {
    std::string low, high;
    SplitRegisterPair(pair, &low, &high);
    return low;
}
std::string High(const std::string& pair) {
    std::string low, high;
    SplitRegisterPair(pair, &low, &high);
    return high;
}

// Debug Mode: a zero divisor stores error 1 and a saturation value.
std::string ZeroDivisorTest(int type, const std::string& a, int compute, int firstFile, const std::string& e,
                            const std::string& l1, const std::string& l2) {
    std::string code;
    if (compute) {
        // PASS only sets the flags from the divisor. A divisor other than zero jumps to l1, where
        // the division begins.
        code += e + " = PASS " + S(e) + " ;;\n";
        code += std::string(firstFile ? "IF NXAEQ" : "IF NYAEQ") + ", JUMP " + l1 + " (NP) ;;\n";
    } else {
        // A type 7 divisor is a register pair, which this single integer comparison cannot test.
        // As operands j31 and k31 read as zero.
        if (type == 7) RaiseCompileError(1);
        code += "COMP( " + e + (firstFile ? " , j31) ;;\n" : " , k31) ;;\n");
        code += std::string(firstFile ? "IF NJEQ" : "IF NKEQ") + ", JUMP " + l1 + " (NP) ;;\n";
    }
    // The result register doubles as scratch for the error number, and only afterwards receives
    // the saturation value.
    const std::string error = type == 7 ? Low(a) : a;
    code += error + " = 1 ;;\n[j31 + @IGN@2@PROZESS_FEHLER]  = " + error + " ;;\n";
    if (type == 3)
        code += a + " = 07FFFFFFF ;;\n";
    else if (type == 5)
        code += a + " = 7E876ABD ;;\n";
    else
        code += High(a) + " = 07f000000 ;;\n" + Low(a) + " = 07fffede9 ;;\n";
    // The zero case leaves for l2, which EmitDivision has to place behind all of its code.
    code += "JUMP " + l2 + " (NP) ;;\n" + l1 + ": \n";
    return code;
}

} // namespace

void CAusdruck_tiger::EmitDoubleCall(int, const std::string&, const std::string&, const std::string&,
                                     const std::string&) {
    RaiseCompileError(1);
}

// Computes a = d / e. W1 starts as the divisor and W3 as the dividend; both are multiplied by W4
// until W1 is close to 1 and W3 close to the quotient. For 6 / 4 with an assumed seed of 0.2, W3
// goes 1.2, 1.44, 1.4976, and the final product is 1.49999616.
std::string CAusdruck_tiger::EmitDivision(int type, const std::string& a, int compute, int firstFile,
                                          const std::string& d, const std::string& e) {
    std::string code, l1, l2;
    if (g_DebugMode_tiger) {
        l1 = NewInternalJumpLabel();
        l2 = NewInternalJumpLabel();
        code += ZeroDivisorTest(type, a, compute, firstFile, e, l1, l2);
    }
    auto& alloc = LiveAllocator_tiger();
    int block = 0, file = 0;
    if (!ParseRegisterFile(a, &block, &file)) RaiseCompileError(1);
    const int workType = type == 5 ? 5 : 7;
    const auto freeIn = [&](int f) {
        return type == 5 ? alloc.CountFreeRegisters(block, f) : alloc.CountFreePairs(block, f);
    };
    // The result register can serve as W2 and save one allocation. Not when it is also the
    // dividend, since W2 receives the constant two before d is read, nor for type 3, where a is a
    // single register and W2 has to be a pair.
    bool ownW2 = a == d || a == e || type == 3;
    int n = freeIn(file);
    bool switched = false;
    // Moves the work to the other file only if all four registers are free there. The result then
    // lies in the wrong file to act as W2.
    if (n < (ownW2 ? 4 : 3) && freeIn(file ? 0 : 1) >= 4) {
        file = file ? 0 : 1;
        switched = true;
        ownW2 = true;
        n = freeIn(file);
    }
    // Work registers: allocated while the file has them, else borrowed
    // outside the operands and spilled.
    std::string w[4];
    std::vector<std::string> spill;
    std::vector<std::string> outside = {a, d, e};
    int freeLeft = n;
    for (int i = 0; i < 4; ++i) {
        if (i == 1 && !ownW2) {
            w[1] = a;
        } else if (freeLeft > 0) {
            w[i] = AllocateRegister_tiger(block, file, workType);
            --freeLeft;
        } else {
            w[i] = alloc.PickRegisterOutside(outside.data(), static_cast<int>(outside.size()), block, file,
                                             workType);
            alloc.ClaimRegister(w[i]);
            spill.push_back(w[i]);
        }
        // Registers already chosen join the operands, so that a later borrowed one cannot coincide
        // with them.
        if (i < 3) outside.push_back(w[i]);
    }
    std::string restore;
    if (!spill.empty()) {
        std::string save;
        alloc.SpillRegistersToStack(spill.data(), static_cast<int>(spill.size()), &save, &restore);
        code += save;
    }
    const std::string &w1 = w[0], &w2 = w[1], &w3 = w[2], &w4 = w[3];
    // The constant two in the pair W2: its high word, then its low word.
    std::string h2 = w2, l2Text = w2;
    if (workType == 7) {
        const size_t colon = w2.find(':');
        const size_t digit = w2.find_first_of("0123456789");
        // "XR5:4" splits into "XR5" and "XR4". The number 2.0 has the same top word, 40000000, in
        // single and in double precision.
        h2 = w2.substr(0, colon);
        l2Text = w2.substr(0, digit) + w2.substr(colon + 1);
    }
    if (type == 3 && !switched) {
        code += w1 + " = FLOAT " + S(e) + " ;;\n";
    } else if (type == 3) {
        // After a switch the operand lies in the other file, so it is first copied into the low
        // half of the work pair and converted there.
        code += Low(w1) + " = " + e + " ;;\n" + w1 + " = FLOAT " + S(Low(w1)) + " ;;\n";
    } else {
        code += w1 + " = " + e + " ;;\n";
    }
    if (type == 5)
        code += w2 + " = 40000000;;\n";
    else
        code += h2 + " = 40000000;;\n" + l2Text + " = 0;;\n";
    code += w4 + " = RECIPS " + S(w1) + ";;\n";
    if (type == 3 && !switched) {
        code += w3 + " = FLOAT " + S(d) + ";;\n";
    } else if (type == 3) {
        code += Low(w3) + " = " + d + " ;;\n" + w3 + " = FLOAT " + S(Low(w3)) + " ;;\n";
    } else {
        code += w3 + " = " + d + ";;\n";
    }
    // W4 = 2 - W1 must come last, because both products of the step still need the old factor.
    const std::string iteration = w1 + " = " + S(w4) + " * " + S(w1) + ";;\n" + w3 + " = " + S(w4) + " * " +
                                  S(w3) + ";;\n" + w4 + " = " + S(w2) + " - " + S(w1) + ";;\n";
    for (int i = 0; i < 3; ++i)
        code += iteration;
    code += w2 + " = " + S(w4) + " * " + S(w3) + ";;\n";
    if (type == 3) {
        // W1 and W3 are free after the last product, so their halves and those of W2 are reused
        // for the integer correction: sign, magnitudes, quotient and product.
        const std::string sg = Low(w3), dv = Low(w1), nv = High(w1), qi = Low(w2), pr = High(w2);
        const std::string b1(1, sg[0]), b2(1, nv[0]);
        // Tests the sign of the product just computed, so no other multiplication may come in
        // between. FIX has no "do" and runs for either sign.
        code += "IF " + b1 + "MLT; do," + sg + " = -1;" + qi + " = FIX " + S(w2) + "(T);;\n";
        // The integer multiplication sets the multiplier flags anew, so the sign has to be tested
        // no later than in its line.
        code += "IF N" + b1 + "MLT; do," + sg + " = 1;";
        if (!switched) {
            code += pr + " = " + S(l2Text) + " * " + S(e) + "(I);;\n";
            code += pr + " = ABS " + S(pr) + ";;\n" + nv + " = ABS " + S(d) + ";;\n";
        } else {
            code += ";\n" + dv + " = " + e + ";;\n" + pr + " = " + S(l2Text) + " * " + S(dv) + "(I);;\n";
            code += pr + " = ABS " + S(pr) + ";" + nv + " = " + d + ";;\n" + nv + " = ABS " + S(nv) + ";;\n";
        }
        // The magnitudes compare unsigned (ABS leaves 2^31 as it is). A
        // quotient one too large steps back twice, as the remainder
        // |x| - |q*e| then wraps past |e| and the next step adds one again;
        // the remainder, unlike |q*e| + |e|, cannot overflow.
        const std::string twice = High(w3);
        code += twice + " = " + S(sg) + " + " + S(sg) + ";;\n";
        code += b2 + "COMP(" + S(nv) + " , " + S(pr) + ")(U);;\n";
        // For 7 / 2 with an estimate of 4, the product 8 exceeds 7 and the quotient drops to 2.
        // The remainder 7 - 8 wraps to 4294967295, which is not below 2, so one is added and the
        // result is 3. An estimate of 3 leaves remainder 1 and stays.
        code += "IF " + b2 + "ALT;do, " + qi + " = " + S(qi) + " - " + S(twice) + ";;\n";
        code += dv + " = ABS " + (switched ? S(dv) : S(e)) + ";;\n";
        code += pr + " = " + S(nv) + " - " + S(pr) + ";;\n";
        code += b2 + "COMP(" + S(pr) + " , " + S(dv) + ")(U);;\n";
        code += "IF N" + b2 + "ALT;do, " + qi + " = " + S(qi) + " + " + S(sg) + ";;\n";
        // The result is written last, as a may be the same register as d or e, which are still
        // read above.
        code += a + " = " + qi + ";;\n";
    } else if (w2 != a) {
        code += a + " = " + w2 + ";;\n";
    }
    // Borrowed registers return only after the result is copied out of W2, which may be one of
    // them.
    code += restore;
    alloc.ReleaseRegister(w4);
    alloc.ReleaseRegister(w3);
    alloc.ReleaseRegister(w1);
    // When a itself served as W2 it stays with the caller.
    if (w2 != a) alloc.ReleaseRegister(w2);
    // The zero case branched off before the spill code, so its label has to lie behind the restore
    // as well.
    if (g_DebugMode_tiger) code += l2 + ": \n";
    return code;
}
