// Checks that tie generated lines back to their source lines: inline
// assembly lines and the jumps to the user's labels.
#pragma once

#include <string>

class CCompilerexception;

namespace transputer {

// An inline assembly line the back end would not assemble: error 8 for a
// first word that is no mnemonic, label or declaration, or an operand
// missing or malformed.
void CheckAssemblerLine(const std::string& line);
// Records the labels `code` defines and the jumps it makes to user labels,
// and the inline assembly text, with the source line they came from.
void NoteSourceLine(const std::string& code, bool assembler, int line, int file, const std::string& text);
// Error 44 at the first jump to a label nothing defines.
void CheckJumpLabels();
// Gives an error of the back end on `line` the source line of an inline
// assembly line with that text.
void PlaceAssemblerError(CCompilerexception& error, const std::string& line);

} // namespace transputer
