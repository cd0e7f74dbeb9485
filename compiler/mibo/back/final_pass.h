// The final pass over the Mibo assembly text: one upper-case line per element,
// and the NOPs the co-processor needs between certain instructions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Split, then the store/load, LDIE, jump pair, ALTWAIT and LOOP NOPs. With
// extendedOutput the result also goes to "ORVEL.ende". `split`: the elements
// are SplitAssemblyText_mibo's lines already (the jump optimiser's), which a
// split would leave as they are. The result is split lines too. `entered`:
// the text is a library routine, whose first word a CALL jumps to, so a
// jump there gets a NOP before it as after a label.
std::vector<std::string> RunFinalPass_mibo(std::vector<std::string> elements, bool extendedOutput,
                                           bool split = false, bool entered = false);

// The line shapes the final pass and the jump optimiser share: a label line
// ("MA..." with a ':' after its start), and a line up to its line feed.
bool IsLabelLine_mibo(std::string_view s);
std::string CutAtLineFeed_mibo(const std::string& s);
