// Final pass over the process text before assembly: single upper-case lines,
// NOPs between back-to-back external accesses (ADSP-21062), conversion waits.
#pragma once

#include <string>
#include <vector>

struct BuildContext;

// Works on g_AsmLines; leaves one line per element. With the context's
// extendedOutput it also writes "ORVEL.ende" in the current directory.
void RunFinalPass_adsp(const BuildContext& context, int processorCode);
// The library variant on both code copies of every routine.
struct OptLibraryRoutine_adsp;
void RunLibraryFinalPass_adsp(const BuildContext& context,
                              const std::vector<OptLibraryRoutine_adsp>& routines);
// Steps split, NOPs (for every processor) and conversion wait on one code
// array of a library routine, replaced in place; no listing.
void RunLibraryFinalPassOnCode_adsp(const BuildContext& context, std::vector<std::string>& code);
// Steps split, NOPs and conversion wait on g_AsmLines -> g_FinalPassLines.
void RunFinalPassOnLines_adsp(const BuildContext& context);
void SplitLinesForFinalPass_adsp();
void InsertExternalAccessNops_adsp();
bool NeedsExternalAccessNop_adsp(const std::string& blankFreeLine, int lineIndex);
void RecordIndexRegisterTarget_adsp(const std::string& line, int lineIndex);
void PadConversionWait_adsp();
