// The "=" statement: the value computed into a register (the target's own
// when it is bound to one) and stored, or a process delay reprogrammed.
#include "tiger/stmt/assignment.h"

#include "tiger/expr/block_choice.h"
#include "tiger/expr/const_tables.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/emit_helpers.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/expression.h"
#include "tiger/expr/load_phases.h"
#include "tiger/expr/store.h"
#include "tiger/expr/store_targets.h"
#include "tiger/expr/strings.h"
#include "tiger/front/front_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "text_utils.h"

#include <cstdio>

namespace {

// Target and value of the line; error 8 without a target.
void SplitAssignment(const std::string& line, std::string& target, std::string& value) {
    if (line.empty()) RaiseCompileError(1);
    const std::string text = RemoveBlanks(line);
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) RaiseCompileError(8);
    target = text.substr(0, equals);
    value = text.substr(equals + 1);
}

std::string DelayName(int process) {
    return "PROZESS" + std::to_string(process) + "_DELAY";
}

// The number n of a "PROZESS" n "_DELAY" target of another process, or 0.
int OtherProcessDelay(const std::string& target) {
    if (!StartsWith(target, "PROZESS")) return 0;
    const size_t delay = target.find("_DELAY");
    if (delay == std::string::npos || delay == 0) return 0;
    for (int n = 1; n <= 15; ++n)
        if (n != g_ProcessNumber_tiger && StartsWith(target, DelayName(n))) return n;
    return 0;
}

bool IsOwnDelay(const std::string& target) {
    return StartsWith(target, "GLOBALDELAY") || StartsWith(target, "PROCESSDELAY") ||
           (StartsWith(target, "PROZESS") && StartsWith(target, DelayName(g_ProcessNumber_tiger)));
}

bool InLowInitSection() {
    return g_CurrentSection_tiger == 1;
}

// The own delay of a high-priority process: the timer is reprogrammed and
// the new delay goes to GLOBALDELAY.
std::string EmitOwnDelay(const CParaOpt_tiger& record, const std::string& load) {
    const std::string& v = record.m_Register;
    const int type = record.m_DataType;
    if (type != 3 && type != 7) RaiseCompileError(8);
    const std::string p = AllocateRegister_tiger(record.m_Compute, record.m_FirstFile, 8);
    const std::string w = type == 3 ? v : AllocateRegister_tiger(record.m_Compute, record.m_FirstFile, 3);
    const std::string t = AllocateRegister_tiger(record.m_Compute, record.m_FirstFile, 3);
    const std::string h = PairHigh_tiger(p);
    std::string code = load;
    if (type == 7) code += w + " = Fix " + StripRegisterPrefix(v) + " (T) ;;\n";
    code += t + " = CCNT0;" + p + " = L[j31 + @IGN@2@GLOBALDELAY];;\n";
    code += h + " = " + StripRegisterPrefix(h) + " + " + StripRegisterPrefix(w) + ";;\n";
    code += "[j31 + @IGN@2@GLOBALDELAY] = " + w + ";;\n";
    code += h + " = " + StripRegisterPrefix(h) + " - " + StripRegisterPrefix(t) + ";" + w + " = 0A;;\n";
    code += h + " = Max(" + StripRegisterPrefix(w) + "," + StripRegisterPrefix(h) + ");;\n";
    code += "tmrin1L = " + h + ";;\n";
    auto& a = LiveAllocator_tiger();
    // W ends as 0A: the value it was loaded with is gone.
    a.ForgetRegisterValue(w);
    if (type != 3) a.ReleaseRegister(w);
    a.ReleaseRegister(t);
    a.ReleaseRegister(p);
    return code;
}

// The delay of another process, set through the run-time routine.
std::string EmitOtherDelay(const CParaOpt_tiger& record, const std::string& load, int process) {
    auto& a = LiveAllocator_tiger();
    std::string code = load;
    const bool pushed = a.IsCjmpReserved();
    if (pushed) code += EmitPush_tiger("CJMP", 1, 2);
    a.ReserveCjmp();
    static const std::string kClobbers[] = {"XR3:0", "XR4", "YR3:0", "J17:16", "K17:16", "K18"};
    std::string save, restore;
    a.SaveRegistersAroundCall(kClobbers, 6, &save, &restore, std::string());
    code += save;
    if (record.m_Register != "XR0") code += "XR0 = " + record.m_Register + ";;\n";
    code += g_HighPriorityProcess == 1 ? "YR0 = 0;;\n" : "YR0 = 1;;\n";
    char number[16];
    std::snprintf(number, sizeof number, "%x", static_cast<unsigned>(process));
    code += std::string("J16 = 0") + number + ";;\n";
    code += "CALL @CALL_ADDRESS@8(ABS);;\n";
    code += restore;
    if (pushed) code += EmitPop_tiger("CJMP", 1, 2);
    a.ReleaseRegister("CJMP");
    return code;
}

} // namespace

