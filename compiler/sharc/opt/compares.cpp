// IF statements whose compare has two constant operands: the branch is
// decided at compile time and the code that can no longer run goes.
#include "opt/line_list.h"
#include "opt/opt_passes.h"
#include "opt/opt_text.h"

#include "text_utils.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace opt;

namespace {

bool IsCompareLabelLine(const std::string& line) {
    return StartsWith(line, "MA") && ContainsAfterFirst(line, ":");
}

std::string CompareLabelOf(const std::string& line) {
    return line.substr(0, line.find(':'));
}

bool IsDefinitionForCompare(const std::string& line) {
    return line.size() >= 5 && line[0] == '@' && Contains("IJKSD", std::string(1, line[1])) &&
           Contains("LG", std::string(1, line[2])) && Contains("NADB", std::string(1, line[3])) &&
           line[4] == '@';
}

// "MA..." up to the following ");" of an IF or closing jump line, blanks removed.
std::string LabelInJump(const std::string& line, bool afterFirst) {
    const std::string text = RemoveBlanks(line);
    const size_t ma = text.find("MA", afterFirst ? 1 : 0);
    if (ma == std::string::npos) return {};
    const size_t end = text.find(");", ma);
    if (end == std::string::npos) return {};
    return text.substr(ma, end - ma);
}

std::string LoadValueText(const std::string& line) {
    const std::string text = RemoveBlanks(line);
    const size_t equals = text.find('=');
    return text.substr(equals + 1, text.find(';', equals) - equals - 1);
}

int32_t CompareValue(std::string text) {
    if (StartsWith(text, "0")) text.erase(0, 1);
    return ParseHexSigned(text);
}

struct CompareOperands {
    std::string first, second;
};

CompareOperands OperandsOf(const std::string& compare) {
    const std::string text = RemoveBlanks(compare);
    const size_t open = text.find('(');
    const size_t comma = text.find(',', open);
    const size_t close = text.find(')', comma);
    if (open == std::string::npos || comma == std::string::npos || close == std::string::npos) return {};
    return {text.substr(open + 1, comma - open - 1), text.substr(comma + 1, close - comma - 1)};
}

// The pass over one section. The lines sit in a linked list; a fold deletes
// and moves lines without copying the section. After a fold the walk would
// start again at the top: only the compares whose outcome the fold can have
// changed are tried again (those with constant operands that did not fold,
// and those whose next line changed), then the walk goes on at the fold.
class CompareFolder {
public:
    explicit CompareFolder(OptSection_adsp& section)
        : m_section(section), m_others(NamesOfOtherSections(section)), m_lines(section) {
        const int n = m_lines.Size();
        m_removing.assign(n, 0);
        m_failed.assign(n, 0);
        m_pattern.resize(n);
        for (int k = m_lines.Head(); k >= 0; k = m_lines.Next(k)) {
            const std::string& text = m_lines.Text(k);
            const size_t colon = text.find(':');
            if (colon != std::string::npos) m_definitions[text.substr(0, colon)].push_back(k);
        }
    }

    void Run() {
        int pos = m_lines.Next(m_lines.Head());
        while (pos >= 0 && m_lines.Next(pos) >= 0) {
            if (!Evaluate(pos)) {
                pos = m_lines.Next(pos);
                continue;
            }
            pos = AfterFold();
        }
        m_lines.MoveTo(m_section);
    }

private:
    // Tries the compares before the fold that may fold now, in order; returns
    // where the walk goes on.
    int AfterFold() {
        while (true) {
            const int resume = m_resume;
            std::vector<int> candidates;
            for (int k : m_failedList)
                if (m_lines.Alive(k) && m_failed[k]) candidates.push_back(k);
            m_failedList = candidates;
            for (int k : m_changedNext)
                if (m_lines.Alive(k)) candidates.push_back(k);
            m_changedNext.clear();
            std::sort(candidates.begin(), candidates.end(),
                      [&](int a, int b) { return m_lines.Before(a, b); });
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            bool folded = false;
            for (int k : candidates) {
                if (resume >= 0 && !m_lines.Before(k, resume)) break;
                if (m_lines.Next(k) < 0) continue;
                if (Evaluate(k)) {
                    folded = true;
                    break;
                }
            }
            if (!folded) return resume;
        }
    }

