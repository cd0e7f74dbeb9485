// NOPS, SLEEPFAST, CPU_SLEEP and SLEEP: idle cycles, a counted loop, a wait
// on the cycle counter, and the refusal of SLEEP on this processor.
#include "tiger/stmt/device_statements.h"

#include "tiger/builtins/support.h"
#include "tiger/expr/data_types.h"
#include "tiger/front/front_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"

using namespace tiger_gen;

namespace {

// Two lines that keep one register busy: three cycles in a compute block,
// six in an integer ALU.
std::string BusyPair(int compute) {
    const std::string r = Alloc(compute, PickRegisterFile_tiger(compute), 3);
    const std::string s = StripRegisterPrefix(r);
    // The second line reads the register that the first one writes, and the wait for that result
    // is the delay. The sum is zero and nobody uses it, so the register can be released at once.
    std::string code = r + " = 0;;\n" + r + " = " + s + " + " + s + ";;\n";
    Release(r);
    return code;
}

// The one argument record of SLEEPFAST and CPU_SLEEP, loaded into its
// register; returns the load code.
std::string LoadDelayArgument(Ctocken_tiger& g, ArgumentList_tiger& arguments, bool computeOnly) {
    arguments.resize(1);
    arguments[0] = std::make_unique<CParaOpt_tiger>();
    CParaOpt_tiger& r = *arguments[0];
    const std::string text = g.m_ArgumentText[0];
    int type = 3;
    Step(g_ExpressionPipeline_tiger.compile)(*r.m_Tokens, text, g.m_ProcessorCode, type);
    r.m_DataType = type;
    // The check comes after the compile step and uses the type as that step left it, so a
    // non-integer delay is refused before a register is taken for it.
    RefuseNonIntegerValue_tiger(type);
    // CPU_SLEEP forces a compute block and keeps the text of a constant for its later range check.
    // SLEEPFAST lets the pipeline choose, where 8 stands for a compute block, and refuses that
    // result afterwards.
    if (computeOnly) {
        r.m_IsConstant = IsNumericConstant(text) ? 1 : 0;
        if (r.m_IsConstant) r.m_ConstantText = text;
        r.m_Compute = 1;
    } else {
        r.m_Compute =
            Step(g_ExpressionPipeline_tiger.chooseBlock)(*r.m_Tokens, g.m_ProcessorCode, type) == 8 ? 1 : 0;
    }
    r.m_FirstFile =
        Step(g_ExpressionPipeline_tiger.chooseFile)(*r.m_Tokens, g.m_ProcessorCode, r.m_Compute, type);
    r.m_Reused = 0;
    r.m_Register = Alloc(r.m_Compute, r.m_FirstFile, r.m_DataType);
    std::string code = Step(g_ExpressionPipeline_tiger.preload)(*r.m_Tokens, r.m_Register, g.m_ProcessorCode,
                                                                type, r.m_Compute, r.m_FirstFile);
    return code + g.Ctocken_tiger::Generate(g.m_Keyword, arguments);
}

// Evaluation checks the place of the statement and emits nothing; the delays parse and load their
// argument in Generate.
std::string GuardedEmpty(Ctocken_tiger& g) {
    if (!g.IsAllowedInSelect()) RaiseCompileError(8);
    return {};
}

} // namespace

CNops_tiger::CNops_tiger(int processorCode) : Ctocken_tiger("NOPS", processorCode, 1) {}
std::string CNops_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    return GuardedEmpty(*this);
}
std::string CNops_tiger::Generate(std::string line, ArgumentList_tiger&) {
    ParseArguments(line);
    // The count fixes how many lines are written, so it has to be a literal known now; an
    // expression gives error 8, as does a count outside 1 to 8.
    if (m_ArgumentIsExpression[0]) RaiseCompileError(8);
    const int n = ParseNumberLiteral(m_ArgumentText[0]);
    if (n < 1 || n > 8) RaiseCompileError(8);
    const std::string nop = "nop;;\n";
    if (n <= 2) return n == 1 ? nop : nop + nop;
    // Counts 3 to 5 start from the three-cycle pair and 6 to 8 from the six-cycle pair. The
    // remainder is filled with nops: for 7 the loop starts at (7 - 3) % 3 = 1, so six cycles and
    // one nop; for 5 it starts at 2, so three and two.
    std::string code = BusyPair(n <= 5 ? 1 : 0);
    for (int extra = (n - 3) % 3; extra > 0; --extra)
        code += nop;
    return code;
}

CSleep_tiger::CSleep_tiger(int processorCode) : Ctocken_tiger("SLEEP", processorCode, 1) {
    m_ArgumentType[0] = 3;
}
std::string CSleep_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    return {};
}
std::string CSleep_tiger::Generate(std::string, ArgumentList_tiger&) {
    // There is no skip test before this error, so a call raises 110 even while code generation is
    // switched off.
    RaiseCompileError(110);
}

