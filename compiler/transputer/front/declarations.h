// The declaration pass of a transputer process: GLOBAL lines declare DATA
// structures, DIM lines local variables. Each variable gets its encoded
// name (type I J K L, scope L G, kind N A D T B, then the source name).
#pragma once

#include "core_types.h"

namespace transputer {

// The declaration lines of a process with their positions; errors carry the
// position of their line, after which the three arrays are emptied.
struct DeclarationInput {
    StringArray lines;
    IntArray lineNumbers;
    IntArray fileIndexes;
};

void CompileDeclarations(DeclarationInput& input, StringArray& output, int processorCode);
void CompileLocalDeclarations(DeclarationInput& input, StringArray& output, int processorCode,
                              size_t lineIndex, size_t dimPosition);

// A GLOBAL or DIM name list: split at commas, each name cut at its first
// blank; more than 19 names is error 8.
StringArray SplitDeclarationNames(std::string text);

} // namespace transputer
