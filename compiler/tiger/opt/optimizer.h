// The TigerSHARC assembly optimiser: jumps that never run, labels that only
// jump on, variables that are only written.
#pragma once

#include "build_request.h"

#include <string>
#include <vector>

using AsmPart_tiger = std::vector<std::string>;

// Start, event, finish and context parts of a process while it is optimised.
extern AsmPart_tiger g_OptimizerParts_tiger[4];

// Compile and Make Bin File: asmLines leaves with one upper-case line per
// element, each ending "\n". Only the level is used.
int OptimizeAssembly_tiger(const BuildContext& context, std::vector<std::string>& asmLines, int processorCode,
                           int priority, int eventSource, int level);
// One library routine's HIGH or LOW code, in place (write-only variables go
// from level 1 on).
void OptimizeLibraryRoutine_tiger(std::vector<std::string>& code, int level);

void SplitProgramParts_tiger(std::vector<std::string>& asmLines);
void JoinProgramParts_tiger(std::vector<std::string>& asmLines);
void RemoveJumpChains_tiger(AsmPart_tiger& part);
int RemoveWriteOnlyVariables_tiger();
// Sweeps until one deletes nothing.
int RemoveAllWriteOnlyVariables_tiger();
int RemoveWriteOnlyLibraryVariables_tiger(AsmPart_tiger& part);
int IsSymbolWritten_tiger(const std::string& symbol, const std::string& line);
int IsLibraryVariableDefinition_tiger(const std::string& line);
