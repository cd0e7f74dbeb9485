// TRACE_MODE_PAUSE and TRACE_MODE_RESUME: switch the recording into the
// trace buffer off and on while the process runs, and USER_TIMESTAMP.
#include "tiger/stmt/statements.h"

#include "tiger/expr/data_types.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "port.h"
#include "text_utils.h"

#include <cstdlib>

namespace {

// The trace registers of the process: pointer, counter.
struct TraceSet {
    const char* pointer;
    const char* counter;
};
TraceSet CurrentTraceSet() {
    return g_HighPriorityProcess ? TraceSet{"K15", "K14"} : TraceSet{"K27", "K26"};
}

std::string TraceBufferAddress() {
    return port::HexDigits(0x10022cu + static_cast<uint32_t>(g_TraceDataNumber_tiger));
}

// Both statements: a scratch register of the IALU, the enabled test and the
// switch of TRAC_ENABLED; `body` adds the statement's own lines.
template <class Body> std::string TraceSwitch(bool resume, Body body) {
    const std::string label = NewInternalJumpLabel();
    const int file = PickRegisterFile_tiger(0);
    CRegisterBelegung_tiger& allocator = LiveAllocator_tiger();
    if (allocator.CountFreeRegisters(0, file) == 0) RaiseCompileError(8);
    std::string r;
    allocator.AllocRegister(&r, 0, file, 3, nullptr, nullptr);
    const char* letter = file ? "J" : "K";
    std::string code = r + " = [J29 + @ILN@2@TRAC_ENABLED];;\n";
    code += "comp( " + r + " , 0);;\n";
    code += std::string("IF ") + (resume ? "N" : "") + letter + "EQ, JUMP " + label + "(NP);;\n";
    code += r + (resume ? " = 1;;\n" : " = 0;;\n");
    code += "[J29 + @ILN@2@TRAC_ENABLED] = " + r + ";;\n";
    code += body(r, CurrentTraceSet(), TraceBufferAddress());
    code += label + ":\n";
    allocator.ReleaseRegister(r);
    return code;
}

} // namespace

std::string CTrace_Mode_Pauset_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    std::string code = Ctocken_tiger::Generate(line, arguments);
    if (g_TraceEnabled_tiger)
        code += TraceSwitch(false, [](const std::string& r, TraceSet t, const std::string& a) {
            const std::string p = t.pointer, c = t.counter;
            return r + " = " + p + ";;\n" + p + " = [j31 + " + a + "];;\n" + c + " = MAX( " + c +
                   " , 0);;\n" + "[" + p + " + 1] = " + c + (g_HighPriorityProcess ? ";;\n" : " ;;\n") + "[" +
                   p + " + 2] = " + r + ";;\n" + c + " = 0;;\n";
        });
    ReleaseArguments(arguments);
    return code;
}

std::string CTrace_Mode_Resumet_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    std::string code = Ctocken_tiger::Generate(line, arguments);
    if (g_TraceEnabled_tiger)
        code += TraceSwitch(true, [](const std::string& r, TraceSet t, const std::string& a) {
            const std::string p = t.pointer, c = t.counter;
            const std::string store =
                c + " = " + c + " - 1;;\n" + "IF NKLE;do, [" + p + " += 2] = " + r + ";;\n";
            return p + " = [j31 + " + a + "];;\n" + c + " = [" + p + " + 1];;\n" + p + " = [" + p +
                   " + 2];;\n" + r + " = [J29 + @ILN@2@TRAC_EVENTCOUNT];;\n" + store + r + " = " +
                   port::HexZero(static_cast<uint32_t>(g_EventLine_tiger)) + ";;\n" + store;
        });
    ReleaseArguments(arguments);
    return code;
}

CUser_Timestamp_tiger::CUser_Timestamp_tiger(int processorCode)
    : Ctocken_tiger("USER_TIMESTAMP", processorCode, 2) {
    m_ArgumentMode[0] = m_ArgumentMode[1] = 2;
    m_ArgumentType[0] = m_ArgumentType[1] = 3;
}

std::string CUser_Timestamp_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    if (g_SkipCodeGeneration_tiger) return "";
    if (!IsAllowedInSelect()) RaiseCompileError(8);
    return "";
}

namespace {

// The value of a plain decimal literal, far out of range when it is huge.
long LiteralValue(const std::string& text) {
    if (text.size() > 9) return 1L << 30;
    return std::strtol(text.c_str(), nullptr, 10);
}

} // namespace

std::string CUser_Timestamp_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    ParseArguments(line);
    if (m_ArgumentIsExpression[0] || m_ArgumentIsExpression[1]) RaiseCompileError(8);
    const long id = LiteralValue(m_ArgumentText[0]);
    const long mode = LiteralValue(m_ArgumentText[1]);
    if (mode < 0 || mode > 2) RaiseCompileError(6);
    if (id < 0 || id > 255) RaiseCompileError(6);

    CRegisterBelegung_tiger& allocator = LiveAllocator_tiger();
    const std::string l1 = NewInternalJumpLabel();
    std::string code = "YBITEST R31 By 1d;;\n";
    code += "if YSEQ, jump " + l1 + "(NP);;\n";
    if (!g_HighPriorityProcess) code += InterruptMaskEntry_tiger(NewInternalJumpLabel());
    const int fileA = PickRegisterFile_tiger(1);
    if (allocator.CountFreePairs(1, fileA) == 0) RaiseCompileError(8);
    std::string a, b;
    allocator.AllocRegister(&a, 1, fileA, 8, nullptr, nullptr);
    if (allocator.CountFreePairs(0, 1) == 0) {
        allocator.ReleaseRegister(a);
        RaiseCompileError(8);
    }
    allocator.AllocRegister(&b, 0, 1, 8, nullptr, nullptr);
    std::string aLow, aHigh, bLow, bHigh;
    SplitRegisterPair(a, &aLow, &aHigh);
    SplitRegisterPair(b, &bLow, &bHigh);

    auto stamp = [&](uint32_t marker) {
        code += aHigh + " = " + port::HexZero(marker) + ";;\n";
        code += aLow + " = CCNT0;" + bHigh + " = " + bHigh + " + 2;;\n";
        code += "COMP(" + bHigh + " , 7A1200);;\n";
        code += "IF NJLT; do, " + bHigh + "= 20;;\n";
    };
    const uint32_t marker = static_cast<uint32_t>(id) << 16;
    code += aHigh + " = " + port::HexZero(marker | (mode == 0 ? 0x80000000u : 0u)) + ";;\n";
    code += b + " = L[j31 + @IGN@2@TIMING_INFO];;\n";
    code += aLow + " = CCNT0;" + bHigh + " = " + bHigh + " + 2;;\n";
    code += "COMP(" + bHigh + " , 7A1200);;\n";
    code += "IF NJLT; do, " + bHigh + "= 20;;\n";
    if (mode == 2) {
        code += "L[" + bHigh + " + " + bLow + "] = " + a + ";;\n";
        stamp(marker | 0x80000000u);
    }
    code += "L[" + bHigh + " + " + bLow + "] = " + a + ";L[k31 + @IGN@2@TIMING_INFO] = " + b + ";;\n";
    code += "L[J31 + " + bLow + "] = " + b + ";;\n";
    allocator.ReleaseRegister(a);
    allocator.ReleaseRegister(b);
    if (!g_HighPriorityProcess) code += "XR31 = BSET R31 BY 1C;;\nIMASKH = XR31;;\n";
    code += l1 + ":\n";
    ReleaseArguments(arguments);
    return code;
}
