// NOP, JUMP_IF_FALSE, the optimiser switches, GOTO and LABEL, and the
// directives that reserve, free or forget registers.
#include "tiger/stmt/statements.h"

#include "tiger/builtins/support.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "compile_error.h"
#include "preprocessor.h"

// Hands out the allocator of the code being compiled. Callers get a reference and need no null
// test of their own, since a missing allocator ends in error 1.
CRegisterBelegung_tiger& LiveAllocator_tiger() {
    if (!g_TigerRegisterAllocator) RaiseCompileError(1);
    return *g_TigerRegisterAllocator;
}

// Tells whether a type 3 value is cached and, if so, in which block and file. The outputs are
// written just when the result is 1, so the caller must not read them after a 0. The cases match
// single flags: a result with two bits set, such as 0x30, counts as not found.
int CachedRegisterFile_tiger(const std::string& key, int* compute, int* firstFile) {
    switch (LiveAllocator_tiger().FindCachedVariable(key, 3)) {
    case 0x10:
        *compute = 1, *firstFile = 1;
        return 1;
    case 0x20:
        *compute = 1, *firstFile = 0;
        return 1;
    case 0x100:
        *compute = 0, *firstFile = 1;
        return 1;
    case 0x200:
        *compute = 0, *firstFile = 0;
        return 1;
    default:
        return 0;
    }
}

using tiger_gen::Allocator;

namespace {

void RequireSelectBranch(const Ctocken_tiger& statement) {
    if (!statement.IsAllowedInSelect()) RaiseCompileError(8);
}

} // namespace

std::string CNop_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    std::string code = Ctocken_tiger::Generate(line, arguments) + "NOP;;\n";
    ReleaseArguments(arguments);
    return code;
}

std::string CJUMPIFFALSE_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    // No code comes from this statement itself, just the flag. In a skipped branch the flag stays
    // as it was.
    g_JumpIfFalsePending_tiger = 1;
    ReleaseArguments(arguments);
    return "";
}

// The source reader has already acted on these two lines.
std::string COPT_CALC_OFF_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (!g_SkipCodeGeneration_tiger) ReleaseArguments(arguments);
    return "";
}
std::string COPT_CALC_ON_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (!g_SkipCodeGeneration_tiger) ReleaseArguments(arguments);
    return "";
}

std::string CGoto_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    RequireSelectBranch(*this);
    return "";
}
std::string CGoto_tiger::Generate(std::string line, ArgumentList_tiger&) {
    ParseArguments(line);
    // try_emplace keeps the first position stored for a label, so a later GOTO to the same label
    // does not replace the place an error would point to.
    g_GotoPositions_tiger.try_emplace(
        "MA" + m_ArgumentText[0],
        SourcePosition_tiger{g_CurrentFileName, g_CurrentLineNumber, g_CurrentLineText});
    // The prefix must be the one LABEL writes, or the jump finds no target: GOTO 5 gives JUMP
    // MA5(NP), and LABEL 5 gives MA5 with a colon.
    return "JUMP MA" + m_ArgumentText[0] + "(NP);;\n";
}

std::string CLabel_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    RequireSelectBranch(*this);
    return "";
}
std::string CLabel_tiger::Generate(std::string line, ArgumentList_tiger&) {
    ParseArguments(line);
    // Jumps arrive here from anywhere: no register value is known.
    Allocator().InvalidateCachedValues();
    // The label is recorded with its MA prefix, the spelling GOTO uses for its keys, so the two
    // collections can be compared directly.
    g_DefinedLabels_tiger.insert("MA" + m_ArgumentText[0]);
    return "MA" + m_ArgumentText[0] + ":\n";
}

std::string CLockRegister_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    return "";
}
std::string CLockRegister_tiger::Generate(std::string line, ArgumentList_tiger&) {
    if (g_SkipCodeGeneration_tiger) return "";
    ParseArguments(line);
    // Claiming keeps the register from being handed out, and forgetting drops the value it held so
    // far. Without the second step a later lookup could still find that old value in a register
    // the program now uses for itself.
    Allocator().ClaimRegister(m_ArgumentText[0]);
    Allocator().ForgetRegisterValue(m_ArgumentText[0]);
    return "";
}

std::string CFreeRegister_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    return "";
}
std::string CFreeRegister_tiger::Generate(std::string line, ArgumentList_tiger&) {
    // Inside a branch that never runs the LOCKREGISTER did nothing either.
    if (g_SkipCodeGeneration_tiger) return "";
    ParseArguments(line);
    // Gives back what LOCKREGISTER claimed, under the same register name, so both statements have
    // to spell it alike.
    Allocator().ReleaseRegister(m_ArgumentText[0]);
    return "";
}

std::string CLibEndSub_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    return "";
}
std::string CLibEndSub_tiger::Generate(std::string, ArgumentList_tiger&) {
    // The return goes to the address in CJMP, so the routine must still hold, or have restored,
    // its return address there. There is no skip test: the line is written in every case.
    return "cjmp(ABS)(NP);;\n";
}

std::string CReset_Register_Values_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    RequireSelectBranch(*this);
    return "";
}
std::string CReset_Register_Values_tiger::Generate(std::string, ArgumentList_tiger&) {
    // Drops the known values of the registers in general, where LOCKREGISTER drops that of one
    // register. No code is written; later statements load their values anew.
    Allocator().InvalidateCachedValues();
    return "";
}
