#include "sharc/opt/opt_text.h"

#include "sharc/opt/gap_lines.h"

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

bool IsFlowLine(const std::string& line) {
    // Called for nearly every line a pass reads: the blank-free copy reuses
    // one buffer.
    thread_local std::string text;
    text.clear();
    for (char c : line)
        if (c != ' ') text += c;
    if (IsLabelLine(text)) return true;
    // Any other label form (library routine entries and the like).
    const size_t colon = text.find(':');
    if (colon != std::string::npos && colon > 0 && text.compare(colon, 2, ":;") == 0) return true;
    for (const char* word : {"JUMP", "CALL", "RTS", "RTI", "UNTIL", "IDLE"})
        if (Contains(text, word)) return true;
    return Contains(line, "DO ");
}

bool OverwritesRegister(const std::string& line, const std::string& reg) {
    if (StartsWith(line, "IF")) return false;
    return IsRegisterWritten_adsp(reg, line) && !IsRegisterRead_adsp(line, reg);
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

// The right side only moves a value (a number, one register, a memory read):
// such a line leaves the ALU flags alone.
static bool IsPlainTransfer(const std::string& right) {
    std::string value = right.substr(0, right.find(';'));
    if (IsNumberText(value)) return true;
    if (StartsWith(value, "DM(") || StartsWith(value, "PM(")) return value.find(')') + 1 == value.size();
    for (char c : value)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return !value.empty();
}

bool SetsFlags(const std::string& text) {
    if (StartsWith(text, "COMP")) return true;
    const size_t equals = text.find('=');
    return equals != std::string::npos && !IsPlainTransfer(text.substr(equals + 1));
}

// When the candidate computes (and so sets the flags), no condition may test
// those flags before another line sets them again.
// An ALU operation (or a compare): it sets the AZ and AN flags that EQ, LT
// and their kin test. Multiplier and shifter results leave them alone.
static bool SetsAluFlags(const std::string& text) {
    if (StartsWith(text, "COMP")) return true;
    const size_t equals = text.find('=');
    if (equals == std::string::npos || StartsWith(text, "IF")) return false;
    const std::string right = text.substr(equals + 1);
    if (IsPlainTransfer(right) || Contains(right, "*") || Contains(right, "SHIFT") || Contains(right, "BY"))
        return false;
    return right.find_first_of("+-", 1) != std::string::npos || StartsWith(right, "-") ||
           Contains(right, "OR") || Contains(right, "AND") || Contains(right, "PASS") ||
           Contains(right, "NOT") || Contains(right, "ABS");
}

int FlagsStep(const std::string& line) {
    const std::string text = RemoveBlanks(line);
    if (StartsWith(text, "IF")) return 0;
    // Generated code sets the flags again before it tests them behind a
    // label or a branch.
    if (IsFlowLine(line) || SetsAluFlags(text)) return 1;
    return -1;
}

bool FlagsUnused(const OptSection_adsp& section, int from) {
    return FlagsUnusedIn(section, from);
}

std::string LinePattern(const std::string& line) {
    // Generated code repeats its lines: each text is analysed once.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    thread_local std::unordered_map<std::string, std::string, Hash, std::equal_to<>> known;
    const std::string_view head = std::string_view(line).substr(0, line.find(';'));
    auto it = known.find(head);
    if (it != known.end()) return it->second;
    if (known.size() > 100000) known.clear();
    std::string pattern = RemoveBlanks(BuildComputePattern_adsp(std::string(head))) + ";";
    known.emplace(std::string(head), pattern);
    return pattern;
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

} // namespace opt
