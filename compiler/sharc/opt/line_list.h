// A section as a linked list of lines for the passes that delete and move
// lines far apart: every name of a line is indexed, and each line carries an
// order key, so that references, definitions and "is it behind" are answered
// without reading the section.
#pragma once

#include "sharc/opt/opt_passes.h"
#include "sharc/opt/opt_text.h"

#include "name_table.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace opt {

// Calls fn(pos, end) for every maximal run of name characters of the line.
template <class Fn> void ForEachName(const std::string& line, Fn fn) {
    for (size_t pos = 0; pos < line.size();) {
        if (!IsNameChar(line[pos])) {
            ++pos;
            continue;
        }
        size_t end = pos;
        while (end < line.size() && IsNameChar(line[end]))
            ++end;
        fn(pos, end);
        pos = end;
    }
}

// Label names ("MA..." and one name) are indexed; any other name is looked
// up by reading every line.
bool IsIndexedName(const std::string& name);
inline bool IsIndexedName(const std::string& line, size_t pos, size_t end) {
    return end - pos >= 2 && line[pos] == 'M' && line[pos + 1] == 'A';
}

// Whether the optimiser's section arrays other than `section` refer to a
// label (its own definition not counted). They do not change while a pass
// runs over `section`: their label names are read once, when first asked.
class OtherSections {
public:
    explicit OtherSections(const OptSection_adsp& section) : m_section(section) {}
    bool Refer(const std::string& label);

private:
    static std::unordered_set<std::string> NamesOf(const OptSection_adsp& section);

    const OptSection_adsp& m_section;
    bool m_read = false;
    std::unordered_set<std::string> m_names;
};

// True when the line names the label, its own definition not counted.
bool NamesLabel(const std::string& line, const std::string& label);

class LineList {
public:
    // Takes the lines of the section; MoveTo gives them back.
    explicit LineList(OptSection_adsp& section);

    int Head() const { return m_head; }
    int Next(int k) const { return k < 0 ? -1 : m_next[k]; }
    int Prev(int k) const { return k < 0 ? -1 : m_prev[k]; }
    int Size() const { return m_size; }
    bool Alive(int k) const { return m_alive[k] != 0; }
    const std::string& Text(int k) const { return m_text[k]; }
    std::string& MutableText(int k) { return m_text[k]; }
    // For a walk in list order while it still is the array's order.
    void PrefetchAhead(int k) const { opt::PrefetchAhead(m_text, static_cast<size_t>(k)); }
    // Line `a` stands before line `b`.
    bool Before(int a, int b) const { return m_reordered ? m_key[a] < m_key[b] : a < b; }
    // `steps` lines on from k, -1 past the end.
    int Forward(int k, int steps) const;

    void Erase(int k);
    // Moves the lines first..last (in list order) behind line `after`.
    void MoveBehind(int first, int last, int after);

    // One instruction line of the two before `k` carries "(DB)".
    bool InDelaySlot(int k) const;
    // The live lines that name `name` as a whole name, in no particular
    // order (every line for a name that is not one token).
    std::vector<int> Lines(const std::string& name);
    // fn(k) for every line when the names are indexed: a pass that reads
    // every line anyway can have its own look at each on the same read.
    void WhenIndexing(std::function<void(int)> fn) { m_onIndex = std::move(fn); }
    // Registers `name` for line k after its text changed.
    void AddName(int k, const std::string& name) {
        if (m_indexed) m_refs.Add(static_cast<int>(m_names.Intern(name)), k);
    }

    void MoveTo(OptSection_adsp& section);

private:
    void Renumber();
    void RenumberAround(int first, int last);
    void Index();

    std::vector<std::string> m_text;
    std::vector<int> m_prev, m_next;
    std::vector<uint64_t> m_key;
    std::vector<char> m_alive;
    // The label index: the lines that name each label, by the name's number
    // (newest first); nothing is allocated per name.
    NameTable m_names;
    KeyLists m_refs;
    bool m_indexed = false;
    std::function<void(int)> m_onIndex;
    bool m_reordered = false; // MoveBehind ran; m_key is kept from then on
    int m_head = -1;
    int m_size = 0;
};

} // namespace opt
