/*
 * Keeps the destination of generated lines in step with the stack of open blocks: opening one
 * pushes its index and allocates a line list, and returning looks for the newest index that is not
 * -1. Nothing here pops the stack, so a caller must remove the closed entry before it asks for the
 * enclosing destination. The accessors turn a missing list into a compile error.
 */
#include "sharc/stmt/stmt_common.h"

#include "build_settings.h"
#include "diagnostics.h"
#include "sharc/expr/expr_state.h"

#include <cstdio>

void ReportStatementWarning_adsp(const char* english, const char* german) {
    BuildDiagnostics_adsp().ReportCompileWarning(BuildInEnglish_adsp() ? english : german, g_CurrentLineText,
                                                 g_CurrentFileName, g_CurrentLineNumber);
}

int EnclosingBlockIndex_adsp() {
    // Searches from the newest entry down: a stack of 2, -1, -1 gives 2.
    for (auto it = g_IfBlockIndexStack.rbegin(); it != g_IfBlockIndexStack.rend(); ++it)
        if (*it >= 0) return *it;
    return -1;
}

void ReturnToEnclosingDestination_adsp() {
    g_CurrentBlockIndex = EnclosingBlockIndex_adsp();
    // The flag is only cleared here, when the section itself becomes the destination; inside an
    // enclosing block it keeps its value.
    if (g_CurrentBlockIndex < 0) g_InsideBranchBlock = 0;
}

int OpenOutOfLineBlock_adsp() {
    const int k = ++g_LastBlockIndex;
    g_CurrentBlockIndex = k;
    g_IfBlockIndexStack.push_back(k);
    // Lists are found by block index, so block 3 needs at least 4 slots.
    if (g_BlockLabelLists.size() <= static_cast<size_t>(k))
        g_BlockLabelLists.resize(static_cast<size_t>(k) + 1);
    g_BlockLabelLists[static_cast<size_t>(k)] = std::make_unique<std::vector<std::string>>();
    return k;
}

std::vector<std::string>& BlockLines_adsp(int index) {
    if (index < 0 || static_cast<size_t>(index) >= g_BlockLabelLists.size() || !g_BlockLabelLists[index])
        RaiseCompileError(1);
    return *g_BlockLabelLists[static_cast<size_t>(index)];
}

std::vector<std::string>& SectionLines_adsp() {
    if (!g_SectionOutputLines) RaiseCompileError(1);
    return *g_SectionOutputLines;
}
