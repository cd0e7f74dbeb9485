// The line normaliser: the one form of a statement line that the code
// generators of every target expect.
#pragma once

#include <string>

// Takes one upper-cased line. "@asm@" lines and directive lines ("#...")
// come back unchanged. Otherwise: one blank around ( ) and the operators,
// none before "[", after "[" or before "]"; "<>" -> byte 0xA7, "<=" -> "$",
// ">=" -> "#"; AND/OR/XOR -> "&" "|" "%" after a blank or "]" and before a
// blank; "0" before a "." that starts a number; an apostrophe comment as REM;
// DATA_n as DATA[n]; "DIM ... DATA[" as a GLOBAL line. Idempotent.
// Unpaired square brackets are errors 12 and 13; without `unclosedIndexIsError`
// an index without its "]" is left to the code generators.
std::string NormalizeSourceLine(const std::string& line, bool unclosedIndexIsError = true);
