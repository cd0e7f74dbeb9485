// READ_FAST_BUS for a count known only at run time: a loop of twelve words
// through three quads, then at most one block each of eight, four and two.
#include "tiger/stmt/bus.h"

#include "tiger/regs/regs_state.h"

#include "text_utils.h"

namespace {

struct ReadLoop {
    std::string cnt, dst, end, bus, strobe;
    int form; // 0 quad, 2 long, 1 single

    std::string Read(const std::string& reg, const char* op) const {
        return reg + " = " + op + "j31 + " + bus + "]";
    }
    std::string Strobe() const { return "[j31 + 10000010] = " + strobe + ";;\n"; }
    // Pass line and stores of a quad; the last store leaves when the count is used up.
    std::string Stores(const RegisterQuad_tiger& q, bool exitForm) const {
        std::vector<std::string> lines;
        if (form == 0)
            lines = {"Q[" + dst + " += 4] = " + q.quad};
        else if (form == 2)
            lines = {"L[" + dst + " += 2] = " + q.low, "L[" + dst + " += 2] = " + q.high};
        else
            for (const std::string& w : q.word)
                lines.push_back("[" + dst + " += 1] = " + w);
        std::string text = PassLine_tiger(q.low);
        for (size_t i = 0; i < lines.size(); ++i)
            text += (exitForm && i + 1 == lines.size() ? "IF KEQ, jump " + end + "(NP);" : "") + lines[i] +
                    ";;\n";
        return text;
    }
};

} // namespace

std::string EmitFastBusReadLoop_tiger(const std::string& count, const std::string& firstQuad,
                                      const std::string& secondQuad, int alignmentKnown, int alignment,
                                      const std::string& destination, const std::string& endLabel,
                                      const std::string& lastWordLabel, const std::string& bus) {
    const std::string strobe = AllocComputeRegister_tiger(3);
    const RegisterQuad_tiger a = SplitQuad_tiger(firstQuad), b = SplitQuad_tiger(secondQuad);
    const std::string third = AllocComputeRegister_tiger(100);
    const RegisterQuad_tiger c = SplitQuad_tiger(third);
    const std::string loop = NewInternalJumpLabel(), eight = NewInternalJumpLabel(),
                      four = NewInternalJumpLabel(), two = NewInternalJumpLabel();
    const int a4 = alignment & 3;
    const ReadLoop r{count, destination, endLabel,
                     bus,   strobe,      alignmentKnown && (a4 == 0 || a4 == 2) ? a4 : 1};
    const std::string& cnt = count;

    std::string text = "comp(" + cnt + ", 0C);;\nIF KLT, jump " + eight + "(NP);;\n" + loop + ":\n";
    text += r.Read(a.quad, "Q[") + ";;\n" + r.Strobe() + r.Read(b.quad, "Q[") + ";;\n" + r.Strobe() +
            r.Read(c.quad, "Q[") + ";;\n";
    text += cnt + " = " + cnt + " + -0C;;\n";
    text += r.Stores(a, false) + r.Stores(b, false) + r.Stores(c, true);
    text += "comp(" + cnt + ", 0C);;\nIF NKLT, jump " + loop + ";;\n";

    text += eight + ":\ncomp(" + cnt + ", 08);;\nIF KLT, jump " + four + "(NP);;\n";
    text += r.Read(a.quad, "Q[") + ";;\n" + r.Strobe() + r.Read(b.quad, "Q[") + ";;\n";
    text += cnt + " = " + cnt + " + -8;;\n";
    text += r.Stores(a, false) + r.Stores(b, true);

    text += four + ":\ncomp(" + cnt + ", 04);;\nIF KLT, jump " + two + "(NP);;\n";
    text += r.Read(a.quad, "Q[") + ";" + cnt + " = " + cnt + " + -4;;\n";
    text += r.Stores(a, true);

    text += two + ":\ncomp(" + cnt + ", 02);;\nIF KLT, jump " + lastWordLabel + "(NP);;\n";
    text += r.Read(a.low, "L[") + ";" + cnt + " = " + cnt + " + -2;;\n";
    text += PassLine_tiger(a.low);
    if (r.form != 1)
        text += "IF KEQ, jump " + endLabel + "(NP);L[" + destination + " += 2] = " + a.low + ";;\n";
    else
        text += "[" + destination + " += 1] = " + a.word[0] + ";;\nIF KEQ, jump " + endLabel + "(NP);[" +
                destination + " += 1] = " + a.word[1] + ";;\n";

    g_TigerRegisterAllocator->ReleaseRegister(third);
    g_TigerRegisterAllocator->ReleaseRegister(strobe);
    return text;
}
