// The most often loaded constants of a high-priority EVENT section get a
// register of their own, loaded once per event.
#include "sharc/opt/line_list.h"
#include "sharc/opt/opt_passes.h"
#include "sharc/opt/opt_text.h"

#include "sharc/front/front_state.h"
#include "sharc/opt/opt_state.h"
#include "text_utils.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

using namespace opt;

namespace {

bool IsWholeNameAt(const std::string& text, size_t at, size_t end) {
    return (at == 0 || !IsNameChar(text[at - 1])) && (end >= text.size() || !IsNameChar(text[end]));
}

bool IsTokenDelimiter(char c, const char* set) {
    return c != '\0' && std::strchr(set, c) != nullptr;
}

// The unsigned value of "0x" + digits, negated after a "-".
int32_t ReadLoadValue(std::string_view text, size_t at) {
    bool negative = false;
    if (at < text.size() && text[at] == '-') {
        negative = true;
        ++at;
    }
    thread_local std::string hex;
    hex.assign("0x");
    hex.append(text.substr(at));
    const uint32_t magnitude = ParseHexUnsigned(hex);
    return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

std::string LoadLine(const std::string& reg, int32_t value) {
    return reg + " = 0" + HexDigits(static_cast<uint32_t>(value)) + " ;";
}

// Follows D from the deleted load to the line that overwrites it, renaming
// every read on the way. False, with nothing changed, when the value of D
// could be read where the renaming does not reach (a branch, a label, a
// conditional write, the end of the section). `last` is the last line renamed.
bool RenameUses(OptSection_adsp& section, int from, const std::string& dest, const std::string& reg,
                int& last) {
    std::vector<std::pair<int, std::string>> renamed;
    const std::string twin = TwinName(dest);
    int k = from;
    for (; k < static_cast<int>(section.size()); ++k) {
        if (IsFlowLine(section[k])) return false;
        // A line that names neither form of D stays as it is.
        if (!ContainsBare(section[k], dest) && !ContainsBare(section[k], twin)) continue;
        std::string line = section[k];
        const bool writes = IsRegisterWritten_adsp(dest, line);
        if (writes && StartsWith(line, "IF")) return false;
        if (writes && ContainsAfterFirst(line, "=")) {
            if (ContainsAfterFirst(line, ",")) {
                int changed = 0;
                std::string out = RenameSourceRegisters_adsp(line, dest, reg, changed);
                if (changed) line = out;
            } else if (IsRegisterToken_adsp(line, dest)) {
                const size_t equals = line.find('=');
                line = line.substr(0, equals + 1) + RenameRegister_adsp(line.substr(equals + 1), dest, reg);
            }
            // A read the renaming did not reach would see the deleted load.
            if (IsRegisterRead_adsp(line, dest)) return false;
            renamed.emplace_back(k, std::move(line));
            break;
        }
        if (writes) return false;
        if (IsRegisterToken_adsp(line, dest)) line = RenameRegister_adsp(line, dest, reg);
        if (FindWholeName(line, dest) != std::string::npos || FindWholeName(line, twin) != std::string::npos)
            return false;
        renamed.emplace_back(k, std::move(line));
    }
    if (k >= static_cast<int>(section.size())) return false;
    for (auto& [index, line] : renamed)
        section[index] = std::move(line);
    last = k;
    return true;
}

bool IsCountdownLoad(const OptSection_adsp& section, int i, const std::string& dest) {
    const int count = static_cast<int>(section.size());
    if (i + 4 >= count) return false;
    const int d = StartsWith(section[i + 3], "IF NE JUMP (PC, MASPRUNGINTERN") ? -1 : 0;
    if (!StartsWith(section[i + 4 + d], "IF NE JUMP (PC, MASPRUNGINTERN")) return false;
    if (!StartsWith(section[i + 2 + d], "MASPRUNGINTERN")) return false;
    // SLEEP and its kin write the clear as "Rb = 0 ;": compare without blanks.
    if (d == 0 && !ContainsAfterFirst(RemoveBlanks(section[i + 1]), "=0;")) return false;
    return StartsWith(RemoveBlanks(section[i + 3 + d]), dest + "=" + dest + "-1;");
}

// A load has a digit (after a "-") behind its first "=", blanks left out:
// most lines are told apart without their blank-free copy.
bool NumberFollowsEquals(const std::string& line) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    size_t at = line.find_first_not_of(' ', equals + 1);
    if (at != std::string::npos && line[at] == '-') at = line.find_first_not_of(' ', at + 1);
    return at != std::string::npos && IsDigit(line[at]);
}

} // namespace

