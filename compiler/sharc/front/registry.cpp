// The statement and function registries of a 21062/21160 build.
#include "sharc/front/front.h"
#include "sharc/front/function_table.h"

#include "sharc/expr/builtin_call.h"
#include "sharc/stmt/ctocken.h"
#include "sharc/stmt/statement_table.h"

void RegisterStatementKeywords_adsp(int processorCode) {
    FillStatementMap_adsp(g_StatementMap, processorCode);
    for (auto& [keyword, prototype] : CreateFunctionPrototypes_adsp(processorCode))
        g_FunctionMap.Own(keyword, std::move(prototype));
}

void ReleaseKeywordRegistries_adsp() {
    // Library routines are only lent: their libraries keep them.
    g_StatementMap.Clear();
    g_FunctionMap.Clear();
}
