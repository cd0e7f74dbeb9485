// Assignments to a data register that a later assignment overwrites before
// anything reads the first value.
#include "sharc/opt/gap_lines.h"
#include "sharc/opt/opt_passes.h"
#include "sharc/opt/opt_text.h"

#include "text_utils.h"

#include <algorithm>
#include <cctype>
#include <vector>

using namespace opt;

namespace {

// The first line beginning with "JUMP" at or behind a position (the last
// line not counted), remembered so that a long run without jumps is read once.
class NextJump {
public:
    template <class Lines> int From(const Lines& section, int from) {
        if (from >= m_from && (m_jump < 0 || from <= m_jump)) return m_jump;
        m_from = from;
        m_jump = -1;
        for (int k = from; k + 1 < static_cast<int>(section.size()); ++k)
            if (StartsWith(section[k], "JUMP")) {
                m_jump = k;
                break;
            }
        return m_jump;
    }
    void Deleted(int index) {
        if (index < m_from) --m_from;
        if (m_jump > index) --m_jump;
    }

private:
    int m_from = 1 << 30;
    int m_jump = -1;
};

} // namespace

int HasParallelPart_adsp(std::string_view text) {
    int depth = 0;
    for (char c : text) {
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && depth == 0)
            return 1;
    }
    return 0;
}

int IsRemovableDefinition_adsp(const std::string& line, const std::string& reg, int, int processorCode) {
    const std::string text = RemoveBlanks(line);
    if (text.empty() || HasParallelPart_adsp(text)) return 0;
    const std::string rForm = WithFirstLetter(reg, 'R');
    const std::string fForm = WithFirstLetter(reg, 'F');
    size_t r = text.find(rForm + "=");
    size_t f = text.find(fForm + "=");
    // Only the destination itself, not a longer register name ending in it.
    if (r != std::string::npos && r > 0 && IsNameChar(text[r - 1])) r = std::string::npos;
    if (f != std::string::npos && f > 0 && IsNameChar(text[f - 1])) f = std::string::npos;
    const size_t at = std::min(r, f);
    if (at == std::string::npos) return 0;
    const std::string right = text.substr(at + rForm.size() + 1);
    if (Contains(right, rForm) || Contains(right, fForm)) return 0;
    if (right.size() >= 3 && right.compare(1, 2, "M(") == 0) {
        const size_t close = right.find(')', 3);
        if (close == std::string::npos) return 0;
        const std::string inner = right.substr(3, close - 3);
        if (inner.empty()) return 0;
        const size_t comma = inner.find(',');
        if (comma == std::string::npos) {
            if (!std::isdigit(static_cast<unsigned char>(inner[0]))) return 1;
            const int32_t address = static_cast<int32_t>(ParseHexUnsigned(inner));
            if (processorCode == 21062) return address < 0x20400000;
            if (processorCode == 21160) return address < 0x20800000;
            return 0;
        }
        // Indexed: only a read relative to the data pointer I0 is free of
        // side effects; DM(I4,M4) post-modifies I4.
        const size_t letter = inner.find('I');
        if (letter == std::string::npos || letter == 0) return 0;
        return inner.compare(comma + 1, std::string::npos, "I0") == 0;
    }
    return 1;
}

