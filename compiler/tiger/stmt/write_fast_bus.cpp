// WRITE_FAST_BUS(source element, count[, bus address]): one to four words
// straight out, otherwise the block emitter, behind a run-time test of the
// source alignment when it is not known.
#include "tiger/stmt/bus.h"

#include "tiger/expr/data_types.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "arguments.h"
#include "build_settings.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"

// Turns one bus write into assembler text. Generate settles the bus address and the source
// pointer, then picks a route by word count: one to four constant words become plain loads
// followed by waits and stores, while larger or run-time counts go through
// EmitFastBusWriteBlocks_tiger with a tail for a single left-over word. How wide the loads may be
// hangs on the source's offset within four words, when that is known. Code runs in the order it is
// appended to the text, so a register is released only after the last line using it has been
// built.
CWrite_NewBus_tiger::CWrite_NewBus_tiger(int processorCode)
    : CBusStatement_tiger("WRITE_FAST_BUS", processorCode, 3) {}

std::string CWrite_NewBus_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    if (arguments.size() < 3 || !arguments[0] || !arguments[1] || !arguments[2]) RaiseCompileError(1);
    const CParaOpt_tiger& sourceArg = *arguments[0];
    const CParaOpt_tiger& countArg = *arguments[1];
    const CParaOpt_tiger& busArg = *arguments[2];
    std::string text, bus, busRegister;
    if (busArg.m_IsConstant) {
        bus = FormatConstant_tiger(busArg.m_ConstantText, 3);
    } else {
        text += g_BusServices_tiger.expressionToRegister(busArg.m_ConstantText, busRegister, m_ProcessorCode,
                                                         0, 0, 1);
        bus = busRegister;
    }
    const std::string src = AllocRegisterIn_tiger(0, 1, 3);
    const int type = GetVariableDataType_tiger(sourceArg.m_ConstantText);
    int known = 0, offset = 0, external = 1;
    text += ElementAddressOrError_tiger(sourceArg.m_ConstantText, src, m_ProcessorCode, &known, &offset,
                                        &external);
    const bool twoWord = type == 6 || type == 7 || type == 8;
    // Debug mode sends even a constant count down the run-time route, with words left at 0.
    // Otherwise a constant 3 of a two-word type makes 6 words and so leaves the straight-line
    // case.
    const bool constant = countArg.m_IsConstant && !g_DebugMode_tiger;
    const int words = constant ? ParseNumberLiteral(countArg.m_ConstantText) * (twoWord ? 2 : 1) : 0;
    const std::string target = "K31 + " + bus + "] = ";
    // The offset here is at most 3, so decimal digits serve although the assembler reads hex. With
    // src J4, at 2 gives [J4 + 2] and at 0 gives [j31 + J4].
    auto load = [&](const std::string& reg, const char* op, int at) {
        return reg + " = " + op + (at ? src + " + " + std::to_string(at) : "j31 + " + src) + "];;\n";
    };
    auto pass = [&](const std::string& reg) { return external ? PassLine_tiger(reg) : std::string(); };
    const bool at0 = known && offset == 0, at2 = known && offset == 2;

    // A constant count of zero or less matches neither this branch nor the next, so just the
    // address code comes out.
    if (constant && words >= 1 && words <= 4) {
        if (words == 1) {
            const std::string data = AllocComputeRegister_tiger(3);
            text += load(data, "[", 0) + pass(data) + kBusWaitLine_tiger + "[" + target + data + ";;\n";
            ReleaseRegisters_tiger({&data});
        } else if (words == 2) {
            const std::string pair = AllocComputeRegister_tiger(8);
            std::string p0, p1;
            SplitRegisterPair(pair, &p0, &p1);
            text += at0 || at2 ? load(pair, "L[", 0) : load(p0, "[", 0) + load(p1, "[", 1);
            text += pass(pair) + kBusWaitLine_tiger + "L[" + target + pair + ";;\n";
            ReleaseRegisters_tiger({&pair});
        } else {
            const std::string quad = AllocComputeRegister_tiger(100);
            const RegisterQuad_tiger q = SplitQuad_tiger(quad);
            // A quad load needs a start at a multiple of four and a pair load an even one. For
            // three words at offset 0 the fourth word is loaded too but not stored; at offset 2
            // they split into a pair and a single; an odd or unknown offset takes singles.
            if (at0) {
                text += load(quad, "Q[", 0);
            } else if (at2) {
                text += load(q.low, "L[", 0) + (words == 3 ? load(q.word[2], "[", 2) : load(q.high, "L[", 2));
            } else {
                for (int i = 0; i < words; ++i)
                    text += load(q.word[i], "[", i);
            }
            text += pass(quad);
            if (words == 3)
                text += std::string(kBusWaitLine_tiger) + "L[" + target + q.low + ";;\n" +
                        kBusWaitLine_tiger + "[" + target + q.word[2] + ";;\n";
            else
                text += std::string(kBusWaitLine_tiger) + "Q[" + target + quad + ";;\n";
            ReleaseRegisters_tiger({&quad});
        }
    } else if (!constant || words > 4) {
        std::string count;
        text += CompileChangeableRegister_tiger(countArg.m_ConstantText, count, m_ProcessorCode, 0);
        // The blocks count words: two-word elements count twice.
        if (twoWord) text += count + " = " + count + " + " + count + ";;\n";
        const std::string qa = AllocComputeRegister_tiger(100), qb = AllocComputeRegister_tiger(100);
        const std::string a0 = SplitQuad_tiger(qa).word[0];
        auto blocks = [&](int at, const std::string& end, const std::string& rest) {
            return EmitFastBusWriteBlocks_tiger(at, count, qa, qb, src, end, rest, constant ? 1 : 0, words,
                                                bus);
        };
        // Moves one more word when the count register holds 1. Both conditional lines rest on the
        // one compare, so whatever stands between them must leave the K flags alone.
        auto rest = [&](bool passLine) {
            return "comp(" + count + ", 01);;\nIF KEQ; do, " + a0 + " = [" + src + " += 1];;\n" +
                   (passLine ? PassLine_tiger(a0) : std::string()) + kBusWaitLine_tiger + "IF KEQ; do, [" +
                   target + a0 + ";;\n";
        };
        if (known) {
            const std::string r = NewInternalJumpLabel(), e = NewInternalJumpLabel();
            text += blocks(offset, e, r) + r + ":\n" + rest(false) + e + ":\n";
        } else {
            std::string m[6];
            for (int i = 1; i <= 5; ++i)
                m[i] = NewInternalJumpLabel();
            // The two low address bits decide: 1006 gives 2, misses the test for 0 and jumps to
            // m[3]. The first two jump lines also carry the compare for the next test; when all
            // three tests miss, the offset is 3 and control falls into case3, placed first.
            const std::string t = AllocRegisterIn_tiger(0, 1, 3);
            text += t + " = " + src + " AND 3;;\ncomp(" + t + ", 0);;\n";
            text += "IF JEQ, jump " + m[2] + "(NP);comp(" + t + ", 02);;\n";
            text += "IF JEQ, jump " + m[3] + "(NP);comp(" + t + ", 01);;\n";
            text += "IF JEQ, jump " + m[4] + "(NP);;\n";
            ReleaseRegisters_tiger({&t});
            const std::string back = "jump " + m[1] + "(NP);;\n";
            // Each case takes labels of its own: made in this order, whatever order a
            // compiler gives the operands of one expression.
            const std::string case0 = blocks(0, m[5], m[1]), case2 = blocks(2, m[5], m[1]),
                              case1 = blocks(1, m[5], m[1]), case3 = blocks(3, m[5], m[1]);
            // case0 stands last and runs straight into the remainder at m[1], so it needs no jump
            // back; the other three do, or they would run on into the next case.
            text += case3 + back + m[4] + ":\n" + case1 + back + m[3] + ":\n" + case2 + back + m[2] + ":\n" +
                    case0;
            text += m[1] + ":\n" + rest(true) + m[5] + ":\n";
        }
        ReleaseRegisters_tiger({&qa, &qb, &count});
    }
    ReleaseRegisters_tiger({&src, &busRegister});
    Finish(arguments);
    return text;
}
