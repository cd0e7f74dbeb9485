// READ_FAST_BUS_UNPACKED(destination element, count): each bus word widened
// into two destination words; unrolled for the constant counts 2, 4, 8 and
// 16, otherwise the run-time loop.
#include "tiger/stmt/bus.h"

#include "tiger/expr/data_types.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"

namespace {

// Emits bus reads whose words are each widened into two destination words. Generate reads pairs or
// quads into source registers, and Unpack expands a source pair into a quad and stores that quad
// in the widest form the alignment permits. The expansion quad is reused from group to group, so
// each group has to be stored before the next expansion. Debug Mode puts range checks in front and
// an end label behind, for the drain block to return to.
struct Unpack {
    std::string d;
    int form; // 0 quad, 2 pair, 1 word

    // The four words of `e` to destination words n to n + 3.
    std::string StoreGroup(const RegisterQuad_tiger& e, int n) const {
        // Offset 0 is written with k31, which reads as zero in an address, because the syntax
        // needs two operands.
        auto at = [&](int offset) {
            return offset == 0 ? "k31 + " + d : d + " + " + HexOffset_tiger(offset);
        };
        if (form == 0) return "Q[" + at(n) + "] = " + e.quad + ";;\n";
        // Two pair stores cover the group: for n = 12 they go to words 12 and 14.
        if (form == 2)
            return "L[" + at(n) + "] = " + e.low + ";;\nL[" + d + " + " + HexOffset_tiger(n + 2) +
                   "] = " + e.high + ";;\n";
        std::string text = "[" + at(n) + "] = " + e.word[0] + ";;\n";
        for (int i = 1; i < 4; ++i)
            text += "[" + d + " + " + HexOffset_tiger(n + i) + "] = " + e.word[i] + ";;\n";
        return text;
    }
    // Takes a register pair as four 16-bit values and widens them without sign into the four words
    // of the quad. It uses no address, so it can be emitted apart from its store.
    static std::string Expand(const std::string& from, const RegisterQuad_tiger& into) {
        return into.quad + " = EXPAND S" + StripRegisterPrefix(from) + "(IU);;\n";
    }
    std::string ExpandStore(const std::string& from, const RegisterQuad_tiger& into, int n) const {
        return Expand(from, into) + StoreGroup(into, n);
    }
};

std::string Read(const std::string& reg, const char* op) {
    return reg + " = " + op + "j31 + " + kFastBusWindow_tiger + "];;\n";
}
const char* const kStrobeLine = "[j31 + 10000010] = ";

} // namespace

CRead_Fast_Bus_unpacked_tiger::CRead_Fast_Bus_unpacked_tiger(int processorCode)
    : CBusStatement_tiger("READ_FAST_BUS_UNPACKED", processorCode, 2) {}

