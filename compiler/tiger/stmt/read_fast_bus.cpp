// READ_FAST_BUS(destination element, count): inline reads of one to four
// words, the constant-count emitter from five words on, otherwise the
// run-time loop; in Debug Mode the range checks with an out-of-line drain.
#include "tiger/stmt/bus.h"

#include "tiger/front/front_state.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"

namespace {

// One word into a local scalar goes straight to its frame slot; empty when
// the destination is not one.
std::string LocalScalarStore(const std::string& destination, const std::string& data) {
    // An index means an array element, which has to go through the computed address.
    if (destination.find('[') != std::string::npos) return "";
    const auto found = g_VariableMap_tiger.find(destination);
    if (found == g_VariableMap_tiger.end()) return "";
    const std::string& symbol = found->second;
    // Character 2 must be L and character 3 N; anything else returns empty text, and the caller
    // falls back to the address path.
    if (symbol.size() < 6 || symbol[2] != 'L' || symbol[3] != 'N') return "";
    const char* base = nullptr;
    // Character 5 selects the base register that the symbol is an offset to. An unlisted one
    // raises error 1, since no valid store could be built.
    switch (symbol[5]) {
    case '0':
        base = "J28";
        break;
    case '1':
        base = "K28";
        break;
    case '2':
        base = "J29";
        break;
    case 'E':
        base = "K29";
        break;
    default:
        RaiseCompileError(1);
    }
    return PassLine_tiger(data) + "[" + base + " + " + symbol + "] = " + data + ";;\n";
}

} // namespace

CRead_NewBus_tiger::CRead_NewBus_tiger(int processorCode)
    : CBusStatement_tiger("READ_FAST_BUS", processorCode, 2) {}