int IsRegisterToken_adsp(std::string text, std::string reg) {
    size_t pos = text.find(reg);
    if (pos == std::string::npos) {
        if (reg.empty()) return 0;
        reg = TwinName(reg);
        pos = text.find(reg);
        if (pos == std::string::npos) return 0;
    }
    while (pos != std::string::npos) {
        const size_t end = pos + reg.size();
        const char after = end < text.size() ? text[end] : '\0';
        if (pos == 0) {
            if (IsTokenDelimiter(after, " =;),-+*(")) return 1;
        } else if (IsTokenDelimiter(text[pos - 1], " (=,-+*") && IsTokenDelimiter(after, " ;),-+*(")) {
            return 1;
        }
        // Look on behind this occurrence, for both names of the register.
        const size_t a = text.find(reg, pos + 1);
        const size_t b = text.find(TwinName(reg), pos + 1);
        pos = std::min(a, b);
        if (pos == b && b != a) reg = TwinName(reg);
    }
    return 0;
}

namespace {

// The value of a plain load from its blank-free text.
int ParseBlankFreeLoad(std::string_view text, int32_t& value) {
    if (text.size() <= 2) return 0;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals < 2 || text[0] != 'R') return 0;
    size_t at = equals + 1;
    if (at < text.size() && text[at] == '-') ++at;
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return 0;
    // Only a plain load: a register name before "=" and a number behind it.
    if (HasParallelPart_adsp(text) || !IsNumberText(text.substr(equals + 1, text.find(';') - equals - 1)))
        return 0;
    value = ReadLoadValue(text, equals + 1);
    return 1;
}

} // namespace

int ParseConstantLoad_adsp(const std::string& line, int32_t& value) {
    if (!line.empty() && line[0] != 'R') return 0;
    if (!NumberFollowsEquals(line)) return 0;
    // Asked of every line, pass after pass: the blank-free text goes into a kept buffer.
    thread_local std::string text;
    RemoveBlanksInto(line, text);
    return ParseBlankFreeLoad(text, value);
}

namespace {

// The number a line loads as IsConstantLoadOf_adsp reads it.
int ReadLoadedNumber(const std::string& line, int32_t& value) {
    // Only "R..." lines load a constant.
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] != 'R') return 0;
    if (!NumberFollowsEquals(line)) return 0;
    thread_local std::string text;
    RemoveBlanksInto(line, text);
    if (text.size() <= 2) return 0;
    if (StartsWith(text, "MA") && ContainsAfterFirst(text, ":;")) return 0;
    return ParseBlankFreeLoad(text, value);
}

// Per line of a section: whether it loads a number, and which.
struct NumberLoad {
    bool loads = false;
    int32_t value = 0;
};
NumberLoad NumberLoadOf(const std::string& line) {
    NumberLoad load;
    load.loads = ReadLoadedNumber(line, load.value) != 0;
    return load;
}

} // namespace

int IsConstantLoadOf_adsp(const std::string& line, int32_t value) {
    int32_t loaded = 0;
    return ReadLoadedNumber(line, loaded) && loaded == value;
}

