#include "mibo/opt/jump_optimizer.h"

#include "listing_file.h"
#include "mibo/asm/assembler.h"
#include "mibo/back/final_pass.h"
#include "mibo/reporting.h"
#include "text_utils.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// A reference to a label ends at one of these or at the line end.
constexpr std::string_view kReferenceEnd = " ;()-\n";

bool EndsReference(const std::string& line, size_t end) {
    return end == line.size() || kReferenceEnd.find(line[end]) != std::string_view::npos;
}

// Where a reference to label starts in line, at `from` or later and never at
// the line's first character; npos when there is none.
size_t FindReference(const std::string& line, const std::string& label, size_t from = 1) {
    for (size_t p = line.find(label, std::max<size_t>(from, 1)); p != std::string::npos;
         p = line.find(label, p + 1))
        if (EndsReference(line, p + label.size())) return p;
    return std::string::npos;
}

// The lines of the optimiser as a list that removes in place, and an index
// from every label-shaped word (from an "MA" after the first character to the
// end of a reference) to the lines that hold it, so that finding the
// references of a label costs what it finds. Entries of rewritten lines are
// checked when read.
class JumpText {
public:
    explicit JumpText(std::vector<std::string>& lines) : m_Size(static_cast<long>(lines.size())) {
        m_Lines.reserve(lines.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            const int id = static_cast<int>(k);
            m_Lines.push_back({std::move(lines[k]), id - 1, k + 1 < lines.size() ? id + 1 : -1, true});
            Index(id);
        }
        m_Head = lines.empty() ? -1 : 0;
        m_Seen.assign(lines.size(), 0);
    }
    void MoveTo(std::vector<std::string>& lines) {
        lines.clear();
        lines.reserve(static_cast<size_t>(m_Size));
        for (int id = m_Head; id >= 0; id = m_Lines[static_cast<size_t>(id)].next)
            lines.push_back(std::move(m_Lines[static_cast<size_t>(id)].text));
    }

    long Size() const { return m_Size; }
    int Head() const { return m_Head; }
    int Next(int id) const { return m_Lines[static_cast<size_t>(id)].next; }
    int Prev(int id) const { return m_Lines[static_cast<size_t>(id)].prev; }
    const std::string& Text(int id) const { return m_Lines[static_cast<size_t>(id)].text; }

    void Remove(int id) {
        Line& line = m_Lines[static_cast<size_t>(id)];
        if (line.prev >= 0)
            m_Lines[static_cast<size_t>(line.prev)].next = line.next;
        else
            m_Head = line.next;
        if (line.next >= 0) m_Lines[static_cast<size_t>(line.next)].prev = line.prev;
        line.alive = false;
        --m_Size;
    }

    // The lines other than `except` that refer to label, each once.
    std::vector<int> References(const std::string& label, int except) {
        std::vector<int> found;
        ++m_Stamp;
        auto take = [&](int id) {
            const Line& line = m_Lines[static_cast<size_t>(id)];
            if (!line.alive || id == except || m_Seen[static_cast<size_t>(id)] == m_Stamp) return;
            m_Seen[static_cast<size_t>(id)] = m_Stamp;
            if (FindReference(line.text, label) != std::string::npos) found.push_back(id);
        };
        if (label.find_first_of(kReferenceEnd) != std::string::npos) {
            // Such a label is no word of the index: every line is looked at.
            for (int id = m_Head; id >= 0; id = Next(id))
                take(id);
            return found;
        }
        auto it = m_Words.find(label);
        if (it != m_Words.end())
            for (int id : it->second)
                take(id);
        return found;
    }

    // Every reference to label in the line becomes target; the search goes
    // on behind what was put in, so a target never makes another reference.
    void Redirect(int id, const std::string& label, const std::string& target) {
        std::string& text = m_Lines[static_cast<size_t>(id)].text;
        for (size_t p = FindReference(text, label); p != std::string::npos;
             p = FindReference(text, label, p + target.size()))
            text.replace(p, label.size(), target);
        Index(id);
    }

private:
    struct Line {
        std::string text;
        int prev, next;
        bool alive;
    };

    void Index(int id) {
        const std::string& text = m_Lines[static_cast<size_t>(id)].text;
        for (size_t p = text.find("MA", 1); p != std::string::npos; p = text.find("MA", p + 1)) {
            const size_t end = text.find_first_of(kReferenceEnd, p);
            m_Words[text.substr(p, end == std::string::npos ? std::string::npos : end - p)].push_back(id);
        }
    }

    std::vector<Line> m_Lines;
    int m_Head = -1;
    long m_Size = 0;
    std::unordered_map<std::string, std::vector<int>> m_Words;
    std::vector<unsigned> m_Seen;
    unsigned m_Stamp = 0;
};

// A label whose first instruction (after one NOP) is a JMP to another label:
// its references go to that label and it goes. False when the rule does not
// apply or a LOOP refers to it. `nop` tells whether a NOP went with it.
bool ShortCutLabel(JumpText& text, int id, long index, bool* nop) {
    const std::string& line = text.Text(id);
    if (!IsLabelLine_mibo(line) || Contains(line, "_SELECT")) return false;
    const int after = text.Next(id);
    int examined = after;
    *nop = false;
    if (CutAtLineFeed_mibo(RemoveBlanks(text.Text(after))) == "NOP") {
        if (index + 2 >= text.Size()) return false;
        examined = text.Next(after);
        *nop = true;
    }
    const std::string& jump = text.Text(examined);
    if (!StartsWith(jump, "JMP") || !Contains(jump, "MA")) return false;
    // The target ends where a reference ends: "JMP MA3;" jumps to itself after "MA3:".
    std::string target = jump.substr(jump.find("MA"));
    target.resize(std::min(target.size(), target.find_first_of(kReferenceEnd)));
    const std::string label = line.substr(0, line.find_first_of(" :"));
    if (target == label) return false;
    const std::vector<int> references = text.References(label, after);
    for (int r : references)
        if (StartsWith(TrimLeadingBlanks(text.Text(r)), "LOOP")) return false;
    for (int r : references)
        text.Redirect(r, label, target);
    if (*nop) text.Remove(after);
    text.Remove(id);
    return true;
}

} // namespace

// One sweep after the other in the order of the rule, each step at its line;
// the sweep steps back two lines (three with a NOP) after a removed label.
int OptimizeJumps_mibo(std::vector<std::string>& lines) {
    JumpText text(lines);
    for (bool changed = true; changed;) {
        changed = false;
        int id = text.Head();
        for (long i = 0; i + 1 < text.Size(); ++i, id = text.Next(id)) {
            if (StartsWith(text.Text(id), "JMP") && StartsWith(text.Text(text.Next(id)), "JMP")) {
                text.Remove(text.Next(id));
                changed = true;
                if (i + 1 >= text.Size()) break;
            }
            const int before = text.Prev(id);
            bool nop = false;
            if (!ShortCutLabel(text, id, i, &nop)) continue;
            changed = true;
            const long back = std::max(i - (nop ? 3 : 2), 0L);
            if (back == 0) {
                id = text.Head();
            } else {
                id = before; // at i - 1
                for (long k = i - 1; k > back; --k)
                    id = text.Prev(id);
            }
            i = back;
        }
    }
    text.MoveTo(lines);
    return 1;
}

int OptimizeAssembly_mibo(std::vector<std::string>& elements, bool extendedOutput) {
    elements = SplitAssemblyText_mibo(elements);
    int result = OptimizeJumps_mibo(elements);
    if (extendedOutput) WriteListingLines(ReportingContext_mibo(), "ORVEL.opt", elements, "");
    return result;
}
