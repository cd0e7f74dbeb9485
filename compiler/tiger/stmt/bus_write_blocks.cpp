// WRITE_FAST_BUS for a run-time or long transfer: the source pointer is
// brought to a quad boundary, then blocks of 12, 8, 4 and 2 words go to the
// bus, each store behind the FLAG3_IN wait.
#include "tiger/stmt/bus.h"

#include "tiger/regs/regs_state.h"

#include "text_utils.h"

std::string EmitFastBusWriteBlocks_tiger(int offset, const std::string& count, const std::string& firstQuad,
                                         const std::string& secondQuad, const std::string& source,
                                         const std::string& endLabel, const std::string& restLabel,
                                         int countIsConstant, int wordCount, const std::string& bus) {
    const RegisterQuad_tiger a = SplitQuad_tiger(firstQuad), b = SplitQuad_tiger(secondQuad);
    const bool runtime = !countIsConstant;
    const std::string& cnt = count;
    const std::string exit = "IF KEQ, jump " + endLabel + "(NP);";
    auto test = [&](const char* compare, const std::string& target) {
        return "comp(" + cnt + ", " + compare + ");;\nIF KLT, jump " + target + "(NP);;\n";
    };
    auto load = [&](const std::string& reg, const char* op, const char* step, const char* words) {
        return reg + " = " + op + source + " += " + step + "]" +
               (words ? ";" + cnt + " = " + cnt + " + -" + words : std::string()) + ";;\n";
    };
    auto store = [&](const std::string& pass, const char* op, const std::string& reg, bool last) {
        return PassLine_tiger(pass) + kBusWaitLine_tiger + (last ? exit : std::string()) + op + "K31 + " +
               bus + "] = " + reg + ";;\n";
    };
    std::string text;

    switch (offset & 3) {
    case 0: {
        const std::string third = AllocComputeRegister_tiger(100);
        const RegisterQuad_tiger c = SplitQuad_tiger(third);
        const std::string l12 = NewInternalJumpLabel(), l8 = NewInternalJumpLabel(),
                          l4 = NewInternalJumpLabel(), l2 = NewInternalJumpLabel();
        if (runtime) text += test("0C", l8);
        if (runtime || wordCount >= 12) {
            text += l12 + ":\n" + load(a.quad, "Q[", "4", nullptr) + load(b.quad, "Q[", "4", "0C") +
                    load(c.quad, "Q[", "4", nullptr);
            text += store(a.low, "Q[", a.quad, false) + store(b.low, "Q[", b.quad, false) +
                    store(c.low, "Q[", c.quad, true);
            text += "comp(" + cnt + ", 0C);;\nIF NKLT, jump " + l12 + ";;\n";
        }
        wordCount %= 12;
        text += l8 + ":\n";
        if (runtime) text += test("08", l4);
        if (runtime || wordCount >= 8)
            text += load(a.quad, "Q[", "4", nullptr) + load(b.quad, "Q[", "4", "8") +
                    store(a.low, "Q[", a.quad, false) + store(b.low, "Q[", b.quad, true);
        wordCount %= 8;
        text += l4 + ":\n";
        if (runtime) text += test("04", l2);
        if (runtime || wordCount >= 4)
            text += load(a.quad, "Q[", "4", "4") + store(a.low, "Q[", a.quad, true);
        wordCount %= 4;
        text += l2 + ":\n";
        if (runtime) text += test("02", restLabel);
        if (runtime || wordCount >= 2) text += load(a.low, "L[", "2", "2") + store(a.low, "L[", a.low, true);
        g_TigerRegisterAllocator->ReleaseRegister(third);
        return text;
    }
    case 2:
        if (runtime || wordCount < 2) text += test("02", restLabel);
        text += load(a.low, "L[", "2", "2") + store(a.low, "L[", a.low, true);
        wordCount -= 2;
        break;
    case 1: {
        const std::string x = NewInternalJumpLabel();
        if (runtime || wordCount == 2) {
            text += "comp(" + cnt + ", 02);;\nIF NKEQ, jump " + x + "(NP);;\n";
            text += load(a.word[2], "[", "1", nullptr) + load(a.word[0], "[", "1", nullptr);
            text += store(a.word[2], "[", a.word[2], false) + store(a.word[0], "[", a.word[0], false);
            text += "jump " + endLabel + "(NP);;\n";
        }
        text += x + ":\n";
        if (runtime || wordCount < 3) text += test("03", restLabel);
        text += load(a.word[2], "[", "1", nullptr) + load(a.low, "L[", "2", "3");
        text += PassLine_tiger(a.word[2]) + PassLine_tiger(a.low);
        text += std::string(kBusWaitLine_tiger) + "[K31 + " + bus + "] = " + a.word[2] + ";;\n";
        text += std::string(kBusWaitLine_tiger) + exit + "L[K31 + " + bus + "] = " + a.low + ";;\n";
        wordCount -= 3;
        break;
    }
    default:
        if (runtime || wordCount < 2) text += test("02", restLabel);
        text += load(a.word[2], "[", "1", nullptr);
        text +=
            a.word[2] + " = PASS " + StripRegisterPrefix(a.word[2]) + "; " + cnt + " = " + cnt + " + -1;;\n";
        text += std::string(kBusWaitLine_tiger) + exit + "[K31 + " + bus + "] = " + a.word[2] + ";;\n";
        wordCount -= 1;
        break;
    }
    return text + EmitFastBusWriteBlocks_tiger(0, count, firstQuad, secondQuad, source, endLabel, restLabel,
                                               countIsConstant, countIsConstant ? wordCount : 0, bus);
}
