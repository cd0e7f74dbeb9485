// Jump threading: unreachable jumps behind jumps, and labels that only lead
// on to another jump.
#include "opt/opt_passes.h"
#include "opt/opt_state.h"
#include "opt/opt_text.h"

#include "text_utils.h"

#include <algorithm>
#include <unordered_map>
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

bool AllNameChars(const std::string& name) {
    return std::all_of(name.begin(), name.end(), IsNameChar);
}

// The section as a linked list of lines, with every name of a line indexed,
// so that the references of a label are found without reading the section.
class LineList {
public:
    explicit LineList(OptSection_adsp& section) : m_text(std::move(section)) {
        section.clear();
        const int n = static_cast<int>(m_text.size());
        m_prev.resize(n);
        m_next.resize(n);
        m_alive.assign(n, 1);
        for (int k = 0; k < n; ++k) {
            m_prev[k] = k - 1;
            m_next[k] = k + 1 < n ? k + 1 : -1;
            Index(k);
        }
        m_head = n > 0 ? 0 : -1;
        m_size = n;
    }

    int Head() const { return m_head; }
    int Next(int k) const { return m_next[k]; }
    int Prev(int k) const { return m_prev[k]; }
    int Size() const { return m_size; }
    const std::string& Text(int k) const { return m_text[k]; }

    void Erase(int k) {
        m_alive[k] = 0;
        if (m_prev[k] >= 0)
            m_next[m_prev[k]] = m_next[k];
        else
            m_head = m_next[k];
        if (m_next[k] >= 0) m_prev[m_next[k]] = m_prev[k];
        --m_size;
    }

    // One instruction line of the two before `k` carries "(DB)".
    bool InDelaySlot(int k) const {
        int seen = 0;
        for (int j = m_prev[k]; j >= 0 && seen < 2; j = m_prev[j]) {
            if (IsNonInstructionLine(m_text[j])) continue;
            if (ContainsAfterFirst(m_text[j], "(DB)")) return true;
            ++seen;
        }
        return false;
    }

    // Every whole-name reference of `label` after the first character of a
    // line (not the loop end of a DO line, nor line `jumpLine`) becomes
    // `target`. Returns false when there was none.
    bool Redirect(int jumpLine, const std::string& label, const std::string& target) {
        bool redirected = false;
        for (int k : Lines(label)) {
            if (k == jumpLine) continue;
            std::string& line = m_text[k];
            size_t pos;
            while (!Contains(line, "DO ") && (pos = FindWholeName(line, label, 1)) != std::string::npos) {
                line.replace(pos, label.size(), target);
                redirected = true;
                m_names[target].push_back(k);
            }
        }
        return redirected;
    }

    // Some line other than `except` names the label (its own definition
    // does not count).
    bool Referenced(const std::string& label, int except) {
        for (int k : Lines(label))
            if (k != except && NamesLabel(m_text[k], label)) return true;
        return false;
    }

    void MoveTo(OptSection_adsp& section) {
        section.clear();
        section.reserve(static_cast<size_t>(m_size));
        for (int k = m_head; k >= 0; k = m_next[k])
            section.push_back(std::move(m_text[k]));
    }

    static bool NamesLabel(const std::string& line, const std::string& label) {
        size_t pos = FindWholeName(line, label);
        if (pos == 0 && IsLabelLine(line) && LabelOf(line) == label) pos = FindWholeName(line, label, 1);
        return pos != std::string::npos;
    }

private:
    // The live lines that still name `name`, in no particular order; lines
    // that no longer do leave the index.
    std::vector<int> Lines(const std::string& name) {
        std::vector<int> found;
        if (!AllNameChars(name)) { // not a token of the index: every line
            for (int k = m_head; k >= 0; k = m_next[k])
                found.push_back(k);
            return found;
        }
        auto it = m_names.find(name);
        if (it == m_names.end()) return found;
        std::vector<int>& lines = it->second;
        std::sort(lines.begin(), lines.end());
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        size_t kept = 0;
        for (int k : lines)
            if (m_alive[k] && FindWholeName(m_text[k], name) != std::string::npos) lines[kept++] = k;
        lines.resize(kept);
        found = lines;
        return found;
    }

