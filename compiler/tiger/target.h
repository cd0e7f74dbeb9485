// The TigerSHARC build of the build commands and the target's descriptor.
#pragma once

#include "core/target.h"

// Compile and Make Bin File of a TigerSHARC process.
BuildResult BuildTigerProcess(const BuildContext& context);
CompilerTarget TigerTarget();
// Adds the TigerSHARC descriptor (processor code 0x6000) to the core's table.
void RegisterTigerCompiler();
