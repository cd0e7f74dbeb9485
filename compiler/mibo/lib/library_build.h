// Make Lib File for the Mibo: the library source read twice (HIGH and LOW),
// every routine compiled, laid out on its stack frame, assembled and written
// as a library file.
#pragma once

#include "mibo/lib/library_record.h"

#include "build_request.h"
#include "statement_walk.h"

#include <cstdint>
#include <string>
#include <vector>

// One reading of the source (readingPass 0 HIGH with the IMPORTs, 1 LOW)
// into its routine table.
void ReadLibrarySource_mibo(const BuildContext& context, int readingPass);
// Compiles the routine table of one priority into g_CurrentLibrary_mibo
// (high 1 creates the routine objects, 0 finds them by position).
void CompileLibraryRoutines_mibo(const BuildContext& context, int high);
// Adds the words of the stack data declared with ";" in `lines`.
void CountLocalDataWords_mibo(const std::vector<std::string>& lines, int32_t& words);

// Both readings and compiles; the library stays in g_CurrentLibrary_mibo.
// Writes base.ASM under extended output.
std::string MakeLibrary_mibo(const BuildContext& context);
// Every routine's code in its final form (the hazard NOPs); "ORVEL.ende"
// under extended output.
void RunLibraryFinalPass_mibo(const BuildContext& context);

// The three assembly steps of one routine and priority.
void LayOutLibraryRoutine_mibo(LibRoutineVariant_mibo& variant, std::vector<std::string>& lines);
// wordCount: the routine's code words so far (none yet, so every used
// imported routine gets the same placeholder).
void DefineLibraryCallLabels_mibo(size_t wordCount, const std::vector<std::string>& lines, int high);
// Calls of library routines are left at 0 and listed as the variant's
// fix-ups; every other jump is resolved.
void AssembleLibraryRoutine_mibo(LibRoutineVariant_mibo& variant, std::vector<std::string>& lines);

// Final pass, assembly of every routine and the file `path`, which is
// replaced whole or left as it was. False, with "The binary file cannot be
// created!" reported (the reason as its line text), when it cannot be written.
bool WriteLibraryBinary_mibo(const BuildContext& context, const std::string& path);

// CompilerTarget::buildLibrary of the Mibo.
BuildResult BuildMiboLibrary(const BuildContext& context);