    void Index(int k) {
        const std::string& line = m_text[k];
        for (size_t pos = 0; pos < line.size();) {
            if (!IsNameChar(line[pos])) {
                ++pos;
                continue;
            }
            size_t end = pos;
            while (end < line.size() && IsNameChar(line[end]))
                ++end;
            m_names[line.substr(pos, end - pos)].push_back(k);
            pos = end;
        }
    }

    std::vector<std::string> m_text;
    std::vector<int> m_prev, m_next;
    std::vector<char> m_alive;
    std::unordered_map<std::string, std::vector<int>> m_names;
    int m_head = -1;
    int m_size = 0;
};

// The names that the other section arrays refer to (a label's own
// definition not counted): they do not change while one section is threaded.
std::unordered_set<std::string> NamesOfOtherSections(const OptSection_adsp& section) {
    std::unordered_set<std::string> names;
    for (const OptSection_adsp* other :
         {&g_OptInitLines, &g_OptEventLines, &g_OptFinishLines, &g_OptTailLines}) {
        if (other == &section) continue;
        for (const std::string& line : *other) {
            const std::string own = IsLabelLine(line) ? LabelOf(line) : std::string();
            for (size_t pos = 0; pos < line.size();) {
                if (!IsNameChar(line[pos])) {
                    ++pos;
                    continue;
                }
                size_t end = pos;
                while (end < line.size() && IsNameChar(line[end]))
                    ++end;
                if (pos != 0 || own.size() != end || line.compare(0, end, own) != 0)
                    names.insert(line.substr(pos, end - pos));
                pos = end;
            }
        }
    }
    return names;
}

} // namespace

void ThreadJumps_adsp(OptSection_adsp& section) {
    const std::unordered_set<std::string> otherNames = NamesOfOtherSections(section);
    auto referencedElsewhere = [&](const std::string& label) {
        if (AllNameChars(label)) return otherNames.count(label) != 0;
        const OptSection_adsp none;
        return IsLabelReferenced(none, label, -1, &section);
    };
    LineList lines(section);
    bool changed = true;
    while (changed) {
        changed = false;
        int index = 0; // the position of line i, for the step back
        for (int i = lines.Head(); i >= 0 && lines.Next(i) >= 0; i = lines.Next(i), ++index) {
            const std::string& line = lines.Text(i);
            // A jump never falls through, unless it is delayed (its next two
            // instructions still run) or itself sits in a delay slot.
            const int after = lines.Next(i);
            if (IsJumpLine(line) && !Contains(line, "JUMP @CALL_") && !Contains(line, "JUMPR(PC,1)") &&
                !Contains(line, "(DB)") && IsJumpLine(lines.Text(after)) && !lines.InDelaySlot(i) &&
                !lines.InDelaySlot(after)) {
                lines.Erase(after);
                changed = true;
            }
            const int nextLine = lines.Next(i);
            if (nextLine < 0) break;
            const std::string& next = lines.Text(nextLine);
            if (!IsThreadLabelLine(line) || !IsJumpLine(next) || Contains(next, "(DB)") ||
                !Contains(next, "MA"))
                continue;
            const std::string label = LabelOf(line);
            const std::string target = JumpTarget(next);
            // A label that jumps to itself (an endless loop) stays as it is.
            // A label line that holds an instruction as well keeps its jumps.
            if (label.empty() || target.empty() || target == label || !IsBareLabel(line, label)) continue;
            if (lines.Redirect(nextLine, label, target)) changed = true;
            // The label goes only when nothing refers to it any more.
            if (lines.Referenced(label, i) || referencedElsewhere(label)) continue;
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
