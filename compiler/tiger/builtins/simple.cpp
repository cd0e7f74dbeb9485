// PEEK, the absolute values, NOT, the timer, the casts and NWTIME: one to
// three lines each behind the argument code.
#include "tiger/builtins/builtins.h"
#include "tiger/builtins/support.h"

#include "tiger/expr/data_types.h"
#include "tiger/front/front_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "number_literals.h"
#include "port.h"

#include <cmath>
#include <cstdint>

using namespace tiger_gen;

namespace {

CParaOpt_tiger& First(ArgumentList_tiger& arguments) {
    if (arguments.empty() || !arguments[0]) RaiseCompileError(1);
    return *arguments[0];
}

// R = op A, through a move into R when A lies in another file.
std::string UnaryInto(const std::string& result, const std::string& op, const CParaOpt_tiger& a,
                      bool sameFile) {
    if (sameFile) return result + op + StripRegisterPrefix(a.m_Register) + ";;\n";
    return result + " = " + a.m_Register + ";;\n" + result + op + StripRegisterPrefix(result) + ";;\n";
}

// target = op A for a compute-block A, through a `type` temporary of the
// result's file when A lies in the other one.
std::string ConvertInto(const std::string& target, const char* op, const CParaOpt_tiger& a, int computeBlock,
                        int firstFile, int type) {
    if (!a.m_Compute) RaiseCompileError(1);
    if (a.m_FirstFile == firstFile)
        return target + " = " + op + " " + StripRegisterPrefix(a.m_Register) + ";;\n";
    const std::string t = Alloc(computeBlock, firstFile, type);
    const std::string code =
        t + " = " + a.m_Register + ";;\n" + target + " = " + op + " " + StripRegisterPrefix(t) + ";;\n";
    Release(t);
    return code;
}

} // namespace

std::string CPeek_tiger::LoadArguments(std::string text, ArgumentList_tiger* arguments, int computeBlock,
                                       int firstFile) {
    std::string code = Cftocken_tiger::LoadArguments(text, arguments, computeBlock, firstFile);
    CParaOpt_tiger& a = First(*arguments);
    if (!a.m_IsConstant) return code;
    // Nothing is loaded into the register of a constant address.
    Allocator().ForgetRegisterValue(a.m_Register);
    return {};
}

std::string CPeek_tiger::Generate(std::string callText, std::string result, int computeBlock, int firstFile,
                                  ArgumentList_tiger& arguments) {
    CParaOpt_tiger& a = First(arguments);
    std::string code;
    if (a.m_IsConstant) {
        const int32_t address = ParseNumberLiteral(a.m_ConstantText + "H");
        code = result + " = [K31 + " + FormatConstant_tiger(a.m_ConstantText + "H", 3) + "];;" +
               (address >= 0x4000000 ? "//@INTERN@LESEN@EXTERNE_BANK" : "") + "\n";
    } else {
        code = Cftocken_tiger::Generate(callText, result, computeBlock, firstFile, arguments);
        if (a.m_Compute) {
            const int f = PickRegisterFile_tiger(0);
            const std::string t = Alloc(0, f, 3);
            code += t + " = " + a.m_Register + ";;\n" + result + " = " + (f ? "[J31 + " : "[K31 + ") + t +
                    "];;//@INTERN@LESEN@EXTERNE_BANK\n";
            Release(t);
        } else {
            code += result + " = " + (a.m_FirstFile ? "[J31 + " : "[K31 + ") + a.m_Register +
                    "];;//@INTERN@LESEN@EXTERNE_BANK\n";
        }
    }
    ReleaseArguments(arguments);
    return code;
}

std::string CAbs_tiger::FoldConstant(ArgumentList_tiger& arguments) {
    if (!AreArgumentsConstant(arguments)) RaiseCompileError(1);
    const double v = ParseConstantText_tiger(arguments[0]->m_ConstantText);
    return FormatConstant_tiger(port::FormatGcvt(std::fabs(v), 32), 7);
}