void Cgleicht_tiger::Split(const std::string& line, std::string& target, std::string& value) {
    if (line.empty() || line != m_SplitLine) {
        // A faulty line raises before either half is written.
        SplitAssignment(line, m_SplitTarget, m_SplitValue);
        m_SplitLine = line;
    }
    target = m_SplitTarget;
    value = m_SplitValue;
}

std::string Cgleicht_tiger::EvaluateArguments(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return {};
    if (!IsAllowedInSelect()) RaiseCompileError(8);
    std::string target, value;
    Split(line, target, value);
    if (arguments.empty()) arguments.resize(1);
    arguments[0] = std::make_unique<CParaOpt_tiger>();
    CParaOpt_tiger& record = *arguments[0];
    TokenList_tiger& tokens = *record.m_Tokens;
    const int targetType = GetVariableDataType_tiger(target);
    int type = targetType;
    CompileExpression_tiger(tokens, value, m_ProcessorCode, type);
    if (type == 0) type = 3;
    record.m_DataType = type;
    auto& a = LiveAllocator_tiger();

    std::string bound;
    if (IsBoundToRegister_tiger(target, bound) && !IsRegisterVariable_tiger(target) && targetType == type) {
        // The value is computed straight into the target's register.
        RegisterDescriptor d;
        ParseRegisterName(bound, &d);
        a.ClaimRegisterFromText(bound);
        record.m_Register = bound;
        record.m_Compute = d.isCompute;
        record.m_FirstFile = d.isFirstFile;
        record.m_Reused = 0;
        return PreloadOperands_tiger(tokens, record.m_Register, m_ProcessorCode, record.m_DataType,
                                     record.m_Compute, record.m_FirstFile);
    }
    {
        const BlockChoiceScope_tiger once;
        record.m_Compute = ChooseExpressionBlock_tiger(tokens, m_ProcessorCode, type) == 4 ? 0 : 1;
        if (StartsWith(target, "GLOBALDELAY") || StartsWith(target, "PROCESSDELAY")) record.m_Compute = 1;
        record.m_FirstFile = ChooseRegisterFile_tiger(tokens, m_ProcessorCode, record.m_Compute, type);
    }
    const int single = GetSingleOperandType_tiger(tokens, type);
    if (targetType == type) {
        record.m_Register =
            AllocateRegister_tiger(record.m_Compute, record.m_FirstFile, type, &value, &record.m_Reused);
    } else if (single) {
        record.m_Register =
            AllocateRegister_tiger(record.m_Compute, record.m_FirstFile, single, &value, &record.m_Reused);
    } else {
        record.m_Reused = 0;
        record.m_Register = AllocateRegister_tiger(record.m_Compute, record.m_FirstFile, type);
    }
    std::string code;
    if (!record.m_Reused)
        code = PreloadOperands_tiger(tokens, record.m_Register, m_ProcessorCode, record.m_DataType,
                                     record.m_Compute, record.m_FirstFile);
    std::string constant;
    if (GetConstantOperandText_tiger(tokens, constant))
        a.SetRegisterSecondValue(constant, record.m_Register, type);
    return code;
}

std::string Cgleicht_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return {};
    g_StringAssignTarget_tiger.clear();
    std::string target, value;
    Split(line, target, value);
    if (arguments.empty() || !arguments[0]) RaiseCompileError(1);
    CParaOpt_tiger& record = *arguments[0];
    std::string code;
    struct Release {
        Cgleicht_tiger& self;
        ArgumentList_tiger& arguments;
        ~Release() { self.ReleaseArguments(arguments); }
    } release{*this, arguments};
    const auto load = [&] {
        return EmitLoadPhases_tiger(*record.m_Tokens, record.m_Register, m_ProcessorCode, record.m_DataType,
                                    record.m_Compute, record.m_FirstFile);
    };
    if (IsOwnDelay(target) && g_HighPriorityProcess == 1 && !InLowInitSection())
        return EmitOwnDelay(record, load());
    if (const int process = OtherProcessDelay(target)) return EmitOtherDelay(record, load(), process);
    if (record.m_DataType == 10) {
        g_StringAssignTarget_tiger = target;
        code += EmitDataElementAssignment_tiger(record.m_Register, target);
        code += load();
        InvalidateArrayElements_tiger(record.m_Register, record.m_Compute, record.m_FirstFile, target, {});
        g_StringAssignTarget_tiger.clear();
        return code;
    }
    std::string base, offset;
    code += EmitStoreToVariable_tiger(record.m_Register, record.m_DataType, target, base, offset,
                                      m_ProcessorCode);
    if (!record.m_Reused) code += load();
    code += EmitConvertedStoreWithNop_tiger(record.m_Register, record.m_DataType, record.m_Compute,
                                            record.m_FirstFile, target, base, offset, m_ProcessorCode);
    return code;
}
