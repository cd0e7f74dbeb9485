// READ_FAST_BUS_UNPACKED for a count known only at run time: blocks of 12,
// 8, 4, 2 and 1 bus words, each read before it is widened and stored.
#include "tiger/stmt/bus.h"

#include "tiger/regs/regs_state.h"

#include "compile_error.h"
#include "text_utils.h"

namespace {

struct UnpackedLoop {
    std::string d, bus, w, end, cnt;
    int form; // 0 quad, 2 pair, 1 word

    std::string Read(const RegisterQuad_tiger& q) const { return q.quad + " = Q[j31 + " + bus + "];;\n"; }
    std::string WriteLine() const { return "[j31 + 10000010] = " + w + ";;\n"; }
    static std::string Expand(const std::string& from, const RegisterQuad_tiger& into) {
        return into.quad + " = EXPAND S" + StripRegisterPrefix(from) + "(IU);;\n";
    }
    // The store of a quad; its last piece ends with ";" so that the next
    // EXPAND shares the instruction line.
    std::string Store(const RegisterQuad_tiger& x) const {
        if (form == 0) return "Q[" + d + " += 4] = " + x.quad + ";";
        if (form == 2) return "L[" + d + " += 2] = " + x.low + ";;\nL[" + d + " += 2] = " + x.high + ";";
        std::string text;
        for (int i = 0; i < 4; ++i)
            text += "[" + d + " += 1] = " + x.word[i] + (i == 3 ? ";" : ";;\n");
        return text;
    }
    // The store of a block's last quad, which leaves when the count is used up.
    std::string ClosingStore(const RegisterQuad_tiger& x) const {
        const std::string exit = "IF KEQ, jump " + end + "(NP);";
        if (form == 0) return exit + "Q[" + d + " += 4] = " + x.quad + ";;\n";
        if (form == 2)
            return "L[" + d + " += 2] = " + x.low + ";;\n" + exit + "L[" + d + " += 2] = " + x.high + ";;\n";
        std::string text;
        for (int i = 0; i < 4; ++i)
            text += std::string(i == 3 ? exit : "") + "[" + d + " += 1] = " + x.word[i] + ";;\n";
        return text;
    }
    std::string Test(const char* compare, const std::string& target) const {
        return "comp(" + cnt + ", " + compare + ");;\nIF KLT, jump " + target + "(NP);;\n";
    }
    std::string Decrement(const char* words) const { return cnt + " = " + cnt + " + - " + words + ";;\n"; }
};

} // namespace

std::string EmitUnpackedBusReadLoop_tiger(const std::string& countText, int alignmentKnown, int offset,
                                          const std::string& destination, int processorCode,
                                          const std::string& bus) {
    CRegisterBelegung_tiger& allocator = *g_TigerRegisterAllocator;
    UnpackedLoop u{destination, bus, "", NewInternalJumpLabel(), "", 1};
    std::string text = CompileChangeableRegister_tiger(countText, u.cnt, processorCode, 0);

    const int nX = allocator.CountFreeQuads(1, 1), nY = allocator.CountFreeQuads(1, 0);
    const bool five = (nX > 2 && nY > 1) || (nY > 2 && nX > 1);
    if (!five && !(nX > 1 && nY > 1)) RaiseCompileError(1);
    RegisterQuad_tiger q[6];
    for (int k = 1; k <= 4; ++k)
        q[k] = SplitQuad_tiger(AllocRegisterIn_tiger(1, k <= 2 ? 1 : 0, 100));
    if (five) q[5] = SplitQuad_tiger(AllocRegisterIn_tiger(1, nX > 2 ? 1 : 0, 100));
    u.w = AllocComputeRegister_tiger(3);
    const int a = offset & 3;
    u.form = alignmentKnown && (a == 0 || a == 2) ? a : 1;

    if (five) {
        const std::string l2 = NewInternalJumpLabel(), l3 = NewInternalJumpLabel();
        text += u.Test("0C", l2) + l3 + ":\n";
        text += u.Read(q[1]) + u.WriteLine() + u.Read(q[3]) + u.WriteLine() + u.Read(q[2]);
        text += u.Expand(q[1].low, q[5]) + u.Store(q[5]);
        text += u.Expand(q[1].high, q[1]) + u.Store(q[1]);
        text += u.Expand(q[3].low, q[4]) + u.Store(q[4]);
        text += u.Expand(q[3].high, q[3]) + u.Store(q[3]);
        text += u.Expand(q[2].low, q[5]) + u.Store(q[5]);
        text += u.Expand(q[2].high, q[1]);
        text += u.cnt + " = " + u.cnt + " + - 0c;;\n";
        text += u.ClosingStore(q[1]);
        text += "comp(" + u.cnt + ", 0C);;\nIF NKLT, jump " + l3 + ";;\n" + l2 + ":\n";
    }

    const std::string l4 = NewInternalJumpLabel(), l5 = five ? std::string() : NewInternalJumpLabel();
    text += u.Test("08", l4);
    if (!five) text += l5 + ":\n";
    text += u.Read(q[1]) + u.WriteLine() + u.Read(q[3]);
    text += u.Expand(q[1].low, q[2]) + u.Store(q[2]);
    text += u.Expand(q[1].high, q[1]) + u.Store(q[1]);
    text += u.Expand(q[3].low, q[4]) + u.Store(q[4]);
    text += u.Expand(q[3].high, q[3]);
    text += u.Decrement("08") + u.ClosingStore(q[3]);
    if (!five) text += "comp(" + u.cnt + ", 08);;\nIF NKLT, jump " + l5 + ";;\n";
    text += l4 + ":\n";

    const std::string l6 = NewInternalJumpLabel();
    text += u.Test("04", l6) + u.Read(q[1]);
    text += u.Expand(q[1].low, q[2]) + u.Store(q[2]);
    text += u.Expand(q[1].high, q[1]) + u.Decrement("04") + u.ClosingStore(q[1]);
    text += l6 + ":\n";

    const std::string l7 = NewInternalJumpLabel();
    text += u.Test("02", l7) + q[1].low + " = L[j31 + " + bus + "];;\n";
    text += u.Expand(q[1].low, q[1]) + u.Decrement("02") + u.ClosingStore(q[1]);
    text += l7 + ":\n";

    text += u.Test("01", u.end) + q[1].word[0] + " = [j31 + " + bus + "];;\n";
    text += q[1].low + " = EXPAND S" + StripRegisterPrefix(q[1].word[0]) + "(IU);;\n";
    if (alignmentKnown && (a == 0 || a == 2))
        text += "L[" + destination + " += 2] = " + q[1].low + ";;\n";
    else
        text += "[" + destination + " += 1] = " + q[1].word[0] + ";;\n[" + destination +
                " += 1] = " + q[1].word[1] + ";;\n";
    text += u.end + ":\n";

    ReleaseRegisters_tiger({&u.cnt, &u.w, &q[1].quad, &q[2].quad, &q[3].quad, &q[4].quad, &q[5].quad});
    return text;
}
