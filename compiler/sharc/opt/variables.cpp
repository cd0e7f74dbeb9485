// Local variables that are stored but never read lose their definition and
// their stores.
#include "opt/opt_passes.h"
#include "opt/opt_state.h"
#include "opt/opt_text.h"

#include "text_utils.h"

#include <algorithm>
#include <string_view>
#include <vector>

using namespace opt;

namespace {

// A line that may go with the variable: its definition, or a plain store
// DM(N,I0)=Rx; with nothing else on the line.
bool IsRemovableUse(const std::string& text, const std::string& name) {
    if (text == name + ";") return true;
    if (!StartsWith(text, "DM(" + name + ",") || HasParallelPart_adsp(text)) return false;
    const size_t close = text.find(")=");
    return close != std::string::npos && IsRegisterWritten_adsp(name, text) &&
           FindWholeName(text, name, close) == std::string::npos;
}

// The four section arrays while the pass runs. Lines that go are marked and
// leave at the end. With many variables an index of the names that begin
// with "@" tells which lines can name a variable; with few, every line is
// read for each one.
class VariableLines {
public:
    VariableLines() {
        for (int s = 0; s < 4; ++s) {
            const OptSection_adsp& lines = *kSections[s];
            m_bare[s].reserve(lines.size());
            for (const std::string& line : lines)
                m_bare[s].push_back(RemoveBlanks(line));
            m_dead[s].assign(lines.size(), 0);
        }
        m_lastLive = static_cast<int>(m_bare[0].size()) - 1;
    }

    // Builds the name index: every run of name characters from an "@" on.
    void Index() {
        m_indexed = true;
        for (int s = 0; s < 4; ++s)
            for (size_t k = 0; k < m_bare[s].size(); ++k) {
                const std::string& text = m_bare[s][k];
                for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
                    size_t end = at;
                    while (end < text.size() && IsNameChar(text[end]))
                        ++end;
                    m_index.push_back({std::string_view(text).substr(at, end - at), s, static_cast<int>(k)});
                }
            }
        std::sort(m_index.begin(), m_index.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
    }

    const std::string& Bare(int s, int k) const { return m_bare[s][k]; }
    int Size(int s) const { return static_cast<int>(m_bare[s].size()); }
    bool Alive(int s, int k) const { return !m_dead[s][k]; }
    bool HasLiveAfter(int k) const { return k < m_lastLive; }

    // The live lines from `from` on whose text contains the name, in order.
    std::vector<int> Naming(int s, int from, const std::string& name) const {
        std::vector<int> found;
        if (m_indexed && StartsWith(name, "@") && std::all_of(name.begin(), name.end(), IsNameChar)) {
            // A line contains the name where a run from an "@" begins with it.
            auto it = std::lower_bound(m_index.begin(), m_index.end(), std::string_view(name),
                                       [](const Entry& e, std::string_view n) { return e.name < n; });
            for (; it != m_index.end() && StartsWith(it->name, name); ++it)
                if (it->section == s && it->line >= from && Alive(s, it->line)) found.push_back(it->line);
            std::sort(found.begin(), found.end());
            found.erase(std::unique(found.begin(), found.end()), found.end());
            return found;
        }
        for (int k = from; k < Size(s); ++k)
            if (Alive(s, k) && Contains(m_bare[s][k], name)) found.push_back(k);
        return found;
    }

    // The delay slot test over the lines that stay.
    bool InDelaySlot(int s, int index) const {
        int seen = 0;
        for (int k = index - 1; k >= 0 && seen < 2; --k) {
            if (!Alive(s, k)) continue;
            const std::string& line = (*kSections[s])[k];
            if (IsNonInstructionLine(line)) continue;
            if (ContainsAfterFirst(line, "(DB)")) return true;
            ++seen;
        }
        return false;
    }

    void Kill(int s, int k) {
        m_dead[s][k] = 1;
        if (s == 0)
            while (m_lastLive >= 0 && m_dead[0][m_lastLive])
                --m_lastLive;
    }

    // The marked lines leave INIT, EVENT and FINISH.
    void Compact() {
        for (int s = 0; s < 3; ++s) {
            OptSection_adsp& lines = *kSections[s];
            size_t kept = 0;
            for (size_t k = 0; k < lines.size(); ++k)
                if (!m_dead[s][k]) {
                    if (kept != k) lines[kept] = std::move(lines[k]);
                    ++kept;
                }
            lines.resize(kept);
        }
    }

private:
    struct Entry {
        std::string_view name;
        int section;
        int line;
    };
    static inline OptSection_adsp* const kSections[4] = {&g_OptInitLines, &g_OptEventLines, &g_OptFinishLines,
                                                         &g_OptTailLines};
    std::vector<std::string> m_bare[4];
    std::vector<char> m_dead[4];
    std::vector<Entry> m_index;
    bool m_indexed = false;
    int m_lastLive = -1;
};

// 1 when a line of the section keeps the variable.
bool KeepsVariable(const VariableLines& lines, int s, int from, const std::string& name) {
    for (int k : lines.Naming(s, from, name)) {
        const std::string& text = lines.Bare(s, k);
        if (FindWholeName(text, name) == std::string::npos) return true; // a longer name: keep to be sure
        if (!IsRemovableUse(text, name)) return true;
        if (text != name + ";" && lines.InDelaySlot(s, k)) return true;
    }
    return false;
}

void DeleteUses(VariableLines& lines, int s, int from, const std::string& name) {
    for (int k : lines.Naming(s, from, name))
        if (FindWholeName(lines.Bare(s, k), name) != std::string::npos) lines.Kill(s, k);
}

// Above this many candidates the lines are indexed by name.
constexpr int kIndexFrom = 32;

} // namespace

int RemoveUnusedVariables_adsp() {
    VariableLines lines;
    int candidates = 0;
    for (int d = 0; d < lines.Size(0) && !StartsWith(lines.Bare(0, d), "INITEND"); ++d)
        candidates += StartsWith(lines.Bare(0, d), "@");
    if (candidates > kIndexFrom) lines.Index();

    int result = 0;
    for (int d = 0; d < lines.Size(0); ++d) {
        if (!lines.Alive(0, d)) continue;
        if (!lines.HasLiveAfter(d)) break;
        const std::string& text = lines.Bare(0, d);
        if (StartsWith(text, "INITEND")) break;
        if (!StartsWith(text, "@") || Contains(text, "[")) continue;
        const std::string name = text.substr(0, text.find(';'));
        if (name.size() < 2 || KeepsVariable(lines, 0, d, name) || KeepsVariable(lines, 1, 0, name) ||
            KeepsVariable(lines, 2, 0, name) || KeepsVariable(lines, 3, 0, name))
            continue;
        DeleteUses(lines, 0, d, name);
        DeleteUses(lines, 1, 0, name);
        DeleteUses(lines, 2, 0, name);
        result = 1;
    }
    lines.Compact();
    return result;
}
