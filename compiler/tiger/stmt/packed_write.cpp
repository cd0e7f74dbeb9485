// WRITE_FAST_BUS_PACKED's general form: the size field and the count word,
// then an eight-word loop and steps of four, two and one bus word, two
// source words compacted into each.
#include "tiger/stmt/bus.h"

#include "tiger/regs/regs_state.h"

#include "compile_error.h"
#include "number_literals.h"
#include "port.h"
#include "text_utils.h"

#include <algorithm>
#include <cstdio>

std::string PackStep_tiger(const std::string& pair, const std::string& target, const std::string& zero,
                           int plain) {
    const std::string bare = StripRegisterPrefix(pair);
    std::string text;
    if (!plain) text += pair + " = MAX( " + bare + " , " + StripRegisterPrefix(zero) + ");;\n";
    return text + "S" + target + " = COMPACT " + bare + " (I" + (plain ? ");;\n" : "SU);;\n");
}

std::string ZeroLine_tiger(const std::string& zero) {
    const std::string bare = StripRegisterPrefix(zero);
    return zero + " = " + bare + " - " + bare;
}

namespace {} // namespace

std::string EmitPackedBusWrite_tiger(const std::string& countText, int countIsConstant, int alignmentKnown,
                                     int offset, const std::string& source, int processorCode, int plain,
                                     const std::string& bus) {
    CRegisterBelegung_tiger& allocator = *g_TigerRegisterAllocator;
    const std::string end = NewInternalJumpLabel();
    std::string cnt, text;
    if (countIsConstant) {
        cnt = AllocRegisterIn_tiger(0, 0, 3);
        const int n = ParseNumberLiteral(countText);
        const uint32_t size = static_cast<uint32_t>(std::min(std::max(n - 1, 0), 4)) << 20;
        text += cnt + " = " + port::HexZero(static_cast<uint32_t>(n)) + ";;\n" + bus + " = " + bus + " OR " +
                port::HexZero(size) + ";;\n";
    } else {
        text += CompileChangeableRegister_tiger(countText, cnt, processorCode, 0);
        const std::string t = AllocRegisterIn_tiger(0, 1, 3), v = AllocRegisterIn_tiger(1, 1, 3);
        text += t + " = " + cnt + ";;\n" + t + " = " + t + " + -1;;\n" + t + " = MAX(" + t + ", 0);;\n";
        text += t + " = MIN(" + t + ", 4);;\n" + v + " = " + t + ";;\n" + v + " = LSHIFT " + v + " BY 14;;\n";
        text += t + " = " + v + ";;\n" + bus + " = " + t + " OR " + bus + ";;\n";
        allocator.ReleaseRegister(t);
        allocator.ReleaseRegister(v);
    }
    text += std::string(kBusWaitLine_tiger) + "comp(" + cnt + ", 04);;\nIF NKLE;do, [J31 + " + bus +
            "] = " + cnt + ";;\n";

    if (allocator.CountFreeQuads(1, 1) < 2 && allocator.CountFreeQuads(1, 0) < 2) RaiseCompileError(1);
    const RegisterQuad_tiger xa = SplitQuad_tiger(AllocRegisterIn_tiger(1, 1, 100));
    const RegisterQuad_tiger xb = SplitQuad_tiger(AllocRegisterIn_tiger(1, 1, 100));
    const RegisterQuad_tiger ya = SplitQuad_tiger(AllocRegisterIn_tiger(1, 0, 100));
    const RegisterQuad_tiger yb = SplitQuad_tiger(AllocRegisterIn_tiger(1, 0, 100));
    const std::string zx = AllocRegisterIn_tiger(1, 1, 8), zy = AllocRegisterIn_tiger(1, 0, 8);
    if (!plain) text += ZeroLine_tiger(zx) + ";" + ZeroLine_tiger(zy) + ";;\n";

    auto single = [&](const std::string& reg) { return reg + " = [" + source + " += 1];;\n"; };
    auto singles = [&](const RegisterQuad_tiger& q) {
        return single(q.word[0]) + single(q.word[1]) + single(q.word[2]) + single(q.word[3]);
    };
    auto packX = [&](int pairs) {
        const std::string* from[4] = {&xa.low, &xa.high, &xb.low, &xb.high};
        std::string t;
        for (int i = 0; i < pairs; ++i)
            t += PackStep_tiger(*from[i], xa.word[i], zx, plain);
        return t;
    };
    auto store = [&](const char* op, const std::string& reg) {
        return std::string(kBusWaitLine_tiger) + op + "J31 + " + bus + "] = " + reg + ";;\n";
    };
    auto step = [&](const char* words) {
        return cnt + " = " + cnt + " - " + words + ";;\nIF KEQ, jump " + end + "(NP);;\n";
    };

    const std::string s = NewInternalJumpLabel(), l = NewInternalJumpLabel();
    text += "comp(" + cnt + ", 08);;\nIF KLT, jump " + s + "(NP);;\n" + l + ":\n";
    const int a = offset & 3;
    if (alignmentKnown && a == 0) {
        for (const RegisterQuad_tiger* q : {&xa, &xb, &ya, &yb})
            text += q->quad + " = Q[" + source + " += 4];;\n";
    } else if (alignmentKnown && a == 2) {
        for (const RegisterQuad_tiger* q : {&xa, &xb, &ya, &yb})
            text += q->low + " = L[" + source + " += 2];;\n" + q->high + " = L[" + source + " += 2];;\n";
    } else {
        text += singles(xa) + singles(xb) + singles(ya) + singles(yb);
    }
    text += packX(4);
    const std::string* fromY[4] = {&ya.low, &ya.high, &yb.low, &yb.high};
    for (int i = 0; i < 4; ++i)
        text += PackStep_tiger(*fromY[i], ya.word[i], zy, plain);
    text += store("Q[", xa.quad) + store("Q[", ya.quad) + step("8");
    text += "comp(" + cnt + ", 08);;\nIF NKLT, jump " + l + ";;\n" + s + ":\n";

    const std::string f = NewInternalJumpLabel();
    text += "comp(" + cnt + ", 04);;\nIF KLT, jump " + f + "(NP);;\n" + singles(xa) + singles(xb) + packX(4);
    text += store("Q[", xa.quad) + step("4") + f + ":\n";

    const std::string g = NewInternalJumpLabel();
    text += "comp(" + cnt + ", 02);;\nIF KLT, jump " + g + "(NP);;\n" + singles(xa) + packX(2);
    text += store("L[", xa.low) + step("2") + g + ":\n";

    text +=
        "comp(" + cnt + ", 01);;\nIF KLT, jump " + end + "(NP);;\n" + single(xa.word[0]) + single(xa.word[1]);
    text += packX(1) + store("[", xa.word[0]) + end + ":\n";

    ReleaseRegisters_tiger({&cnt, &zx, &zy, &xa.quad, &xb.quad, &ya.quad, &yb.quad});
    return text;
}
