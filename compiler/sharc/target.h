// The SHARC targets (ADSP-21062/21160 and the ADSP-21065L) as the programs
// and the IDE's build commands see them.
#pragma once

#include "core/target.h"

// The SHARC and 21065L descriptors (compiler/sharc/target.cpp) and their
// registration in the core's target table.
CompilerTarget SharcTarget();
CompilerTarget Sharc21065Target();
void RegisterSharcCompiler();
// Compile and Make Bin File: front end, optimiser, back end.
BuildResult BuildSharcProcess(const BuildContext& context);
