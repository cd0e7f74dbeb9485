// START_PROCESS, STOP_PROCESS, START_PROCESS_DELAYED, RESTART_PROCESS,
// ACTIVATE_PC and RESET_EVENT: calls of the run-time system and direct
// writes of the process state words.
#include "tiger/stmt/statements.h"

#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "port.h"
#include "text_utils.h"

#include <functional>
#include <vector>

namespace {

void MarkUsed(const char* registerText) {
    const std::vector<std::string> list = {registerText};
    LiveAllocator_tiger().MarkRegistersUsed(&list);
}

// Moves an argument into the register the run-time routine reads. The
// register is written outside the allocator, so whatever value it was
// known to hold is gone.
std::string MoveArgument(const std::string& argument, const char* target) {
    if (argument == target) return "";
    MarkUsed(target);
    LiveAllocator_tiger().ForgetRegisterValue(target);
    return std::string(target) + " = " + argument + ";;\n";
}

void RequireIntegerArguments(const ArgumentList_tiger& arguments) {
    for (const auto& argument : arguments)
        if (argument) RefuseNonIntegerValue_tiger(argument->m_DataType);
}

// The frame of a run-time call: CJMP kept for an enclosing construct, the
// clobbered registers saved, the argument moves and the call.
std::string CallFrame(std::string code, const std::vector<std::string>& clobbers,
                      const std::function<std::string()>& movesAndCall) {
    CRegisterBelegung_tiger& allocator = LiveAllocator_tiger();
    const bool pushed = allocator.IsCjmpReserved() != 0;
    allocator.ReserveCjmp();
    if (pushed) code += EmitPush_tiger("CJMP", 1, 2);
    std::string save, restore;
    allocator.SaveRegistersAroundCall(clobbers.data(), static_cast<int>(clobbers.size()), &save, &restore,
                                      "");
    code += save;
    code += movesAndCall();
    code += restore;
    if (pushed) code += EmitPop_tiger("CJMP", 1, 2);
    allocator.ReleaseRegister("CJMP");
    return code;
}

const std::string& ArgumentRegister(const ArgumentList_tiger& arguments, size_t index) {
    if (arguments.size() <= index || !arguments[index]) RaiseCompileError(1);
    return arguments[index]->m_Register;
}

void SetIntegerArguments(Ctocken_tiger& g, int first, int second) {
    g.m_ArgumentType[0] = g.m_ArgumentType[1] = 3;
    g.m_ArgumentMode[0] = first;
    g.m_ArgumentMode[1] = second;
}

} // namespace

std::string InterruptMaskEntry_tiger(const std::string& label) {
    return label + ":\n" + "XR31 = BCLR R31 BY 1C;;\n" + "IMASKH = XR31;;\n" + "nop;;\n" + "nop;;\n" +
           "XBITEST R31 By 1C;;\n" + "if NxSEQ, jump " + label + "(NP);;\n";
}

CStart_Process_tiger::CStart_Process_tiger(int processorCode)
    : Ctocken_tiger("START_PROCESS", processorCode, 1) {
    SetIntegerArguments(*this, 2, 0);
}

std::string CStart_Process_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    RequireIntegerArguments(arguments);
    std::string code =
        CallFrame(Ctocken_tiger::Generate(line, arguments), {"XR1:0", "XR2", "YR0", "J17", "J18"}, [&] {
            return MoveArgument(ArgumentRegister(arguments, 0), "J16") +
                   (g_HighPriorityProcess ? "CALL @CALL_ADDRESS@20(ABS)(NP);;\n"
                                          : "CALL @CALL_ADDRESS@21(ABS)(NP);;\n");
        });
    ReleaseArguments(arguments);
    return code;
}

CStart_Process_Delayed_tiger::CStart_Process_Delayed_tiger(int processorCode)
    : Ctocken_tiger("START_PROCESS_DELAYED", processorCode, 2) {
    SetIntegerArguments(*this, 2, 1);
}

std::string CStart_Process_Delayed_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    RequireIntegerArguments(arguments);
    std::string code = CallFrame(Ctocken_tiger::Generate(line, arguments),
                                 {"XR14", "YR14", "XR13:12", "YR13:12", "J17:16", "J18"}, [&] {
                                     std::string moves = MoveArgument(ArgumentRegister(arguments, 0), "J16");
                                     moves += MoveArgument(ArgumentRegister(arguments, 1), "XR12");
                                     MarkUsed("K16");
                                     LiveAllocator_tiger().ForgetRegisterValue("K16");
                                     moves += g_HighPriorityProcess ? "K16 = 0;;\n" : "K16 = 1;;\n";
                                     return moves + "CALL @CALL_ADDRESS@6(ABS);;\n";
                                 });
    ReleaseArguments(arguments);
    return code;
}

