/*
 * Puts NOPs between Mibo instructions that need a gap, in five walks over an array of lines.
 * RunFinalPass_mibo splits the text if needed and moves the lines through the walks in turn:
 * store/load, LDIE, jump pairs, ALTWAIT, LOOP. The order matters, because a NOP written by one
 * walk is an ordinary instruction line to the next and can part a pair there. No state passes
 * between the walks except the lines themselves.
 */
#include "mibo/back/final_pass.h"

#include "compile_error.h"
#include "listing_file.h"
#include "mibo/asm/assembler.h"
#include "mibo/asm/encoder.h"
#include "mibo/asm/registry.h"
#include "mibo/emit/mnemonics.h"
#include "mibo/reporting.h"
#include "text_utils.h"

#include <algorithm>
#include <deque>

namespace {

bool HasAfterStart(std::string_view s, char c) {
    size_t p = s.find(c);
    return p != std::string::npos && p > 0;
}

} // namespace

bool IsLabelLine_mibo(std::string_view s) {
    return StartsWith(s, "MA") && HasAfterStart(s, ':');
}

namespace {

bool IsInstructionLine(std::string_view s) {
    return !IsLabelLine_mibo(s) && !StartsWith(s, "@") && !StartsWith(s, "CONST_TABELLE(");
}

// JE, JG, JGE, JNE, JL, JLE, JIN and JNIN all begin with one of these.
bool IsConditionalJump(std::string_view s) {
    if (s.size() < 2 || s[0] != 'J') return false;
    const char c = s[1];
    return c == 'E' || c == 'G' || c == 'L' || StartsWith(s.substr(1), "NE") ||
           StartsWith(s.substr(1), "IN") || StartsWith(s.substr(1), "NIN");
}

bool IsJumpLine(std::string_view s) {
    return StartsWith(s, "CALL") || StartsWith(s, "JMP") || IsConditionalJump(s);
}

// "LDI" alone: nothing but blanks beside it up to the line feed.
bool IsBareLdi(std::string_view s) {
    s = s.substr(0, s.find('\n'));
    size_t n = 0;
    // n counts the letters matched so far, and testing it first keeps the index inside "LDI". In
    // "LDI 5" the '5' arrives with n at 3 and ends the walk.
    for (char c : s)
        if (c != ' ' && (n >= 3 || c != "LDI"[n++])) return false;
    return n == 3;
}

} // namespace

std::string CutAtLineFeed_mibo(const std::string& s) {
    return s.substr(0, s.find('\n'));
}

