// A section with a gap where lines are deleted: a pass that deletes lines
// near its walk pays for the lines between two deletions, not for the rest
// of the section. The line tests the passes share, for any line container.
#pragma once

#include "sharc/opt/opt_passes.h"
#include "sharc/opt/opt_text.h"

#include <string>
#include <utility>
#include <vector>

namespace opt {

// Any array the same way: one kept beside a section and given the same
// deletions holds a fact per line that moves with the line.
template <class T> class GapVector {
public:
    explicit GapVector(std::vector<T>& section) : m_lines(section), m_end(section.size()), m_gap(m_end) {}
    GapVector(const GapVector&) = delete;
    GapVector& operator=(const GapVector&) = delete;
    // Closes the gap: the section holds the lines that stayed.
    ~GapVector() {
        MoveGap(size());
        m_lines.resize(m_start);
    }

    size_t size() const { return m_lines.size() - (m_gap - m_start); }
    T& operator[](size_t k) { return k < m_start ? m_lines[k] : m_lines[k + (m_gap - m_start)]; }
    const T& operator[](size_t k) const { return k < m_start ? m_lines[k] : m_lines[k + (m_gap - m_start)]; }
    void erase(size_t k) {
        MoveGap(k);
        ++m_gap;
    }

private:
    // The gap starts in front of line k.
    void MoveGap(size_t k) {
        if (m_start == m_gap) { // no gap yet: nothing to move
            m_start = m_gap = k;
            return;
        }
        while (m_start > k)
            m_lines[--m_gap] = std::move(m_lines[--m_start]);
        while (m_start < k)
            m_lines[m_start++] = std::move(m_lines[m_gap++]);
    }

    std::vector<T>& m_lines;
    size_t m_end;
    size_t m_start = m_end; // the gap: [m_start, m_gap) of m_lines
    size_t m_gap;
};
using GapLines = GapVector<std::string>;

template <class Lines> bool InDelaySlotIn(const Lines& section, int index) {
    int seen = 0;
    for (int k = index - 1; k >= 0 && seen < 2; --k) {
        const std::string& line = section[k];
        if (IsNonInstructionLine(line)) continue;
        if (ContainsAfterFirst(line, "(DB)")) return true;
        ++seen;
    }
    return false;
}

template <class Lines> bool IsRegisterDeadAfterIn(const Lines& section, int index, const std::string& reg) {
    const std::string twin = TwinName(reg);
    for (size_t k = static_cast<size_t>(index) + 1; k < section.size(); ++k) {
        const int step = RegisterDeadStep(section[k], reg, twin);
        if (step >= 0) return step == 1;
    }
    // The next section (or the caller of a routine) may read it.
    return false;
}

template <class Lines> bool FlagsUnusedIn(const Lines& section, int from, unsigned groups) {
    if (groups == 0) return true;
    for (size_t k = static_cast<size_t>(from); k < section.size(); ++k) {
        const int step = FlagsStep(section[k], groups);
        if (step >= 0) return step == 1;
    }
    return true;
}

// The groups some line of the section tests: no other group a line sets can
// be read, whatever follows it.
template <class Lines> unsigned FlagsTestedIn(const Lines& section) {
    unsigned groups = 0;
    for (size_t k = 0; k < section.size() && groups != kAllFlags; ++k)
        groups |= FlagsRead(section[k]);
    return groups;
}

template <class Lines>
int FindConstantLoadIn(const Lines& section, const std::string& reg, int start, int& index) {
    if (reg.empty()) return 0;
    const std::string twin = TwinName(reg);
    if (start >= static_cast<int>(section.size())) start = static_cast<int>(section.size()) - 1;
    for (int b = start; b >= 1; --b) {
        const int step = ConstantLoadStep_adsp(section[b], reg, twin);
        if (step < 0) continue;
        if (step == 1) index = b;
        return step;
    }
    return 0;
}

} // namespace opt