    const std::string& Pattern(int k) {
        if (m_pattern[k].empty()) m_pattern[k] = LinePattern(m_lines.Text(k));
        return m_pattern[k];
    }

    // True when the compare at line i folded.
    bool Evaluate(int i) {
        const std::string& line = m_lines.Text(i);
        if (!Contains(line, "COMP") || !StartsWith(Pattern(i), "COMP(R,R)")) return false;
        const std::string& branch = m_lines.Text(m_lines.Next(i));
        if (!StartsWith(branch, "IF") || !Contains(branch, "JUMP")) return false;
        const CompareOperands ops = OperandsOf(line);
        int a = 0, b = 0;
        if (!ConstantLoad(ops.first, i, a) || !ConstantLoad(ops.second, i, b)) return false;
        const int32_t x = CompareValue(LoadValueText(m_lines.Text(a)));
        const int32_t y = CompareValue(LoadValueText(m_lines.Text(b)));
        struct Condition {
            const char* word;
            bool taken;
        };
        const Condition conditions[] = {
            {" EQ ", x == y}, {" LT ", x < y}, {" LE ", x <= y}, {" GT ", x > y}, {" GE ", x >= y}};
        bool tried = false;
        for (const Condition& c : conditions) {
            if (!ContainsAfterFirst(branch, c.word)) continue;
            tried = true;
            if (c.taken ? FoldTaken(i, a, b) : FoldUntaken(i, a, b)) {
                m_failed[i] = 0;
                return true;
            }
        }
        if (tried && !m_failed[i]) {
            m_failed[i] = 1;
            m_failedList.push_back(i);
        }
        return false;
    }

    // The load of a number into reg that line i reads (line 0 never examined).
    bool ConstantLoad(const std::string& reg, int i, int& index) const {
        if (reg.empty()) return false;
        const std::string twin = TwinName(reg);
        for (int k = m_lines.Prev(i); k >= 0 && k != m_lines.Head(); k = m_lines.Prev(k)) {
            const int step = ConstantLoadStep_adsp(m_lines.Text(k), reg, twin);
            if (step < 0) continue;
            if (step == 1) index = k;
            return step == 1;
        }
        return false;
    }

    // The first definition line of the label at or behind line `start`.
    int FindLabelLine(int start, const std::string& label) const {
        if (start < 0) return -1;
        const std::string prefix = label + ":";
        if (label.find(':') != std::string::npos) {
            for (int k = start; k >= 0; k = m_lines.Next(k))
                if (StartsWith(m_lines.Text(k), prefix)) return k;
            return -1;
        }
        auto it = m_definitions.find(label);
        if (it == m_definitions.end()) return -1;
        int best = -1;
        for (int k : it->second)
            if (m_lines.Alive(k) && !m_lines.Before(k, start) && (best < 0 || m_lines.Before(k, best)))
                best = k;
        return best;
    }

    std::string FindReturnLabel(int start, int& labelIndex) const {
        for (int k = start; k >= 0; k = m_lines.Next(k)) {
            const std::string& line = m_lines.Text(k);
            if (IsCompareLabelLine(line)) {
                labelIndex = k;
                return CompareLabelOf(line);
            }
            if (Contains(line, "JUMP")) return {};
        }
        return {};
    }

    // A line that stays names one of the labels (lines marked in m_removing
    // go with the fold).
    bool StillReferenced(const std::vector<std::string>& labels) {
        for (const std::string& label : labels) {
            for (int k : m_lines.Lines(label))
                if (!m_removing[k] && NamesLabel(m_lines.Text(k), label)) return true;
            if (AllNameChars(label) ? m_others.count(label) != 0
                                    : IsLabelReferenced(OptSection_adsp(), label, -1, &m_section))
                return true;
        }
        return false;
    }

