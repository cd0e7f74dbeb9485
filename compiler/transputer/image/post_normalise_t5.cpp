#include "image/post_normalise_t5.h"

#include "front/front_state.h"

#include <vector>

namespace transputer {

int g_HighPriorityCode = 0;
int g_TemperLocalsDeclared = 0;
int g_TemperLabelCounter = 0;

namespace {

bool Begins(const std::string& line, const char* text) {
    return line.rfind(text, 0) == 0;
}

} // namespace

void TrackPriorityMarker(const std::string& line) {
    if (Begins(line, "PRI_HIGH"))
        g_HighPriorityCode = 1;
    else if (Begins(line, "PRI_LOW"))
        g_HighPriorityCode = 0;
}

bool IsIntArithmeticLine(const std::string& line) {
    for (const char* m : {"shl", "shr", "prod", "add", "div", "diff"})
        if (Begins(line, m)) return true;
    return false;
}

std::string NewTemperLabel() {
    return "MA@TEMPERPOST_" + std::to_string(++g_TemperLabelCounter);
}

void ExpandPostNormalise(int index) {
    const auto at = g_AsmLines.begin() + index;
    g_AsmLines.erase(at, at + 3);
    std::vector<std::string> lines;
    if (g_TemperLocalsDeclared == 0) {
        lines = {"ILN@TEMPER0", "ILN@TEMPER1", "ILN@TEMPER2"};
        g_TemperLocalsDeclared = 1;
    }
    // The exponent is workspace 0 less the shift, whatever the shift: a
    // cancelling sum shifts far too. Below 1 the fraction goes into the
    // denormal range, as postnormsn does.
    const std::string l1 = NewTemperLabel();
    lines.insert(lines.end(), {"norm",
                               "stl ILN@TEMPER1",
                               "stl ILN@TEMPER0",
                               "stl ILN@TEMPER2",
                               "ldl 0",
                               "ldl ILN@TEMPER2",
                               "sub",
                               "stl ILN@TEMPER2",
                               "ldc 1",
                               "ldl ILN@TEMPER2",
                               "gt",
                               "cj " + l1,
                               "ldc 1",
                               "ldl ILN@TEMPER2",
                               "diff",
                               "stl ILN@TEMPER2",
                               "ldl ILN@TEMPER0",
                               "ldl ILN@TEMPER1",
                               "ldl ILN@TEMPER2",
                               "lshr",
                               "stl ILN@TEMPER1",
                               "stl ILN@TEMPER0",
                               "ldc 0",
                               "stl ILN@TEMPER2",
                               l1,
                               "ldc 0",
                               "ldl ILN@TEMPER2",
                               "ldl ILN@TEMPER0",
                               "ldl ILN@TEMPER1",
                               "roundsn"});
    g_AsmLines.insert(g_AsmLines.begin() + index, lines.begin(), lines.end());
}

void ExpandFloatSupportInstructions() {
    g_TemperLabelCounter = 0;
    g_TemperLocalsDeclared = 0;
    // The count is read again each time: the pass inserts as it goes.
    for (size_t i = 0; i < g_AsmLines.size(); ++i) {
        if (g_AsmLines[i].empty()) continue;
        TrackPriorityMarker(g_AsmLines[i]);
        if (g_HighPriorityCode == 0 && IsIntArithmeticLine(g_AsmLines[i]) && i + 1 < g_AsmLines.size() &&
            IsIntArithmeticLine(g_AsmLines[i + 1]))
            g_AsmLines.insert(g_AsmLines.begin() + static_cast<std::ptrdiff_t>(i) + 1, "nop");
    }
    for (size_t i = 0; i < g_AsmLines.size(); ++i) {
        if (g_AsmLines[i].empty()) continue;
        TrackPriorityMarker(g_AsmLines[i]);
        if (g_HighPriorityCode == 0 && Begins(g_AsmLines[i], "norm") && i + 2 < g_AsmLines.size() &&
            Begins(g_AsmLines[i + 1], "postnormsn") && Begins(g_AsmLines[i + 2], "roundsn"))
            ExpandPostNormalise(static_cast<int>(i));
    }
}

} // namespace transputer