CSleepfast_tiger::CSleepfast_tiger(int processorCode) : Ctocken_tiger("SLEEPFAST", processorCode, 1) {
    m_ArgumentType[0] = 3;
    m_ArgumentMode[0] = 2;
}
std::string CSleepfast_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    return GuardedEmpty(*this);
}
std::string CSleepfast_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return {};
    ParseArguments(line);
    std::string code = LoadDelayArgument(*this, arguments, false);
    const CParaOpt_tiger& a = *arguments[0];
    // The loop counts and tests in the integer ALU, so a value that ended up in a compute block
    // cannot be used.
    if (a.m_Compute) RaiseCompileError(1);
    const std::string r = a.m_Register;
    const std::string label = NewInternalJumpLabel();
    // The subtraction before the label sets the condition for the first pass. Each pass counts
    // down in the same line as its jump, and the next pass tests that result. A value of 20 enters
    // with 9 and jumps back nine times; 11 or less falls through at the first test.
    code += r + " = " + r + " - 11;;\n" + label + ":\n";
    // The condition letter has to match the register file, J or K, because each file has its own
    // conditions.
    code += std::string(a.m_FirstFile ? "IF NJLE," : "IF NKLE,") + " jump " + label + ";" + r + " = " + r +
            " - 1;;\n";
    code += "BTBINV;;\n";
    // The loop has counted the register down, so it no longer holds the value the cache may list
    // for it.
    Allocator().ForgetRegisterValue(r);
    ReleaseArguments(arguments);
    return code;
}

CCPU_Sleep_tiger::CCPU_Sleep_tiger(int processorCode) : Ctocken_tiger("CPU_SLEEP", processorCode, 1) {
    m_ArgumentType[0] = 3;
}
std::string CCPU_Sleep_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    return GuardedEmpty(*this);
}
std::string CCPU_Sleep_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return {};
    ParseArguments(line);
    std::string code = LoadDelayArgument(*this, arguments, true);
    const CParaOpt_tiger& x = *arguments[0];
    // Both work registers come from one file, so they can be added to each other and one condition
    // letter fits the whole loop.
    const int f = PickRegisterFile_tiger(0);
    const std::string a = Alloc(0, f, 3);
    const std::string b = Alloc(0, f, 3);
    const std::string label = NewInternalJumpLabel();
    // The argument sits in a compute block, so it is copied to the integer ALU first. b then holds
    // twice the value, and both branches below add it once more to reach three times the value.
    code += a + " = " + x.m_Register + ";;\n" + b + " = " + a + " + " + a + ";;\n";
    // A constant is the one case whose value is known here. At the upper limit three times the
    // value is 2147483637, which still fits a signed 32-bit register.
    if (x.m_IsConstant) {
        const int v = ParseNumberLiteral(x.m_ConstantText);
        if (v < 9 || v > 715827879) RaiseCompileError(6);
    }
    const std::string j = f ? "J" : "K";
    // This branch counts in a loop and leaves CCNT0 alone. Three times the value is raised to at
    // least 19 before 18 is taken off, so the loop starts with 1 or more: 5 gives 15, then 19,
    // then 1, while 20 gives 60 and then 42.
    if (g_HighPriorityProcess && g_CurrentSectionMemoryClass_tiger != 3) {
        code += b + " = " + b + " + " + a + ";;\n";
        code += "comp(" + b + ",18);;\n";
        code += "if " + j + "LE;do, " + b + " = 19;;\n";
        code += b + " = " + b + " - 18;;\n";
        code += label + ":\n";
        code += "if N" + j + "LE, jump " + label + "; " + b + " = " + b + " - 1;;\n";
    } else {
        // Here b becomes an end time on the cycle counter: the start reading plus three times the
        // value less 13, so 100 ends 287 counts after that reading.
        code += a + " = " + b + " + " + a + ";;\n";
        code += b + " = CCNT0;;\n";
        code += a + " = " + a + " - 13;;\n";
        code += b + " = " + b + " + " + a + ";;\n";
        code += a + " = CCNT0;;\n";
        code += label + ":\n";
        // The sign of the difference is tested, not the two readings, so the wait also holds when
        // the counter wraps. The jump line reads CCNT0 again for the next pass, which is why the
        // first reading stands before the label.
        code += a + " = " + a + " - " + b + ";;\n";
        code += "if " + j + "LT, jump " + label + "(NP); " + a + " = CCNT0;;\n";
    }
    code += "BTBINV;;\n";
    Release(a);
    Release(b);
    ReleaseArguments(arguments);
    return code;
}