    void Mark(const std::vector<int>& lines, char value) {
        for (int k : lines)
            m_removing[k] = value;
    }

    // Erases the lines; the line before each one has a new next line.
    void EraseAll(const std::vector<int>& lines) {
        for (int k : lines) {
            m_changedNext.push_back(LiveBefore(k));
            m_lines.Erase(k);
        }
    }

    int LiveBefore(int k) const {
        k = m_lines.Prev(k);
        while (k >= 0 && !m_lines.Alive(k))
            k = m_lines.Prev(k);
        return k;
    }

    int FoldTaken(int i, int firstLoad, int secondLoad) {
        const std::string thenLabel = LabelInJump(m_lines.Text(m_lines.Next(i)), false);
        if (thenLabel.empty()) return 0;
        const int l = FindLabelLine(m_lines.Forward(i, 3), thenLabel);
        if (l < 0) return 0;
        int v = -1;
        for (int k = m_lines.Next(l); k >= 0; k = m_lines.Next(k)) {
            const std::string& text = m_lines.Text(k);
            if (StartsWith(text, "JUMP") && ContainsAfterFirst(text, "MA") &&
                !LabelInJump(text, true).empty()) {
                v = k;
                break;
            }
        }
        if (v < 0) return 0;
        const std::string returnLabel = LabelInJump(m_lines.Text(v), true);
        const int u = FindLabelLine(m_lines.Forward(i, 2), returnLabel);
        // The layout of an IF: compare, IF line, inline code, return label, and
        // the out-of-line block behind it; a body with labels of its own is cut
        // at a jump that is not its end, so it stays unfolded.
        if (u < 0 || !m_lines.Before(u, l)) return 0;
        for (int k = m_lines.Next(l); k != v; k = m_lines.Next(k))
            if (IsCompareLabelLine(m_lines.Text(k)) || ContainsAfterFirst(m_lines.Text(k), "JUMP")) return 0;
        if (m_lines.InDelaySlot(i)) return 0;

        // Symbols defined in the inline code keep their storage.
        std::vector<int> removed;
        std::vector<std::string> labels;
        for (int k = i;; k = m_lines.Next(k)) {
            const std::string& text = m_lines.Text(k);
            if (IsCompareLabelLine(text)) labels.push_back(CompareLabelOf(text));
            if (!IsDefinitionForCompare(text)) removed.push_back(k);
            if (k == u) break;
        }
        labels.push_back(thenLabel);
        removed.push_back(l);
        removed.push_back(v);
        // The return label stays where nothing but this IF referred to it.
        Mark(removed, 1);
        const bool referenced = StillReferenced(labels);
        Mark(removed, 0);
        if (referenced) return 0;

        const CompareOperands ops = OperandsOf(m_lines.Text(i));
        const int anchor = m_lines.Prev(i);
        const int afterInline = m_lines.Next(u);
        removed.resize(removed.size() - 2);
        EraseAll(removed);
        // The body of the out-of-line block takes the place of the inline code.
        if (m_lines.Next(l) != v)
            m_lines.MoveBehind(m_lines.Next(l), m_lines.Prev(v), m_lines.Prev(afterInline));
        EraseAll({l, v});
        DeleteLoads(firstLoad, ops.first, secondLoad, ops.second);
        Resume(anchor);
        return 1;
    }

