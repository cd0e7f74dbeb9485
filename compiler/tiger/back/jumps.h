// Jump resolution of the TigerSHARC code: label distances, long forms,
// quad-word alignment of branches and the run-time call fix-ups.
#pragma once

#include "tiger/asm/asm_state.h"
#include <cstdint>
#include <string>
#include <vector>

// Instruction words: the bit that ends a line of the code, a NOP, and a NOP
// that ends its line.
constexpr uint32_t kLineEndBit_tiger = 0x80000000;
constexpr uint32_t kNop_tiger = 0x33C00000;
constexpr uint32_t kNopEnd_tiger = kNop_tiger | kLineEndBit_tiger;

// Fills every labelled record's target from the label map; error 44 for a
// label that is not defined. Returns 1.
int ResolveJumpLabels_tiger();
// Settles every record of g_AsmState_tiger.JumpRecords into code. In library
// mode the calls of library routines ("@CALL@...") are listed in callNames and
// callPositions instead of being patched. Returns 1 when every record is done.
int ResolveJumps_tiger(std::vector<uint32_t>& code, int libraryMode, std::vector<std::string>* callNames,
                       std::vector<uint32_t>* callPositions);
// delta words were inserted behind word point: moves the section addresses
// and the run-time call fix-ups that lie after it.
void ShiftCodePositions_tiger(int point, int delta);
