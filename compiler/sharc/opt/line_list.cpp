#include "sharc/opt/line_list.h"

#include "sharc/opt/opt_state.h"
#include "sharc/opt/opt_text.h"

#include <algorithm>
#include <array>

namespace opt {

namespace {
constexpr uint64_t kKeyStep = uint64_t{1} << 32;

// The name characters below 0x80 by table: the label names are long, and the
// folds ask of each label they meet.
const auto kAsciiNameChars = [] {
    std::array<bool, 0x80> chars{};
    for (int c = 0; c < 0x80; ++c)
        chars[static_cast<size_t>(c)] = IsNameChar(static_cast<char>(c));
    return chars;
}();
} // namespace

bool IsIndexedName(const std::string& name) {
    if (!StartsWith(name, "MA")) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 ? !kAsciiNameChars[u] : !IsNameChar(c)) return false;
    }
    return true;
}

bool OtherSections::Refer(const std::string& label) {
    if (!IsIndexedName(label)) return IsLabelReferenced(OptSection_adsp(), label, -1, &m_section);
    if (!m_read) {
        m_names = NamesOf(m_section);
        m_read = true;
    }
    return m_names.count(label) != 0;
}

std::unordered_set<std::string> OtherSections::NamesOf(const OptSection_adsp& section) {
    std::unordered_set<std::string> names;
    for (const OptSection_adsp* other :
         {&g_OptInitLines, &g_OptEventLines, &g_OptFinishLines, &g_OptTailLines}) {
        if (other == &section) continue;
        for (const std::string& line : *other) {
            if (line.find("MA") == std::string::npos) continue;
            const std::string own = IsLabelLine(line) ? LabelOf(line) : std::string();
            ForEachName(line, [&](size_t pos, size_t end) {
                if (!IsIndexedName(line, pos, end)) return;
                if (pos != 0 || own.size() != end || line.compare(0, end, own) != 0)
                    names.insert(line.substr(pos, end - pos));
            });
        }
    }
    return names;
}

bool NamesLabel(const std::string& line, const std::string& label) {
    size_t pos = FindWholeName(line, label);
    if (pos == 0 && IsLabelLine(line) && LabelOf(line) == label) pos = FindWholeName(line, label, 1);
    return pos != std::string::npos;
}

LineList::LineList(OptSection_adsp& section) : m_text(std::move(section)) {
    section.clear();
    const int n = static_cast<int>(m_text.size());
    m_prev.resize(n);
    m_next.resize(n);
    m_alive.assign(n, 1);
    for (int k = 0; k < n; ++k) {
        m_prev[k] = k - 1;
        m_next[k] = k + 1 < n ? k + 1 : -1;
    }
    m_head = n > 0 ? 0 : -1;
    m_size = n;
}

int LineList::Forward(int k, int steps) const {
    for (; k >= 0 && steps > 0; --steps)
        k = m_next[k];
    return k;
}

void LineList::Erase(int k) {
    m_alive[k] = 0;
    if (m_prev[k] >= 0)
        m_next[m_prev[k]] = m_next[k];
    else
        m_head = m_next[k];
    if (m_next[k] >= 0) m_prev[m_next[k]] = m_prev[k];
    --m_size;
}

void LineList::MoveBehind(int first, int last, int after) {
    if (!m_reordered) {
        // Until the first move the list order is the index order.
        m_reordered = true;
        m_key.resize(m_text.size());
        for (size_t k = 0; k < m_key.size(); ++k)
            m_key[k] = static_cast<uint64_t>(k + 1) * kKeyStep;
    }
    // Unlink first..last.
    const int before = m_prev[first], behind = m_next[last];
    if (before >= 0)
        m_next[before] = behind;
    else
        m_head = behind;
    if (behind >= 0) m_prev[behind] = before;
    // Link it in behind `after`.
    const int follow = m_next[after];
    m_next[after] = first;
    m_prev[first] = after;
    m_next[last] = follow;
    if (follow >= 0) m_prev[follow] = last;
    // New keys between `after` and `follow`.
    int count = 0;
    for (int k = first;; k = m_next[k]) {
        ++count;
        if (k == last) break;
    }
    const uint64_t low = m_key[after];
    const uint64_t high = follow >= 0 ? m_key[follow] : low + kKeyStep * static_cast<uint64_t>(count + 1);
    const uint64_t step = (high - low) / static_cast<uint64_t>(count + 1);
    if (step == 0) {
        RenumberAround(first, last);
        return;
    }
    uint64_t key = low;
    for (int k = first;; k = m_next[k]) {
        key += step;
        m_key[k] = key;
        if (k == last) break;
    }
}