    int FoldUntaken(int i, int firstLoad, int secondLoad) {
        int u = -1;
        const std::string returnLabel = FindReturnLabel(m_lines.Forward(i, 2), u);
        if (returnLabel.empty()) return 0;
        const std::string thenLabel = LabelInJump(m_lines.Text(m_lines.Next(i)), false);
        if (thenLabel.empty()) return 0;
        const int h = FindLabelLine(m_lines.Forward(i, 3), thenLabel);
        if (h < 0 || !m_lines.Before(u, h)) return 0;
        int j = -1;
        for (int k = m_lines.Next(h); k >= 0; k = m_lines.Next(k)) {
            const std::string& line = m_lines.Text(k);
            if (IsCompareLabelLine(line)) return 0;
            if (StartsWith(line, "JUMP")) {
                if (LabelInJump(line, false) != returnLabel) return 0;
                j = k;
                break;
            }
            if (ContainsAfterFirst(line, "JUMP")) return 0;
        }
        if (j < 0 || m_lines.InDelaySlot(i)) return 0;

        // The out-of-line block goes; its symbol definitions stay behind it.
        std::vector<int> removed = {i, m_lines.Next(i), u};
        std::vector<int> definitions;
        for (int k = h;; k = m_lines.Next(k)) {
            (IsDefinitionForCompare(m_lines.Text(k)) ? definitions : removed).push_back(k);
            if (k == j) break;
        }
        Mark(removed, 1);
        const bool referenced = StillReferenced({returnLabel, thenLabel});
        Mark(removed, 0);
        if (referenced) return 0;

        const CompareOperands ops = OperandsOf(m_lines.Text(i));
        const int anchor = m_lines.Prev(i);
        const int behind = m_lines.Next(j);
        EraseAll(removed);
        // In reverse order behind the line that followed the block (at the
        // end of the section when none did).
        if (!definitions.empty()) {
            int after = behind >= 0 ? behind : LiveBefore(definitions.front());
            if (behind < 0) m_changedNext.push_back(after);
            for (auto it = definitions.rbegin(); it != definitions.rend(); ++it) {
                if (*it != after) {
                    m_changedNext.push_back(LiveBefore(*it));
                    m_lines.MoveBehind(*it, *it, after);
                }
                after = *it;
            }
            m_changedNext.push_back(behind);
        }
        DeleteLoads(firstLoad, ops.first, secondLoad, ops.second);
        Resume(anchor);
        return 1;
    }

    void Resume(int anchor) {
        while (anchor >= 0 && !m_lines.Alive(anchor))
            anchor = m_lines.Prev(anchor);
        m_changedNext.push_back(anchor);
        m_resume = anchor >= 0 ? m_lines.Next(anchor) : m_lines.Head();
    }

    bool DeadAfter(int index, const std::string& reg) const {
        const std::string twin = TwinName(reg);
        for (int k = m_lines.Next(index); k >= 0; k = m_lines.Next(k)) {
            const int step = RegisterDeadStep(m_lines.Text(k), reg, twin);
            if (step >= 0) return step == 1;
        }
        return false;
    }

    // The load registers of the compare: gone when nobody reads them any more.
    void DeleteLoads(int first, const std::string& r1, int second, const std::string& r2) {
        const bool firstHigh = !m_lines.Before(first, second);
        const int high = firstHigh ? first : second, low = firstHigh ? second : first;
        const std::string& highReg = firstHigh ? r1 : r2;
        const std::string& lowReg = firstHigh ? r2 : r1;
        auto removable = [&](int index, const std::string& reg) {
            return DeadAfter(index, reg) && !m_lines.InDelaySlot(index);
        };
        if (removable(high, highReg)) EraseAll({high});
        if (low != high && removable(low, lowReg)) EraseAll({low});
    }

    OptSection_adsp& m_section;
    const std::unordered_set<std::string> m_others;
    LineList m_lines;
    std::unordered_map<std::string, std::vector<int>> m_definitions;
    std::vector<char> m_removing, m_failed;
    std::vector<std::string> m_pattern;
    std::vector<int> m_failedList, m_changedNext;
    int m_resume = -1;
};

} // namespace

void FoldConstantCompares_adsp(OptSection_adsp& section) {
    CompareFolder(section).Run();
}
