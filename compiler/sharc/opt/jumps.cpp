// Jump threading: unreachable jumps behind jumps, and labels that only lead
// on to another jump.
#include "sharc/opt/line_list.h"
#include "sharc/opt/opt_passes.h"
#include "sharc/opt/opt_text.h"

#include "text_utils.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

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

// What the walk first asks of a line, kept per line: the walk comes back
// over the whole section until nothing changes, and most lines are neither,
// so a later walk need not read their text again.
enum LineKind : char { kUnread, kPlain, kJump, kThreadLabel };

class LineKinds {
public:
    explicit LineKinds(const LineList& lines) : m_lines(lines), m_kinds(static_cast<size_t>(lines.Size())) {}
    LineKind operator[](int k) {
        if (m_kinds[static_cast<size_t>(k)] == kUnread) Read(k);
        return static_cast<LineKind>(m_kinds[static_cast<size_t>(k)]);
    }
    void Read(int k) {
        const std::string& line = m_lines.Text(k);
        m_kinds[static_cast<size_t>(k)] = IsJumpLine(line)          ? kJump
                                          : IsThreadLabelLine(line) ? kThreadLabel
                                                                    : kPlain;
    }
    void Changed(int k) { m_kinds[static_cast<size_t>(k)] = kUnread; }

private:
    const LineList& m_lines;
    std::vector<char> m_kinds;
};

// Every whole-name reference of `label` after the first character of a line
// (not the loop end of a DO line, nor line `jumpLine`) becomes `target`.
// Returns false when there was none.
bool Redirect(LineList& lines, LineKinds& kinds, int jumpLine, const std::string& label,
              const std::string& target) {
    bool redirected = false;
    for (int k : lines.Lines(label)) {
        if (k == jumpLine) continue;
        std::string& line = lines.MutableText(k);
        size_t pos;
        while (!Contains(line, "DO ") && (pos = FindWholeName(line, label, 1)) != std::string::npos) {
            line.replace(pos, label.size(), target);
            redirected = true;
            kinds.Changed(k);
            lines.AddName(k, target);
        }
    }
    return redirected;
}

// Some line other than `except` names the label.
bool Referenced(LineList& lines, const std::string& label, int except) {
    for (int k : lines.Lines(label))
        if (k != except && NamesLabel(lines.Text(k), label)) return true;
    return false;
}

} // namespace

void ThreadJumps_adsp(OptSection_adsp& section) {
    OtherSections others(section);
    LineList lines(section);
    LineKinds kinds(lines);
    lines.WhenIndexing([&](int k) { kinds.Read(k); });
    bool changed = true;
    while (changed) {
        changed = false;
        int index = 0; // the position of line i, for the step back
        for (int i = lines.Head(); i >= 0 && lines.Next(i) >= 0; i = lines.Next(i), ++index) {
            const LineKind kind = kinds[i];
            if (kind == kPlain) continue;
            const std::string& line = lines.Text(i);
            // A jump never falls through, unless it is delayed (its next two
            // instructions still run) or itself sits in a delay slot.
            const int after = lines.Next(i);
            if (kind == kJump && !Contains(line, "JUMP @CALL_") && !Contains(line, "JUMPR(PC,1)") &&
                !Contains(line, "(DB)") && kinds[after] == kJump && !lines.InDelaySlot(i) &&
                !lines.InDelaySlot(after)) {
                lines.Erase(after);
                changed = true;
            }
            const int nextLine = lines.Next(i);
            if (nextLine < 0) break;
            const std::string& next = lines.Text(nextLine);
            if (kind != kThreadLabel || kinds[nextLine] != kJump || Contains(next, "(DB)") ||
                !Contains(next, "MA"))
                continue;
            const std::string label = LabelOf(line);
            const std::string target = JumpTarget(next);
            // A label that jumps to itself (an endless loop) stays as it is.
            // A label line that holds an instruction as well keeps its jumps.
            if (label.empty() || target.empty() || target == label || !IsBareLabel(line, label)) continue;
            if (Redirect(lines, kinds, nextLine, label, target)) changed = true;
            // The label goes only when nothing refers to it any more.
            if (Referenced(lines, label, i) || others.Refer(label)) continue;
            const int before = lines.Prev(i);
            lines.Erase(i);
            changed = true;
            // On two lines before the deleted one (or at the second line).
            if (index >= 2) {
                i = before;
                index -= 1;
            } else {
                i = lines.Next(lines.Head());
                index = 1;
                if (i < 0) break;
            }
            // The loop steps on; come back to line i itself.
            i = lines.Prev(i);
            --index;
        }
    }
    lines.MoveTo(section);
}
