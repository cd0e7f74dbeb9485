// The keyword registries of a 21065 build: the SHARC generators that this
// processor has.
#include "sharc/v21065/v21065.h"

#include "sharc/builtins/builtins_adsp.h"
#include "sharc/stmt/ctocken.h"
#include "sharc/stmt/statement_table.h"

void RegisterStatementKeywords_21065(int processorCode) {
    FillStatementMap_adsp(g_StatementMap, processorCode, true);
    for (auto& [keyword, prototype] : CreateFunctionPrototypes_21065(processorCode))
        g_FunctionMap.Own(keyword, std::move(prototype));
}
