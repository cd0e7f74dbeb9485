// Per-build globals of the SHARC assembler: label and local addresses, the
// run-time call fix-ups, the encoder prototypes and the final pass's lines.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CADSPComputeBtocken;

// g_LabelAddressMap and g_LocalAddressMap are the front end's (front_state.h),
// g_RuntimeCallFixups the core's (control_flow.h).

struct AsmState_adsp {
    // Code address of the "@FINISHPOINTER" marker.
    int finishCodeOffset = 0;
    // Compute pattern -> encoder prototype, filled by RegisterMnemonics_adsp for
    // one back-end run (kept apart from the statement map, whose values are
    // statement generators).
    std::unordered_map<std::string, std::unique_ptr<CADSPComputeBtocken>> mnemonicMap;
    // Working lines of the final pass; empty before and after it.
    std::vector<std::string> finalPassLines;
    // Per last digit of an index register name: 1 when it was last loaded from
    // internal memory (process structure, local workspace, timer block).
    int iRegPointsInternal[16] = {};
    bool operator==(const AsmState_adsp&) const = default;
};
extern AsmState_adsp g_AsmState_adsp;

inline auto& g_FinishCodeOffset = g_AsmState_adsp.finishCodeOffset;
inline auto& g_MnemonicMap_adsp = g_AsmState_adsp.mnemonicMap;
inline auto& g_FinalPassLines = g_AsmState_adsp.finalPassLines;
inline auto& g_IRegPointsInternal = g_AsmState_adsp.iRegPointsInternal;
