// IF statements whose compare has two constant operands: the branch is
// decided at compile time and the code that can no longer run goes.
#include "sharc/opt/line_list.h"
#include "sharc/opt/opt_passes.h"
#include "sharc/opt/opt_text.h"

#include "name_table.h"
#include "text_utils.h"

#include <algorithm>
#include <memory_resource>
#include <set>
#include <string_view>
#include <vector>

using namespace opt;

namespace {

bool IsCompareLabelLine(const std::string& line) {
    return StartsWith(line, "MA") && ContainsAfterFirst(line, ":");
}

void CompareLabelOf(const std::string& line, std::string& out) {
    out.assign(line, 0, line.find(':'));
}

bool IsDefinitionForCompare(const std::string& line) {
    return line.size() >= 5 && line[0] == '@' && Contains("IJKSD", std::string(1, line[1])) &&
           Contains("LG", std::string(1, line[2])) && Contains("NADB", std::string(1, line[3])) &&
           line[4] == '@';
}

// "MA..." up to the following ");" of an IF or closing jump line, blanks
// removed, into `out` ("" when there is none). The generated labels are too
// long for a short string: the buffers are kept from one attempt to the next.
const std::string& LabelInJump(const std::string& line, bool afterFirst, std::string& out) {
    thread_local std::string text;
    RemoveBlanksInto(line, text);
    out.clear();
    const size_t ma = text.find("MA", afterFirst ? 1 : 0);
    if (ma == std::string::npos) return out;
    const size_t end = text.find(");", ma);
    if (end != std::string::npos) out.assign(text, ma, end - ma);
    return out;
}

// The label names of one attempt, in buffers kept across attempts.
class LabelList {
public:
    void clear() { m_size = 0; }
    std::string& Add() {
        if (m_size == m_texts.size()) m_texts.emplace_back();
        return m_texts[m_size++];
    }
    const std::string* begin() const { return m_texts.data(); }
    const std::string* end() const { return m_texts.data() + m_size; }

private:
    std::vector<std::string> m_texts;
    size_t m_size = 0;
};

// The number a load line loads, read from its blank-free text.
int32_t LoadedValue(const std::string& line) {
    // The digits are read past the blanks where they are; the blank-free copy
    // is made only for a line without '=' or with a long value.
    if (const size_t equals = line.find('='); equals != std::string::npos) {
        char digits[32];
        size_t n = 0;
        size_t k = equals + 1;
        for (; k < line.size() && line[k] != ';' && n < sizeof digits; ++k)
            if (line[k] != ' ') digits[n++] = line[k];
        if (k == line.size() || line[k] == ';') {
            std::string_view value(digits, n);
            if (StartsWith(value, "0")) value.remove_prefix(1);
            return ParseHexSigned(value);
        }
    }
    thread_local std::string text;
    RemoveBlanksInto(line, text);
    const size_t equals = text.find('=');
    std::string_view value = std::string_view(text).substr(equals + 1, text.find(';', equals) - equals - 1);
    if (StartsWith(value, "0")) value.remove_prefix(1);
    return ParseHexSigned(value);
}

struct CompareOperands {
    std::string first, second;
};

CompareOperands OperandsOf(const std::string& compare) {
    thread_local std::string text;
    RemoveBlanksInto(compare, text);
    const size_t open = text.find('(');
    const size_t comma = text.find(',', open);
    const size_t close = text.find(')', comma);
    if (open == std::string::npos || comma == std::string::npos || close == std::string::npos) return {};
    return {text.substr(open + 1, comma - open - 1), text.substr(comma + 1, close - comma - 1)};
}

// The pass over one section. The lines sit in a linked list; a fold deletes
// and moves lines without copying the section. After a fold the walk would
// start again at the top; here a compare that did not fold keeps that
// outcome until a fold changes one of the lines it read (or a label it
// looked up): only those are tried again, in order, before the walk goes on
// at the fold.
class CompareFolder {
public:
    explicit CompareFolder(OptSection_adsp& section)
        : m_section(section), m_others(section), m_lines(section), m_flowNodes(FlowNodeBytes(m_lines.Size())),
          m_flow(FlowOrder{&m_lines}, &m_flowNodes) {
        const int n = m_lines.Size();
        m_removing.assign(n, 0);
        m_valid.assign(n, 0);
        m_lineWatchers.Resize(n);
        m_gapWatchers.Resize(n);
        m_comparesRegisters.assign(n, 0);
        m_isFlow.assign(n, 0);
        m_flowAt.resize(static_cast<size_t>(n));
        m_definedName.assign(n, -1);
        m_firstName.assign(n + 1, 0);
        // Room for about one name a line, so that the index does not grow
        // step by step as the walk below fills it.
        m_ids.Reserve(static_cast<size_t>(n));
        m_definitions.Resize(static_cast<size_t>(n));
        m_naming.Resize(static_cast<size_t>(n));
        m_naming.Reserve(static_cast<size_t>(n));
        m_lineNames.reserve(static_cast<size_t>(n));
        // Every label name and definition gets its number up front, and each
        // line keeps the numbers of its names: the lines do not change their
        // text while the pass runs. The fresh list runs in index order.
        for (int k = m_lines.Head(); k >= 0; k = m_lines.Next(k)) {
            m_lines.PrefetchAhead(k);
            const std::string& text = m_lines.Text(k);
            m_firstName[k] = static_cast<int>(m_lineNames.size());
            const size_t colon = text.find(':');
            if (colon != std::string::npos) {
                m_definedName[k] = static_cast<int>(m_ids.Intern(std::string_view(text).substr(0, colon)));
                m_definitions.Add(m_definedName[k], k);
            }
            // The label names: the names that begin with "MA", found from
            // their "MA" rather than by reading every name of the line.
            for (size_t pos = text.find("MA"); pos != std::string::npos;) {
                if (pos > 0 && IsNameChar(text[pos - 1])) {
                    pos = text.find("MA", pos + 1);
                    continue;
                }
                size_t end = pos + 2;
                while (end < text.size() && IsNameChar(text[end]))
                    ++end;
                // A label line's own name has its number already.
                m_lineNames.push_back(
                    pos == 0 && end == colon
                        ? m_definedName[k]
                        : static_cast<int>(m_ids.Intern(std::string_view(text).substr(pos, end - pos))));
                m_naming.Add(m_lineNames.back(), k);
                pos = text.find("MA", end);
            }
            // A line without a compare is settled here, its text not read again.
            // (A library search: most lines lack a 'C', and memchr passes them
            // quicker than a loop by hand.)
            if (text.find("COMP") == std::string::npos) m_comparesRegisters[k] = -1;
            // Labels and jumps, the lines that end a run of plain code (a
            // "MA" line's colon is never its first character).
            if (text.find("JUMP") != std::string::npos ||
                (colon != std::string::npos && StartsWith(text, "MA"))) {
                m_isFlow[k] = 1;
                m_flowAt[k] = m_flow.insert(m_flow.end(), k);
            }
        }
        m_firstName[n] = static_cast<int>(m_lineNames.size());
        m_nameWatchers.Resize(m_ids.size());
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
    // Tries the compares before the fold whose outcome may have changed, in
    // order; returns where the walk goes on.
    int AfterFold() {
        while (true) {
            const int resume = m_resume;
            std::vector<int>& candidates = m_candidates;
            candidates.clear();
            for (int k : m_invalidated)
                if (m_lines.Alive(k) && (resume < 0 || m_lines.Before(k, resume))) candidates.push_back(k);
            m_invalidated.clear();
            std::sort(candidates.begin(), candidates.end(),
                      [&](int a, int b) { return m_lines.Before(a, b); });
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            bool folded = false;
            for (int k : candidates) {
                if (k == m_lines.Head() || m_lines.Next(k) < 0) continue;
                if (Evaluate(k)) {
                    folded = true;
                    break;
                }
            }
            if (!folded) return resume;
        }
    }

    bool ComparesRegisters(int k) {
        if (m_comparesRegisters[k] == 0)
            m_comparesRegisters[k] = StartsWith(LinePattern(m_lines.Text(k)), "COMP(R,R)") ? 1 : -1;
        return m_comparesRegisters[k] > 0;
    }
    void Invalidate(int w) {
        m_valid[w] = 0;
        m_invalidated.push_back(w);
    }

    // ---- what an attempt reads ----

    int See(int k) {
        if (k >= 0) m_seen.push_back(k);
        return k;
    }
    // The name's number (-1 when no line holds it), looked up once;
    // `indexed` tells whether the index holds such a name at all.
    int SeeName(const std::string& name, bool& indexed) {
        const uint32_t found = m_ids.Find(name);
        const int id = found == NameTable::kNone ? -1 : static_cast<int>(found);
        indexed = IsIndexedName(name);
        if (indexed) {
            // A name no line holds is never touched.
            if (id >= 0) m_seenNames.push_back(id);
        } else
            m_seenAll = true; // looked up by reading every line
        return id;
    }
    int SeeForward(int k, int steps) {
        for (; k >= 0 && steps > 0; --steps)
            k = See(m_lines.Next(k));
        return k;
    }
    bool InDelaySlot(int k) {
        int seen = 0;
        for (int j = See(m_lines.Prev(k)); j >= 0 && seen < 2; j = See(m_lines.Prev(j))) {
            if (IsNonInstructionLine(m_lines.Text(j))) continue;
            if (ContainsAfterFirst(m_lines.Text(j), "(DB)")) return true;
            ++seen;
        }
        return false;
    }

    // The attempt at line i failed: its outcome holds until a fold changes
    // what it read.
    void Failed(int i) {
        m_valid[i] = 1;
        for (int k : m_seen)
            m_lineWatchers.Add(k, i);
        for (int id : m_seenNames)
            m_nameWatchers.Add(id, i);
        if (m_seenAll) m_allWatchers.push_back(i);
    }

    // ---- what a fold changes ----

    void Touch(int k) {
        if (k < 0) return;
        Invalidate(k);
        m_lineWatchers.Take(k, [&](int w) { Invalidate(w); });
    }
    void TouchNames(int k) {
        for (int n = m_firstName[k]; n < m_firstName[k + 1]; ++n)
            m_nameWatchers.Take(m_lineNames[n], [&](int w) { Invalidate(w); });
    }
    void ForgetGap(int k) {
        m_gapWatchers.Take(k, [](int) {});
    }
    void Erase(int k) {
        Touch(k);
        Touch(m_lines.Prev(k));
        Touch(m_lines.Next(k));
        TouchNames(k);
        if (m_isFlow[k]) {
            m_flow.erase(m_flowAt[k]);
            ForgetGap(k);
        }
        m_lines.Erase(k);
        // Nothing reads a deleted line again: its text goes now, while the
        // fold has it in the cache, not with the rest of the section later.
        std::string().swap(m_lines.MutableText(k));
    }
    // A moved line keeps its references; only where a label is defined
    // changes for the lookups.
    void TouchDefinition(int k) {
        m_nameWatchers.Take(m_definedName[k], [&](int w) { Invalidate(w); });
    }
    void MoveBehind(int first, int last, int after) {
        Touch(m_lines.Prev(first));
        Touch(m_lines.Next(last));
        Touch(after);
        Touch(m_lines.Next(after));
        std::vector<int>& flow = m_movedFlow;
        flow.clear();
        for (int k = first;; k = m_lines.Next(k)) {
            Touch(k);
            TouchDefinition(k);
            if (m_isFlow[k]) {
                m_flow.erase(m_flowAt[k]);
                ForgetGap(k);
                flow.push_back(k);
            }
            if (k == last) break;
        }
        m_lines.MoveBehind(first, last, after);
        // A flow line that lands in a run of other lines changes what the
        // next flow line behind a line is.
        for (int k : flow) {
            const auto it = m_flow.insert(k).first;
            m_flowAt[k] = it;
            const auto next = std::next(it);
            if (next == m_flow.end()) continue;
            m_gapWatchers.Take(*next, [&](int w) { Invalidate(w); });
        }
    }
    void EndFold(int anchor) {
        while (anchor >= 0 && !m_lines.Alive(anchor))
            anchor = m_lines.Prev(anchor);
        Touch(anchor);
        for (int w : m_allWatchers)
            Invalidate(w);
        m_allWatchers.clear();
        m_resume = anchor >= 0 ? m_lines.Next(anchor) : m_lines.Head();
    }

    // True when the compare at line i folded.
    bool Evaluate(int i) {
        if (m_valid[i]) return false;
        // Most lines are no compare: settled by the constructor, nothing read.
        if (m_comparesRegisters[i] < 0) {
            m_valid[i] = 1;
            return false;
        }
        m_seen.clear();
        m_seenNames.clear();
        m_seenAll = false;
        See(i);
        if (!ComparesRegisters(i)) {
            m_valid[i] = 1; // the text alone decides
            return false;
        }
        const std::string& line = m_lines.Text(i);
        const std::string& branch = m_lines.Text(See(m_lines.Next(i)));
        const CompareOperands ops = OperandsOf(line);
        int a = 0, b = 0;
        if (!StartsWith(branch, "IF") || !Contains(branch, "JUMP") || !ConstantLoad(ops.first, i, a) ||
            !ConstantLoad(ops.second, i, b)) {
            Failed(i);
            return false;
        }
        const int32_t x = LoadedValue(m_lines.Text(a));
        const int32_t y = LoadedValue(m_lines.Text(b));
        struct Condition {
            const char* word;
            bool taken;
        };
        const Condition conditions[] = {
            {" EQ ", x == y}, {" LT ", x < y}, {" LE ", x <= y}, {" GT ", x > y}, {" GE ", x >= y}};
        for (const Condition& c : conditions) {
            if (!ContainsAfterFirst(branch, c.word)) continue;
            if (c.taken ? FoldTaken(i, a, b, ops) : FoldUntaken(i, a, b, ops)) return true;
        }
        Failed(i);
        return false;
    }

    // The load of a number into reg that line i reads (line 0 never examined).
    bool ConstantLoad(const std::string& reg, int i, int& index) {
        if (reg.empty()) return false;
        const std::string twin = TwinName(reg);
        for (int k = See(m_lines.Prev(i)); k >= 0 && k != m_lines.Head(); k = See(m_lines.Prev(k))) {
            const int step = ConstantLoadStep_adsp(m_lines.Text(k), reg, twin);
            if (step < 0) continue;
            if (step == 1) index = k;
            return step == 1;
        }
        return false;
    }

    // True when a line that runs once the compare is gone may test its flags:
    // the lines from k up to `end`, then those from `then` on.
    bool CompareFlagsTested(int k, int end, int then) {
        unsigned groups = kAluFlags;
        for (int run = 0; run < 2; ++run) {
            for (; k >= 0 && k != end; k = m_lines.Next(k)) {
                const int step = FlagsStep(m_lines.Text(See(k)), groups);
                if (step >= 0) return step == 0;
            }
            k = then;
            end = -1;
        }
        return false;
    }

    // The first definition line of the label at or behind line `start`.
    int FindLabelLine(int start, const std::string& label) {
        if (start < 0) return -1;
        if (label.find(':') != std::string::npos) {
            const std::string prefix = label + ":";
            m_seenAll = true;
            for (int k = start; k >= 0; k = m_lines.Next(k))
                if (StartsWith(m_lines.Text(k), prefix)) return k;
            return -1;
        }
        bool indexed;
        const int id = SeeName(label, indexed);
        if (id < 0) return -1;
        int best = -1;
        m_definitions.Each(id, [&](int k) {
            if (m_lines.Alive(k) && !m_lines.Before(k, start) && (best < 0 || m_lines.Before(k, best)))
                best = k;
        });
        return See(best);
    }

    // The "JUMP ... MA...);" that closes the out-of-line block at line l, -1
    // when a label or another jump comes first (or none follows). The
    // attempt at line i then holds until a flow line lands in the run it
    // passed.
    int ClosingJump(int i, int l) {
        for (auto it = m_flow.upper_bound(l); it != m_flow.end(); ++it) {
            const int k = See(*it);
            m_gapWatchers.Add(k, i);
            const std::string& text = m_lines.Text(k);
            if (StartsWith(text, "JUMP") && ContainsAfterFirst(text, "MA") &&
                !LabelInJump(text, true, m_scratch).empty())
                return k;
            if (IsCompareLabelLine(text) || ContainsAfterFirst(text, "JUMP")) return -1;
        }
        return -1;
    }

    // Into `out`, "" when a jump comes first.
    const std::string& FindReturnLabel(int start, int& labelIndex, std::string& out) {
        out.clear();
        for (int k = See(start); k >= 0; k = See(m_lines.Next(k))) {
            const std::string& line = m_lines.Text(k);
            if (IsCompareLabelLine(line)) {
                labelIndex = k;
                CompareLabelOf(line, out);
                return out;
            }
            if (Contains(line, "JUMP")) return out;
        }
        return out;
    }

    // A line that stays names one of the labels (lines marked in m_removing
    // go with the fold).
    bool StillReferenced(const LabelList& labels) {
        auto stays = [&](int k, const std::string& label) {
            return m_lines.Alive(k) && !m_removing[k] && NamesLabel(m_lines.Text(k), label);
        };
        for (const std::string& label : labels) {
            bool indexed;
            const int id = SeeName(label, indexed);
            bool found = false;
            if (indexed) {
                m_naming.Each(id, [&](int k) { found = found || stays(k, label); });
            } else {
                for (int k = m_lines.Head(); k >= 0 && !found; k = m_lines.Next(k))
                    found = stays(k, label);
            }
            if (found || m_others.Refer(label)) return true;
        }
        return false;
    }

    bool Referenced(const std::vector<int>& removed, const LabelList& labels) {
        for (int k : removed)
            m_removing[k] = 1;
        const bool referenced = StillReferenced(labels);
        for (int k : removed)
            m_removing[k] = 0;
        return referenced;
    }

    // `ops` are the compare's operands.
    int FoldTaken(int i, int firstLoad, int secondLoad, const CompareOperands& ops) {
        const std::string& thenLabel = LabelInJump(m_lines.Text(m_lines.Next(i)), false, m_thenLabel);
        if (thenLabel.empty()) return 0;
        const int l = FindLabelLine(SeeForward(i, 3), thenLabel);
        if (l < 0) return 0;
        // The layout of an IF: compare, IF line, inline code, return label, and
        // the out-of-line block behind it, up to the first jump back; a body
        // with labels of its own is cut at a jump that is not its end, so it
        // stays unfolded. Only the flow lines of the body are read.
        const int v = ClosingJump(i, l);
        if (v < 0) return 0;
        const std::string& returnLabel = LabelInJump(m_lines.Text(v), true, m_returnLabel);
        const int u = FindLabelLine(SeeForward(i, 2), returnLabel);
        if (u < 0 || !m_lines.Before(u, l)) return 0;
        if (InDelaySlot(i)) return 0;
        // The block's body and the code behind the IF run on without the compare.
        if (CompareFlagsTested(m_lines.Next(l), v, m_lines.Next(u))) return 0;

        // Symbols defined in the inline code keep their storage.
        std::vector<int>& removed = m_removed;
        removed.clear();
        LabelList& labels = m_labels;
        labels.clear();
        for (int k = i;; k = See(m_lines.Next(k))) {
            const std::string& text = m_lines.Text(k);
            if (IsCompareLabelLine(text)) CompareLabelOf(text, labels.Add());
            if (!IsDefinitionForCompare(text)) removed.push_back(k);
            if (k == u) break;
        }
        labels.Add() = thenLabel;
        removed.push_back(l);
        removed.push_back(v);
        // The return label stays where nothing but this IF referred to it.
        if (Referenced(removed, labels)) return 0;

        const int anchor = m_lines.Prev(i);
        const int afterInline = m_lines.Next(u);
        removed.resize(removed.size() - 2);
        for (int k : removed)
            Erase(k);
        // The body of the out-of-line block takes the place of the inline code:
        // the lines between the two (from afterInline up to l) change places
        // with it. The shorter of the two moves.
        const int body = m_lines.Next(l);
        if (afterInline != l && body != v) {
            int a = afterInline, b = body;
            while (a != l && b != v) {
                a = m_lines.Next(a);
                b = m_lines.Next(b);
            }
            if (a == l)
                MoveBehind(afterInline, m_lines.Prev(l), m_lines.Prev(v));
            else
                MoveBehind(body, m_lines.Prev(v), m_lines.Prev(afterInline));
        }
        Erase(l);
        Erase(v);
        DeleteLoads(firstLoad, ops.first, secondLoad, ops.second);
        EndFold(anchor);
        return 1;
    }

    int FoldUntaken(int i, int firstLoad, int secondLoad, const CompareOperands& ops) {
        int u = -1;
        const std::string& returnLabel = FindReturnLabel(SeeForward(i, 2), u, m_returnLabel);
        if (returnLabel.empty()) return 0;
        const std::string& thenLabel = LabelInJump(m_lines.Text(m_lines.Next(i)), false, m_thenLabel);
        if (thenLabel.empty()) return 0;
        const int h = FindLabelLine(SeeForward(i, 3), thenLabel);
        if (h < 0 || !m_lines.Before(u, h)) return 0;
        int j = -1;
        for (int k = See(m_lines.Next(h)); k >= 0; k = See(m_lines.Next(k))) {
            const std::string& line = m_lines.Text(k);
            if (IsCompareLabelLine(line)) return 0;
            if (StartsWith(line, "JUMP")) {
                if (LabelInJump(line, false, m_scratch) != returnLabel) return 0;
                j = k;
                break;
            }
            if (ContainsAfterFirst(line, "JUMP")) return 0;
        }
        if (j < 0 || InDelaySlot(i)) return 0;
        if (CompareFlagsTested(SeeForward(i, 2), -1, -1)) return 0;

        // The out-of-line block goes; its symbol definitions stay behind it.
        std::vector<int>& removed = m_removed;
        removed.assign({i, m_lines.Next(i), u});
        std::vector<int>& definitions = m_keptDefinitions;
        definitions.clear();
        for (int k = h;; k = m_lines.Next(k)) {
            (IsDefinitionForCompare(m_lines.Text(k)) ? definitions : removed).push_back(k);
            if (k == j) break;
        }
        m_labels.clear();
        m_labels.Add() = returnLabel;
        m_labels.Add() = thenLabel;
        if (Referenced(removed, m_labels)) return 0;

        const int anchor = m_lines.Prev(i);
        const int behind = m_lines.Next(j);
        for (int k : removed)
            Erase(k);
        // In reverse order behind the line that followed the block (at the
        // end of the section when none did).
        if (!definitions.empty()) {
            int after = behind >= 0 ? behind : m_lines.Prev(definitions.front());
            for (auto it = definitions.rbegin(); it != definitions.rend(); ++it) {
                if (*it != after) MoveBehind(*it, *it, after);
                after = *it;
            }
        }
        DeleteLoads(firstLoad, ops.first, secondLoad, ops.second);
        EndFold(anchor);
        return 1;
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
        if (removable(high, highReg)) Erase(high);
        if (low != high && removable(low, lowReg)) Erase(low);
    }

    struct FlowOrder {
        const LineList* lines;
        bool operator()(int a, int b) const { return lines->Before(a, b); }
    };
    // The flow set's nodes come from one buffer in list order, as the
    // constructor inserts them, and go with it at once: no heap object per
    // flow line, and a walk over the set reads neighbouring memory.
    static size_t FlowNodeBytes(int lines) { return static_cast<size_t>(lines) * 16 + 1024; }

    OptSection_adsp& m_section;
    OtherSections m_others;
    LineList m_lines;
    std::pmr::monotonic_buffer_resource m_flowNodes;
    std::pmr::set<int, FlowOrder> m_flow;
    std::vector<char> m_isFlow;
    // Each flow line's place in the set: it leaves without a search.
    std::vector<std::pmr::set<int, FlowOrder>::iterator> m_flowAt;
    KeyLists m_gapWatchers;
    // Label names and definitions by number: the lines that define each,
    // the lines that hold each as a whole name.
    NameTable m_ids;
    KeyLists m_definitions, m_naming;
    // Per line: the number it defines (-1 none), its label names
    // m_lineNames[m_firstName[k] .. m_firstName[k + 1]).
    std::vector<int> m_definedName, m_firstName, m_lineNames;
    std::vector<char> m_removing, m_valid;
    // A compare of two registers: 1 yes, -1 no, 0 not yet known.
    std::vector<signed char> m_comparesRegisters;
    // Who read a line, who looked up a name, who read every line.
    KeyLists m_lineWatchers, m_nameWatchers;
    std::vector<int> m_allWatchers;
    std::vector<int> m_seen, m_invalidated, m_seenNames, m_candidates;
    // Buffers of a fold attempt, kept from one attempt to the next.
    std::vector<int> m_removed, m_keptDefinitions, m_movedFlow;
    LabelList m_labels;
    std::string m_thenLabel, m_returnLabel, m_scratch;
    bool m_seenAll = false;
    int m_resume = -1;
};

} // namespace

namespace {

// The register's number load that the compare at line i reads, as the
// folder looks for it (line 0 never examined).
bool LoadsNumber(const OptSection_adsp& section, size_t i, const std::string& reg) {
    if (reg.empty()) return false;
    const std::string twin = TwinName(reg);
    for (size_t k = i - 1; k > 0; --k) {
        const int step = ConstantLoadStep_adsp(section[k], reg, twin);
        if (step >= 0) return step == 1;
    }
    return false;
}

// What a fold needs of the compare at line i before anything else: two
// registers, an IF ... JUMP behind it and a number loaded into each.
bool MayFold(const OptSection_adsp& section, size_t i) {
    if (i == 0 || i + 1 >= section.size() || section[i].find("COMP") == std::string::npos) return false;
    if (!StartsWith(LinePattern(section[i]), "COMP(R,R)")) return false;
    const std::string& branch = section[i + 1];
    if (!StartsWith(branch, "IF") || !Contains(branch, "JUMP")) return false;
    const CompareOperands ops = OperandsOf(section[i]);
    return LoadsNumber(section, i, ops.first) && LoadsNumber(section, i, ops.second);
}

} // namespace

void FoldConstantCompares_adsp(OptSection_adsp& section) {
    // Only a fold changes what a compare reads: when no compare of the
    // section as it stands may fold, none ever does, and the folder, which
    // indexes every line, is not built.
    bool candidate = false;
    for (size_t k = 0; k < section.size() && !candidate; ++k) {
        PrefetchAhead(section, k);
        candidate = MayFold(section, k);
    }
    if (!candidate) return;
    CompareFolder(section).Run();
}
