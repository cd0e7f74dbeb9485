// Per-build state of the Mibo expr stage; the target's reset assigns a fresh one.
#pragma once

struct MiboExprState {
    // Integer temporaries handed out in the statement being compiled (the
    // statement loop sets it to 0 before each generator) and declared so far
    // in this compile.
    int intTempsInUse = 0;
    int intTempsDeclared = 0;
    // The number of the next internal jump label; the driver sets it to 0
    // right after the system symbols are entered.
    int internalLabelCounter = 0;
    bool operator==(const MiboExprState&) const = default;
};

extern MiboExprState g_ExprState_mibo;

inline auto& g_IntTempsInUse_mibo = g_ExprState_mibo.intTempsInUse;
inline auto& g_IntTempsDeclared_mibo = g_ExprState_mibo.intTempsDeclared;
inline auto& g_InternalLabelCounter_mibo = g_ExprState_mibo.internalLabelCounter;