CReset_Event_tiger::CReset_Event_tiger(int processorCode) : Ctocken_tiger("RESET_EVENT", processorCode, 0) {
    SetIntegerArguments(*this, 2, 0);
}

std::string CReset_Event_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    if (g_BuildingLibrary_tiger) RaiseCompileError(95);
    if (g_CurrentSection_tiger == 3) RaiseCompileError(107);
    if (g_CurrentSection_tiger == 4) RaiseCompileError(108);
    if (g_EventSource_tiger == 0) RaiseCompileError(109);
    std::string code = CallFrame(Ctocken_tiger::Generate(line, arguments), {"XR3:0"},
                                 [] { return std::string("XR0 = 0;;\nCALL @CALL_ADDRESS@9(ABS);;\n"); });
    ReleaseArguments(arguments);
    return code;
}

CStop_Process_tiger::CStop_Process_tiger(int processorCode)
    : Ctocken_tiger("STOP_PROCESS", processorCode, 1) {
    SetIntegerArguments(*this, 2, 0);
}

std::string CStop_Process_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    RequireIntegerArguments(arguments);
    std::string code = Ctocken_tiger::Generate(line, arguments);
    const std::string a = ArgumentRegister(arguments, 0);
    if (arguments[0]->m_Compute) RaiseCompileError(1);
    const int file = PickRegisterFile_tiger(0);
    std::string t;
    LiveAllocator_tiger().AllocRegister(&t, 0, file, 3, nullptr, nullptr);
    code += t + " = [" + a + " + @IGN@2@PROZESS0_RUNNING];;\n";
    code += "COMP(" + t + ", 1 );" + t + " = -1;;\n";
    code += std::string("IF ") + (file ? "J" : "K") + "EQ; do, [" + a + " + @IGN@2@PROZESS0_RUNNING] = " + t +
            ";;\n";
    LiveAllocator_tiger().ReleaseRegister(t);
    ReleaseArguments(arguments);
    return code;
}

std::string CRestart_Process_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    static const int kRefused[] = {0, 101, 106, 107, 0};
    if (g_CurrentSection_tiger >= 1 && g_CurrentSection_tiger <= 3) {
        ReleaseArguments(arguments);
        RaiseCompileError(kRefused[g_CurrentSection_tiger]);
    }
    const std::string n = port::HexZero(static_cast<uint32_t>(g_ProcessNumber_tiger));
    std::string code = Ctocken_tiger::Generate(line, arguments);
    std::string r;
    LiveAllocator_tiger().AllocRegister(&r, 1, PickRegisterFile_tiger(1), 3, nullptr, nullptr);
    code += InterruptMaskEntry_tiger(NewInternalJumpLabel());
    code += r + " = [j31 + @IGN@2@@RSTART_BITS@];;\n";
    code += r + " = BSET " + StripRegisterPrefix(r) + " BY " + n + " ;;\n";
    code += "[j31 + @IGN@2@@RSTART_BITS@] = " + r + ";;\n";
    code += "XR31 = BSET R31 BY 1C;;\nIMASKH = XR31;;\n";
    LiveAllocator_tiger().ReleaseRegister(r);
    ReleaseArguments(arguments);
    return code;
}

// The register that is to hold a small constant: one that already holds it
// where there is one.
std::string ConstantRegister_tiger(const char* key, const char* value, std::string& code) {
    int compute = 1, firstFile = 1;
    if (!CachedRegisterFile_tiger(key, &compute, &firstFile)) {
        compute = 1;
        firstFile = PickRegisterFile_tiger(1);
    }
    std::string r;
    int reused = 0;
    LiveAllocator_tiger().AllocRegister(&r, compute, firstFile, 3, key, &reused);
    if (!reused) {
        code += r + " = " + value + ";;\n";
        LiveAllocator_tiger().SetRegisterValue(key, r, 3);
    }
    return r;
}

std::string CACTIVATE_PC_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    std::string code = Ctocken_tiger::Generate(line, arguments);
    const std::string r = ConstantRegister_tiger("@KONST@01", "1", code);
    code += "[j31 + @IGN@2@INTPRIVREADY] = " + r + ";;\n";
    LiveAllocator_tiger().ReleaseRegister(r);
    ReleaseArguments(arguments);
    return code;
}
