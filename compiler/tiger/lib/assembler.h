// The last stage of a TigerSHARC Make Lib File: the final pass, the routine
// texts with their stack-relative local data, the encoding of every routine
// and priority on its own, and the library file.
#pragma once

#include "build_request.h"

#include <cstdint>
#include <string>
#include <vector>

class CLibObject_tiger;

// Writes `file` (empty: basePath + ".BIN") and releases the build; false,
// with an error that names the file, when it could not be written (an old
// file of that name stays whole). Compile errors leave it with line 0 and
// the text " ", after the same release.
bool AssembleLibrary_tiger(const BuildContext& context, const std::string& basePath, int processorCode,
                           const std::string& file = {});

// The optimiser over every routine's HIGH and LOW code ("ORVEL.opt" with
// extended output).
void OptimizeLibraryAssembly_tiger(const BuildContext& context, int processorCode, int level);

// The work lines of one routine and priority: one instruction line (ending
// ";;") or one label line per entry; local data laid out on the two stacks
// and given addresses in the local map, the frame adjusted. The set's code
// lines are consumed.
void BuildLibraryRoutineText_tiger(CLibObject_tiger& routine, std::vector<std::string>& work, int high);
// The call labels of the imported routines that the library calls.
void EnterLibraryCallLabels_tiger(const std::vector<std::string>& work, int high);
// Encodes the work lines into code (padded with NOPs to a multiple of four
// words); calls that leave the routine go to the two lists.
void EncodeLibraryRoutine_tiger(std::vector<uint32_t>& code, std::vector<std::string>& work,
                                std::vector<std::string>& externalLabels,
                                std::vector<int32_t>& externalPositions);
// Hands this assembly's run-time call fix-ups to the routine's set.
void TakeRoutineCallFixups_tiger(CLibObject_tiger& routine, int high);

// "0" + the 32-bit value in lower-case hexadecimal.
std::string LibraryAddressText_tiger(int32_t value);