std::string RenameRegister_adsp(std::string text, std::string oldReg, std::string newReg) {
    std::string out;
    out.reserve(text.size() + 8);
    const std::string oldTwin = TwinName(oldReg);
    const std::string newTwin = TwinName(newReg);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t a = oldReg.empty() ? std::string::npos : text.find(oldReg, pos);
        size_t b = oldReg.empty() ? std::string::npos : text.find(oldTwin, pos);
        const size_t at = std::min(a, b);
        if (at == std::string::npos) break;
        const bool twin = at == b && a != b;
        const std::string& name = twin ? oldTwin : oldReg;
        out.append(text, pos, at - pos);
        const size_t end = at + name.size();
        // Only a whole name: not R1 in R12, nor F2 in the number 0FFF2.
        if (!IsWholeNameAt(text, at, end)) {
            out.append(text, at, name.size());
            pos = end;
        } else {
            out += twin ? newTwin : newReg;
            pos = end;
        }
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string RenameSourceRegisters_adsp(std::string line, std::string reg, std::string newReg, int& changed) {
    const std::string rName = WithFirstLetter(reg, 'R');
    const std::string fName = WithFirstLetter(reg, 'F');
    size_t split = line.find(',');
    if (split != std::string::npos && split >= 1) {
        const size_t open = line.find('(');
        if (open != std::string::npos && open < split) {
            const size_t close = line.find(')');
            split = close == std::string::npos ? std::string::npos : line.find(',', close);
        }
    } else {
        split = std::string::npos;
    }
    std::string rest;
    std::string part = line;
    if (split != std::string::npos) {
        rest = RenameSourceRegisters_adsp(line.substr(split + 1), rName, newReg, changed);
        part = line.substr(0, split + 1);
    }
    const size_t equals = part.find('=');
    const std::string dest = equals == std::string::npos ? std::string() : part.substr(0, equals);
    std::string source = equals == std::string::npos ? part : part.substr(equals);
    bool onlyF = false;
    size_t from = 0;
    while (true) {
        const size_t r = onlyF ? std::string::npos : source.find(rName, from);
        const size_t f = source.find(fName, from);
        if (r == std::string::npos && f == std::string::npos) break;
        const bool useR = r != std::string::npos;
        if (!useR) onlyF = true;
        const size_t at = useR ? r : f;
        const std::string& name = useR ? rName : fName;
        const size_t end = at + name.size();
        if (end < source.size() && std::isdigit(static_cast<unsigned char>(source[end]))) break;
        if (!IsWholeNameAt(source, at, end)) {
            from = end;
            continue;
        }
        changed = 1;
        const std::string replacement = useR ? WithFirstLetter(newReg, 'R') : WithFirstLetter(newReg, 'F');
        source.replace(at, name.size(), replacement);
        from = at + replacement.size();
    }
    return dest + source + rest;
}

int AssignsRegisterVariable_adsp(std::string line) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return 0;
    std::string dest = RemoveBlanks(line.substr(0, equals));
    if (dest.empty()) return 0;
    if (dest[0] == 'F') dest[0] = 'R';
    for (const std::string& reg : g_RegisterVariableRegisters_adsp)
        if (RemoveBlanks(reg) == dest || WithFirstLetter(RemoveBlanks(reg), 'R') == dest) return 1;
    return 0;
}

