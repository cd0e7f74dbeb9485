// Local variables that are stored but never read lose their definition and
// their stores.
#include "sharc/opt/opt_passes.h"
#include "sharc/opt/opt_state.h"
#include "sharc/opt/opt_text.h"

#include "text_utils.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace opt;

namespace {

// A line that may go with the variable: its definition, or a plain store
// DM(N,I0)=Rx; with nothing else on the line.
bool IsRemovableUse(std::string_view text, const std::string& name) {
    if (text == name + ";") return true;
    if (!StartsWith(text, "DM(" + name + ",") || HasParallelPart_adsp(text)) return false;
    const size_t close = text.find(")=");
    return close != std::string::npos && IsRegisterWritten_adsp(name, std::string(text)) &&
           FindWholeName(text, name, close) == std::string::npos;
}

// The four section arrays while the pass runs. Only a line holding an "@"
// can name a variable: those lines, in order and without their blanks, are
// all the pass reads (a "place" numbers them per section), kept one behind
// the other in one text: a copy per line scattered them over the heap, and
// a large program read each from memory. Lines that go are marked and leave
// at the end. An index of the names that begin with "@"
// tells which lines can name a variable, so the sections are read once, not
// once per variable.
class VariableLines {
public:
    VariableLines() {
        for (int s = 0; s < 4; ++s) {
            const OptSection_adsp& lines = *kSections[s];
            // INIT is read up to its "INITEND" line.
            size_t end = lines.size();
            for (size_t k = 0; k < lines.size(); ++k) {
                PrefetchAhead(lines, k);
                const std::string& line = lines[k];
                if (s == 0 && end == lines.size() && StartsWithBare(line, "INITEND")) end = k;
                if (line.find('@') == std::string::npos) continue;
                m_line[s].push_back(static_cast<int>(k));
                // Written through a pointer: a push per character stores the
                // text's length each time.
                const size_t at = m_bareText.size();
                m_bareText.resize(at + line.size());
                char* const begin = m_bareText.data();
                char* out = begin + at;
                for (char c : line)
                    if (c != ' ') *out++ = c;
                m_bareText.resize(static_cast<size_t>(out - begin));
                m_bare[s].push_back({at, m_bareText.size() - at});
            }
            if (s == 0) m_initEnd = static_cast<int>(end);
            m_dead[s].assign(lines.size(), 0);
        }
        m_lastLive = static_cast<int>(kSections[0]->size()) - 1;
        Index();
    }

    // Builds the name index of the variables the INIT section defines: the
    // places where a run of name characters from an "@" begins with the
    // name, in order, per section.
    void Index() {
        for (int p = 0; p < Places(0) && m_line[0][p] < m_initEnd; ++p) {
            const std::string_view text = Bare(0, p);
            if (!StartsWith(text, "@")) continue;
            const std::string_view name = text.substr(0, text.find(';'));
            if (m_index.try_emplace(name).second) m_lengths.push_back(name.size());
        }
        std::sort(m_lengths.begin(), m_lengths.end());
        m_lengths.erase(std::unique(m_lengths.begin(), m_lengths.end()), m_lengths.end());
        for (int s = 0; s < 4; ++s)
            for (int p = 0; p < Places(s); ++p) {
                const std::string_view text = Bare(s, p);
                for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
                    size_t end = at;
                    while (end < text.size() && IsNameChar(text[end]))
                        ++end;
                    const std::string_view run = text.substr(at, end - at);
                    for (size_t length : m_lengths) {
                        if (length > run.size()) break;
                        auto it = m_index.find(run.substr(0, length));
                        if (it == m_index.end()) continue;
                        std::vector<int>& places = it->second[s];
                        if (places.empty() || places.back() != p) places.push_back(p);
                    }
                }
            }
    }

    int Places(int s) const { return static_cast<int>(m_line[s].size()); }
    std::string_view Bare(int s, int p) const {
        return std::string_view(m_bareText).substr(m_bare[s][p].at, m_bare[s][p].size);
    }
    int Line(int s, int p) const { return m_line[s][p]; }
    bool Alive(int s, int p) const { return !m_dead[s][m_line[s][p]]; }
    bool HasLiveAfter(int p) const { return m_line[0][p] < m_lastLive; }
    // The INIT definitions stand before its "INITEND" line.
    bool InInitPart(int p) const { return m_line[0][p] < m_initEnd; }

