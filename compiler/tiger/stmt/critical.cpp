// The critical sections (interrupt masks IMASKH and IMASKL) and the end of
// a process: END from EVENT, EXIT from the other sections.
#include "tiger/stmt/statements.h"

#include "tiger/expr/data_types.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "text_utils.h"

std::string CBEGIN_CRITICALSECTION_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    // A high-priority process already runs with the interrupts it excludes masked.
    std::string code = g_HighPriorityProcess ? "" : InterruptMaskEntry_tiger(NewInternalJumpLabel());
    ReleaseArguments(arguments);
    return code;
}

std::string CEND_CRITICALSECTION_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    // This mirrors the entry: where BEGIN emitted no mask code, END must not switch the interrupts
    // on either. Otherwise bit 1C is set in XR31, which is then written to IMASKH.
    std::string code = g_HighPriorityProcess ? "" : "XR31 = BSET R31 BY 1C;;\nIMASKH = XR31;;\n";
    ReleaseArguments(arguments);
    return code;
}

std::string CBEGIN_CRITICAL_SECTION_LOW_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    // The low section clears bit 2 here and its END sets the same bit of the same register again,
    // so both strings must change together. Unlike the IMASKH pair, this code is emitted in a
    // high-priority process too.
    std::string code = Ctocken_tiger::Generate(line, arguments) + "YR30 = BCLR r30 By 2;;\nIMASKL = YR30;;\n";
    ReleaseArguments(arguments);
    return code;
}

std::string CEND_CRITICAL_SECTION_LOW_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    std::string code = Ctocken_tiger::Generate(line, arguments) + "YR30 = BSET r30 By 2;;\nIMASKL = YR30;;\n";
    ReleaseArguments(arguments);
    return code;
}

std::string CEnd_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    // The place of END is checked before the skip test, so a misplaced END is refused even where
    // no code is generated. In a library error 95 wins over 93, whatever the section is.
    if (g_BuildingLibrary_tiger || g_CurrentSection_tiger != 3) {
        ReleaseArguments(arguments);
        RaiseCompileError(g_BuildingLibrary_tiger ? 95 : 93);
    }
    if (g_SkipCodeGeneration_tiger) return "";
    std::string code = Ctocken_tiger::Generate(line, arguments);
    std::string r;
    // END stores -1 as the running state and jumps to MAINTENDE; EXIT stores 0 in the same place
    // and takes one of its own two ways out.
    LiveAllocator_tiger().AllocRegister(&r, 1, 1, 3, nullptr, nullptr);
    code += r + " = -1;;\n";
    code += "[j31 + @IGN@2@PROZESS_RUNNING] = " + r + ";;\n";
    code += "jump MAINTENDE(NP);;\n";
    LiveAllocator_tiger().ReleaseRegister(r);
    ReleaseArguments(arguments);
    return code;
}

std::string CEXIT_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    // Here the skip test comes first, the reverse of END, so an EXIT in skipped code raises
    // neither 95 nor 94. The section test is the opposite of END's: section 3 is refused.
    if (g_SkipCodeGeneration_tiger) return "";
    if (g_BuildingLibrary_tiger) RaiseCompileError(95);
    if (g_CurrentSection_tiger == 3) RaiseCompileError(94);
    std::string code = Ctocken_tiger::Generate(line, arguments);
    const std::string r = ConstantRegister_tiger("@KONST@00", "0", code);
    code += "[j31 + @IGN@2@PROZESS_RUNNING] = " + r + ";;\n";
    LiveAllocator_tiger().ReleaseRegister(r);
    if (g_HighPriorityProcess) {
        // The context the entry saved, then back to the interrupted code.
        code += "YR19:16 = Q[k0 + 30];XR19:16 = Q[j0 + 44];;\n"
                "YR15:12 = Q[k0 + 34];XR15:12 = Q[j0 + 48];;\n"
                "R1:0 = Q[k0 + 38];;\n"
                "XR31 = BSET R31 BY 1C;;\n";
        // XR31 gathers the mask bits while the context is reloaded. None of the reloads touches
        // it, and it reaches IMASKH in the same line as the final jump, so the mask changes after
        // the context is back.
        if (g_EventSource_tiger != 0) code += "XR31 = BSET R31 BY 9;;\n";
        // CJMP and STAT must be taken from R1:0 before the next line reloads XR3:0 and YR3:0,
        // which overwrites both.
        code += "CJMP = XR1;STAT = R0;;\n"
                "YR3:0 = Q[k0 + 2C];XR3:0 = Q[j0 + 3C];;\n"
                "K31:28 = Q[k0 + 28];J31:28 = Q[j0 +38];;\n";
        code += g_HasLowInit_tiger ? "JUMP @CALL_ADDRESS@5(ABS)(NP);IMASKH = XR31;;\n"
                                   : "cjmp(ABS)(NP);IMASKH = XR31;;\n";
    } else {
        // The label marks a line that jumps to itself. The process stays in that loop, and code
        // placed behind it is not reached by falling through.
        const std::string label = NewInternalJumpLabel();
        code += "XR0 = 1;j30 = [j31 + @IGN@2@@PROCESSSTRUKT];;\n"
                "YR0 = 5;;\n"
                "YR1 = 18;;\n"
                "SQCTLCL = 0FFFFEFFF;[j30 + 0E] = XR0;;\n"
                "tmrin0H = 0;;\n"
                "YR31 = R31 AND R1;tmrin0l = YR0;;\n"
                "YR31 = BCLR R31 BY 0;SQCTLST = 1000;;\n";
        code += label + ":\n" + "jump " + label + "(NP);;\n";
    }
    ReleaseArguments(arguments);
    return code;
}

namespace {

// Picks the statement object by the section being compiled at the moment of the call. Both methods
// below look it up afresh, so the section must not change between EvaluateArguments and Generate,
// or one statement would evaluate and the other generate. A missing or null entry gives error 1.
Ctocken_tiger& EndOrExit() {
    auto found = g_StatementMap_tiger.find(g_CurrentSection_tiger == 3 ? "END" : "EXIT");
    if (found == g_StatementMap_tiger.end() || !found->second) RaiseCompileError(1);
    return *found->second;
}

} // namespace

std::string CEND_EXIT_tiger::EvaluateArguments(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    if (!IsAllowedInSelect()) RaiseCompileError(8);
    return EndOrExit().EvaluateArguments(line, arguments);
}

std::string CEND_EXIT_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    // No skip test is made here, because the chosen statement makes its own, and END has to check
    // its place before that test.
    return EndOrExit().Generate(line, arguments);
}
