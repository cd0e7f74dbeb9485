#include "compiler_state.h"

#include "control_flow.h"
#include "preprocessor.h"
#include "string_literals.h"
#include "text_utils.h"

void ResetCoreState() {
    ClearLineTables();
    g_StringLiteralTable.clear();
    ResetBuildCounters();
    ClearControlFlowStacks();
    ReleaseRoutineTables();
    g_FunctionTempCounters.clear();
    g_FunctionResultTypes.clear();
    g_CDefines.clear();
    g_TracedDefinitions = TracedDefinitions();
    g_LibraryRoutineMode = 0;
    g_NeedsFullPreprocessing = 0;
    g_DeclarationInsertLine = -1;
    g_CurrentLineText.clear();
    g_CurrentLineNumber = 0;
    g_CurrentFileName.clear();
}
