// A fresh Mibo compile for the benchmarks: process 1, an instruction list
// at optimisation level 1 writing into `out`, the given global integers
// and the built-in functions.
#pragma once

#include "mibo/builtins/builtin.h"
#include "mibo/emit/emit_state.h"
#include "mibo/front/front_state.h"
#include "mibo/state.h"

#include <initializer_list>
#include <memory>
#include <string>

inline void StartMiboCompile(LineArray_mibo& out, std::initializer_list<const char*> globals) {
    ResetCompilerState_mibo();
    g_InstructionStack = std::make_unique<CAnweisungStack_mibo>(CAnweisungStack_mibo::SearchDepthForLevel(1));
    g_InstructionStack->SetOutput(&out);
    g_CurrentProcessDigit = 1;
    for (const char* name : globals)
        g_VariableMap_mibo[name] = std::string("@IGN@2@") + name;
    RegisterBuiltinFunctions_mibo(0x9001);
}
