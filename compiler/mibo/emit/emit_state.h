// Per-build state of the Mibo emit stage; the target's reset assigns a fresh one.
#pragma once

#include "emit/instruction_list.h"

#include <memory>
#include <vector>

struct MiboEmitState {
    // The instruction list of the running compile.
    std::unique_ptr<CAnweisungStack_mibo> instructionStack;
    // Side buffers (THEN branches); the driver takes their lines into the
    // program after each section.
    std::vector<std::unique_ptr<LineArray_mibo>> sideBuffers;
    int lastSideBuffer = -1;
    int currentSideBuffer = -1;
};

extern MiboEmitState g_EmitState_mibo;

inline auto& g_InstructionStack = g_EmitState_mibo.instructionStack;
inline auto& g_SideBuffers = g_EmitState_mibo.sideBuffers;
inline auto& g_LastSideBuffer = g_EmitState_mibo.lastSideBuffer;
inline auto& g_CurrentSideBuffer = g_EmitState_mibo.currentSideBuffer;
