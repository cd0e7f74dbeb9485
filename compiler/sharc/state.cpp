#include "sharc/state.h"

#include "build_settings.h"
#include "compiler_state.h"
#include "sharc/asm/compute_encoders.h"
#include "sharc/chip/chip_tables.h"
#include "sharc/v21065/v21065.h"

BuildContext g_BuildContext_adsp;
FrontState_adsp g_FrontState_adsp;
ExprState_adsp g_ExprState_adsp;
RegisterPool_adsp g_RegisterPool_adsp;
StmtState_adsp g_StmtState_adsp;
AsmState_adsp g_AsmState_adsp;
OptState_adsp g_OptState_adsp;
ImageState_adsp g_ImageState_adsp;
State_21065 g_State_21065;

void ResetCompilerState_adsp() {
    g_FrontState_adsp = FrontState_adsp{};
    g_ExprState_adsp = ExprState_adsp{};
    g_RegisterPool_adsp = RegisterPool_adsp{};
    g_StmtState_adsp = StmtState_adsp{};
    g_AsmState_adsp = AsmState_adsp{};
    g_OptState_adsp = OptState_adsp{};
    g_ImageState_adsp = ImageState_adsp{};
    g_State_21065 = State_21065{};
    ResetHardwareAddresses_adsp();
}

void ResetSharcTarget() {
    ResetCompilerState_adsp();
    ResetCoreState();
}

void ResetSharcTargetInBuild() {
    ResetSharcTarget();
    StartCoreBuildState(g_BuildContext_adsp);
}
