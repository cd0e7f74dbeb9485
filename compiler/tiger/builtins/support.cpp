#include "tiger/builtins/support.h"

#include "compile_error.h"
#include "port.h"

namespace tiger_gen {

CRegisterBelegung_tiger& Allocator() {
    if (!g_TigerRegisterAllocator) RaiseCompileError(1);
    return *g_TigerRegisterAllocator;
}

std::string Alloc(int compute, int firstFile, int type, const std::string* key, int* reused) {
    std::string r;
    int dummy = 0;
    Allocator().AllocRegister(&r, compute, firstFile, type, key ? key->c_str() : nullptr,
                              reused ? reused : &dummy);
    if (r.empty()) RaiseCompileError(1);
    return r;
}

void Release(const std::string& registerOperand) {
    if (!registerOperand.empty()) Allocator().ReleaseRegister(registerOperand);
}

std::string EmitLoadPhases(CParaOpt_tiger& r, int processorCode) {
    std::string code;
    for (const auto* phase : {&g_ExpressionPipeline_tiger.functionCalls, &g_ExpressionPipeline_tiger.groups,
                              &g_ExpressionPipeline_tiger.flatList})
        code +=
            Step(*phase)(*r.m_Tokens, r.m_Register, processorCode, r.m_DataType, r.m_Compute, r.m_FirstFile);
    return code;
}

int FreeMeasure(int compute, int firstFile, int type) {
    auto& a = Allocator();
    return type == 6 || type == 7 || type == 8 ? a.CountFreePairs(compute, firstFile)
                                               : a.CountFreeRegisters(compute, firstFile);
}

} // namespace tiger_gen
