/*
 * Holds the single instance of each stage's state; the reporting sink and language live in the
 * front end's struct, so a reset drops them and TakeReporting_mibo must run after it, not before.
 */
#include "mibo/state.h"

#include "build_settings.h"
#include "mibo/reporting.h"

MiboProgram g_Program_mibo;
MiboFrontState g_FrontState_mibo;
MiboEmitState g_EmitState_mibo;
MiboExprState g_ExprState_mibo;
MiboBuiltinState g_BuiltinState_mibo;
MiboStmtState g_StmtState_mibo;
MiboAsmState g_AsmState_mibo;
MiboImageState g_ImageState_mibo;
MiboLibState g_LibState_mibo;

void TakeReporting_mibo(const BuildContext& context) {
    g_FrontState_mibo.diagnostics = context.diagnostics;
    g_FrontState_mibo.languageEnglish = context.languageEnglish;
}

bool BuildInEnglish_mibo() {
    return g_FrontState_mibo.languageEnglish != 0;
}

BuildContext ReportingContext_mibo() {
    return ReportingContext(g_FrontState_mibo.diagnostics, g_FrontState_mibo.languageEnglish);
}

void ResetCompilerState_mibo() {
    // Assigned in place, so the references in program.h, such as g_VariableMap_mibo, stay bound
    // and see the emptied maps and a DATA count of 0.
    g_Program_mibo = MiboProgram{};
    g_FrontState_mibo = MiboFrontState{};
    g_EmitState_mibo = MiboEmitState{};
    g_ExprState_mibo = MiboExprState{};
    g_BuiltinState_mibo = MiboBuiltinState{};
    g_StmtState_mibo = MiboStmtState{};
    g_AsmState_mibo = MiboAsmState{};
    g_ImageState_mibo = MiboImageState{};
    g_LibState_mibo = MiboLibState{};
}
