#include "sharc/opt/opt_text.h"

#include "sharc/opt/gap_lines.h"

#include "sharc/asm/compute_encoders.h"
#include "sharc/asm/compute_pattern.h"
#include "sharc/opt/opt_state.h"
#include "text_utils.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace opt {

std::string TwinName(const std::string& reg) {
    if (reg.empty()) return reg;
    if (reg[0] == 'R') return WithFirstLetter(reg, 'F');
    if (reg[0] == 'F') return WithFirstLetter(reg, 'R');
    return reg;
}

std::string WithFirstLetter(std::string reg, char letter) {
    if (!reg.empty()) reg[0] = letter;
    return reg;
}

namespace {

// The line tests' answers by line text: the passes ask each of nearly every
// line, pass after pass, and generated code repeats its lines. One record a
// text holds every test's answer, each worked out when first asked; the
// tests of one step mostly ask of the same line in turn, so the text asked
// last is compared before the table is searched.
struct LineFacts {
    uint8_t known = 0; // a bit per answer below
    bool flow = false, anyLabel = false;
    unsigned read = 0, surely = 0, maybe = 0;
    // OverwritesRegister by the register's bit (RegisterBit): asked, and the answer.
    uint32_t overwriteAsked = 0, overwrites = 0;
    // RememberedLoadStep the same way: asked, answered 1, answered 0.
    uint32_t loadAsked = 0, loadOne = 0, loadZero = 0;
};

LineFacts& FactsOf(const std::string& line) {
    using Table = std::unordered_map<std::string, LineFacts, TextHash, std::equal_to<>>;
    thread_local Table known;
    thread_local Table::value_type* last = nullptr;
    if (last != nullptr && last->first == line) return last->second;
    auto it = known.find(std::string_view(line));
    if (it == known.end()) {
        if (known.size() > 100000) known.clear();
        it = known.emplace(line, LineFacts{}).first;
    }
    last = &*it;
    return it->second;
}

template <class T, T LineFacts::*field, uint8_t bit, T (*test)(const std::string&)>
T Remembered(const std::string& line) {
    const LineFacts& facts = FactsOf(line);
    if (facts.known & bit) return facts.*field;
    const T answer = test(line);
    // The test may have asked of other lines (and the table made room).
    LineFacts& now = FactsOf(line);
    now.*field = answer;
    now.known |= bit;
    return answer;
}

bool ReadFlowLine(const std::string& line) {
    // One walk over the line's non-blank characters, the last five of them
    // kept in one word, finds every word as the blank-free text holds it.
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        // A label line, or any other label form (library routine entries and the like).
        const size_t first = line.find_first_not_of(' ');
        const size_t second = line.find_first_not_of(' ', first + 1);
        if (line[first] == 'M' && second != std::string::npos && line[second] == 'A') return true;
        const size_t after = line.find_first_not_of(' ', colon + 1);
        if (first < colon && after != std::string::npos && line[after] == ';') return true;
    }
    constexpr auto Word = [](const char* w, int n) {
        uint64_t v = 0;
        for (int k = 0; k < n; ++k)
            v = v << 8 | static_cast<unsigned char>(w[k]);
        return v;
    };
    constexpr uint64_t kFour = 0xFFFFFFFFu, kThree = 0xFFFFFFu, kFive = 0xFFFFFFFFFFull;
    uint64_t last = 0;
    for (char c : line) {
        if (c == ' ') continue;
        last = last << 8 | static_cast<unsigned char>(c);
        switch (c) {
        case 'P':
            if ((last & kFour) == Word("JUMP", 4)) return true;
            break;
        case 'L':
            if ((last & kFour) == Word("CALL", 4) || (last & kFive) == Word("UNTIL", 5)) return true;
            break;
        case 'S':
            if ((last & kThree) == Word("RTS", 3)) return true;
            break;
        case 'I':
            if ((last & kThree) == Word("RTI", 3)) return true;
            break;
        case 'E':
            if ((last & kFour) == Word("IDLE", 4)) return true;
            break;
        default:
            break;
        }
    }
    return Contains(line, "DO ");
}

} // namespace

