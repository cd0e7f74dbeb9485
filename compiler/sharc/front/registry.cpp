// The statement and function registries of a 21062/21160 build.
#include "front.h"
#include "function_table.h"

#include "expr/builtin_call.h"
#include "stmt/ctocken_adsp.h"
#include "stmt/statement_table.h"

void RegisterStatementKeywords_adsp(int processorCode) {
    FillStatementMap_adsp(g_StatementMap, processorCode);
    for (auto& [keyword, prototype] : CreateFunctionPrototypes_adsp(processorCode))
        g_FunctionMap[keyword] = prototype.release();
}

void ReleaseKeywordRegistries_adsp() {
    // Library routines belong to their library: take them out first.
    for (CLibrary* library : g_ImportedLibraries) {
        std::vector<std::pair<std::string, Cftocken_adsp*>> functions;
        std::vector<std::pair<std::string, Ctocken_adsp*>> procedures;
        if (g_LibraryImportHooks_adsp.functions) g_LibraryImportHooks_adsp.functions(library, functions);
        if (g_LibraryImportHooks_adsp.procedures) g_LibraryImportHooks_adsp.procedures(library, procedures);
        for (auto& [name, fn] : functions) {
            auto it = g_FunctionMap.find(name);
            if (it != g_FunctionMap.end() && it->second == fn) g_FunctionMap.erase(it);
        }
        for (auto& [name, proc] : procedures) {
            auto it = g_StatementMap.find(name);
            if (it != g_StatementMap.end() && it->second == proc) g_StatementMap.erase(it);
        }
    }
    for (auto& [keyword, prototype] : g_StatementMap)
        delete prototype;
    g_StatementMap.clear();
    for (auto& [keyword, prototype] : g_FunctionMap)
        delete prototype;
    g_FunctionMap.clear();
}
