// The transputer target (processor codes 200, 400, 450 and 800).
#pragma once

#include "core/target.h" // the core's descriptor table

CompilerTarget TransputerTarget();
// Installs the statement generators and adds the descriptor to the core's
// table.
void RegisterTransputerCompiler();
