// Library calls made delayed over the two instructions before them, and runs
// of three NOPs folded into one relative jump.
#include "sharc/opt/gap_lines.h"
#include "sharc/opt/line_list.h"
#include "sharc/opt/opt_passes.h"
#include "sharc/opt/opt_text.h"

#include "text_utils.h"

#include <algorithm>
#include <string_view>
#include <vector>

using namespace opt;

namespace {

bool IsCallLabelLine(const std::string& text) {
    return text.size() > 3 && StartsWith(text, "MA") && ContainsAfterFirst(text, ":;");
}

// An instruction that may run in the delay slot of a call: no branch, no
// return, no loop, no label, nothing that reads the program counter.
bool FitsDelaySlot(const std::string& line) {
    const std::string text = RemoveBlanks(line);
    if (IsCallLabelLine(text) || IsFlowLine(line)) return false;
    if (Contains(text, "(DB)") || FindWholeName(text, "PC") != std::string::npos) return false;
    return !Contains(text, "PUSH") && !Contains(text, "POP");
}

bool IsNopLine(const std::string& line) {
    return StartsWith(line, "NOP;");
}

} // namespace

int IsSymbolDefinitionLine_adsp(const std::string& line) {
    const std::string text = RemoveBlanks(line);
    if (text.size() < 5 || text[0] != '@' || text[4] != '@') return 0;
    return Contains("IJKD", std::string(1, text[1])) && Contains("LGR", std::string(1, text[2])) &&
           Contains("NADB", std::string(1, text[3]));
}

void DelayLibraryCalls_adsp(OptSection_adsp& section) {
    for (int i = 2; i < static_cast<int>(section.size()); ++i) {
        // Most lines are no call: told apart without a blank-free copy.
        if (!StartsWithBare(section[i], "CALL(PC,@CALL@LIB") || ContainsBare(section[i], "(DB)")) continue;
        int found[4];
        int n = 0;
        for (int k = i - 1; k >= 0 && n < 4; --k)
            if (!IsSymbolDefinitionLine_adsp(section[k])) found[n++] = k;
        if (n < 4) continue;
        const std::string& b = section[found[0]];
        const std::string& a = section[found[1]];
        if (!FitsDelaySlot(a) || !FitsDelaySlot(b)) continue;
        if (ContainsAfterFirst(section[found[2]], "(DB)") || ContainsAfterFirst(section[found[3]], "(DB)"))
            continue;
        // The call itself must not already run in someone's delay slot.
        if (InDelaySlot(section, found[1])) continue;
        std::string& stored = section[i];
        stored = stored.substr(0, stored.find(';')) + "(DB);";
        // The call moves up in front of the two instructions it now delays.
        std::rotate(section.begin() + found[1], section.begin() + i, section.begin() + i + 1);
    }
}

void FoldNopTriples_adsp(OptSection_adsp& lines) {
    GapLines section(lines);
    // Hardware loops end at these labels. The folding deletes NOP lines only,
    // so the DO lines stay as they are (unless a NOP line holds one): they
    // are read once, when a fold first asks, which most sections never do.
    std::vector<std::string> loopEnds;
    bool fixed = true, read = false;
    auto readLoopEnds = [&] {
        read = true;
        for (size_t k = 0; k < section.size(); ++k) {
            const std::string& line = section[k];
            const size_t pos = line.find("DO ");
            if (pos == std::string::npos) continue;
            if (IsNopLine(line)) fixed = false;
            ForEachName(line, [&](size_t at, size_t end) {
                if (at >= pos) loopEnds.push_back(line.substr(at, end - at));
            });
        }
        std::sort(loopEnds.begin(), loopEnds.end());
    };
    // A label line from `index` to `index + within` that a DO line names.
    auto nearLoopEnd = [&](int index, int within) {
        if (!read) readLoopEnds();
        const int last = std::min(static_cast<int>(section.size()) - 1, index + within);
        for (int k = std::max(index, 0); k <= last; ++k) {
            if (!IsLabelLine(section[k])) continue;
            const std::string label = LabelOf(section[k]);
            if (fixed && std::all_of(label.begin(), label.end(), [](char c) { return IsNameChar(c); })) {
                if (std::binary_search(loopEnds.begin(), loopEnds.end(), label)) return true;
                continue;
            }
            for (size_t j = 0; j < section.size(); ++j) {
                const size_t pos = section[j].find("DO ");
                if (pos != std::string::npos && FindWholeName(section[j], label, pos) != std::string::npos)
                    return true;
            }
        }
        return false;
    };
    for (int i = 0; i + 3 < static_cast<int>(section.size());) {
        PrefetchAhead(section, static_cast<size_t>(i));
        if (!IsNopLine(section[i])) {
            i += 1;
            continue;
        }
        if (!IsNopLine(section[i + 1])) {
            i += 2;
            continue;
        }
        if (!IsNopLine(section[i + 2])) {
            i += 3;
            continue;
        }
        // No jump in a delay slot, and none among the last instructions of a
        // hardware loop.
        if (InDelaySlotIn(section, i) || nearLoopEnd(i + 3, 3)) {
            i += 1;
            continue;
        }
        section.erase(static_cast<size_t>(i) + 1);
        section.erase(static_cast<size_t>(i) + 1);
        section[i] = "JUMPR(PC,1);";
        i += 1;
    }
}

int SectionCallsLibrary_adsp(const OptSection_adsp& section) {
    for (size_t k = 0; k < section.size(); ++k) {
        PrefetchAhead(section, k);
        // "@CALL@LIB@" or "@CALL@LIBPROC@" after the first character, in one
        // search that starts at the 'C' (an '@' stands in most lines, often twice).
        const std::string_view line = section[k];
        for (size_t at = line.find("CALL@LIB", 2); at != std::string_view::npos;
             at = line.find("CALL@LIB", at + 1)) {
            if (line[at - 1] != '@') continue;
            const std::string_view rest = line.substr(at + 8);
            if (StartsWith(rest, "@") || StartsWith(rest, "PROC@")) return 1;
        }
    }
    return 0;
}
