// WRITE_FAST_BUS_PACKED(source element, count, mode, bus address): two
// source words compacted into each bus word; straight-line for 1, 2, 4 and
// 8 bus words, otherwise the general form.
#include "tiger/stmt/bus.h"

#include "tiger/expr/data_types.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "arguments.h"
#include "build_settings.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"

// Turns a packed bus write into assembler text, with each bus word made from two source words.
// Generate checks the arguments, sets up a source pointer and a bus address register, and then
// chooses by the constant count. The short forms share small lambdas and run loading, optional
// zeroing, packing and storing in that order; other counts go to EmitPackedBusWrite_tiger. Mode 1
// clears a helper pair before the packing steps, and mode 0 emits no such line.
CWrite_NewBus_packed_tiger::CWrite_NewBus_packed_tiger(int processorCode)
    : CBusStatement_tiger("WRITE_FAST_BUS_PACKED", processorCode, 4) {
    m_ArgumentMode[2] = 1;
}

std::string CWrite_NewBus_packed_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    if (arguments.size() < 4) RaiseCompileError(1);
    for (const auto& argument : arguments)
        if (!argument) RaiseCompileError(1);
    const CParaOpt_tiger& sourceArg = *arguments[0];
    const CParaOpt_tiger& countArg = *arguments[1];
    const CParaOpt_tiger& modeArg = *arguments[2];
    if (!modeArg.m_IsConstant) RaiseCompileError(4);
    const int mode = ParseNumberLiteral(modeArg.m_ConstantText);
    if (mode != 0 && mode != 1) RaiseCompileError(6);
    const int plain = mode == 0 ? 1 : 0;

    const std::string src = AllocRegisterIn_tiger(0, 1, 3);
    const int type = GetVariableDataType_tiger(sourceArg.m_ConstantText);
    if (type == 6 || type == 7 || type == 8) RaiseCompileError(54);
    int known = 0, offset = 0;
    std::string text =
        ElementAddressOrError_tiger(sourceArg.m_ConstantText, src, m_ProcessorCode, &known, &offset, nullptr);
    std::string bus;
    // The size step below ORs bits into this register, so it has to be one the statement may
    // change, and store adds it to J31, so it has to be a J register.
    text += CompileChangeableRegister_tiger(arguments[3]->m_ConstantText, bus, m_ProcessorCode, 1);

    const bool constant = countArg.m_IsConstant && !g_DebugMode_tiger;
    const int n = constant ? ParseNumberLiteral(countArg.m_ConstantText) : 0;
    const bool at0 = known && offset == 0, at2 = known && offset == 2;
    // Offsets run up to 15 here, for the last word of a fourth quad, so they are written in hex:
    // the assembler would read a decimal 10 as sixteen.
    auto load = [&](const std::string& reg, const char* op, int word) {
        return reg + " = " + op + (word ? src + " + " + HexOffset_tiger(word) : "j31 + " + src) + "];;\n";
    };
    // The loads of quads `qs` from word 0 on, as wide as the offset allows.
    auto loads = [&](const std::vector<RegisterQuad_tiger>& qs) {
        std::string t;
        // With offset 2 the second quad loads its low pair from src + 4 and its high pair from src
        // + 6, both even addresses because src itself is even.
        for (size_t i = 0; i < qs.size(); ++i) {
            const int base = static_cast<int>(i) * 4;
            if (at0) {
                t += load(qs[i].quad, "Q[", base);
            } else if (at2) {
                t += load(qs[i].low, "L[", base) + load(qs[i].high, "L[", base + 2);
            } else {
                for (int k = 0; k < 4; ++k)
                    t += load(qs[i].word[k], "[", base + k);
            }
        }
        return t;
    };
    auto store = [&](const char* op, const std::string& reg) {
        return std::string(kBusWaitLine_tiger) + op + "J31 + " + bus + "] = " + reg + ";;\n";
    };
    auto size = [&](const char* field) { return bus + " = " + bus + " OR " + field + ";;\n"; };
    auto zero = [&](const std::string& z) { return plain ? std::string() : ZeroLine_tiger(z) + ";;\n"; };
    // The packing steps of quads into the first one's single registers.
    auto pack = [&](const std::vector<RegisterQuad_tiger>& qs, const std::string& z) {
        // The order lets results overwrite their own inputs. For two quads, the first one's low
        // pair goes to word 0 and its high pair to word 1; only then do the second quad's pairs
        // fill words 2 and 3, which held that high pair.
        std::string t;
        int k = 0;
        for (const RegisterQuad_tiger& q : qs) {
            t += PackStep_tiger(q.low, qs[0].word[k++], z, plain);
            t += PackStep_tiger(q.high, qs[0].word[k++], z, plain);
        }
        return t;
    };

    if (constant && (n == 1 || n == 2 || n == 4)) {
        // One file is picked for all registers of this branch, so a packing step and its zero pair
        // lie together.
        const int file = PickRegisterFile_tiger(1);
        auto take = [&](int t) { return AllocRegisterIn_tiger(1, file, t); };
        if (n == 1) {
            const std::string z = take(8), p = take(8);
            std::string p0, p1;
            SplitRegisterPair(p, &p0, &p1);
            text += at0 || at2 ? load(p, "L[", 0) : load(p0, "[", 0) + load(p1, "[", 1);
            text += zero(z) + PackStep_tiger(p, p0, z, plain) + store("[", p0);
            ReleaseRegisters_tiger({&z, &p});
        } else if (n == 2) {
            const RegisterQuad_tiger q = SplitQuad_tiger(take(100));
            const std::string z = take(8);
            text += loads({q}) + size("100000") + zero(z);
            text += PackStep_tiger(q.low, q.word[0], z, plain) + PackStep_tiger(q.high, q.word[1], z, plain);
            text += store("L[", q.low);
            ReleaseRegisters_tiger({&q.quad, &z});
        } else {
            const RegisterQuad_tiger qa = SplitQuad_tiger(take(100));
            const RegisterQuad_tiger qb = SplitQuad_tiger(take(100));
            const std::string z = take(8);
            text += loads({qa, qb}) + size("300000") + zero(z) + pack({qa, qb}, z) + store("Q[", qa.quad);
            ReleaseRegisters_tiger({&qa.quad, &qb.quad, &z});
        }
    } else if (constant && n == 8) {
        const RegisterQuad_tiger xa = SplitQuad_tiger(AllocRegisterIn_tiger(1, 1, 100));
        const RegisterQuad_tiger xb = SplitQuad_tiger(AllocRegisterIn_tiger(1, 1, 100));
        const std::string zx = AllocRegisterIn_tiger(1, 1, 8);
        const RegisterQuad_tiger ya = SplitQuad_tiger(AllocRegisterIn_tiger(1, 0, 100));
        const RegisterQuad_tiger yb = SplitQuad_tiger(AllocRegisterIn_tiger(1, 0, 100));
        const std::string zy = AllocRegisterIn_tiger(1, 0, 8);
        // The 8 goes out before the loads because it borrows xa.word[0], which the first load
        // overwrites. Source words 0 to 7 end up packed in xa and 8 to 15 in ya, and two quad
        // stores send them in that order.
        text += size("400000") + xa.word[0] + " = 8;;\n" + store("[", xa.word[0]);
        text += loads({xa, xb, ya, yb});
        if (!plain) text += ZeroLine_tiger(zx) + ";" + ZeroLine_tiger(zy) + ";;\n";
        text += pack({xa, xb}, zx) + pack({ya, yb}, zy) + store("Q[", xa.quad) + store("Q[", ya.quad);
        ReleaseRegisters_tiger({&xa.quad, &xb.quad, &zx, &ya.quad, &yb.quad, &zy});
    } else if (!constant || n > 0) {
        // Takes constants such as 3 or 16, run-time counts and, in debug mode, constant counts of
        // any size; outside debug mode a constant of zero or less emits no write.
        text += EmitPackedBusWrite_tiger(countArg.m_ConstantText, countArg.m_IsConstant, known, offset, src,
                                         m_ProcessorCode, plain, bus);
    }
    ReleaseRegisters_tiger({&src, &bus});
    Finish(arguments);
    return text;
}
