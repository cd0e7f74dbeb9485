// The Mibo co-processor compiler in the core's target table: the one header
// a program that builds for the Mibo includes.
#pragma once

#include "core/target.h"

CompilerTarget MiboTarget();
void RegisterMiboCompiler();
