// Text helpers the optimiser passes share, and the tests that keep a rewrite
// from changing what the program computes.
#pragma once

#include "sharc/opt/opt_passes.h"

#include "asm_text.h"
#include "port.h"
#include "text_utils.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace opt {

using ::Contains;
using ::StartsWith;
// The generic line tests of asm_text.h.
using ::ContainsAfterFirst;
using ::FindWholeName;
using ::IsLabelLine;
using ::IsNameChar;
using ::IsNumberText;
using ::LabelOf;
using ::ParseHexSigned;
using ::ParseHexUnsigned;
using port::HexDigits;

// R5 <-> F5; other names come back unchanged.
std::string TwinName(const std::string& reg);
// The name with its first letter set to `letter`.
std::string WithFirstLetter(std::string reg, char letter);

// A line after which (or across which) the values of the data registers
// cannot be followed by reading the text: branches, calls, returns,
// hardware-loop lines, labels and waits.
bool IsFlowLine(const std::string& line);

// 1 when the line writes the register (or its twin) whatever happens: not
// conditional and not reading it.
bool OverwritesRegister(const std::string& line, const std::string& reg);
// One line of that test: 1 dead, 0 maybe read, -1 the line leaves the
// register alone. `twin` is TwinName(reg).
int RegisterDeadStep(const std::string& line, const std::string& reg, const std::string& twin);

// read(line, reg, twin), an answer of -1, 0 or 1 that depends on the texts
// alone, remembered with the line's other answers where reg is one of
// R0..R15 and F0..F15 and twin is TwinName(reg).
using RegisterStepRead = int (*)(const std::string& line, const std::string& reg, const std::string& twin);
int RememberedLoadStep(const std::string& line, const std::string& reg, const std::string& twin,
                       RegisterStepRead read);

// True when some line of the section, other than line `except`, names the
// label as a whole name.
// Also true for a reference from another of the optimiser's section arrays
// (other than `replaced`, the array that `section` stands in for).
bool IsLabelReferenced(const OptSection_adsp& section, const std::string& label, int except = -1,
                       const OptSection_adsp* replaced = nullptr);

// True when line `index` is an instruction in the delay slot of a delayed
// branch (one of the two instruction lines before it carries "(DB)"):
// removing or inserting an instruction there changes what the branch runs.
bool InDelaySlot(const OptSection_adsp& section, int index);
// Lines that produce no instruction word: labels and "@" definitions.
bool IsNonInstructionLine(const std::string& line);

// The groups of status flags an instruction may set beside its destination:
// the ALU's (EQ, LT, AC, AV and their kin test them), the multiplier's (MS,
// MV) and the shifter's (SZ, SV).
enum FlagGroup : unsigned { kAluFlags = 1, kMultiplierFlags = 2, kShifterFlags = 4, kAllFlags = 7 };
// The groups a line may set: a computation no encoder knows may set any.
unsigned FlagsMaybeSet(const std::string& line);
// The groups every run of the line sets (none for a conditional line).
unsigned FlagsSurelySet(const std::string& line);
// The groups a line tests: its IF condition, a DO's UNTIL condition, or all
// of them when it names a status register (ASTAT, STKY, the status stack).
unsigned FlagsRead(const std::string& line);
// True when no line from `from` on tests one of the groups before each of
// them is set again, a branch comes, or the section ends.
bool FlagsUnused(const OptSection_adsp& section, int from, unsigned groups);
// One line of that test: 1 unused, 0 tested, -1 the test goes on with the
// groups the line does not set.
int FlagsStep(const std::string& line, unsigned& groups);

// True when the line, its blanks left out, begins with the word: the test
// without the blank-free copy.
bool StartsWithBare(std::string_view line, std::string_view word);
// True when the line, its blanks left out, contains the word (which holds
// no blank): the test without the blank-free copy.
bool ContainsBare(std::string_view line, std::string_view word);

// Asks for the text of the line some steps ahead of a walk at line k. The
// texts of a large section lie scattered over the heap, out of the cache and
// beyond what the processor guesses, and most walks spend little time on a
// line: without it, they wait on the first read of nearly every line.
template <class Lines> inline void PrefetchAhead(const Lines& lines, size_t k) {
    constexpr size_t kAhead = 16;
    if (k + kAhead < lines.size()) __builtin_prefetch(lines[k + kAhead].data());
}

// The compute pattern of a line as the passes compare it: the pattern of its
// text before the first ";", blanks removed, ";" appended. The text is the
// table's, kept until a later call finds the table full.
const std::string& LinePattern(const std::string& line);

// Lists of numbers (lines, names) per key in one pool, newest first:
// nothing is allocated per key, and taking a list empties it.
class KeyLists {
public:
    explicit KeyLists(size_t keys = 0) : m_head(keys, -1) {}
    void Resize(size_t keys) { m_head.resize(keys, -1); }
    void Reserve(size_t entries) { m_entries.reserve(entries); }
    void Add(int key, int value) {
        if (static_cast<size_t>(key) >= m_head.size()) m_head.resize(static_cast<size_t>(key) + 1, -1);
        m_entries.push_back({value, m_head[key]});
        m_head[key] = static_cast<int>(m_entries.size()) - 1;
    }
    template <class Fn> void Each(int key, Fn fn) const {
        if (key < 0 || static_cast<size_t>(key) >= m_head.size()) return;
        for (int e = m_head[key]; e >= 0; e = m_entries[e].next)
            fn(m_entries[e].value);
    }
    template <class Fn> void Take(int key, Fn fn) {
        Each(key, fn);
        if (key >= 0 && static_cast<size_t>(key) < m_head.size()) m_head[key] = -1;
    }
    // The key's list becomes `values` (no more than it holds), first to
    // last, in the entries it had.
    void Shrink(int key, const std::vector<int>& values) {
        if (key < 0 || static_cast<size_t>(key) >= m_head.size()) return;
        int e = m_head[key], last = -1;
        for (int value : values) {
            m_entries[e].value = value;
            last = e;
            e = m_entries[e].next;
        }
        if (last < 0)
            m_head[key] = -1;
        else
            m_entries[last].next = -1;
    }

private:
    struct Entry {
        int value, next;
    };
    std::vector<int> m_head;
    std::vector<Entry> m_entries;
};

} // namespace opt
