// Text helpers the optimiser passes share, and the tests that keep a rewrite
// from changing what the program computes.
#pragma once

#include "opt/opt_passes.h"

#include "text_utils.h"

#include <string>
#include <string_view>

namespace opt {

using ::Contains;
using ::StartsWith;
// Found at a position after the first character.
inline bool ContainsAfterFirst(std::string_view text, std::string_view part) {
    return text.size() > 1 && text.find(part, 1) != std::string_view::npos;
}

// R5 <-> F5; other names come back unchanged.
std::string TwinName(const std::string& reg);
// The name with its first letter set to `letter`.
std::string WithFirstLetter(std::string reg, char letter);

// A character that can be part of a register, label or symbol name.
bool IsNameChar(char c);
// Position of the first occurrence of `name` at or after `from` that is a
// whole name (no name character on either side), npos when none.
size_t FindWholeName(std::string_view text, std::string_view name, size_t from = 0);

// "MA...:" label lines.
bool IsLabelLine(const std::string& line);
// The label of a label line: its text up to the first of blank : , ; ).
std::string LabelOf(const std::string& line);

// A line after which (or across which) the values of the data registers
// cannot be followed by reading the text: branches, calls, returns,
// hardware-loop lines, labels and waits.
bool IsFlowLine(const std::string& line);

// 1 when the line writes the register (or its twin) whatever happens: not
// conditional and not reading it.
bool OverwritesRegister(const std::string& line, const std::string& reg);
// True when the value the data register holds behind line `index` is
// certainly overwritten before anything could read it.
bool IsRegisterDeadAfter(const OptSection_adsp& section, int index, const std::string& reg);
// One line of that test: 1 dead, 0 maybe read, -1 the line leaves the
// register alone. `twin` is TwinName(reg).
int RegisterDeadStep(const std::string& line, const std::string& reg, const std::string& twin);

// True when some line of the section, other than line `except`, names the
// label as a whole name.
// Also true for a reference from another of the optimiser's section arrays
// (other than `replaced`, the array that `section` stands in for).
bool IsLabelReferenced(const OptSection_adsp& section, const std::string& label, int except = -1,
                       const OptSection_adsp* replaced = nullptr);

// True when line `index` is an instruction in the delay slot of a delayed
// branch (one of the two instruction lines before it carries "(DB)"):
// removing or inserting an instruction there changes what the branch runs.
bool InDelaySlot(const OptSection_adsp& section, int index);
// True when a line of the section is a hardware loop ("DO label") ending at
// the label of line `index`, or at one of the `within` lines behind it.
bool NearLoopEnd(const OptSection_adsp& section, int index, int within);
// Lines that produce no instruction word: labels and "@" definitions.
bool IsNonInstructionLine(const std::string& line);

// -?[0-9][0-9A-Fa-f]* exactly.
bool IsNumberText(std::string_view text);
// Reads a hexadecimal constant text: unsigned saturating at 0xFFFFFFFF,
// a leading "-" negating modulo 2^32.
uint32_t ParseHexUnsigned(std::string_view text);
// Signed reading: the 32-bit pattern as two's complement; a text beyond 32
// bits gives the largest or smallest signed value.
int32_t ParseHexSigned(std::string_view text);
// Lower-case digits without leading zeros ("0" for zero).
std::string HexDigits(uint32_t value);

// A compare or a computation (anything but a plain move of a number, a
// register or a memory word): such a line sets the ALU flags.
bool SetsFlags(const std::string& text);
// True when no condition tests the flags from line `from` on before an ALU
// operation sets them again, a branch or label comes, or the section ends.
bool FlagsUnused(const OptSection_adsp& section, int from);
// One line of that test: 1 unused, 0 tested, -1 the test goes on.
int FlagsStep(const std::string& line);

// The compute pattern of a line as the passes compare it: the pattern of its
// text before the first ";", blanks removed, ";" appended.
std::string LinePattern(const std::string& line);

} // namespace opt