bool IsFlowLine(const std::string& line) {
    return Remembered<bool, &LineFacts::flow, 1, ReadFlowLine>(line);
}

namespace {

bool ReadOverwritesRegister(const std::string& line, const std::string& reg) {
    if (StartsWith(line, "IF")) return false;
    return IsRegisterWritten_adsp(reg, line) && !IsRegisterRead_adsp(line, reg);
}

// R0..R15 and F0..F15 as written in generated code, one bit each; 0 for
// any other name.
uint32_t RegisterBit(const std::string& reg) {
    if (reg.size() < 2 || reg.size() > 3 || (reg[0] != 'R' && reg[0] != 'F') || !IsDigit(reg[1])) return 0;
    int n = reg[1] - '0';
    if (reg.size() == 3) {
        if (reg[1] != '1' || !IsDigit(reg[2])) return 0;
        n = 10 + (reg[2] - '0');
        if (n > 15) return 0;
    }
    return uint32_t{1} << (n + (reg[0] == 'F' ? 16 : 0));
}

} // namespace

bool OverwritesRegister(const std::string& line, const std::string& reg) {
    // The walks after a deleted load ask it of the same few lines and registers.
    const uint32_t bit = RegisterBit(reg);
    if (bit == 0) return ReadOverwritesRegister(line, reg);
    const LineFacts& facts = FactsOf(line);
    if (facts.overwriteAsked & bit) return (facts.overwrites & bit) != 0;
    const bool answer = ReadOverwritesRegister(line, reg);
    LineFacts& now = FactsOf(line);
    now.overwriteAsked |= bit;
    if (answer) now.overwrites |= bit;
    return answer;
}

int RememberedLoadStep(const std::string& line, const std::string& reg, const std::string& twin,
                       RegisterStepRead read) {
    const uint32_t bit = RegisterBit(reg);
    const bool isTwin = twin.size() == reg.size() && !twin.empty() &&
                        twin[0] == (reg[0] == 'R' ? 'F' : 'R') &&
                        twin.compare(1, std::string::npos, reg, 1) == 0;
    if (bit == 0 || !isTwin) return read(line, reg, twin);
    const LineFacts& facts = FactsOf(line);
    if (facts.loadAsked & bit) return (facts.loadOne & bit) ? 1 : (facts.loadZero & bit) ? 0 : -1;
    const int answer = read(line, reg, twin);
    LineFacts& now = FactsOf(line);
    now.loadAsked |= bit;
    if (answer == 1) now.loadOne |= bit;
    if (answer == 0) now.loadZero |= bit;
    return answer;
}

int RegisterDeadStep(const std::string& line, const std::string& reg, const std::string& twin) {
    if (IsFlowLine(line)) return 0;
    if (!Contains(line, reg) && !Contains(line, twin)) return -1;
    return OverwritesRegister(line, reg) ? 1 : 0;
}

namespace {
bool ReferencedIn(const OptSection_adsp& section, const std::string& label, int except) {
    for (size_t k = 0; k < section.size(); ++k) {
        if (static_cast<int>(k) == except) continue;
        const std::string& line = section[k];
        size_t pos = FindWholeName(line, label);
        // The label's own definition line does not count.
        if (pos == 0 && IsLabelLine(line) && LabelOf(line) == label) pos = FindWholeName(line, label, 1);
        if (pos != std::string::npos) return true;
    }
    return false;
}
} // namespace

bool IsLabelReferenced(const OptSection_adsp& section, const std::string& label, int except,
                       const OptSection_adsp* replaced) {
    if (ReferencedIn(section, label, except)) return true;
    // Another section (the context routines included) may jump here too.
    for (const OptSection_adsp* other :
         {&g_OptInitLines, &g_OptEventLines, &g_OptFinishLines, &g_OptTailLines})
        if (other != &section && other != replaced && ReferencedIn(*other, label, -1)) return true;
    return false;
}

bool IsNonInstructionLine(const std::string& line) {
    return StartsWith(line, "@") || IsLabelLine(line);
}

bool InDelaySlot(const OptSection_adsp& section, int index) {
    return InDelaySlotIn(section, index);
}

