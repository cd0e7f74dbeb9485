// The MEMCPY copy core for a source in internal memory: the destination is
// brought to a quad boundary, then whole quads are stored; the loads are as
// wide as the source's alignment allows.
#include "tiger/stmt/bus.h"

#include "text_utils.h"

namespace {

struct DirectCopy {
    std::string cnt, src, dst, end, last;
    RegisterQuad_tiger a, b;

    // Load lines `regs` with `op` ("Q[", "L[", "[") and post-step `step`; the
    // last one takes `words` off the count.
    std::string Loads(const std::vector<std::string>& regs, const char* op, const char* step,
                      int words) const {
        std::string text;
        for (size_t i = 0; i < regs.size(); ++i) {
            text += regs[i] + " = " + op + src + " += " + step + "];";
            text +=
                i + 1 == regs.size() ? cnt + " = " + cnt + " + -" + std::to_string(words) + ";;\n" : ";\n";
        }
        return text;
    }
    std::string Guard(const char* compare, const std::string& target) const {
        return "comp(" + cnt + ", " + compare + ");;\nIF KLT, jump " + target + "(NP);;\n";
    }
    std::string EndJump() const { return "IF KEQ, jump " + end + "(NP);"; }
};

} // namespace

std::string EmitMemcpyDirectCopy_tiger(int leadingAlignment, const std::string& count,
                                       const std::string& firstQuad, const std::string& secondQuad,
                                       int otherKnown, int otherAlignment, const std::string& source,
                                       const std::string& destination, const std::string& endLabel,
                                       const std::string& lastWordLabel, int countIsConstant, int wordCount) {
    DirectCopy c{count,
                 source,
                 destination,
                 endLabel,
                 lastWordLabel,
                 SplitQuad_tiger(firstQuad),
                 SplitQuad_tiger(secondQuad)};
    const auto& w = c.a.word;
    const bool runtime = !countIsConstant;
    const int a = otherAlignment & 3;
    std::string text;

    switch (leadingAlignment & 3) {
    case 0: {
        const std::string loop = NewInternalJumpLabel(), four = NewInternalJumpLabel(),
                          two = NewInternalJumpLabel();
        const bool quad = otherKnown && a == 0, pairs = otherKnown && a == 2;
        if (runtime) text += c.Guard("08", four);
        if (runtime || wordCount >= 8) {
            text += loop + ":\n";
            if (quad)
                text += c.Loads({c.a.quad, c.b.quad}, "Q[", "4", 8);
            else if (pairs)
                text += c.Loads({c.a.low, c.a.high, c.b.low, c.b.high}, "L[", "2", 8);
            else
                text += c.Loads({w[0], w[1], w[2], w[3], c.b.word[0], c.b.word[1], c.b.word[2], c.b.word[3]},
                                "[", "1", 8);
            text += "Q[" + c.dst + " += 4] = " + c.a.quad + ";;\n";
            text += c.EndJump() + "Q[" + c.dst + " += 4] = " + c.b.quad + ";;\n";
            text += "comp(" + c.cnt + ", 08);;\nIF NKLT, jump " + loop + ";;\n";
        }
        wordCount %= 8;
        text += four + ":\n";
        if (runtime) text += c.Guard("04", two);
        if (runtime || wordCount >= 4) {
            if (quad)
                text += c.Loads({c.a.quad}, "Q[", "4", 4);
            else if (pairs)
                text += c.Loads({c.a.low, c.a.high}, "L[", "2", 4);
            else
                text += c.Loads({w[0], w[1], w[2], w[3]}, "[", "1", 4);
            text += c.EndJump() + "Q[" + c.dst + " += 4] = " + c.a.quad + ";;\n";
        }
        wordCount %= 4;
        text += two + ":\n";
        if (runtime) text += c.Guard("02", c.last);
        if (runtime || wordCount >= 2) {
            if (otherKnown && (a & 1) == 0)
                text += c.Loads({c.a.low}, "L[", "2", 2);
            else
                text += c.Loads({w[0], w[1]}, "[", "1", 2);
            text += c.EndJump() + "L[" + c.dst + " += 2] = " + c.a.low + ";;\n";
        }
        return text;
    }
    case 1: {
        // Three words reach the boundary, so the prefix needs three. A count
        // of exactly two is copied here on its own; below two the caller's
        // last-word code takes over.
        const std::string three = NewInternalJumpLabel();
        if (runtime || wordCount == 2) {
            text += "comp(" + c.cnt + ", 02);;\nIF NKEQ, jump " + three + "(NP);;\n";
            text += w[0] + " = [" + c.src + " += 1];;\n" + w[1] + " = [" + c.src + " += 1];;\n";
            text += "[" + c.dst + " += 1] = " + w[0] + ";;\n" + "[" + c.dst + " += 1] = " + w[1] + ";;\n";
            text += "jump " + c.end + "(NP);;\n";
        }
        text += three + ":\n";
        if (runtime || wordCount < 3) text += c.Guard("03", c.last);
        text += w[2] + " = [" + c.src + " += 1];;\n";
        if (otherKnown && (a & 1) == 1)
            text += c.Loads({c.a.low}, "L[", "2", 3);
        else
            text += c.Loads({w[0], w[1]}, "[", "1", 3);
        text += "[" + c.dst + " += 1] = " + w[2] + ";;\n";
        text += c.EndJump() + "L[" + c.dst + " += 2] = " + c.a.low + ";;\n";
        break;
    }
    case 2:
        if (runtime || wordCount < 2) text += c.Guard("02", c.last);
        if (otherKnown && (a & 1) == 0)
            text += c.Loads({c.a.low}, "L[", "2", 2);
        else
            text += c.Loads({w[0], w[1]}, "[", "1", 2);
        text += c.EndJump() + "L[" + c.dst + " += 2] = " + c.a.low + ";;\n";
        break;
    default:
        if (runtime || wordCount < 2) text += c.Guard("02", c.last);
        text += c.Loads({w[1]}, "[", "1", 1);
        text += c.EndJump() + "[" + c.dst + " += 1] = " + w[1] + ";;\n";
        break;
    }
    const int k = 4 - (leadingAlignment & 3);
    return text + EmitMemcpyDirectCopy_tiger(0, count, firstQuad, secondQuad, otherKnown,
                                             (otherAlignment + k) & 3, source, destination, endLabel,
                                             lastWordLabel, countIsConstant,
                                             countIsConstant ? wordCount - k : wordCount);
}
