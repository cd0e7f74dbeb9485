// What every target's line distribution shares: the IMPORT line and the
// splitting of statement lines at colons.
#pragma once

#include "compile_error.h"
#include "preprocessor.h"
#include "statement_walk.h"

#include <string>

// An upper-case line that begins with "{" or "IMPORT " names a library:
// true with the name (a braced name ends before its "}"). False for any
// other line. A "{" line that is no import, or a braced import without its
// "}", is compile error 8.
bool ParseImportLine(const std::string& line, std::string& name);

// Every text holding ":" becomes its parts (leading blanks dropped, an empty
// rest dropped), each with the line's number and file. "@asm@" lines stay
// whole when keepAsmLines is set. Linear: the set is rebuilt once.
void SplitLinesAtColons(LineSet& set, bool keepAsmLines);

// A normalised line that is a whole comment: "REM ...", "*..." or "'...".
inline bool IsCommentLine(const std::string& line) {
    return line.rfind("REM ", 0) == 0 || (!line.empty() && (line[0] == '*' || line[0] == '\''));
}

// Inline assembly: inside a block every line goes to `current` as "@asm@"
// and its text, the marker lines go nowhere. True when the line is done.
bool TakeAsmLine(const std::string& line, bool& insideAsm, LineSet& current, int32_t number, int32_t file);

// The section labels, in the order a line is tried against them.
enum class SectionLabel { None, LowInit, Init, Event, Finish };

// The label word: "LOWINIT", "INIT", "EVENT" or "FINISH" ("" for None).
const char* SectionLabelWord(SectionLabel label);

// The section label a normalised line gives: the first label word the line
// holds decides. With a colon after it (blanks aside) the line is that
// label; without one it is an ordinary line (None), and the bare word alone
// is compile error 29.
SectionLabel FindSectionLabel(const std::string& line);

// A DIM, "@DIM" or GLOBAL line goes to the declarations (cut at its "'"):
// true. Error 21 once declarations are over ("@DIM" lines are always
// welcome). Any other line ends the declarations: false.
bool TakeDeclarationLine(std::string& line, bool& declarationsAllowed, LineSet& declarations, int32_t number,
                         int32_t file);

// Hands every line of the preprocessor's tables, front to back, to
// take(line, number, file), then empties the three line tables (linear in
// the lines).
// A compile error leaves with that line's position and empty tables.
template <class Take> void TakeSourceLines(Take take) {
    for (size_t i = 0; i < g_SourceLines.size(); ++i) {
        std::string line = std::move(g_SourceLines[i]);
        const int32_t number = g_LineNumbers[i];
        const int32_t file = i < g_LineFileIndex.size() ? g_LineFileIndex[i] : 0;
        try {
            take(line, number, file);
        } catch (CCompilerexception& e) {
            e.m_LineText = line;
            e.m_LineNumber = number;
            e.m_FileIndex = file;
            e.m_FileName = SourceFileName(file);
            ClearLineTables();
            throw;
        }
    }
    // The file names stay: later messages name their files.
    g_SourceLines.clear();
    g_LineNumbers.clear();
    g_LineFileIndex.clear();
}
