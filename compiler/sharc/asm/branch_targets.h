// Branch targets and run-time call fix-ups of one instruction line.
#pragma once

#include <string>
#include <string_view>

// Replaces the labels of jumps, calls, DO loops and label loads by absolute
// addresses or PC-relative offsets (hexadecimal) and records the calls of
// run-time routines ("@CALL_ADDRESS@n") in g_RuntimeCallFixups. Raises compile
// error 44 for a label that is not defined.
std::string ResolveBranchTargets_adsp(const std::string& line, int wordAddress);

// Replaces the label found from `position` on by its offset (relative 1) and
// returns the line, or returns it unchanged.
std::string ResolveRelativeLabel_adsp(const std::string& line, int position, int relative, int wordAddress);
// The same for the assembler's per-line road: true when the line changed,
// its new text then in out; false (out untouched) when it stays as it is.
bool ResolveBranchTargets_adsp(std::string_view line, int wordAddress, std::string& out);