namespace {

// The word after "IF" or "UNTIL" (and after "NOT"), from `at` on.
std::string_view ConditionWord(std::string_view text, size_t at) {
    auto word = [&](size_t& k) {
        while (k < text.size() && text[k] == ' ')
            ++k;
        const size_t begin = k;
        while (k < text.size() && (IsNameChar(text[k])))
            ++k;
        return text.substr(begin, k - begin);
    };
    std::string_view w = word(at);
    if (w == "NOT") w = word(at);
    return w;
}

unsigned ConditionFlags(std::string_view word) {
    for (const char* alu : {"EQ", "NE", "LT", "LE", "GT", "GE", "AC", "AV"})
        if (word == alu) return kAluFlags;
    if (word == "MS" || word == "MV") return kMultiplierFlags;
    if (word == "SZ" || word == "SV") return kShifterFlags;
    // The bit test, the loop counter, the flag pins and the always-true
    // conditions read no compute flags.
    for (const char* other :
         {"TF", "LCE", "TRUE", "FOREVER", "BM", "FLAG0_IN", "FLAG1_IN", "FLAG2_IN", "FLAG3_IN"})
        if (word == other) return 0;
    return kAllFlags;
}

// Where the instruction of a conditional line begins ("IF cond" passed over).
size_t InstructionStart(std::string_view line) {
    size_t k = line.find_first_not_of(' ');
    if (k == std::string_view::npos || line.compare(k, 3, "IF ") != 0)
        return k == std::string_view::npos ? 0 : k;
    k += 3;
    while (k < line.size() && line[k] == ' ')
        ++k;
    if (line.compare(k, 4, "NOT ") == 0) k += 4;
    while (k < line.size() && line[k] == ' ')
        ++k;
    while (k < line.size() && IsNameChar(line[k]))
        ++k;
    return k;
}

// A part that only moves a value (a number, a symbol, one register, a
// memory word) or holds no assignment at all: it leaves the flags alone.
bool IsTransferPart(std::string_view part) {
    const size_t equals = part.find('=');
    if (equals == std::string_view::npos) return true;
    std::string_view right = part.substr(equals + 1);
    while (!right.empty() && right.front() == ' ')
        right.remove_prefix(1);
    while (!right.empty() && right.back() == ' ')
        right.remove_suffix(1);
    if (right.empty()) return false;
    if (StartsWith(right, "DM(") || StartsWith(right, "PM(")) return right.find(')') + 1 == right.size();
    std::string_view value = right.front() == '-' ? right.substr(1) : right;
    if (!value.empty() && value.front() == '@') value.remove_prefix(1);
    // One token: "R1 XOR R2" holds blanks, a register or a number does not.
    return !value.empty() &&
           std::all_of(value.begin(), value.end(), [](char c) { return IsNameChar(c) || c == '@'; });
}

// The groups the instruction of a line sets; `surely` as for the patterns.
unsigned InstructionFlags(const std::string& line, bool surely) {
    const std::string_view text = std::string_view(line).substr(0, line.find(';'));
    const std::string_view instruction = text.substr(std::min(InstructionStart(text), text.size()));
    const int whole = ComputeFlagGroups_adsp(RemoveBlanks(BuildComputePattern_adsp(instruction)), surely);
    if (whole >= 0) return static_cast<unsigned>(whole);
    unsigned groups = 0;
    int depth = 0;
    size_t begin = 0;
    for (size_t k = 0; k <= instruction.size(); ++k) {
        const char c = k < instruction.size() ? instruction[k] : ',';
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c != ',' || depth > 0) continue;
        const std::string_view part = instruction.substr(begin, k - begin);
        begin = k + 1;
        const int known = ComputeFlagGroups_adsp(RemoveBlanks(BuildComputePattern_adsp(part)), surely);
        if (known >= 0)
            groups |= static_cast<unsigned>(known);
        else if (!surely && !IsTransferPart(part))
            groups = kAllFlags; // a computation no encoder knows: it may set any
    }
    return groups;
}

bool ReadAnyLabel(const std::string& line) {
    const std::string text = RemoveBlanks(line);
    const size_t colon = text.find(':');
    return IsLabelLine(text) ||
           (colon != std::string::npos && colon > 0 && text.compare(colon, 2, ":;") == 0);
}

