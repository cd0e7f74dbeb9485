// Whether a line reads or writes a register, and where a register was last
// loaded with a number. A name counts only as a whole name: R1 is not found
// inside R12, so a line that reads R1 behind an R12 still reads R1.
#include "sharc/opt/gap_lines.h"
#include "sharc/opt/opt_passes.h"
#include "sharc/opt/opt_text.h"

#include "text_utils.h"

using namespace opt;

namespace {

// The comma that separates the first parallel part from the rest: the first
// comma outside parentheses.
size_t SeparatingComma(std::string_view text) {
    int depth = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '(')
            ++depth;
        else if (c == ')')
            depth = depth > 0 ? depth - 1 : 0;
        else if (c == ',' && depth == 0)
            return k;
    }
    return std::string::npos;
}

int WrittenInPart(std::string_view part, std::string_view reg, std::string_view twin) {
    const size_t equals = part.find('=');
    if (equals == std::string_view::npos) return 0;
    const std::string_view head = part.substr(0, equals);
    return FindWholeName(head, reg) != std::string::npos ||
           (!twin.empty() && FindWholeName(head, twin) != std::string::npos);
}

// The read test for one or two names of one register.
int ReadByText(std::string_view text, const std::string& first, const std::string& second) {
    auto named = [&](std::string_view t) {
        return ContainsOperandToken_adsp(t, first) ||
               (!second.empty() && ContainsOperandToken_adsp(t, second));
    };
    if (!named(text)) return 0;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return 1;
    // Parallel parts: each is a destination "=" a source; a destination that
    // is a memory access reads its address registers.
    const size_t comma = SeparatingComma(text);
    if (comma != std::string_view::npos) {
        if (ReadByText(text.substr(comma + 1), first, second)) return 1;
        text = text.substr(0, comma + 1);
    }
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return named(text);
    const std::string_view head = text.substr(0, eq);
    if (Contains(head, "(") && named(head)) return 1; // DM(Rn...) style addresses
    return named(text.substr(eq + 1));
}

} // namespace

int ContainsOperandToken_adsp(std::string_view text, std::string_view name) {
    if (name.empty()) return 0;
    constexpr std::string_view kBefore = " (=,-+*";
    constexpr std::string_view kAfterAtStart = " =;),-+*(";
    constexpr std::string_view kAfter = " ;),-+*(";
    for (size_t pos = text.find(name); pos != std::string_view::npos; pos = text.find(name, pos + 1)) {
        const size_t end = pos + name.size();
        // The end of the text ends the name as well.
        const char after = end < text.size() ? text[end] : ';';
        if (pos == 0) {
            if (kAfterAtStart.find(after) != std::string_view::npos) return 1;
            continue;
        }
        if (kBefore.find(text[pos - 1]) == std::string_view::npos) continue;
        if (kAfter.find(after) != std::string_view::npos) return 1;
    }
    return 0;
}

int IsRegisterWritten_adsp(const std::string& reg, const std::string& text) {
    // The passes ask it of line after line: the blank-free texts go into
    // kept buffers and the parts are read in place.
    thread_local std::string name, twin, line;
    RemoveBlanksInto(reg, name);
    if (name.empty()) return 0;
    twin.clear();
    if (name[0] == 'R' || name[0] == 'F') {
        twin = name;
        twin[0] = name[0] == 'R' ? 'F' : 'R';
    }
    RemoveBlanksInto(text, line);
    std::string_view rest = line;
    while (true) {
        const size_t comma = SeparatingComma(rest);
        if (comma == std::string::npos) return WrittenInPart(rest, name, twin);
        if (WrittenInPart(rest.substr(0, comma), name, twin)) return 1;
        rest.remove_prefix(comma + 1);
    }
}

int IsRegisterRead_adsp(const std::string& text, const std::string& reg) {
    if (reg.empty()) return 1;
    if (reg[0] == 'R') return ReadByText(text, reg, TwinName(reg));
    if (reg[0] == 'F') return ReadByText(text, TwinName(reg), reg);
    return IsOperandRead_adsp(text, reg);
}

int IsOperandRead_adsp(const std::string& text, const std::string& reg) {
    if (reg.empty()) return 1;
    return ReadByText(text, reg, std::string());
}

namespace {

int ReadConstantLoadStep(const std::string& text, const std::string& reg, const std::string& twin) {
    // The walks back ask it of many lines in turn: one buffer for the
    // blank-free text.
    thread_local std::string line;
    RemoveBlanksInto(text, line);
    if (line.size() < 3) return -1;
    if (StartsWith(line, "MA") && ContainsAfterFirst(line, ":;")) return 0;
    // A call or a branch target between the load and its use may change
    // the register without naming it.
    if (IsFlowLine(text)) return 0;
    if (StartsWith(line, reg) && line.size() > reg.size() && line[reg.size()] == '=') {
        const size_t semi = line.find(';', reg.size() + 1);
        const std::string_view value = std::string_view(line).substr(
            reg.size() + 1, semi == std::string::npos ? std::string::npos : semi - reg.size() - 1);
        return IsNumberText(value) ? 1 : 0;
    }
    if (Contains(line, reg) || Contains(line, twin)) return 0;
    return -1;
}

} // namespace

int ConstantLoadStep_adsp(const std::string& text, const std::string& reg, const std::string& twin) {
    return RememberedLoadStep(text, reg, twin, ReadConstantLoadStep);
}

int FindConstantLoad_adsp(const OptSection_adsp& section, const std::string& reg, int start, int& index) {
    return FindConstantLoadIn(section, reg, start, index);
}
