#include "sharc/expr/library_callee.h"

#include "sharc/expr/builtin_call.h"
#include "sharc/stmt/ctocken.h"

CLibCallee_adsp* FindLibraryProcedure_adsp(const std::string& name) {
    return dynamic_cast<CLibCallee_adsp*>(g_StatementMap.Find(name));
}

CLibCallee_adsp* FindLibraryFunction_adsp(const std::string& name) {
    return dynamic_cast<CLibCallee_adsp*>(g_FunctionMap.Find(name));
}
