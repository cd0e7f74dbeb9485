// A fresh Mibo compile state with an instruction list writing into `out`.
#pragma once

#include "mibo/emit/emit_state.h"
#include "mibo/state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One AddInstruction call.
struct Ins_mibo {
    // Only the mnemonic is required; the parameters come in the order in which Add hands the
    // fields to AddInstruction.
    Ins_mibo(std::string m, std::string op = "", int label = 0, int high = 0, std::string modeText = "",
             int keep = 0, int noSpacing = 0, int abs = 0)
        : mnemonic(std::move(m)), operand(std::move(op)), isLabel(label), isHigh(high),
          mode(std::move(modeText)), keepNop(keep), labelNoSpacing(noSpacing), absolute(abs) {}
    std::string mnemonic;
    std::string operand;
    int isLabel = 0;
    int isHigh = 0;
    std::string mode;
    int keepNop = 0;
    int labelNoSpacing = 0;
    int absolute = 0;
};

// A label has no mnemonic: its name travels in the operand and isLabel is 1.
inline Ins_mibo Label_mibo(const std::string& name, int noSpacing = 0) {
    return {"", name, 1, 0, "", 0, noSpacing, 0};
}

class EmitFixture_mibo : public ::testing::Test {
protected:
    void SetUp() override { Start(0); }
    void TearDown() override { ResetCompilerState_mibo(); }

    // A test may call this again to switch the level. The compiler state is reset before the new
    // list goes into the global pointer.
    void Start(int optimisationLevel) {
        ResetCompilerState_mibo();
        out.clear();
        g_InstructionStack = std::make_unique<CAnweisungStack_mibo>(
            CAnweisungStack_mibo::SearchDepthForLevel(optimisationLevel));
        g_InstructionStack->SetOutput(&out);
    }
    static void Add(const Ins_mibo& i) {
        g_InstructionStack->AddInstruction(i.mnemonic, i.operand, i.isLabel, i.isHigh, i.mode, i.keepNop,
                                           i.labelNoSpacing, i.absolute);
    }
    // The flush after the last entry makes sure that out also has what the list still holds. out
    // is cleared in Start, so a second call returns the earlier lines as well.
    std::vector<std::string> Emit(const std::vector<Ins_mibo>& instructions) {
        for (const Ins_mibo& i : instructions)
            Add(i);
        g_InstructionStack->FlushInstructions();
        return out;
    }

    LineArray_mibo out;
};