// The keys run out where many moves land at one place: new keys for a run
// of lines around first..last, twice as long each time, until the run's key
// range leaves a wide step for every line in it; the whole list when none
// does.
void LineList::RenumberAround(int first, int last) {
    constexpr uint64_t kWideStep = uint64_t{1} << 20;
    int lo = first, hi = last;
    uint64_t count = 1;
    for (int k = first; k != last; k = m_next[k])
        ++count;
    for (int grow = 1;; grow *= 2) {
        for (int g = 0; g < grow && m_prev[lo] >= 0; ++g, ++count)
            lo = m_prev[lo];
        for (int g = 0; g < grow && m_next[hi] >= 0; ++g, ++count)
            hi = m_next[hi];
        const int below = m_prev[lo], above = m_next[hi];
        if (below < 0 && above < 0) break;
        const uint64_t low = below >= 0 ? m_key[below] : 0;
        if (above < 0) {
            // Nothing behind: the keys may grow past the last one.
            uint64_t key = low;
            for (int k = lo;; k = m_next[k]) {
                key += kKeyStep;
                m_key[k] = key;
                if (k == hi) return;
            }
        }
        const uint64_t step = (m_key[above] - low) / (count + 1);
        if (step < kWideStep) continue;
        uint64_t key = low;
        for (int k = lo;; k = m_next[k]) {
            key += step;
            m_key[k] = key;
            if (k == hi) return;
        }
    }
    Renumber();
}

void LineList::Renumber() {
    uint64_t key = 0;
    for (int k = m_head; k >= 0; k = m_next[k]) {
        key += kKeyStep;
        m_key[k] = key;
    }
}

bool LineList::InDelaySlot(int k) const {
    int seen = 0;
    for (int j = m_prev[k]; j >= 0 && seen < 2; j = m_prev[j]) {
        if (IsNonInstructionLine(m_text[j])) continue;
        if (ContainsAfterFirst(m_text[j], "(DB)")) return true;
        ++seen;
    }
    return false;
}

std::vector<int> LineList::Lines(const std::string& name) {
    std::vector<int> found;
    if (!IsIndexedName(name)) {
        for (int k = m_head; k >= 0; k = m_next[k])
            found.push_back(k);
        return found;
    }
    if (!m_indexed) Index();
    const uint32_t number = m_names.Find(name);
    if (number == NameTable::kNone) return found;
    const int id = static_cast<int>(number);
    m_refs.Each(id, [&](int k) { found.push_back(k); });
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    size_t kept = 0;
    for (int k : found)
        if (m_alive[k] && FindWholeName(m_text[k], name) != std::string::npos) found[kept++] = k;
    found.resize(kept);
    // The list keeps only these lines from now on.
    m_refs.Shrink(id, found);
    return found;
}

// Built when a pass first looks a name up; AddName keeps it current.
void LineList::Index() {
    m_indexed = true;
    // Room for about one name a line: the index does not grow step by step.
    m_names.Reserve(m_text.size());
    m_refs.Resize(m_text.size());
    m_refs.Reserve(m_text.size());
    for (int k = m_head; k >= 0; k = m_next[k]) {
        PrefetchAhead(k);
        // The names that start with "MA": those "MA"s that no name
        // character stands in front of.
        const std::string& line = m_text[k];
        for (size_t pos = line.find("MA"); pos != std::string::npos; pos = line.find("MA", pos)) {
            if (pos > 0 && IsNameChar(line[pos - 1])) {
                ++pos;
                continue;
            }
            size_t end = pos + 2;
            while (end < line.size() && IsNameChar(line[end]))
                ++end;
            m_refs.Add(static_cast<int>(m_names.Intern(std::string_view(line).substr(pos, end - pos))), k);
            pos = end;
        }
        if (m_onIndex) m_onIndex(k);
    }
}

void LineList::MoveTo(OptSection_adsp& section) {
    section.clear();
    if (!m_reordered) {
        // The lines still stand in their first order: close the gaps in
        // place rather than fill a second array as large.
        size_t kept = 0;
        for (int k = m_head; k >= 0; k = m_next[k])
            if (static_cast<size_t>(k) != kept++) m_text[kept - 1] = std::move(m_text[k]);
        m_text.resize(kept);
        section.swap(m_text);
        return;
    }
    section.reserve(static_cast<size_t>(m_size));
    for (int k = m_head; k >= 0; k = m_next[k])
        section.push_back(std::move(m_text[k]));
}

} // namespace opt