std::string CAbs_tiger::Generate(std::string callText, std::string result, int computeBlock, int firstFile,
                                 ArgumentList_tiger& arguments) {
    std::string code = Cftocken_tiger::Generate(callText, result, computeBlock, firstFile, arguments);
    const CParaOpt_tiger& a = First(arguments);
    code += UnaryInto(result, " = ABS ", a, a.m_FirstFile == firstFile);
    ReleaseArguments(arguments);
    return code;
}

std::string CAbsi_tiger::FoldConstant(ArgumentList_tiger& arguments) {
    if (!AreArgumentsConstant(arguments)) RaiseCompileError(1);
    const int32_t v = ConstantTextToInteger_tiger(arguments[0]->m_ConstantText, arguments[0]->m_DataType);
    const uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    return port::HexZero(magnitude);
}

std::string CAbsi_tiger::Generate(std::string callText, std::string result, int computeBlock, int firstFile,
                                  ArgumentList_tiger& arguments) {
    std::string code = Cftocken_tiger::Generate(callText, result, computeBlock, firstFile, arguments);
    const CParaOpt_tiger& a = First(arguments);
    if (!a.m_Compute) RaiseCompileError(1);
    if (!computeBlock) {
        const std::string t = Alloc(a.m_Compute, a.m_FirstFile, 3);
        code += t + " = ABS " + StripRegisterPrefix(a.m_Register) + ";;\n" + result + " = " + t + ";;\n";
        Release(t);
    } else {
        code += UnaryInto(result, " = ABS ", a, a.m_FirstFile == firstFile);
    }
    ReleaseArguments(arguments);
    return code;
}

std::string CNot_tiger::FoldConstant(ArgumentList_tiger& arguments) {
    if (!AreArgumentsConstant(arguments)) RaiseCompileError(1);
    const int32_t v = ConstantTextToInteger_tiger(arguments[0]->m_ConstantText, arguments[0]->m_DataType);
    return port::HexZero(~static_cast<uint32_t>(v));
}

std::string CNot_tiger::Generate(std::string callText, std::string result, int computeBlock, int firstFile,
                                 ArgumentList_tiger& arguments) {
    std::string code = Cftocken_tiger::Generate(callText, result, computeBlock, firstFile, arguments);
    const CParaOpt_tiger& a = First(arguments);
    code += UnaryInto(result, " = NOT ", a, a.m_FirstFile == firstFile && a.m_Compute == computeBlock);
    ReleaseArguments(arguments);
    return code;
}

std::string CREADTIMER_tiger::Generate(std::string callText, std::string result, int computeBlock,
                                       int firstFile, ArgumentList_tiger& arguments) {
    std::string code = Cftocken_tiger::Generate(callText, result, computeBlock, firstFile, arguments);
    code += result + " = CCNT0;;\n";
    ReleaseArguments(arguments);
    return code;
}

std::string CLongToFloat_tiger::Generate(std::string callText, std::string result, int computeBlock,
                                         int firstFile, ArgumentList_tiger& arguments) {
    std::string code = Cftocken_tiger::Generate(callText, result, computeBlock, firstFile, arguments);
    code += ConvertInto(result, "EXTD", First(arguments), computeBlock, firstFile, 3);
    ReleaseArguments(arguments);
    return code;
}

std::string CFloatToLong_tiger::Generate(std::string callText, std::string result, int computeBlock,
                                         int firstFile, ArgumentList_tiger& arguments) {
    std::string code = Cftocken_tiger::Generate(callText, result, computeBlock, firstFile, arguments);
    code += ConvertInto("F" + result, "SNGL", First(arguments), computeBlock, firstFile, 7);
    ReleaseArguments(arguments);
    return code;
}

std::string CNWtime_tiger::Generate(std::string callText, std::string result, int computeBlock, int firstFile,
                                    ArgumentList_tiger& arguments) {
    std::string code = Cftocken_tiger::Generate(callText, result, computeBlock, firstFile, arguments);
    if (g_HighPriorityProcess) {
        code += result + " = [j31 + @IGN@2@NWTIME];;\n";
    } else {
        const std::string t = Alloc(0, PickRegisterFile_tiger(0), 3);
        code += t + " = [j31 + @IGN@2@@PROCESSSTRUKT];;\n" + result + " = [" + t + " + 8];;\n";
        Release(t);
    }
    ReleaseArguments(arguments);
    return code;
}
