// Per-build state of the Mibo emit stage; the target's reset assigns a fresh one.
#pragma once

#include "compile_error.h"
#include "mibo/emit/instruction_list.h"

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

// The running compile's instruction list (error 1 when there is none).
inline CAnweisungStack_mibo& Instructions_mibo() {
    if (!g_InstructionStack) RaiseCompileError(1);
    return *g_InstructionStack;
}
inline void Emit_mibo(const std::string& mnemonic, const std::string& operand = "",
                      const std::string& mode = "") {
    Instructions_mibo().AddInstruction(mnemonic, operand, 0, 0, mode);
}
inline void EmitLabel_mibo(const std::string& label, int noSpacing = 0) {
    Instructions_mibo().AddInstruction("", label, 1, 0, "", 0, noSpacing);
}
