// Jump threading: unreachable jumps behind jumps, and labels that only lead
// on to another jump.
#include "opt/opt_passes.h"
#include "opt/opt_text.h"

#include "text_utils.h"

#include <algorithm>

using namespace opt;

namespace {

bool IsJumpLine(const std::string& line) {
    return StartsWith(line, "JUMP");
}

bool IsThreadLabelLine(const std::string& line) {
    return StartsWith(line, "MA") && ContainsAfterFirst(line, ":") && !Contains(line, "MASELECT");
}

std::string JumpTarget(const std::string& line) {
    const size_t ma = line.find("MA");
    if (ma == std::string::npos) return {};
    const size_t end = line.find_first_of(" ,;)", ma);
    return line.substr(ma, end == std::string::npos ? std::string::npos : end - ma);
}

bool IsBareLabel(const std::string& line, const std::string& label) {
    const std::string rest = RemoveBlanks(line.substr(label.size()));
    return rest == ":;" || rest == ":" || StartsWith(rest, ":;{");
}

// Replaces the first whole-name reference of `label` after the first
// character of a line (not the hardware-loop end of a DO line) by `target`.
// Returns false when there is none.
bool RedirectOneReference(OptSection_adsp& section, int jumpLine, const std::string& label,
                          const std::string& target) {
    for (size_t j = 0; j < section.size(); ++j) {
        if (static_cast<int>(j) == jumpLine) continue;
        std::string& line = section[j];
        if (Contains(line, "DO ")) continue; // a loop end must stay where it is
        const size_t pos = FindWholeName(line, label, 1);
        if (pos == std::string::npos) continue;
        line.replace(pos, label.size(), target);
        return true;
    }
    return false;
}

} // namespace

void ThreadJumps_adsp(OptSection_adsp& section) {
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i + 1 < static_cast<int>(section.size()); ++i) {
            const std::string& line = section[i];
            // A jump never falls through, unless it is delayed (its next two
            // instructions still run) or itself sits in a delay slot.
            if (IsJumpLine(line) && !Contains(line, "JUMP @CALL_") && !Contains(line, "JUMPR(PC,1)") &&
                !Contains(line, "(DB)") && IsJumpLine(section[i + 1]) && !InDelaySlot(section, i) &&
                !InDelaySlot(section, i + 1)) {
                section.erase(section.begin() + i + 1);
                changed = true;
            }
            if (i + 1 >= static_cast<int>(section.size())) break;
            const std::string& next = section[i + 1];
            if (!IsThreadLabelLine(section[i]) || !IsJumpLine(next) || Contains(next, "(DB)") ||
                !Contains(next, "MA"))
                continue;
            const std::string label = LabelOf(section[i]);
            const std::string target = JumpTarget(next);
            // A label that jumps to itself (an endless loop) stays as it is.
            // A label line that holds an instruction as well keeps its jumps.
            if (label.empty() || target.empty() || target == label || !IsBareLabel(section[i], label))
                continue;
            bool redirected = false;
            while (RedirectOneReference(section, i + 1, label, target))
                redirected = true;
            if (redirected) changed = true;
            // The label goes only when nothing refers to it any more.
            if (IsLabelReferenced(section, label, i, &section)) continue;
            section.erase(section.begin() + i);
            changed = true;
            i = std::max(i - 2, 0);
        }
    }
}
