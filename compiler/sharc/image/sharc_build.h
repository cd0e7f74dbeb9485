// The SHARC (ADSP-21062/21160) build road as the IDE's build commands call it.
#pragma once

// Registers the SHARC Compile and Make Bin File builds with the compiler
// registry of the IDE services.
void RegisterSharcCompiler();
