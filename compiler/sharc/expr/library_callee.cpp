#include "library_callee.h"

#include "builtin_call.h"
#include "stmt/ctocken_adsp.h"

CLibCallee_adsp* FindLibraryProcedure_adsp(const std::string& name) {
    auto it = g_StatementMap.find(name);
    return it == g_StatementMap.end() ? nullptr : dynamic_cast<CLibCallee_adsp*>(it->second);
}

CLibCallee_adsp* FindLibraryFunction_adsp(const std::string& name) {
    auto it = g_FunctionMap.find(name);
    return it == g_FunctionMap.end() ? nullptr : dynamic_cast<CLibCallee_adsp*>(it->second);
}
