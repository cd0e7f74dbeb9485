// From the generated text to instruction lines: comments, pieces, the layout
// of local variables and data segments, the constant table.
#pragma once

#include <string>
#include <vector>

// Empties asmLines into lines: one element per label line ("NAME:") and one
// per instruction line (ending ";;"). Lays out the local variables, enters
// every label with "" and collects the constant-table texts.
void PrepareAssemblyText_tiger(std::vector<std::string>& asmLines, std::vector<std::string>& lines);
// After the assembly: constant-table texts -> words, a jump record for each
// label distance, the size rounded up to a multiple of 4.
void BuildConstTableWords_tiger();
// Index of a data segment letter ("0", "1", "2", "E"; "C" is the constant
// table), -1 for any other.
int SegmentIndex_tiger(char letter);
// a-z to A-Z in place, eight characters a step; every other byte stays.
void UpperCaseAscii_tiger(std::string& text);