// Picks the shortest sequence the count allows. Constant counts are unrolled while no range check
// applies; everything else takes the run-time loop. The pointer register is held from start to end
// and released last.
std::string CRead_NewBus_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    if (arguments.size() < 2 || !arguments[0] || !arguments[1]) RaiseCompileError(1);
    const std::string bus = kFastBusWindow_tiger;
    const std::string& destination = arguments[0]->m_ConstantText;
    const CParaOpt_tiger& countArg = *arguments[1];
    const bool literal = countArg.m_IsConstant != 0;
    // Debug Mode sends constant counts to the checked loop as well. The exception is a literal 1
    // into a destination without an index, which keeps the short form.
    const int checks = g_DebugMode_tiger && !(literal && ParseNumberLiteral(countArg.m_ConstantText) == 1 &&
                                              destination.find('[') == std::string::npos);
    const std::string ptr = AllocRegisterIn_tiger(0, 0, 3);
    int known = 0, alignment = 0;
    // Besides returning code, the call fills known and alignment. Both are still 0 before it, so
    // the store form may be chosen only afterwards.
    auto address = [&] {
        return ElementAddressOrError_tiger(destination, ptr, m_ProcessorCode, &known, &alignment, nullptr);
    };
    auto read = [&](const std::string& reg, const char* op) {
        return reg + " = " + op + "j31 + " + bus + "];;\n";
    };
    std::string text;

    // Stays 0 when the loop path is taken. A literal below 1 matches no branch and yields no
    // transfer.
    const int n = literal && !checks ? ParseNumberLiteral(countArg.m_ConstantText) : 0;
    if (literal && !checks) {
        if (n == 1) {
            const std::string data = AllocComputeRegister_tiger(3);
            text += read(data, "[");
            const std::string direct = LocalScalarStore(destination, data);
            if (!direct.empty()) {
                text += direct;
                // Records that the register now holds the scalar, so the allocator can hand out
                // the value again instead of loading it.
                g_TigerRegisterAllocator->SetRegisterValue(destination, data, 3);
            } else {
                text += address() + PassLine_tiger(data) + "[k31 + " + ptr + "] = " + data + ";;\n";
            }
            ReleaseRegisters_tiger({&data});
        } else if (n == 2) {
            const std::string pair = AllocComputeRegister_tiger(8);
            std::string w0, w1;
            SplitRegisterPair(pair, &w0, &w1);
            text += read(pair, "L[") + address() + PassLine_tiger(pair);
            // A two-word store needs an even address. Unless alignment is known to be 0 or 2, the
            // words are stored one at a time.
            if (known && (alignment == 0 || alignment == 2))
                text += "L[k31 + " + ptr + "] = " + pair + ";;\n";
            else
                text += "[k31 + " + ptr + "] = " + w0 + ";;\n[" + ptr + " + 1] = " + w1 + ";;\n";
            ReleaseRegisters_tiger({&pair});
        } else if (n == 3) {
            const std::string pair = AllocComputeRegister_tiger(8), w2 = AllocComputeRegister_tiger(3),
                              strobe = AllocComputeRegister_tiger(3);
            // Two separate bus reads are needed for three words, with a store to a fixed address
            // between them. Nothing is loaded into strobe beforehand, so the access matters and
            // not its value; the register is free again before the address is computed.
            text += read(pair, "L[") + "[j31 + 10000010] = " + strobe + ";;\n" + read(w2, "[");
            ReleaseRegisters_tiger({&strobe});
            text += address() + PassLine_tiger(pair);
            if (known && (alignment == 0 || alignment == 2)) {
                text += "L[k31 + " + ptr + "] = " + pair + ";;\n";
            } else {
                std::string w0, w1;
                SplitRegisterPair(pair, &w0, &w1);
                text += "[k31 + " + ptr + "] = " + w0 + ";;\n[" + ptr + " + 1] = " + w1 + ";;\n";
            }
            text += PassLine_tiger(w2) + "[" + ptr + " + 2] = " + w2 + ";;\n";
            ReleaseRegisters_tiger({&pair, &w2});
        } else if (n == 4) {
            const std::string quad = AllocComputeRegister_tiger(100);
            text += read(quad, "Q[") + address();
            const RegisterQuad_tiger q = SplitQuad_tiger(quad);
            text += PassLine_tiger(q.low);
            // One quad store needs alignment 0. At 2 the same four words go out as two pairs, and
            // at an odd or unknown alignment as four single words.
            if (known && alignment == 0) {
                text += "Q[k31 + " + ptr + "] = " + quad + ";;\n";
            } else if (known && alignment == 2) {
                text += "L[k31 + " + ptr + "] = " + q.low + ";;\nL[" + ptr + " + 2] = " + q.high + ";;\n";
            } else {
                text += "[k31 + " + ptr + "] = " + q.word[0] + ";;\n";
                for (int i = 1; i < 4; ++i)
                    text += "[" + ptr + " + " + std::to_string(i) + "] = " + q.word[i] + ";;\n";
            }
            ReleaseRegisters_tiger({&quad});
        } else if (n >= 5) {
            text += EmitFastBusReadConstant_tiger(ptr, destination, countArg.m_ConstantText, n,
                                                  m_ProcessorCode, bus);
        }
    } else {
        // The address comes first because the range checks and the loop both work from ptr, and
        // the loop emitter takes known and alignment by their values.
        text += address();
        std::string count;
        text += CompileChangeableRegister_tiger(countArg.m_ConstantText, count, m_ProcessorCode, 0);
        std::string statementEnd;
        if (g_DebugMode_tiger) {
            // When a check fails, the words are still waiting on the bus. The jump therefore goes
            // to a drain block outside the normal path, which gets the count and the label to come
            // back to.
            const std::string discard = NewInternalJumpLabel();
            statementEnd = NewInternalJumpLabel();
            text += EmitFastBusRangeChecks_tiger({destination}, {ptr}, count, discard, m_ProcessorCode, 1);
            FileDrainBlock_tiger(discard, count, statementEnd, 0);
        }
        const std::string first = AllocComputeRegister_tiger(100);
        const RegisterQuad_tiger q = SplitQuad_tiger(first);
        const std::string second = AllocComputeRegister_tiger(100);
        const std::string last = NewInternalJumpLabel(), end = NewInternalJumpLabel();
        text += EmitFastBusReadLoop_tiger(count, first, second, known, alignment, ptr, end, last, bus);
        // The tail moves one leftover word when count is 1 on arrival at last. The end label
        // stands behind it, so the loop can leave without passing through it.
        text += last + ":\ncomp(" + count + ", 01);;\n";
        text += "IF KEQ; do, " + q.word[0] + " = [j31 + " + bus + "];;\n";
        text += "IF KEQ; do, [" + ptr + " += 1] = " + q.word[0] + ";;\n" + end + ":\n";
        ReleaseRegisters_tiger({&first, &second, &count});
        // Return point of the drain block, placed behind the whole transfer so that nothing is
        // stored after a failed check.
        if (g_DebugMode_tiger) text += statementEnd + ":\n";
    }
    ReleaseRegisters_tiger({&ptr});
    Finish(arguments);
    return text;
}
