// POKE and POKE_FAST_BUS: one 32-bit store to an absolute address through
// J31 or K31; a literal address takes no register.
#include "tiger/stmt/device_statements.h"

#include "tiger/builtins/support.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/emit_helpers.h"
#include "tiger/expr/reduction.h"
#include "tiger/front/front_state.h"

#include "compile_error.h"
#include "number_literals.h"

using namespace tiger_gen;

namespace {

std::string EvaluatePokeArguments(Ctocken_tiger& g, const std::string& line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return {};
    if (!g.IsAllowedInSelect()) RaiseCompileError(8);
    g.ParseArguments(line);
    std::string code;
    for (int i = 0; i < 2; ++i) {
        const size_t at = static_cast<size_t>(i);
        if (arguments.size() <= at) arguments.resize(at + 1);
        arguments[at] = std::make_unique<CParaOpt_tiger>();
        CParaOpt_tiger& r = *arguments[at];
        const std::string text = g.m_ArgumentText[i];
        if (i == 0 && IsNumericConstant(text)) {
            r.m_IsConstant = 1;
            r.m_ConstantText = text;
            continue;
        }
        int type = g.m_ArgumentType[i] ? g.m_ArgumentType[i] : 3;
        Step(g_ExpressionPipeline_tiger.compile)(*r.m_Tokens, text, g.m_ProcessorCode, type);
        r.m_DataType = type;
        r.m_IsConstant = IsSingleOperandExpression_tiger(*r.m_Tokens, g.m_ProcessorCode) ? 1 : 0;
        if (i == 0 && r.m_IsConstant) {
            r.m_ConstantText = GetSingleConstant_tiger(*r.m_Tokens, g.m_ProcessorCode, type) + "H";
            continue;
        }
        code += g.BindArgumentRegister(i, text, r);
    }
    return code;
}

std::string GeneratePoke(Ctocken_tiger& g, ArgumentList_tiger& arguments, bool wait) {
    if (g_SkipCodeGeneration_tiger) return {};
    if (arguments.size() < 2 || !arguments[0] || !arguments[1]) RaiseCompileError(1);
    CParaOpt_tiger& a = *arguments[0];
    CParaOpt_tiger& v = *arguments[1];
    std::string code;
    if (!v.m_Reused) code += EmitLoadPhases(v, g.m_ProcessorCode);
    std::string value = v.m_Register, n;
    if (v.m_DataType == 7) {
        n = Alloc(v.m_Compute, v.m_FirstFile, 3);
        code += n + " = FIX " + StripRegisterPrefix(v.m_Register) + "(T);;\n";
        value = n;
    } else if (v.m_DataType == 8) {
        // One word is written: an INT64's low word, as an INTEGER keeps it.
        value = PairLow_tiger(v.m_Register);
    } else if (v.m_DataType != 3) {
        RaiseCompileError(1);
    }
    const std::string w = wait ? kFastBusWait_tiger : "";
    if (a.m_IsConstant) {
        code += w + "[K31 + " + FormatConstant_tiger(a.m_ConstantText, 3) + "] = " + value + ";;\n";
    } else {
        if (!a.m_Reused) code += EmitLoadPhases(a, g.m_ProcessorCode);
        if (!a.m_Compute) {
            code += w + (a.m_FirstFile ? "[J31 + " : "[K31 + ") + a.m_Register + "] = " + value + ";;\n";
        } else {
            std::string q = a.m_Register, m;
            if (a.m_DataType == 7) {
                m = Alloc(a.m_Compute, a.m_FirstFile, 3);
                code += m + " = FIX " + StripRegisterPrefix(a.m_Register) + "(T);;\n";
                q = m;
            } else if (a.m_DataType == 8) {
                q = PairLow_tiger(a.m_Register);
            } else if (a.m_DataType != 3) {
                RaiseCompileError(1);
            }
            const int f = PickRegisterFile_tiger(0);
            const std::string p = Alloc(0, f, 3);
            code += p + " = " + q + ";;\n";
            Release(m);
            code += w + (f ? "[J31 + " : "[K31 + ") + p + "] = " + value + ";;\n";
            Release(p);
        }
    }
    Release(n);
    g.ReleaseArguments(arguments);
    // The address may be that of any variable whose value a register holds.
    Allocator().InvalidateMemoryValues();
    return code;
}

void SetPokeShape(Ctocken_tiger& g) {
    g.m_ArgumentType[0] = g.m_ArgumentType[1] = 3;
    g.m_ArgumentMode[0] = 2;
    g.m_ArgumentMode[1] = 1;
}

} // namespace

CPoket_tiger::CPoket_tiger(int processorCode) : Ctocken_tiger("POKE", processorCode, 2) {
    SetPokeShape(*this);
}
std::string CPoket_tiger::EvaluateArguments(std::string line, ArgumentList_tiger& arguments) {
    return EvaluatePokeArguments(*this, line, arguments);
}
std::string CPoket_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    return GeneratePoke(*this, arguments, false);
}

CPoke_Fast_Bust_tiger::CPoke_Fast_Bust_tiger(int processorCode)
    : Ctocken_tiger("POKE_FAST_BUS", processorCode, 2) {
    SetPokeShape(*this);
}
std::string CPoke_Fast_Bust_tiger::EvaluateArguments(std::string line, ArgumentList_tiger& arguments) {
    return EvaluatePokeArguments(*this, line, arguments);
}
std::string CPoke_Fast_Bust_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    return GeneratePoke(*this, arguments, true);
}
