#include "compiler_state.h"

#include "control_flow.h"
#include "preprocessor.h"
#include "string_literals.h"
#include "text_utils.h"

void ResetPreprocessorTables() {
    ClearLineTables();
    g_NeedsFullPreprocessing = 0;
    g_StringLiteralTable.clear();
    g_CDefines.clear();
    g_FunctionTempCounters.clear();
    g_FunctionResultTypes.clear();
    g_DeclarationInsertLine = -1;
}

void ResetCoreState() {
    ResetPreprocessorTables();
    ResetBuildCounters();
    ClearControlFlowStacks();
    ReleaseRoutineTables();
    g_TracedDefinitions = TracedDefinitions();
    g_LibraryRoutineMode = 0;
    g_CurrentLineText.clear();
    g_CurrentLineNumber = 0;
    g_CurrentFileName.clear();
}