    // The live places from `from` on whose text contains the name (which
    // begins with "@"), in order.
    std::vector<int> Naming(int s, int from, const std::string& name) const {
        std::vector<int> found;
        if (std::all_of(name.begin(), name.end(), [](char c) { return IsNameChar(c); })) {
            // A line contains the name where a run from an "@" begins with it.
            auto it = m_index.find(std::string_view(name));
            if (it != m_index.end()) {
                const std::vector<int>& places = it->second[s];
                for (auto p = std::lower_bound(places.begin(), places.end(), from); p != places.end(); ++p)
                    if (Alive(s, *p)) found.push_back(*p);
                return found;
            }
        }
        for (int p = from; p < Places(s); ++p)
            if (Alive(s, p) && Contains(Bare(s, p), name)) found.push_back(p);
        return found;
    }

    // The delay slot test over the lines that stay.
    bool InDelaySlot(int s, int p) const {
        int seen = 0;
        for (int k = Line(s, p) - 1; k >= 0 && seen < 2; --k) {
            if (m_dead[s][k]) continue;
            const std::string& line = (*kSections[s])[k];
            if (IsNonInstructionLine(line)) continue;
            if (ContainsAfterFirst(line, "(DB)")) return true;
            ++seen;
        }
        return false;
    }

    void Kill(int s, int p) {
        m_dead[s][Line(s, p)] = 1;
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
    // Taken from the state itself when the pass runs: the section references
    // of other files may not be bound yet while statics are initialised.
    OptSection_adsp* const kSections[4] = {&g_OptState_adsp.initLines, &g_OptState_adsp.eventLines,
                                           &g_OptState_adsp.finishLines, &g_OptState_adsp.tailLines};
    struct Span {
        size_t at, size;
    };
    std::vector<int> m_line[4];
    std::string m_bareText; // the places' texts; the name index points into it
    std::vector<Span> m_bare[4];
    std::vector<char> m_dead[4];
    std::unordered_map<std::string_view, std::array<std::vector<int>, 4>> m_index;
    std::vector<size_t> m_lengths;
    int m_lastLive = -1;
    int m_initEnd = 0;
};

// 1 when a line of the section keeps the variable.
bool KeepsVariable(const VariableLines& lines, int s, int from, const std::string& name) {
    for (int p : lines.Naming(s, from, name)) {
        const std::string_view text = lines.Bare(s, p);
        if (FindWholeName(text, name) == std::string::npos) return true; // a longer name: keep to be sure
        if (!IsRemovableUse(text, name)) return true;
        if (text != name + ";" && lines.InDelaySlot(s, p)) return true;
    }
    return false;
}

void DeleteUses(VariableLines& lines, int s, int from, const std::string& name) {
    for (int p : lines.Naming(s, from, name))
        if (FindWholeName(lines.Bare(s, p), name) != std::string::npos) lines.Kill(s, p);
}

} // namespace

int RemoveUnusedVariables_adsp() {
    VariableLines lines;
    // A variable that goes can free another (a longer name, a delay slot):
    // the sweeps go on over the same lines, the gone ones marked, until one
    // takes nothing.
    int result = 0;
    for (bool removed = true; removed;) {
        removed = false;
        for (int d = 0; d < lines.Places(0) && lines.InInitPart(d); ++d) {
            if (!lines.Alive(0, d)) continue;
            if (!lines.HasLiveAfter(d)) break;
            const std::string_view text = lines.Bare(0, d);
            if (!StartsWith(text, "@") || Contains(text, "[")) continue;
            const std::string name(text.substr(0, text.find(';')));
            if (name.size() < 2 || KeepsVariable(lines, 0, d, name) || KeepsVariable(lines, 1, 0, name) ||
                KeepsVariable(lines, 2, 0, name) || KeepsVariable(lines, 3, 0, name))
                continue;
            DeleteUses(lines, 0, d, name);
            DeleteUses(lines, 1, 0, name);
            DeleteUses(lines, 2, 0, name);
            removed = true;
            result = 1;
        }
    }
    lines.Compact();
    return result;
}
