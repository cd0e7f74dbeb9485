// The code of a call of a library routine: each argument's value or address
// into the callee's parameter slot on the stack, then the CALL.
#pragma once

#include "mibo/front/library_use.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Stores one argument at stackOffset + its parameter's word count: BYVAL
// its value (error 1 for a type other than integer), BYREF its address
// (65 for a constant, 72 for another type, 8 for no variable).
void PassLibraryArgument_mibo(const CLibParameter_mibo& parameter, const std::string& argument,
                              int32_t stackOffset, int processorCode);
void PassLibraryArguments_mibo(const std::vector<std::unique_ptr<CLibParameter_mibo>>& parameters,
                               const std::vector<std::string>& arguments, int32_t stackOffset,
                               int processorCode);
// A library statement with the caller's frame placeholder, once the frame
// is laid out: "ADDS" with frame, frame + n or -frame words.
std::string ResolveCallerFrame_mibo(const std::string& statement, int32_t frame);
// Steps shared by the procedure and function calls (no dead-branch test).
void GenerateLibraryCall_mibo(const std::string& text, const std::string& name,
                              const LibRoutineRecord_mibo& record, LibRoutineUse_mibo& use,
                              const std::string& callLabel, int processorCode);
