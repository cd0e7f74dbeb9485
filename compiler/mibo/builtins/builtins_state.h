// Per-build state of the Mibo builtins stage; the target's reset assigns a fresh one.
#pragma once

#include "mibo/builtins/builtin.h"

#include "keyword_registry.h"

struct MiboBuiltinState {
    // Built-in keyword to prototype; imported library functions are lent.
    KeywordRegistry<Cftocken_mibo> functionMap;
    bool operator==(const MiboBuiltinState&) const = default;
};

extern MiboBuiltinState g_BuiltinState_mibo;

inline auto& g_FunctionMap_mibo = g_BuiltinState_mibo.functionMap;
