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

// Code address of the "@FINISHPOINTER" marker.
extern int g_FinishCodeOffset;
// Compute pattern -> encoder prototype, filled by RegisterMnemonics_adsp for
// one back-end run (kept apart from the statement map, whose values are
// statement generators).
extern std::unordered_map<std::string, std::unique_ptr<CADSPComputeBtocken>> g_MnemonicMap_adsp;
// Working lines of the final pass; empty before and after it.
extern std::vector<std::string> g_FinalPassLines;
// Per last digit of an index register name: 1 when it was last loaded from
// internal memory (process structure, local workspace, timer block).
extern int g_IRegPointsInternal[16];

// Empties every global of this stage.
void ResetAsmState_adsp();
