// The T5's low-priority code cannot use postnormsn: the back end replaces it
// by integer code there and keeps two integer arithmetic instructions apart.
#pragma once

#include <string>
#include <vector>

namespace transputer {

// 1 after a "PRI_HIGH" line, 0 after a "PRI_LOW" line; kept between runs.
extern int g_HighPriorityCode;

// The T5 float-support rewrite's work locals and labels.
struct FloatSupportState {
    int TemperLocalsDeclared = 0;
    int TemperLabelCounter = 0;
    bool operator==(const FloatSupportState&) const = default;
};
extern FloatSupportState g_FloatSupportState;
inline int& g_TemperLocalsDeclared = g_FloatSupportState.TemperLocalsDeclared;
inline int& g_TemperLabelCounter = g_FloatSupportState.TemperLabelCounter;

void ExpandFloatSupportInstructions();
void TrackPriorityMarker(const std::string& line);
bool IsIntArithmeticLine(const std::string& line);
// The lines that replace one "norm", "postnormsn", "roundsn" triple, added
// to the pass's new list (so that no line of the text is shifted).
void ExpandPostNormalise(std::vector<std::string>& out);
std::string NewTemperLabel();

} // namespace transputer
