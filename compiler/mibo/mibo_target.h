// The Mibo co-processor compiler in the core's target table.
#pragma once

#include "target.h"

CompilerTarget MiboTarget();
void RegisterMiboCompiler();