// Unlike the plain read, the unrolled forms stay in use in Debug Mode; the checks are just put in
// front of them.
std::string CRead_Fast_Bus_unpacked_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    if (arguments.size() < 2 || !arguments[0] || !arguments[1]) RaiseCompileError(1);
    const std::string& destination = arguments[0]->m_ConstantText;
    const CParaOpt_tiger& countArg = *arguments[1];
    const std::string bus = kFastBusWindow_tiger;
    const std::string d = AllocRegisterIn_tiger(0, 0, 3);
    int known = 0, offset = 0;
    auto address = [&] {
        return ElementAddressOrError_tiger(destination, d, m_ProcessorCode, &known, &offset, nullptr);
    };
    std::string text, end;

    if (g_DebugMode_tiger) {
        std::string c;
        text += CompileChangeableRegister_tiger(countArg.m_ConstantText, c, m_ProcessorCode, 0);
        // Emitted here for the checks and once more below for the transfer itself, where it
        // follows the first bus read in the unrolled forms.
        text += address();
        const std::string r = NewInternalJumpLabel();
        end = NewInternalJumpLabel();
        // Mode 2 counts two destination words per bus word, so 8 words read are checked as 16
        // words written.
        text += EmitFastBusRangeChecks_tiger({destination}, {d}, c, r, m_ProcessorCode, 2);
        FileDrainBlock_tiger(r, c, end, 4);
        ReleaseRegisters_tiger({&c});
    }

    // A count known only at run time gives 0 and so falls through to the loop, as do constants
    // such as 3 or 5.
    const int n = countArg.m_IsConstant ? ParseNumberLiteral(countArg.m_ConstantText) : 0;
    if (n == 2 || n == 4 || n == 8 || n == 16) {
        // Source and expansion registers are taken from one compute file, since a single EXPAND
        // works on both.
        const int file = PickRegisterFile_tiger(1);
        auto take = [&](int type) { return AllocRegisterIn_tiger(1, file, type); };
        if (n == 2) {
            const std::string p = take(8), qe = take(100);
            text += Read(p, "L[") + address();
            // The alignment doubles as the form: 0 stores quads, 2 stores pairs, and anything else
            // or unknown becomes 1 for single words. Groups start at multiples of 4, so one choice
            // holds for them all. It must be made after address() has set both values.
            const Unpack u{d, known && (offset == 0 || offset == 2) ? offset : 1};
            text += u.ExpandStore(p, SplitQuad_tiger(qe), 0);
            ReleaseRegisters_tiger({&p, &qe});
        } else if (n == 4) {
            const RegisterQuad_tiger qa = SplitQuad_tiger(take(100));
            const RegisterQuad_tiger qe = SplitQuad_tiger(take(100));
            text += Read(qa.quad, "Q[") + address();
            const Unpack u{d, known && (offset == 0 || offset == 2) ? offset : 1};
            text += u.ExpandStore(qa.low, qe, 0) + u.ExpandStore(qa.high, qe, 4);
            ReleaseRegisters_tiger({&qa.quad, &qe.quad});
        } else {
            const RegisterQuad_tiger qa = SplitQuad_tiger(take(100));
            const RegisterQuad_tiger qb = SplitQuad_tiger(take(100));
            const RegisterQuad_tiger qe = SplitQuad_tiger(take(100));
            const std::string w = AllocComputeRegister_tiger(3);
            // Consecutive quad reads are separated by a store to a fixed address, as in the
            // three-word read. The register w is not loaded first.
            text += Read(qa.quad, "Q[") + kStrobeLine + w + ";;\n" + Read(qb.quad, "Q[");
            if (n == 8) {
                ReleaseRegisters_tiger({&w});
                text += address();
                const Unpack u{d, known && (offset == 0 || offset == 2) ? offset : 1};
                text += u.ExpandStore(qa.low, qe, 0) + u.ExpandStore(qa.high, qe, 4);
                text += u.ExpandStore(qb.low, qe, 8) + u.ExpandStore(qb.high, qe, 12);
            } else {
                // Four quads pass through two source registers, so the order matters. The third
                // read overwrites qa and may come only after qa.high has been expanded; that
                // result waits in qe and is stored as words 4 to 7 afterwards. In the same way, qb
                // is refilled once its words 8 to 15 are stored.
                text += kStrobeLine + w + ";;\n" + address();
                const Unpack u{d, known && (offset == 0 || offset == 2) ? offset : 1};
                text += u.ExpandStore(qa.low, qe, 0) + Unpack::Expand(qa.high, qe);
                text += Read(qa.quad, "Q[") + kStrobeLine + w + ";;\n";
                ReleaseRegisters_tiger({&w});
                text += u.StoreGroup(qe, 4);
                text += u.ExpandStore(qb.low, qe, 8) + u.ExpandStore(qb.high, qe, 12);
                text += Read(qb.quad, "Q[");
                text += u.ExpandStore(qa.low, qe, 16) + u.ExpandStore(qa.high, qe, 20);
                text += u.ExpandStore(qb.low, qe, 24) + u.ExpandStore(qb.high, qe, 28);
            }
            ReleaseRegisters_tiger({&qa.quad, &qe.quad, &qb.quad});
        }
    } else {
        // The address has to be emitted before this call, because known and offset are passed by
        // value.
        text += address();
        text +=
            EmitUnpackedBusReadLoop_tiger(countArg.m_ConstantText, known, offset, d, m_ProcessorCode, bus);
    }
    if (g_DebugMode_tiger) text += end + ":\n";
    ReleaseRegisters_tiger({&d});
    Finish(arguments);
    return text;
}
