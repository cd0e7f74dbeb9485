// MEMCPY(source element, destination element, count): inline copies of one
// to four words, otherwise a copy core behind a run-time dispatch on the
// alignment that is not known at compile time.
#include "tiger/stmt/bus.h"

#include "tiger/expr/data_types.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "number_literals.h"
#include "preprocessor.h"
#include "text_utils.h"

namespace {

// Emits the code that copies words from one array element to another. CMove_tiger::Generate loads
// both element addresses, notes what is known of their alignment and converts the count to words.
// A constant one to four words goes to InlineCopy; a larger or run-time count goes to a copy core,
// one for external and one for other sources. If the deciding alignment is unknown, four cores are
// emitted and the address picks one at run time. The cores share a tail that can copy one last
// word. A constant count below one yields just the address code.
bool IsTwoWordType(int type) {
    return type == 6 || type == 7 || type == 8;
}

struct Element {
    std::string reg;
    int known = 0, alignment = 0, external = 1;
    // An unknown alignment matches nothing, so the copy falls back to single words. The value is
    // the word address modulo 4.
    bool At(int a) const { return known && alignment == a; }
};

// The inline copy of one to four words: loads as wide as the source's
// alignment allows, stores as wide as the destination's.
std::string InlineCopy(int words, const Element& s, const Element& d) {
    const std::string& src = s.reg;
    const std::string& dst = d.reg;
    // The operator brings its opening bracket: "[" moves one word, "L[" two, "Q[" four. Offset 0
    // adds j31, which reads as zero in an address, giving "[j31 + J4]"; offset 1 gives "[J4 + 1]".
    // The store does the same with k31, as Generate puts the source in a J and the destination in
    // a K register.
    auto load = [&](const std::string& reg, const char* op, int offset) {
        return reg + " = " + op + (offset ? src + " + " + std::to_string(offset) : "j31 + " + src) + "];;\n";
    };
    auto store = [&](const std::string& reg, const char* op, int offset) {
        return std::string(op) + (offset ? dst + " + " + std::to_string(offset) : "k31 + " + dst) +
               "] = " + reg + ";;\n";
    };
    std::string group, loads, stores;
    if (words == 1) {
        group = AllocComputeRegister_tiger(3);
        loads = load(group, "[", 0);
        stores = store(group, "[", 0);
    } else if (words == 2) {
        group = AllocComputeRegister_tiger(8);
        std::string w0, w1;
        SplitRegisterPair(group, &w0, &w1);
        // A two-word access needs an even address, hence alignment 0 or 2. Both sides decide
        // separately: source 2 and destination unknown give one double load and two single stores.
        loads = s.At(0) || s.At(2) ? load(group, "L[", 0) : load(w0, "[", 0) + load(w1, "[", 1);
        stores = d.At(0) || d.At(2) ? store(group, "L[", 0) : store(w0, "[", 0) + store(w1, "[", 1);
    } else {
        group = AllocComputeRegister_tiger(100);
        const RegisterQuad_tiger q = SplitQuad_tiger(group);
        // For three words the quad load still fetches a fourth, which is never stored.
        if (s.At(0)) {
            loads = load(q.quad, "Q[", 0);
        } else if (s.At(2)) {
            // At alignment 2 the second pair starts at a multiple of 4, so it can be a double
            // access too.
            loads = load(q.low, "L[", 0) + (words == 3 ? load(q.word[2], "[", 2) : load(q.high, "L[", 2));
        } else {
            for (int i = 0; i < words; ++i)
                loads += load(q.word[i], "[", i);
        }
        // Three words never go out as a quad: that would write a fourth.
        if (words == 4 && d.At(0)) {
            stores = store(q.quad, "Q[", 0);
        } else if (d.At(0) || d.At(2)) {
            stores = store(q.low, "L[", 0) + (words == 3 ? store(q.word[2], "[", 2) : store(q.high, "L[", 2));
        } else {
            for (int i = 0; i < words; ++i)
                stores += store(q.word[i], "[", i);
        }
    }
    // All loads come before the first store, so overlapping elements are copied correctly. Data
    // from an external source passes through the compute block in between.
    std::string text = loads + (s.external ? PassLine_tiger(group) : std::string()) + stores;
    ReleaseRegisters_tiger({&group});
    return text;
}

using CopyEmitter = std::string (*)(int, const std::string&, const std::string&, const std::string&, int, int,
                                    const std::string&, const std::string&, const std::string&,
                                    const std::string&, int, int);

} // namespace

CMove_tiger::CMove_tiger(int processorCode) : CBusStatement_tiger("MEMCPY", processorCode, 3) {}

