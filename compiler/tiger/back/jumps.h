// Jump resolution of the TigerSHARC code: label distances, long forms,
// quad-word alignment of branches and the run-time call fix-ups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
