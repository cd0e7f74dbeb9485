// Shared set-up of the expression stage tests: an empty compiler state with
// the few globals the expression compiler reads.
#pragma once

#include <functional>
#include <string>

#include "sharc/builtins/cftocken_adsp.h"

#include "compile_error.h"
#include "ide_globals.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/library_callee.h"
#include "sharc/front/front_state.h"
#include "sharc/state.h"
#include "sharc/stmt/ctocken.h"
#include "sharc/stmt/stmt_state.h"
#include "string_literals.h"
#include "text_utils.h"

// The number of the compile error that `f` raises, 0 when it raises none.
inline int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CCompilerexception& e) {
        return e.m_ErrorNumber;
    }
    return 0;
}

// The target's one reset, then the settings an expression test starts from.
inline void ResetExpressionGlobals() {
    ResetSharcTarget();
    g_ExprState_adsp.debugMode = 0;
    g_HighPriorityProcess = 1;
}

// An imported LIB_SUB or LIB_FUNCTION as the generated calls see it.
template <class Base> class LibraryStandIn : public Base, public CLibCallee_adsp {
public:
    LibraryStandIn(std::string name, int parameters) : m_Name(std::move(name)), m_Parameters(parameters) {}
    std::string GetName() const override { return m_Name; }
    int GetParameterCount() const override { return m_Parameters; }
    void SetArgumentCount(int count) override { argumentCount = count; }
    CLibPrioritySet_adsp& PrioritySet(bool isHigh) override { return isHigh ? high : low; }
    int GetRtsFlag() const override { return rts; }

    CLibPrioritySet_adsp high, low;
    int rts = 0;
    int argumentCount = -1;

private:
    std::string m_Name;
    int m_Parameters;
};
using LibSub = LibraryStandIn<Ctocken_adsp>;
using LibFunction = LibraryStandIn<Cftocken_adsp>;