unsigned ReadFlagsMaybeSet(const std::string& line) {
    return InstructionFlags(line, false);
}

unsigned ReadFlagsSurelySet(const std::string& line) {
    if (StartsWithBare(line, "IF")) return 0; // it may not run
    return InstructionFlags(line, true);
}

bool IsAnyLabel(const std::string& line) {
    return Remembered<bool, &LineFacts::anyLabel, 2, ReadAnyLabel>(line);
}

} // namespace

unsigned FlagsMaybeSet(const std::string& line) {
    return Remembered<unsigned, &LineFacts::maybe, 4, ReadFlagsMaybeSet>(line);
}

unsigned FlagsSurelySet(const std::string& line) {
    return Remembered<unsigned, &LineFacts::surely, 8, ReadFlagsSurelySet>(line);
}

namespace {
unsigned ReadFlagsRead(const std::string& line) {
    unsigned groups = 0;
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.compare(first, 3, "IF ") == 0)
        groups |= ConditionFlags(ConditionWord(line, first + 3));
    const size_t until = line.find(" UNTIL ");
    if (until != std::string::npos) groups |= ConditionFlags(ConditionWord(line, until + 7));
    // The status registers read as a whole (a push saves them); each name
    // holds "ASTAT" or "STKY", which most lines lack.
    if (Contains(line, "ASTAT") || Contains(line, "STKY"))
        for (const char* name : {"ASTAT", "ASTATX", "ASTATY", "STKY", "STKYX", "STKYY"})
            if (FindWholeName(line, name) != std::string::npos) groups = kAllFlags;
    if (FindWholeName(line, "STS") != std::string::npos && Contains(RemoveBlanks(line), "PUSH"))
        groups = kAllFlags;
    return groups;
}
} // namespace

unsigned FlagsRead(const std::string& line) {
    // Each test needs an "IF " in front, an " UNTIL " or an "ST" (ASTAT,
    // STKY, STS): a line with none reads no flags and is not looked up.
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    if (line.compare(first, 3, "IF ") != 0 && line.find("ST") == std::string::npos &&
        line.find(" UNTIL ") == std::string::npos)
        return 0;
    return Remembered<unsigned, &LineFacts::read, 16, ReadFlagsRead>(line);
}

int FlagsStep(const std::string& line, unsigned& groups) {
    if (FlagsRead(line) & groups) return 0;
    // A label sets nothing: the code behind it runs on after the line too.
    if (IsAnyLabel(line)) return -1;
    // Generated code sets the flags again before it tests them behind a
    // branch, a call or a hardware loop.
    if (IsFlowLine(line)) return 1;
    groups &= ~FlagsSurelySet(line);
    return groups == 0 ? 1 : -1;
}

bool FlagsUnused(const OptSection_adsp& section, int from, unsigned groups) {
    return FlagsUnusedIn(section, from, groups);
}

const std::string& LinePattern(const std::string& line) {
    // Generated code repeats its lines: each text is analysed once.
    thread_local std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> known;
    const std::string_view head = std::string_view(line).substr(0, line.find(';'));
    auto it = known.find(head);
    if (it != known.end()) return it->second;
    if (known.size() > 100000) known.clear();
    std::string pattern = RemoveBlanks(BuildComputePattern_adsp(std::string(head))) + ";";
    return known.emplace(std::string(head), std::move(pattern)).first->second;
}

bool StartsWithBare(std::string_view line, std::string_view word) {
    size_t w = 0;
    for (char c : line) {
        if (w == word.size()) break;
        if (c == ' ') continue;
        if (c != word[w]) return false;
        ++w;
    }
    return w == word.size();
}

bool ContainsBare(std::string_view line, std::string_view word) {
    if (word.empty()) return true;
    for (size_t at = line.find(word[0]); at != std::string_view::npos; at = line.find(word[0], at + 1)) {
        size_t w = 1;
        for (size_t k = at + 1; k < line.size() && w < word.size(); ++k) {
            if (line[k] == ' ') continue;
            if (line[k] != word[w]) break;
            ++w;
        }
        if (w == word.size()) return true;
    }
    return false;
}

} // namespace opt
