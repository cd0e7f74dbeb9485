// Local variables that are stored but never read lose their definition and
// their stores.
#include "opt/opt_passes.h"
#include "opt/opt_state.h"
#include "opt/opt_text.h"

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
bool IsRemovableUse(const std::string& text, const std::string& name) {
    if (text == name + ";") return true;
    if (!StartsWith(text, "DM(" + name + ",") || HasParallelPart_adsp(text)) return false;
    const size_t close = text.find(")=");
    return close != std::string::npos && IsRegisterWritten_adsp(name, text) &&
           FindWholeName(text, name, close) == std::string::npos;
}

// The four section arrays while the pass runs. Lines that go are marked and
// leave at the end. An index of the names that begin with "@" tells which
// lines can name a variable, so the sections are read once, not once per
// variable.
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
        Index();
    }

    // Builds the name index of the variables the INIT section defines: the
    // lines where a run of name characters from an "@" begins with the name,
    // in order, per section.
    void Index() {
        for (const std::string& text : m_bare[0]) {
            if (StartsWith(text, "INITEND")) break;
            if (!StartsWith(text, "@")) continue;
            const std::string_view name = std::string_view(text).substr(0, text.find(';'));
            if (m_index.try_emplace(name).second) m_lengths.push_back(name.size());
        }
        std::sort(m_lengths.begin(), m_lengths.end());
        m_lengths.erase(std::unique(m_lengths.begin(), m_lengths.end()), m_lengths.end());
        for (int s = 0; s < 4; ++s)
            for (size_t k = 0; k < m_bare[s].size(); ++k) {
                const std::string& text = m_bare[s][k];
                for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
                    size_t end = at;
                    while (end < text.size() && IsNameChar(text[end]))
                        ++end;
                    const std::string_view run = std::string_view(text).substr(at, end - at);
                    for (size_t length : m_lengths) {
                        if (length > run.size()) break;
                        auto it = m_index.find(run.substr(0, length));
                        if (it == m_index.end()) continue;
                        std::vector<int>& lines = it->second[s];
                        if (lines.empty() || lines.back() != static_cast<int>(k))
                            lines.push_back(static_cast<int>(k));
                    }
                }
            }
    }

    const std::string& Bare(int s, int k) const { return m_bare[s][k]; }
    int Size(int s) const { return static_cast<int>(m_bare[s].size()); }
    bool Alive(int s, int k) const { return !m_dead[s][k]; }
    bool HasLiveAfter(int k) const { return k < m_lastLive; }

    // The live lines from `from` on whose text contains the name, in order.
    std::vector<int> Naming(int s, int from, const std::string& name) const {
        std::vector<int> found;
        if (StartsWith(name, "@") && std::all_of(name.begin(), name.end(), IsNameChar)) {
            // A line contains the name where a run from an "@" begins with it.
            auto it = m_index.find(std::string_view(name));
            if (it != m_index.end()) {
                const std::vector<int>& lines = it->second[s];
                for (auto k = std::lower_bound(lines.begin(), lines.end(), from); k != lines.end(); ++k)
                    if (Alive(s, *k)) found.push_back(*k);
                return found;
            }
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
    // Taken from the state itself when the pass runs: the section references
    // of other files may not be bound yet while statics are initialised.
    OptSection_adsp* const kSections[4] = {&OptState().initLines, &OptState().eventLines,
                                           &OptState().finishLines, &OptState().tailLines};
    std::vector<std::string> m_bare[4];
    std::vector<char> m_dead[4];
    std::unordered_map<std::string_view, std::array<std::vector<int>, 4>> m_index;
    std::vector<size_t> m_lengths;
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

} // namespace

int RemoveUnusedVariables_adsp() {
    VariableLines lines;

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
