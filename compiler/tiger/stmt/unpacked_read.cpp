// READ_FAST_BUS_UNPACKED1, 2, 4 and 8: a read-ahead loop widens the bus
// words into a temporary laid out as one region per destination, and a
// flush copies each region to its destination as wide as it allows.
#include "tiger/stmt/bus.h"

#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"

namespace {

struct Labels {
    std::string outer, inner, rest4, flush, ch[9], copy, a1loop, a1rest, a3, a3loop, a3rest, a2, a2loop,
        a2rest, a0, a0loop, copyEnd, one, copyDone, lastHalf, exit;
    Labels() {
        for (std::string* l : {&outer, &inner, &rest4, &flush})
            *l = NewInternalJumpLabel();
        for (int k = 2; k <= 8; ++k)
            ch[k] = NewInternalJumpLabel();
        for (std::string* l : {&copy, &a1loop, &a1rest, &a3, &a3loop, &a3rest, &a2, &a2loop, &a2rest, &a0,
                               &a0loop, &copyEnd, &one, &copyDone, &lastHalf, &exit})
            *l = NewInternalJumpLabel();
    }
};

// The store lines of one expansion quad into the temporary, by the number
// of destinations; `last` is the second quad of a half step.
std::string TemporaryStores(const RegisterQuad_tiger& q, const std::string& wp, int n, bool second) {
    if (n == 1) return "Q[" + wp + " += 4] = " + q.quad + ";;\n";
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char* step = "20";
        if (n == 2) step = i % 2 ? "-3F" : "40";
        if (n == 4 && i == 3) step = "-5F";
        if (n == 8 && i == 3 && second) step = "-0DF";
        text += "[" + wp + " += " + step + "] = " + q.word[i] + ";;\n";
    }
    return text;
}

} // namespace

