/*
 * Rewrites the assembler listing g_AsmLines in place for low-priority code. One pass puts a nop
 * between neighbouring integer operations; a second swaps each norm, postnormsn, roundsn triple
 * for a longer integer sequence. Both follow the PRI_ marker lines through g_HighPriorityCode, so
 * lines must be visited in listing order. The nops go in first, and as they only separate two
 * arithmetic lines, they never split a triple.
 */
#include "transputer/image/post_normalise_t5.h"

#include "text_utils.h"
#include "transputer/program.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace transputer {

int g_HighPriorityCode = 0;

// Other lines starting with PRI_ leave the flag as it was, so the last PRI_HIGH or PRI_LOW seen
// stays in force.
void TrackPriorityMarker(const std::string& line) {
    if (!line.starts_with("PRI_")) return;
    if (StartsWith(line, "PRI_HIGH"))
        g_HighPriorityCode = 1;
    else if (StartsWith(line, "PRI_LOW"))
        g_HighPriorityCode = 0;
}

// The first letter rules out most lines before the prefix tests; a new mnemonic needs its initial
// in that test as well as its name in the list.
bool IsIntArithmeticLine(const std::string& line) {
    if (line.empty() || (line[0] != 's' && line[0] != 'p' && line[0] != 'a' && line[0] != 'd')) return false;
    for (const char* m : {"shl", "shr", "prod", "add", "div", "diff"})
        if (StartsWith(line, m)) return true;
    return false;
}

// Counts up before use, so after the reset at the start of a run the first label is
// MA@TEMPERPOST_1 and no two expansions of the run share one.
std::string NewTemperLabel() {
    return "MA@TEMPERPOST_" + std::to_string(++g_TemperLabelCounter);
}

namespace {

// The lines that replace one norm, postnormsn, roundsn.
std::vector<std::string> PostNormaliseLines() {
    std::vector<std::string> lines;
    // The three locals are declared once per run, just ahead of the first expansion; later
    // expansions reuse them.
    if (g_TemperLocalsDeclared == 0) {
        lines = {"ILN@TEMPER0", "ILN@TEMPER1", "ILN@TEMPER2"};
        g_TemperLocalsDeclared = 1;
    }
    // The exponent is workspace 0 less the shift, whatever the shift: a
    // cancelling sum shifts far too. Below 1 the fraction goes into the
    // denormal range, as postnormsn does.
    const std::string l1 = NewTemperLabel();
    // TEMPER1 and TEMPER0 take the two fraction words and TEMPER2 the shift. With 100 in workspace
    // 0 and a shift of 3 the exponent is 97, and cj skips to the label. With 2 and a shift of 5 it
    // is -3, so the fraction moves right by 1 - (-3) = 4 places and the exponent becomes 0.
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
    return lines;
}

} // namespace

void ExpandPostNormalise(std::vector<std::string>& out) {
    for (std::string& expanded : PostNormaliseLines())
        out.push_back(std::move(expanded));
}

void ExpandFloatSupportInstructions() {
    g_TemperLabelCounter = 0;
    g_TemperLocalsDeclared = 0;
    // A nop between two integer operations: the places are found first and
    // the lines moved up behind them in place, from the end.
    std::vector<size_t> nops; // the lines a nop follows
    for (size_t i = 0; i < g_AsmLines.size(); ++i) {
        const std::string& line = g_AsmLines[i];
        if (line.empty()) continue;
        TrackPriorityMarker(line);
        // Three operations in a row record two places, since each line is tested against its
        // direct successor.
        if (g_HighPriorityCode == 0 && IsIntArithmeticLine(line) && i + 1 < g_AsmLines.size() &&
            IsIntArithmeticLine(g_AsmLines[i + 1]))
            nops.push_back(i);
    }
    if (!nops.empty()) {
        const size_t count = g_AsmLines.size();
        g_AsmLines.resize(count + nops.size());
        size_t end = count; // the lines before `end` are still to move
        for (size_t k = nops.size(); k-- > 0;) {
            const size_t from = nops[k] + 1;
            std::move_backward(g_AsmLines.begin() + std::ptrdiff_t(from),
                               g_AsmLines.begin() + std::ptrdiff_t(end),
                               g_AsmLines.begin() + std::ptrdiff_t(end + k + 1));
            g_AsmLines[from + k] = "nop";
            end = from;
        }
    }
    // The norm, postnormsn, roundsn runs, looked for before the listing is
    // copied: most have none.
    const int priority = g_HighPriorityCode;
    bool any = false;
    for (size_t i = 0; i < g_AsmLines.size() && !any; ++i) {
        const std::string& line = g_AsmLines[i];
        if (!line.empty()) TrackPriorityMarker(line);
        any = !line.empty() && g_HighPriorityCode == 0 && StartsWith(line, "norm") &&
              i + 2 < g_AsmLines.size() && StartsWith(g_AsmLines[i + 1], "postnormsn") &&
              StartsWith(g_AsmLines[i + 2], "roundsn");
    }
    if (!any) return;
    // The search stopped at the first match, with the flag as it stood there; the copy must start
    // from the state the search started from to find the same triples.
    g_HighPriorityCode = priority;
    std::vector<std::string> out;
    out.reserve(g_AsmLines.size());
    for (size_t i = 0; i < g_AsmLines.size(); ++i) {
        const std::string& line = g_AsmLines[i];
        if (!line.empty()) TrackPriorityMarker(line);
        if (!line.empty() && g_HighPriorityCode == 0 && StartsWith(line, "norm") &&
            i + 2 < g_AsmLines.size() && StartsWith(g_AsmLines[i + 1], "postnormsn") &&
            StartsWith(g_AsmLines[i + 2], "roundsn")) {
            ExpandPostNormalise(out);
            // Together with the loop's own step this passes all three lines of the triple.
            i += 2;
            continue;
        }
        out.push_back(std::move(g_AsmLines[i]));
    }
    g_AsmLines = std::move(out);
}

} // namespace transputer
