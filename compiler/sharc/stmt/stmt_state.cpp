#include "stmt_state.h"

std::vector<int> g_IfBlockIndexStack;
std::vector<int> g_IfElseSeenStack;
std::string g_StringAssignTarget;
int g_TargetExternal21160 = 0;
int g_TargetMemoryU21160 = 0;
int g_SelectCaseCounter = 0;
int g_BuildingLibrary = 0;

std::map<std::string, SourcePosition_adsp> g_GotoPositions_adsp;

void ResetStmtState_adsp() {
    g_GotoPositions_adsp.clear();
    g_IfBlockIndexStack.clear();
    g_IfElseSeenStack.clear();
    g_StringAssignTarget.clear();
    g_TargetExternal21160 = 0;
    g_TargetMemoryU21160 = 0;
    g_SelectCaseCounter = 0;
    g_BuildingLibrary = 0;
}