namespace {

// The register names R0..R15 (bits 0-15) and F0..F15 (bits 16-31) that the
// line, its blanks left out, holds as text, as a find of each would see
// them ("R12" holds "R1" too).
uint32_t RegisterNamesIn(std::string_view line) {
    uint32_t names = 0;
    char before = ' ', last = ' '; // the two non-blank characters before c
    auto shift = [](char letter) { return letter == 'R' ? 0u : 16u; };
    for (char c : line) {
        if (c == ' ') continue;
        if (IsDigit(c)) {
            const unsigned digit = static_cast<unsigned>(c - '0');
            if (last == 'R' || last == 'F') names |= 1u << (shift(last) + digit);
            if (IsDigit(last) && (before == 'R' || before == 'F')) {
                const unsigned two = static_cast<unsigned>(last - '0') * 10 + digit;
                if (two < 16) names |= 1u << (shift(before) + two);
            }
        }
        before = last;
        last = c;
    }
    return names;
}

// The bits of RegisterNamesIn for "Rn" and "Fn", 0 for any other name.
uint32_t RegisterNameBits(const std::string& rForm) {
    if (rForm.size() < 2 || rForm.size() > 3 || rForm[0] != 'R') return 0;
    unsigned n = 0;
    for (size_t k = 1; k < rForm.size(); ++k) {
        if (!IsDigit(rForm[k])) return 0;
        n = n * 10 + static_cast<unsigned>(rForm[k] - '0');
    }
    if (n >= 16 || (rForm.size() == 3 && rForm[1] == '0')) return 0;
    return (1u << n) | (1u << (16 + n));
}

} // namespace

void RemoveDeadRegisterStores_adsp(OptSection_adsp& lines, int processorCode) {
    const unsigned tested = FlagsTestedIn(lines);
    // What the walk back asks of a line, worked out when it first passes the
    // line: the walks of the stores behind it pass it again.
    struct Seen {
        uint32_t names = 0;    // RegisterNamesIn of the blank-free text
        signed char ends = -1; // a label or a branch; -1 not yet read
    };
    std::vector<Seen> seenLines(lines.size());
    GapLines section(lines);
    GapVector<Seen> seen(seenLines);
    NextJump nextJump;
    std::string rForm, fForm, rAssign, fAssign;
    for (int i = 0; i + 1 < static_cast<int>(section.size()); ++i) {
        PrefetchAhead(section, static_cast<size_t>(i));
        const std::string& line = section[i];
        if (!ContainsAfterFirst(line, "=")) continue;
        const std::string& pattern = LinePattern(line);
        if (!StartsWith(pattern, "R=") && !StartsWith(pattern, "F=")) continue;
        if (HasParallelPart_adsp(line)) continue;
        // Both names of the destination, each with and without its "=", in
        // buffers the next store writes again.
        RemoveBlanksInto(std::string_view(line).substr(0, line.find('=')), rForm);
        if (!rForm.empty()) rForm[0] = 'R';
        fForm.assign(rForm);
        if (!fForm.empty()) fForm[0] = 'F';
        rAssign.assign(rForm).push_back('=');
        fAssign.assign(fForm).push_back('=');
        const uint32_t bits = RegisterNameBits(rForm);

        int u = -1;
        for (int k = i - 1; k >= 1; --k) {
            Seen& facts = seen[static_cast<size_t>(k)];
            if (facts.ends < 0) {
                const std::string& passed = section[k];
                // A branch between the two may leave for code that reads the
                // first value; a call may read it as an argument.
                facts.ends =
                    (StartsWithBare(passed, "MA") && ContainsBare(passed, ":;")) || IsFlowLine(passed);
                facts.names = RegisterNamesIn(passed);
            }
            if (facts.ends) break;
            if (bits ? (facts.names & bits) != 0
                     : Contains(RemoveBlanks(section[k]), rForm) ||
                           Contains(RemoveBlanks(section[k]), fForm)) {
                u = k;
                break;
            }
        }
        if (u < 0) continue;
        if (!ContainsBare(section[u], rAssign) && !ContainsBare(section[u], fAssign)) continue;
        if (IsRegisterRead_adsp(line, rForm)) continue;
        if (!IsRemovableDefinition_adsp(section[u], rForm, u, processorCode)) continue;
        if (InDelaySlotIn(section, u)) continue;
        if (!FlagsUnusedIn(section, u + 1, FlagsMaybeSet(section[u]) & tested)) continue;

        const int jump = nextJump.From(section, u + 1);
        if (jump >= 0 && StartsWith(section[jump], "JUMP @CALL_")) continue;
        section.erase(static_cast<size_t>(u));
        seen.erase(static_cast<size_t>(u));
        nextJump.Deleted(u);
        i = u - 1; // the walk goes on at the line that followed the deleted one
    }
}
