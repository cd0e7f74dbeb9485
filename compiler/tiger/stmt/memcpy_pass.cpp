// The MEMCPY copy core for a source that may lie in external memory: the
// source is brought to a quad boundary, whole quads are loaded and passed
// through the compute block, and stored as wide as the destination allows.
#include "tiger/stmt/bus.h"

#include "tiger/regs/regs_state.h"

#include "text_utils.h"

namespace {

struct PassCopy {
    std::string cnt, src, dst, end, last;
    int known, alignment;

    std::string Guard(const char* compare, const std::string& target) const {
        return "comp(" + cnt + ", " + compare + ");;\nIF KLT, jump " + target + "(NP);;\n";
    }
    std::string Load(const std::string& reg, const char* op, const char* step, const char* words) const {
        return reg + " = " + op + src + " += " + step + "]" +
               (words ? ";" + cnt + " = " + cnt + " + -" + words : std::string()) + ";;\n";
    }
    // The pass line of the quad's low pair and its stores; `last` puts the
    // end jump on the final store.
    std::string QuadStores(const RegisterQuad_tiger& q, bool lastOfBlock) const {
        std::vector<std::string> lines;
        if (known && alignment == 0) {
            lines = {"Q[" + dst + " += 4] = " + q.quad};
        } else if (known && alignment == 2) {
            lines = {"L[" + dst + " += 2] = " + q.low, "L[" + dst + " += 2] = " + q.high};
        } else {
            for (const std::string& w : q.word)
                lines.push_back("[" + dst + " += 1] = " + w);
        }
        return PassLine_tiger(q.low) + Join(lines, lastOfBlock);
    }
    std::string PairStores(const RegisterQuad_tiger& q) const {
        std::vector<std::string> lines;
        if (known && (alignment & 1) == 0)
            lines = {"L[" + dst + " += 2] = " + q.low};
        else
            lines = {"[" + dst + " += 1] = " + q.word[0], "[" + dst + " += 1] = " + q.word[1]};
        return PassLine_tiger(q.low) + Join(lines, true);
    }
    std::string Join(const std::vector<std::string>& lines, bool endJump) const {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            text +=
                (endJump && i + 1 == lines.size() ? "IF KEQ, jump " + end + "(NP);" : "") + lines[i] + ";;\n";
        return text;
    }
};

} // namespace

std::string EmitMemcpyPassCopy_tiger(int leadingAlignment, const std::string& count,
                                     const std::string& firstQuad, const std::string& secondQuad,
                                     int otherKnown, int otherAlignment, const std::string& source,
                                     const std::string& destination, const std::string& endLabel,
                                     const std::string& lastWordLabel, int countIsConstant, int wordCount) {
    const RegisterQuad_tiger a = SplitQuad_tiger(firstQuad), b = SplitQuad_tiger(secondQuad);
    const PassCopy c{count, source, destination, endLabel, lastWordLabel, otherKnown, otherAlignment & 3};
    const bool runtime = !countIsConstant;
    std::string text;

    const int lead = leadingAlignment & 3;
    if (lead == 0) {
        const std::string third = AllocComputeRegister_tiger(100);
        const RegisterQuad_tiger t = SplitQuad_tiger(third);
        const std::string loop = NewInternalJumpLabel(), eight = NewInternalJumpLabel(),
                          four = NewInternalJumpLabel(), two = NewInternalJumpLabel();
        if (runtime) text += c.Guard("0C", eight);
        if (runtime || wordCount >= 12) {
            text += loop + ":\n" + c.Load(a.quad, "Q[", "4", nullptr) + c.Load(b.quad, "Q[", "4", "0C") +
                    c.Load(t.quad, "Q[", "4", nullptr);
            text += c.QuadStores(a, false) + c.QuadStores(b, false) + c.QuadStores(t, true);
            text += "comp(" + c.cnt + ", 0C);;\nIF NKLT, jump " + loop + ";;\n";
        }
        wordCount %= 12;
        text += eight + ":\n";
        if (runtime) text += c.Guard("08", four);
        if (runtime || wordCount >= 8) {
            text += c.Load(a.quad, "Q[", "4", nullptr) + c.Load(b.quad, "Q[", "4", "8");
            text += c.QuadStores(a, false) + c.QuadStores(b, true);
        }
        wordCount %= 8;
        text += four + ":\n";
        if (runtime) text += c.Guard("04", two);
        if (runtime || wordCount >= 4) text += c.Load(a.quad, "Q[", "4", "4") + c.QuadStores(a, true);
        wordCount %= 4;
        text += two + ":\n";
        if (runtime) text += c.Guard("02", c.last);
        if (runtime || wordCount >= 2) text += c.Load(a.low, "L[", "2", "2") + c.PairStores(a);
        g_TigerRegisterAllocator->ReleaseRegister(third);
        return text;
    }

    static const int thresholds[4] = {0, 3, 2, 2};
    if (runtime || wordCount < thresholds[lead]) text += c.Guard("02", c.last);
    const std::string& w2 = a.word[2];
    if (lead == 1) {
        text += c.Load(w2, "[", "1", nullptr) + c.Load(a.low, "L[", "2", "3");
        text += PassLine_tiger(w2) + PassLine_tiger(a.low);
        text += "[" + c.dst + " += 1] = " + w2 + ";;\n";
        text += "IF KLT, jump " + c.end + "(NP);[" + c.dst + " += 1] = " + a.word[0] + ";;\n";
        text += "IF KEQ, jump " + c.end + "(NP);[" + c.dst + " += 1] = " + a.word[1] + ";;\n";
    } else if (lead == 2) {
        text += c.Load(a.low, "L[", "2", "2") + c.PairStores(a);
    } else {
        text += c.Load(w2, "[", "1", nullptr);
        text += w2 + " = PASS " + StripRegisterPrefix(w2) + "; " + c.cnt + " = " + c.cnt + " + -1;;\n";
        text += "IF KEQ, jump " + c.end + "(NP);[" + c.dst + " += 1] = " + w2 + ";;\n";
    }
    (void)b;
    const int k = 4 - lead;
    return text + EmitMemcpyPassCopy_tiger(0, count, firstQuad, secondQuad, otherKnown,
                                           (otherAlignment + k) & 3, source, destination, endLabel,
                                           lastWordLabel, countIsConstant,
                                           countIsConstant ? wordCount - k : wordCount);
}
