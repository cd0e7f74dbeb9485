#include "back/final_pass.h"

#include "asm/assembler.h"
#include "asm/encoder.h"
#include "asm/registry.h"
#include "compile_error.h"
#include "text_utils.h"

#include <deque>
#include <fstream>

namespace {

bool HasAfterStart(const std::string& s, char c) {
    size_t p = s.find(c);
    return p != std::string::npos && p > 0;
}

bool IsLabelLine(const std::string& s) {
    return StartsWith(s, "MA") && HasAfterStart(s, ':');
}

bool IsInstructionLine(const std::string& s) {
    return !IsLabelLine(s) && !StartsWith(s, "@") && !StartsWith(s, "CONST_TABELLE(");
}

bool IsConditionalJump(const std::string& s) {
    for (const char* m : {"JE", "JG", "JGE", "JNE", "JL", "JLE", "JIN", "JNIN"})
        if (StartsWith(s, m)) return true;
    return false;
}

bool IsJumpLine(const std::string& s) {
    return StartsWith(s, "CALL") || StartsWith(s, "JMP") || IsConditionalJump(s);
}

bool IsPlainStore(const std::string& s) {
    return StartsWith(s, "STI") && !Contains(s, "STINDEX") && !Contains(s, "STIE");
}

bool IsPlainLoad(const std::string& s) {
    return StartsWith(s, "LDI") && !Contains(s, "LDINDEX") && !Contains(s, "LDIE");
}

std::string CutAtLineFeed(const std::string& s) {
    return s.substr(0, s.find('\n'));
}

// The mnemonic of a line: up to its first blank, or its line feed.
std::string MnemonicOf(const std::string& line) {
    std::string s = TrimLeadingBlanks(line);
    size_t blank = s.find(' ', 1);
    return blank != std::string::npos ? s.substr(0, blank) : CutAtLineFeed(s);
}

const std::string kNop = "NOP\n";

// Each step is one walk that writes a new array, so inserting stays linear.
std::vector<std::string> StoreLoadNops(const std::vector<std::string>& in) {
    std::vector<std::string> out;
    out.reserve(in.size());
    bool afterStore = false;
    for (const std::string& line : in) {
        if (IsInstructionLine(line)) {
            if (afterStore && IsPlainLoad(line) && CutAtLineFeed(RemoveBlanks(line)) != "LDI")
                out.push_back(kNop);
            afterStore = IsPlainStore(line);
        }
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> LdieNops(const std::vector<std::string>& in) {
    std::vector<std::string> out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (i > 0 && StartsWith(TrimLeadingBlanks(in[i]), "LDIE") && IsInstructionLine(in[i - 1])) {
            CMIBOBtocken* before = FindEncoder_mibo(MnemonicOf(in[i - 1]));
            if (!before) RaiseCompileError(1);
            if (before->nopBeforeLdie) out.push_back(kNop);
        }
        out.push_back(in[i]);
    }
    return out;
}

bool IsCountingLabel(const std::string& s) {
    if (!IsLabelLine(s)) return false;
    const bool selectStart = s.find("_SELECT") == 4 && s.find("START:", 1) != std::string::npos;
    return !selectStart;
}

std::vector<std::string> JumpPairNops(const std::vector<std::string>& in) {
    std::vector<std::string> out;
    out.reserve(in.size());
    bool afterJump = false;
    for (const std::string& line : in) {
        const bool instruction = IsInstructionLine(line);
        if (instruction) {
            if (afterJump && IsJumpLine(line)) out.push_back(kNop);
            afterJump = false;
        }
        if (IsJumpLine(line) || IsCountingLabel(line)) afterJump = true;
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> AltWaitNops(const std::vector<std::string>& in) {
    std::vector<std::string> out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (i > 0 && StartsWith(TrimLeadingBlanks(in[i]), "ALTWAIT")) {
            // Back over the labels before it; lines 0 and 1 are not looked at.
            size_t k = out.size() - 1;
            while (k > 1 && IsLabelLine(out[k]))
                --k;
            if (k > 1 && IsConditionalJump(out[k]))
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(k + 1), kNop);
        }
        out.push_back(in[i]);
    }
    return out;
}

std::vector<std::string> LoopNops(const std::vector<std::string>& in) {
    std::vector<std::string> out;
    out.reserve(in.size());
    std::deque<std::string> ahead; // lines still to come, NOPs already put in front
    size_t next = 0;
    auto fill = [&](size_t n) {
        while (ahead.size() < n && next < in.size())
            ahead.push_back(in[next++]);
    };
    auto isTarget = [](const std::string& line, const std::string& target) {
        return StartsWith(line, target) && HasAfterStart(line, ':');
    };
    for (fill(1); !ahead.empty(); fill(1)) {
        std::string line = std::move(ahead.front());
        ahead.pop_front();
        if (StartsWith(line, "LOOP ")) {
            std::string target = line.substr(5);
            for (char cut : {'\n', '('})
                if (size_t p = target.find(cut); p != std::string::npos && p > 0) target.resize(p);
            target = RemoveBlanks(target);
            fill(2);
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

void WriteListing(const char* name, const std::vector<std::string>& lines) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        file << line;
}

} // namespace

std::vector<std::string> RunFinalPass_mibo(const std::vector<std::string>& elements, bool extendedOutput) {
    std::vector<std::string> lines =
        LoopNops(AltWaitNops(JumpPairNops(LdieNops(StoreLoadNops(SplitAssemblyText_mibo(elements))))));
    if (extendedOutput) WriteListing("ORVEL.ende", lines);
    return lines;
}

namespace {

// Where a reference to label starts in line (after its first character and
// ending at a blank, ";", "(", ")", "-", a line feed or the line end), or npos.
size_t FindReference(const std::string& line, const std::string& label) {
    for (size_t p = line.find(label, 1); p != std::string::npos; p = line.find(label, p + 1)) {
        const size_t end = p + label.size();
        if (end == line.size() || std::string_view(" ;()-\n").find(line[end]) != std::string_view::npos)
            return p;
    }
    return std::string::npos;
}

} // namespace

int OptimizeJumps_mibo(std::vector<std::string>& lines) {
    for (bool changed = true; changed;) {
        changed = false;
        for (long i = 0; i + 1 < static_cast<long>(lines.size()); ++i) {
            const size_t at = static_cast<size_t>(i);
            if (StartsWith(lines[at], "JMP") && StartsWith(lines[at + 1], "JMP")) {
                lines.erase(lines.begin() + i + 1);
                changed = true;
                if (at + 1 >= lines.size()) break;
            }
            if (!IsLabelLine(lines[at]) || Contains(lines[at], "_SELECT")) continue;
            size_t examined = at + 1;
            bool nop = false;
            if (CutAtLineFeed(RemoveBlanks(lines[at + 1])) == "NOP") {
                if (at + 2 >= lines.size()) continue;
                examined = at + 2;
                nop = true;
            }
            const std::string& jump = lines[examined];
            if (!StartsWith(jump, "JMP") || !Contains(jump, "MA")) continue;
            std::string target = jump.substr(jump.find("MA"));
            target.resize(std::min(target.size(), target.find_first_of(" (\n")));
            std::string label = lines[at].substr(0, lines[at].find_first_of(" :"));
            if (target == label) continue;
            std::vector<size_t> references;
            bool loop = false;
            for (size_t j = 0; j < lines.size(); ++j) {
                if (j == at + 1 || FindReference(lines[j], label) == std::string::npos) continue;
                if (StartsWith(TrimLeadingBlanks(lines[j]), "LOOP")) loop = true;
                references.push_back(j);
            }
            if (loop) continue; // a LOOP's label stays, and all that refer to it
            for (size_t j : references)
                for (size_t p = FindReference(lines[j], label); p != std::string::npos;
                     p = FindReference(lines[j], label))
                    lines[j].replace(p, label.size(), target);
            lines.erase(lines.begin() + i, lines.begin() + i + (nop ? 2 : 1));
            changed = true;
            i = std::max(i - (nop ? 3 : 2), 0L);
        }
    }
    return 1;
}

int OptimizeAssembly_mibo(std::vector<std::string>& elements, bool extendedOutput) {
    elements = SplitAssemblyText_mibo(elements);
    int result = OptimizeJumps_mibo(elements);
    if (extendedOutput) WriteListing("ORVEL.opt", elements);
    return result;
}
