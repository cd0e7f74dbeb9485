// The SHARC (ADSP-21062/21160) build road as the IDE's build commands call it.
#pragma once

#include <map>
#include <string>

// Registers the SHARC Compile and Make Bin File builds with the compiler
// registry of the IDE services.
void RegisterSharcCompiler();

// The local symbols (encoded symbol -> address text) of the last Compile run
// with the local-variables flag, for the local-variables window.
const std::map<std::string, std::string>& SharcLocalSymbols();