namespace {

// The mnemonic of a line: up to its first blank, or its line feed.
std::string MnemonicOf(const std::string& line) {
    std::string s = TrimLeadingBlanks(line);
    size_t blank = s.find(' ', 1);
    return blank != std::string::npos ? s.substr(0, blank) : CutAtLineFeed_mibo(s);
}

const std::string kNop = "NOP\n";

// Each step is one walk that writes a new array, so inserting stays linear.
// Each takes its input's lines over: no line is copied between the steps.
std::vector<std::string> StoreLoadNops(std::vector<std::string> in) {
    std::vector<std::string> out;
    out.reserve(in.size());
    bool afterStore = false;
    for (std::string& line : in) {
        // Labels and '@' lines leave afterStore alone, so a store, a label and a load still make a
        // pair. The NOP then goes behind the label, right before the load.
        if (IsInstructionLine(line)) {
            if (afterStore && IsPlainLoad_mibo(line) && !IsBareLdi(line)) out.push_back(kNop);
            afterStore = IsPlainStore_mibo(line);
        }
        out.push_back(std::move(line));
    }
    return out;
}

std::vector<std::string> LdieNops(std::vector<std::string> in) {
    std::vector<std::string> out;
    out.reserve(in.size());
    // in[i - 1] has been moved from by now, so its text must be read from out, which is not empty
    // once i > 0.
    for (size_t i = 0; i < in.size(); ++i) {
        // The line before is the one written last.
        if (i > 0 && StartsWith(TrimLeadingBlanksView(in[i]), "LDIE") && IsInstructionLine(out.back())) {
            CMIBOBtocken* before = FindEncoder_mibo(MnemonicOf(out.back()));
            if (!before) RaiseCompileError(1);
            if (before->nopBeforeLdie) out.push_back(kNop);
        }
        out.push_back(std::move(in[i]));
    }
    return out;
}

bool IsCountingLabel(const std::string& s) {
    if (!IsLabelLine_mibo(s)) return false;
    // Position 4 means two characters after "MA": "MA12_SELECT3START:" does not count, while
    // "MA123_SELECT3START:" has "_SELECT" at 5 and does.
    const bool selectStart = s.find("_SELECT") == 4 && s.find("START:", 1) != std::string::npos;
    return !selectStart;
}

std::vector<std::string> JumpPairNops(std::vector<std::string> in, bool entered) {
    std::vector<std::string> out;
    out.reserve(in.size() + 1);
    bool afterJump = entered;
    for (std::string& line : in) {
        const bool jump = IsJumpLine(line);
        // The flag is cleared before it is set again below, so of three jumps in a row the second
        // and third each get a NOP. A label between two jumps does not part them.
        if (IsInstructionLine(line)) {
            if (afterJump && jump) out.push_back(kNop);
            afterJump = false;
        }
        if (jump || IsCountingLabel(line)) afterJump = true;
        out.push_back(std::move(line));
    }
    return out;
}

std::vector<std::string> AltWaitNops(std::vector<std::string> in) {
    std::vector<std::string> out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (i > 0 && StartsWith(TrimLeadingBlanksView(in[i]), "ALTWAIT")) {
            // Back over the labels before it; lines 0 and 1 are not looked at.
            size_t k = out.size() - 1;
            while (k > 1 && IsLabelLine_mibo(out[k]))
                --k;
            // With JE at k = 2 and a label at 3, the NOP goes in at 3, between the two, so code
            // that jumps to the label does not run it.
            if (k > 1 && IsConditionalJump(out[k]))
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(k + 1), kNop);
        }
        out.push_back(std::move(in[i]));
    }
    return out;
}

std::vector<std::string> LoopNops(std::vector<std::string> in) {
    std::vector<std::string> out;
    out.reserve(in.size());
    std::deque<std::string> ahead; // lines still to come, NOPs already put in front
    size_t next = 0;
    auto fill = [&](size_t n) {
        while (ahead.size() < n && next < in.size())
            ahead.push_back(std::move(in[next++]));
    };
    auto isTarget = [](const std::string& line, const std::string& target) {
        return StartsWith(line, target) && HasAfterStart(line, ':');
    };
    for (fill(1); !ahead.empty(); fill(1)) {
        std::string line = std::move(ahead.front());
        ahead.pop_front();
        if (StartsWith(line, "LOOP ")) {
            // "LOOP MA7 (X)" with its line feed gives "MA7".
            std::string target = line.substr(5);
            for (char cut : {'\n', '('})
                if (size_t p = target.find(cut); p != std::string::npos && p > 0) target.resize(p);
            target = RemoveBlanks(target);
            fill(2);
            // Two lines have to stand between a LOOP and a label of its own that follows. The NOPs
            // go into ahead, not out, so the next LOOP sees them: for two LOOPs in a row before
            // their label, the first adds one NOP, the second finds it and adds another.
            if (!ahead.empty() && isTarget(ahead[0], target)) {
                ahead.push_front(kNop);
                ahead.push_front(kNop);
            } else if (ahead.size() > 1 && isTarget(ahead[1], target)) {
                ahead.insert(ahead.begin() + 1, kNop);
            }
        }
        out.push_back(std::move(line));
    }
    return out;
}

} // namespace

std::vector<std::string> RunFinalPass_mibo(std::vector<std::string> elements, bool extendedOutput, bool split,
                                           bool entered) {
    if (!split) elements = SplitAssemblyText_mibo(elements);
    std::vector<std::string> lines =
        LoopNops(AltWaitNops(JumpPairNops(LdieNops(StoreLoadNops(std::move(elements))), entered)));
    if (extendedOutput) WriteListingLines(ReportingContext_mibo(), "ORVEL.ende", lines, "");
    return lines;
}
