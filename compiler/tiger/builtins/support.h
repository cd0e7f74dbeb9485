// Small helpers the built-in and device statement generators share: the
// live allocator, register requests that fail loudly, the load phases of
// one argument record and the measures of free registers.
#pragma once

#include "tiger/regs/regs_state.h"
#include "tiger/stmt/generator.h"

#include "compile_error.h"

#include <cstdint>
#include <string>

namespace tiger_gen {

CRegisterBelegung_tiger& Allocator();
// A register of the block and file; `key` names the cached value to reuse.
std::string Alloc(int compute, int firstFile, int type, const std::string* key = nullptr,
                  int* reused = nullptr);
void Release(const std::string& registerOperand);
// The three load phases of a record into its register.
std::string EmitLoadPhases(CParaOpt_tiger& record, int processorCode);
// Free pairs for types 6, 7 and 8, free registers otherwise.
int FreeMeasure(int compute, int firstFile, int type);
// The pipeline step, or the internal error while it is missing.
template <typename F> const F& Step(const F& step) {
    if (!step) RaiseCompileError(1);
    return step;
}

} // namespace tiger_gen