std::string EmitUnpackedBusRead_tiger(const std::vector<std::string>& destinations, int n,
                                      const std::string& countText, int processorCode) {
    // The loops take the count down by 8 and 4 words: a constant count must
    // be a positive multiple of 4.
    if (IsNumericConstant(countText)) {
        const int value = ParseNumberLiteral(countText);
        if (value <= 0 || value % 4) RaiseCompileError(6);
    }
    CRegisterBelegung_tiger& allocator = *g_TigerRegisterAllocator;
    const Labels l;

    const std::string w = AllocRegisterIn_tiger(1, 1, 3);
    const RegisterQuad_tiger qb = SplitQuad_tiger(AllocRegisterIn_tiger(1, 0, 100));
    std::string text = qb.quad + " = Q[j31 + 33000000];;\n[j31 + 10000010] = " + w + ";;\n";

    std::vector<std::string> d(static_cast<size_t>(n) + 1);
    for (int k = 1; k <= n; ++k) {
        d[static_cast<size_t>(k)] = AllocRegisterIn_tiger(0, k <= 4 ? 0 : 1, 3);
        text +=
            ElementAddressOrError_tiger(destinations.at(static_cast<size_t>(k)), d[static_cast<size_t>(k)],
                                        processorCode, nullptr, nullptr, nullptr);
    }
    std::string cnt;
    text += CompileChangeableRegister_tiger(countText, cnt, processorCode, 0);

    std::string end;
    if (g_DebugMode_tiger) {
        const std::vector<std::string> elements(destinations.begin() + 1, destinations.begin() + 1 + n);
        const std::vector<std::string> registers(d.begin() + 1, d.end());
        const std::string err = NewInternalJumpLabel();
        end = NewInternalJumpLabel();
        static const int modes[9] = {0, 2, 3, 0, 4, 0, 0, 0, 5};
        text += EmitFastBusRangeChecks_tiger(elements, registers, cnt, err, processorCode, modes[n]);
        FileDrainBlock_tiger(err, cnt, end, 4);
    }
    // A run-time count below 4 leaves at once; otherwise only whole quads of
    // bus words are read, as the loops count in fours.
    const bool runtimeCount = !IsNumericConstant(countText);
    if (runtimeCount) {
        text += "comp(" + cnt + ",4);;\nif KLT, jump " + l.exit + "(NP);;\n";
        text += cnt + " = " + cnt + " AND NOT 3;;\n";
    }

    const std::string fill = AllocRegisterIn_tiger(0, 1, 3), wp = AllocRegisterIn_tiger(0, 1, 3),
                      base = AllocRegisterIn_tiger(0, 1, 3), dst = AllocRegisterIn_tiger(0, 1, 3),
                      src = AllocRegisterIn_tiger(0, 1, 3), aln = AllocRegisterIn_tiger(0, 1, 3),
                      left = AllocRegisterIn_tiger(0, 0, 3), ch = AllocRegisterIn_tiger(0, 0, 3);
    const RegisterQuad_tiger qa = SplitQuad_tiger(AllocRegisterIn_tiger(1, 1, 100));
    const RegisterQuad_tiger ea = SplitQuad_tiger(AllocRegisterIn_tiger(1, 1, 100));
    const RegisterQuad_tiger eb = SplitQuad_tiger(AllocRegisterIn_tiger(1, 0, 100));

    if (!g_UnpackedTempDeclared) {
        g_UnpackedTempDeclared = 1;
        // The copy loops move quads from TEMP1 + 1 on: the alignment in front
        // of the declaration puts that element on a quad boundary.
        if (g_BuildingLibrary_tiger)
            text += ".V_ALLIGN(4,S);;\n@ISA@2TEMP1[260];\n.V_ALLIGN(4,S);;\n";
        else
            text += ".V_ALLIGN(4,2);;\n@ILA@2TEMP1[260];\n.V_ALLIGN(4,2);;\n";
    }
    text += g_BuildingLibrary_tiger ? wp + " = J30 + @ISA@2TEMP1;;\n" : wp + " = J29 + @ILA@2TEMP1;;\n";
    text += wp + " = " + wp + " + 1;;\n" + base + " = " + wp + ";;\n";

    // The read loop: two quads a step, each widened in the half after its read.
    const char* full = n <= 2 ? "40" : "20";
    text += l.outer + ":\ncomp(" + cnt + ",8);;\nif KLT, jump " + l.rest4 + "(NP);;\n" + l.inner + ":\n";
    text += qa.quad + " = Q[j31 + 33000000];;\n[j31 + 10000010] = " + w + ";;\n";
    text += eb.quad + " = EXPAND S" + StripRegisterPrefix(qb.low) + "(IU);;\n";
    text += qb.quad + " = EXPAND S" + StripRegisterPrefix(qb.high) + "(IU);;\n";
    text += TemporaryStores(eb, wp, n, false) + TemporaryStores(qb, wp, n, true);
    text += cnt + " = " + cnt + " - 8;;\nif KLE, jump " + l.lastHalf + "(NP);;\n";
    text += qb.quad + " = Q[j31 + 33000000];;\n[j31 + 10000010] = " + w + ";;\n";
    text += ea.quad + " = EXPAND S" + StripRegisterPrefix(qa.low) + "(IU);;\n";
    text += qa.quad + " = EXPAND S" + StripRegisterPrefix(qa.high) + "(IU);;\n";
    text += TemporaryStores(ea, wp, n, false) + TemporaryStores(qa, wp, n, true);
    text += fill + " = " + wp + " - " + base + ";;\ncomp(" + fill + "," + full + ");;\n";
    text +=
        "if NJLT, jump " + l.flush + "(NP);;\ncomp(" + cnt + ",8);;\nif NKLT, jump " + l.inner + "(NP);;\n";
    text += l.rest4 + ":\ncomp(" + cnt + ",4);;\nif KLT, jump " + l.flush + "(NP);;\n";
    text += eb.quad + " = EXPAND S" + StripRegisterPrefix(qb.low) + "(IU);;\n";
    text += qb.quad + " = EXPAND S" + StripRegisterPrefix(qb.high) + "(IU);;\n";
    text += TemporaryStores(eb, wp, n, false) + TemporaryStores(qb, wp, n, true);
    text += cnt + " = " + cnt + " - 4;;\njump " + l.flush + "(NP);;\n";
    text += l.lastHalf + ":\n";
    text += ea.quad + " = EXPAND S" + StripRegisterPrefix(qa.low) + "(IU);;\n";
    text += qa.quad + " = EXPAND S" + StripRegisterPrefix(qa.high) + "(IU);;\n";
    text += TemporaryStores(ea, wp, n, false) + TemporaryStores(qa, wp, n, true);

    // The flush: each region to its destination.
    text += l.flush + ":\n" + fill + " = " + wp + " - " + base + ";;\n" + left + " = " + fill + ";;\t\n";
    text += dst + " = " + d[1] + ";" + ch + " = 1;;\n" + src + " = " + base + ";;\n";
    static const char* const offsets[9] = {"", "", "", "", "", "80", "0A0", "0C0", "0E0"};
    for (int k = 2; k <= n; ++k) {
        const std::string r = n == 2   ? "40"
                              : k <= 4 ? std::string(k == 2   ? "20"
                                                     : k == 3 ? "40"
                                                              : "60")
                                       : offsets[k];
        text += "jump " + l.copy + "(NP);;\n" + l.ch[k] + ":\n" + d[static_cast<size_t>(k - 1)] + " = " +
                dst + ";;\n";
        text += left + " = " + fill + ";;\n" + dst + " = " + d[static_cast<size_t>(k)] + ";;\n";
        text += ch + " = " + std::to_string(k) + ";;\n" + src + " = " + base + " + " + r + ";;\n";
    }
    const std::string& q0 = qa.word[0];
    const std::string &q1 = qa.word[1], &q2 = qa.word[2], &q3 = qa.word[3];
    auto single = [&](const std::string& reg) { return reg + " = [" + src + " += 1];;\n"; };
    auto quadLoop = [&](const std::string& loop) {
        return loop + ":\n" + single(q0) + single(q1) + single(q2) + q3 + " = [" + src + " += 1];" + left +
               " = " + left + " - 4;;\n" + "Q[" + dst + " += 4] = " + qa.quad + ";comp(" + left + ",4);;\n" +
               "if NKLT, jump " + loop + "(NP);;\n";
    };
    auto guard = [&](const char* compare, const std::string& target) {
        return "comp(" + left + "," + compare + ");;\nIF KLT, jump " + target + "(NP);;\n";
    };
    const std::string less = left + " = " + left + " - ";
    text += l.copy + ":\n";
    if (n >= 4) text += guard("4", l.copyEnd);
    text += aln + " = " + dst + " AND 3;;\nIF JEQ, jump " + l.a0 + "(NP);;\n";
    text += "comp(" + aln + ",2);;\nIF JEQ, jump " + l.a2 + "(NP);;\n";
    text += "comp(" + aln + ",3);;\nIF JEQ, jump " + l.a3 + "(NP);;\n";
    text += single(q1) + single(q2) + single(q3);
    text += "[" + dst + " += 1] = " + q1 + ";;\nL[" + dst + " += 2] = " + qa.high + ";" + less + "3;;\n";
    text += guard("4", l.a1rest) + quadLoop(l.a1loop);
    text += l.a1rest + ":\n" + guard("1", l.copyEnd) + single(q3);
    text += "[" + dst + " += 1] = " + q3 + ";" + less + "1;;\njump " + l.copyEnd + "(NP);;\n";
    text += l.a3 + ":\n" + single(q3) + "[" + dst + " += 1] = " + q3 + ";" + less + "1;;\n";
    text += guard("4", l.a3rest) + quadLoop(l.a3loop);
    text += l.a3rest + ":\n" + guard("3", l.copyEnd) + single(q2) + single(q3) + single(q1);
    text += "L[" + dst + " += 2] = " + qa.high + ";;\n[" + dst + " += 1] = " + q1 + ";" + less + "3;;\n";
    text += "jump " + l.copyEnd + "(NP);;\n";
    text += l.a2 + ":\n" + qa.high + " = L[" + src + " += 2];;\n";
    text += "L[" + dst + " += 2] = " + qa.high + ";" + less + "2;;\n" + guard("4", l.a2rest);
    text += l.a2loop + ":\n" + qa.low + " = L[" + src + " += 2];" + less + "4;;\n";
    text +=
        qa.high + " = L[" + src + " += 2];;\nQ[" + dst + " += 4] = " + qa.quad + ";comp(" + left + ",4);;\n";
    text += "if NKLT, jump " + l.a2loop + "(NP);;\n";
    text += l.a2rest + ":\n" + guard("2", l.copyEnd) + qa.high + " = L[" + src + " += 2];;\n";
    text += "L[" + dst + " += 2] = " + qa.high + ";" + less + "2;;\njump " + l.copyEnd + "(NP);;\n";
    text += l.a0 + ":\n" + guard("4", l.copyEnd) + l.a0loop + ":\n";
    text += qa.quad + " = Q[" + src + " += 4];" + less + "4;;\n";
    text += "Q[" + dst + " += 4] = " + qa.quad + ";comp(" + left + ",4);;\nif NKLT, jump " + l.a0loop +
            "(NP);;\n";
    text += l.copyEnd + ":\n";
    if (n >= 4) {
        text += guard("2", l.one) + single(q0) + single(q1);
        text += "[" + dst + " += 1] = " + q0 + ";;\n[" + dst + " += 1] = " + q1 + ";" + less + "2;;\n";
        text += l.one + ":\n" + guard("1", l.copyDone) + single(q0);
        text += "[" + dst + " += 1] = " + q0 + ";" + less + "1;;\n" + l.copyDone + ":\n";
    }
    for (int j = 1; j < n; ++j)
        text += "COMP(" + ch + "," + std::to_string(j) + ");;\nif KEQ, jump " + l.ch[j + 1] + "(NP);;\n";

    text += d[static_cast<size_t>(n)] + " = " + dst + ";;\n" + wp + " = " + base + ";;\n";
    text += "comp(" + cnt + ",0);;\nif NKLE, jump " + l.outer + "(NP);;\n";
    if (runtimeCount) text += l.exit + ":\n";
    if (g_DebugMode_tiger) text += end + ":\n";

    for (size_t k = 1; k < d.size(); ++k)
        allocator.ReleaseRegister(d[k]);
    ReleaseRegisters_tiger(
        {&cnt, &left, &ch, &fill, &wp, &base, &dst, &src, &aln, &w, &qa.quad, &ea.quad, &qb.quad, &eb.quad});
    return text;
}