void AssignConstantRegisters_adsp(OptSection_adsp& section, int) {
    const int count = static_cast<int>(section.size());
    // Step 1: count the loads of each value, in the order of first loads.
    // Each line's load is kept for step 4 beside the line: a line that
    // begins with "R" is read the same way by both, any other only there.
    std::vector<std::pair<int32_t, int>> counted;
    std::unordered_map<int32_t, size_t> slot;
    std::vector<NumberLoad> loads(static_cast<size_t>(count));
    for (int i = 1; i < count; ++i) {
        const std::string& line = section[i];
        if (!line.empty() && line[0] != 'R') {
            loads[i] = NumberLoadOf(line);
            continue;
        }
        int32_t v = 0;
        if (!ParseConstantLoad_adsp(line, v)) continue;
        loads[i] = NumberLoad{true, v};
        auto [it, added] = slot.emplace(v, counted.size());
        if (added) counted.emplace_back(v, 0);
        ++counted[it->second].second;
    }
    int32_t best = 0, second = 0;
    int bestCount = 0, secondCount = 0;
    for (const auto& [v, n] : counted) {
        if (n > bestCount) {
            second = best;
            secondCount = bestCount;
            best = v;
            bestCount = n;
        } else if (n > secondCount) {
            second = v;
            secondCount = n;
        }
    }
    const int needed = (bestCount > 5) + (bestCount > 5 && secondCount > 5);
    if (needed == 0 || count < 8) return;

    // Step 2: registers that no line of the section names in either form, and
    // that hold no register variable.
    // The other sections of the process count as well: a register that
    // INIT sets or the context routines keep is not free in EVENT.
    // Only the whole names R2..R11 and F2..F11 are asked for.
    // The names are found from their first letter, not by reading every
    // name; the walk ends once all ten are named.
    bool named[12] = {};
    int namedCount = 0;
    for (const OptSection_adsp* lines : {&section, &g_OptInitLines, &g_OptFinishLines, &g_OptTailLines})
        for (size_t k = 0; k < lines->size() && namedCount < 10; ++k) {
            const std::string& line = (*lines)[k];
            const size_t size = line.size();
            for (size_t pos = 0; pos < size; ++pos) {
                if (line[pos] != 'R' && line[pos] != 'F') continue;
                if (pos > 0 && IsNameChar(line[pos - 1])) continue;
                const size_t start = pos;
                size_t end = pos + 1;
                while (end < size && IsNameChar(line[end]))
                    ++end;
                pos = end - 1;
                const size_t length = end - start;
                if (length < 2 || length > 3) continue;
                if (!IsDigit(line[start + 1]) || line[start + 1] == '0') continue;
                int n = line[start + 1] - '0';
                if (length == 3) {
                    if (!IsDigit(line[start + 2])) continue;
                    n = n * 10 + (line[start + 2] - '0');
                }
                if (n >= 2 && n < 12 && !named[n]) {
                    named[n] = true;
                    ++namedCount;
                }
            }
        }
    std::string regs[2];
    int found = 0;
    for (int n = 11; n >= 2 && found < needed; --n) {
        const std::string r = "R" + std::to_string(n);
        const bool used = AssignsRegisterVariable_adsp(r + "=") || named[n];
        if (!used) regs[found++] = r;
    }
    if (found < needed) return;
    // The loads at index 6 must run before every use: nothing may branch or
    // be branched to ahead of them, and they may not land in a delay slot.
    for (int k = 0; k <= 6 && k < count; ++k)
        if (IsFlowLine(section[k]) && k > 0) return;
    if (InDelaySlot(section, 6)) return;

    const int32_t values[2] = {best, second};
    section.insert(section.begin() + 6, LoadLine(regs[0], values[0]));
    loads.insert(loads.begin() + 6, NumberLoadOf(section[6]));
    if (needed == 2) {
        section.insert(section.begin() + 6, LoadLine(regs[1], values[1]));
        loads.insert(loads.begin() + 6, NumberLoadOf(section[6]));
    }

    // Step 4: the loads give way to the constant registers.
    // The section is compacted as the walk goes: lines before `kept` are the
    // ones that stay, the walk reads on at `i`. Every test looks behind the
    // line only into the kept lines, ahead of it only into the unread ones.
    for (int which = 0; which < needed; ++which) {
        const std::string& reg = regs[which];
        const int size = static_cast<int>(section.size());
        int kept = std::min(9, size);
        auto keep = [&](int i) {
            if (kept != i) {
                section[kept] = std::move(section[i]);
                loads[kept] = loads[i];
            }
            ++kept;
        };
        for (int i = kept; i < size; ++i) {
            const std::string& line = section[i];
            const bool loadsValue = loads[i].loads && loads[i].value == values[which];
            if (!loadsValue || AssignsRegisterVariable_adsp(line)) {
                keep(i);
                continue;
            }
            const std::string dest = RemoveBlanks(line.substr(0, line.find('=')));
            if (IsCountdownLoad(section, i, dest) || InDelaySlot(section, kept)) {
                keep(i);
                continue;
            }
            if (dest == reg) continue;
            int last = i;
            if (!RenameUses(section, i + 1, dest, reg, last)) {
                keep(i);
                continue;
            }
            // The renamed lines are read again.
            for (int k = i + 1; k <= last; ++k)
                loads[k] = NumberLoadOf(section[k]);
            // The walk goes on behind the line that follows the deleted load.
            if (i + 1 < size) keep(++i);
        }
        section.resize(static_cast<size_t>(kept));
        loads.resize(static_cast<size_t>(kept));
    }

    // Step 5: run-time routines above 2 do not keep the constant registers.
    OptSection_adsp out;
    out.reserve(section.size() + 16);
    for (int i = 0; i < static_cast<int>(section.size()); ++i) {
        out.push_back(std::move(section[i]));
        const std::string& moved = out.back();
        if (i < 8) continue;
        const size_t at = moved.find("@CALL_ADDRESS@", 1);
        if (at == std::string::npos || at == 0) continue;
        const int routine = std::atoi(moved.c_str() + at + 14);
        if (routine <= 2 || Contains(moved, "(DB)")) continue;
        out.push_back(LoadLine(regs[0], values[0]));
        if (needed == 2) out.push_back(LoadLine(regs[1], values[1]));
    }
    section.swap(out);
}
