#include "compiler_state.h"

#include "control_flow.h"
#include "preprocessor.h"
#include "string_literals.h"
#include "text_utils.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}
} // namespace

void RegisterCompilerStateReset(void (*reset)()) {
    auto& resets = Resets();
    if (reset && std::find(resets.begin(), resets.end(), reset) == resets.end()) resets.push_back(reset);
}

void ResetCoreState() {
    ClearLineTables();
    g_StringLiteralTable.clear();
    ResetBuildCounters();
    ClearControlFlowStacks();
    ReleaseRoutineTables();
    g_FunctionTempCounters.clear();
    g_FunctionResultTypes.clear();
    g_CDefines.clear();
    g_NeedsFullPreprocessing = 0;
    g_DeclarationInsertLine = -1;
    g_CurrentLineText.clear();
    g_CurrentLineNumber = 0;
    g_CurrentFileName.clear();
}

void ResetCompilerState() {
    // The targets first: each empties its g_AsmLines before anything else.
    for (auto reset : Resets())
        reset();
    ResetCoreState();
}