std::string CMove_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    if (arguments.size() < 3 || !arguments[0] || !arguments[1] || !arguments[2]) RaiseCompileError(1);
    const CParaOpt_tiger& sourceArg = *arguments[0];
    const CParaOpt_tiger& destinationArg = *arguments[1];
    const CParaOpt_tiger& countArg = *arguments[2];

    Element s, d;
    s.reg = AllocRegisterIn_tiger(0, 1, 3);
    d.reg = AllocRegisterIn_tiger(0, 0, 3);
    const int sourceType = GetVariableDataType_tiger(sourceArg.m_ConstantText);
    // A mismatch only warns; the word count below follows the source type. The German text is
    // split behind \xfc because the letters "be" are hex digits and would be read as part of the
    // escape.
    if (sourceType != GetVariableDataType_tiger(destinationArg.m_ConstantText))
        BuildDiagnostics_tiger().ReportCompileWarning(
            BuildInEnglish_tiger() ? "Data types of source and destination do not match."
                                   : "Die Datentypen von Quelle und Ziel stimmen nicht \xfc"
                                     "berein.",
            g_CurrentLineText, g_CurrentFileName, g_CurrentLineNumber);
    // Only the source reports whether it is external, and that alone selects the pass line and the
    // copy core.
    std::string text = ElementAddressOrError_tiger(sourceArg.m_ConstantText, s.reg, m_ProcessorCode, &s.known,
                                                   &s.alignment, &s.external);
    text += ElementAddressOrError_tiger(destinationArg.m_ConstantText, d.reg, m_ProcessorCode, &d.known,
                                        &d.alignment, nullptr);

    const int factor = IsTwoWordType(sourceType) ? 2 : 1;
    int countIsConstant = 0, words = 0;
    // In debug mode a constant count is treated like a run-time one, so it takes the path with the
    // range checks. Otherwise a count of 2 with a two-word type gives 4 words and is copied
    // inline, while 3 gives 6 and is not.
    if (countArg.m_IsConstant && !g_DebugMode_tiger) {
        countIsConstant = 1;
        words = ParseNumberLiteral(countArg.m_ConstantText) * factor;
    }
    if (countIsConstant && words >= 1 && words <= 4) {
        text += InlineCopy(words, s, d);
    } else if (!countIsConstant || words >= 5) {
        std::string count;
        text += CompileChangeableRegister_tiger(countArg.m_ConstantText, count, m_ProcessorCode, 0);
        // Doubling comes first, so that the range checks and the core receive words and not
        // elements.
        if (factor == 2) text += count + " = " + count + " + " + count + ";;\n";
        text +=
            EmitMemcpyRangeChecks_tiger(destinationArg.m_ConstantText, d.reg, count, 0, 1, m_ProcessorCode);
        const std::string first = AllocComputeRegister_tiger(100), second = AllocComputeRegister_tiger(100);
        const RegisterQuad_tiger q = SplitQuad_tiger(first);

        // Ordinary arrays may lie outside: their words pass the compute block.
        const bool pass = s.external != 0;
        const CopyEmitter emit = pass ? EmitMemcpyPassCopy_tiger : EmitMemcpyDirectCopy_tiger;
        // The alignment of `lead` selects the core: the source for the pass copy, the destination
        // for the direct one. The other side's alignment is merely handed on.
        const Element& lead = pass ? s : d;
        const Element& other = pass ? d : s;
        auto core = [&](int alignment, const std::string& end, const std::string& last) {
            return emit(alignment, count, first, second, other.known, other.alignment, s.reg, d.reg, end,
                        last, countIsConstant, words);
        };
        std::string last, end;
        bool tailPass = false;
        if (lead.known) {
            last = NewInternalJumpLabel();
            end = NewInternalJumpLabel();
            text += core(lead.alignment, end, last);
        } else {
            last = NewInternalJumpLabel();
            const std::string a0 = NewInternalJumpLabel(), a2 = NewInternalJumpLabel(),
                              a1 = NewInternalJumpLabel();
            end = NewInternalJumpLabel();
            // The register lies in the file of the lead address, J for the source and K for the
            // destination, matching the JEQ or KEQ tested below.
            const std::string dispatch = AllocRegisterIn_tiger(0, pass ? 1 : 0, 3);
            const std::string cond = pass ? "IF JEQ, jump " : "IF KEQ, jump ";
            text += dispatch + " = " + lead.reg + " AND 3;;\ncomp(" + dispatch + ", 0);;\n";
            // The jump shares its instruction line with the next compare and tests the result of
            // the line before. An address ending in binary 10 fails against 0, matches 2 and goes
            // to a2; remainder 3 takes none of the jumps.
            text += cond + a0 + "(NP);comp(" + dispatch + ", 02);;\n";
            text += cond + a2 + "(NP);comp(" + dispatch + ", 01);;\n";
            text += cond + a1 + "(NP);;\n";
            ReleaseRegisters_tiger({&dispatch});
            const std::string back = "jump " + last + "(NP);;\n";
            // Each case takes labels of its own: made in this order, whatever order a
            // compiler gives the operands of one expression.
            const std::string case0 = core(0, end, last), case2 = core(2, end, last),
                              case1 = core(1, end, last), case3 = core(3, end, last);
            // Case 3 must come first, as it is reached by falling through the dispatch. Case 0
            // comes last and needs no jump, because the tail follows it directly.
            text += case3 + back + a1 + ":\n" + case1 + back + a2 + ":\n" + case2 + back + a0 + ":\n" + case0;
            tailPass = pass;
        }
        // One remaining word is copied here; with any other count both conditional moves do
        // nothing. The count must be in a K register, since KEQ reads the result of this compare.
        // A jump to `end` bypasses the tail.
        text += last + ":\ncomp(" + count + ", 01);;\n";
        text += "IF KEQ; do, " + q.word[0] + " = [" + s.reg + " += 1];;\n";
        if (tailPass) text += PassLine_tiger(q.word[0]);
        text += "IF KEQ; do, [" + d.reg + " += 1] = " + q.word[0] + ";;\n" + end + ":\n";
        ReleaseRegisters_tiger({&first, &second, &count});
    }
    ReleaseRegisters_tiger({&s.reg, &d.reg});
    Finish(arguments);
    return text;
}
