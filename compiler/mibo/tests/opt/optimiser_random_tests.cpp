// The jump optimiser against its rule as written: one sweep after the other,
// every label's references searched over all lines, the array rewritten in
// place. Both must leave the same text for random programs of labels (some
// sharing a prefix, some SELECT labels), jump chains with and without a NOP,
// double JMPs, LOOPs, absolute jumps and label differences.
#include "mibo/opt/jump_optimizer.h"
#include "text_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

bool IsLabel(const std::string& s) {
    const size_t colon = s.find(':');
    return StartsWith(s, "MA") && colon != std::string::npos && colon > 0;
}

size_t FindLiteralReference(const std::string& line, const std::string& label) {
    for (size_t p = line.find(label, 1); p != std::string::npos; p = line.find(label, p + 1)) {
        const size_t end = p + label.size();
        if (end == line.size() || std::string_view(" ;()-\n").find(line[end]) != std::string_view::npos)
            return p;
    }
    return std::string::npos;
}

void LiteralOptimizeJumps(std::vector<std::string>& lines) {
    for (bool changed = true; changed;) {
        changed = false;
        for (long i = 0; i + 1 < static_cast<long>(lines.size()); ++i) {
            const size_t at = static_cast<size_t>(i);
            if (StartsWith(lines[at], "JMP") && StartsWith(lines[at + 1], "JMP")) {
                lines.erase(lines.begin() + i + 1);
                changed = true;
                if (at + 1 >= lines.size()) break;
            }
            if (!IsLabel(lines[at]) || Contains(lines[at], "_SELECT")) continue;
            size_t examined = at + 1;
            bool nop = false;
            if (RemoveBlanks(lines[at + 1]).substr(0, RemoveBlanks(lines[at + 1]).find('\n')) == "NOP") {
                if (at + 2 >= lines.size()) continue;
                examined = at + 2;
                nop = true;
            }
            const std::string& jump = lines[examined];
            if (!StartsWith(jump, "JMP") || !Contains(jump, "MA")) continue;
            std::string target = jump.substr(jump.find("MA"));
            target.resize(std::min(target.size(), target.find_first_of(" (\n")));
            const std::string label = lines[at].substr(0, lines[at].find_first_of(" :"));
            if (target == label) continue;
            bool loop = false;
            for (size_t j = 0; j < lines.size(); ++j)
                if (j != at + 1 && FindLiteralReference(lines[j], label) != std::string::npos &&
                    StartsWith(TrimLeadingBlanks(lines[j]), "LOOP"))
                    loop = true;
            if (loop) continue;
            // Searched again from the first line after every replacement.
            for (bool found = true; found;) {
                found = false;
                for (size_t j = 0; j < lines.size() && !found; ++j) {
                    if (j == at + 1) continue;
                    const size_t p = FindLiteralReference(lines[j], label);
                    if (p == std::string::npos) continue;
                    lines[j].replace(p, label.size(), target);
                    found = true;
                }
            }
            lines.erase(lines.begin() + i, lines.begin() + i + (nop ? 2 : 1));
            changed = true;
            i = std::max(i - (nop ? 3 : 2), 0L);
        }
    }
}

std::vector<std::string> RandomProgram(std::mt19937& random) {
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Few names, so that labels are jumped to, chained and shared: MA1 and MA12 share a prefix.
    auto name = [&] {
        static const char* const names[] = {"MA1", "MA12", "MA2", "MA3", "MAA", "MAAB", "MA_1_L7", "MA9"};
        return std::string(names[pick(0, 7)]);
    };
    std::vector<std::string> lines;
    const int length = pick(2, 60);
    for (int k = 0; k < length; ++k) {
        switch (pick(0, 15)) {
        case 0:
        case 1:
            lines.push_back(name() + ":\n");
            break;
        case 2:
        case 3:
            lines.push_back("JMP " + name() + "\n");
            break;
        case 4:
            lines.push_back("JMP " + name() + " (ABS)\n");
            break;
        case 5:
            lines.push_back("JE " + name() + (pick(0, 1) ? " (DOWN)\n" : "\n"));
            break;
        case 6:
            lines.push_back("NOP\n");
            break;
        case 7:
            lines.push_back(pick(0, 3) ? "ADD\n" : "LOOP " + name() + "\n");
            break;
        case 8:
            lines.push_back("MA_1_SELECT1START:\n");
            break;
        case 9:
            lines.push_back("CONST_TABELLE(@ILA@C@CALL1[0]," + name() + " - " + name() + ")\n");
            break;
        case 10:
            lines.push_back("LDC " + name() + "\n");
            break;
        case 11:
            lines.push_back(name() + " :\n");
            break;
        case 12:
        case 13:
            // A chain link through a NOP.
            lines.push_back(name() + ":\n");
            lines.push_back("NOP\n");
            lines.push_back("JMP " + name() + "\n");
            break;
        default:
            lines.push_back("CALL " + name() + "\n");
        }
    }
    return lines;
}

TEST(JumpOptimiserRandom, LeavesWhatTheRuleAsWrittenLeaves) {
    std::mt19937 random(22108);
    int changedPrograms = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::vector<std::string> program = RandomProgram(random);
        std::vector<std::string> expected = program, got = program;
        LiteralOptimizeJumps(expected);
        ASSERT_EQ(OptimizeJumps_mibo(got), 1);
        ASSERT_EQ(got, expected) << "round " << round << ", first line " << program[0];
        changedPrograms += got != program ? 1 : 0;
    }
    // The programs exercise the rules, not just pass through.
    EXPECT_GT(changedPrograms, 2000);
}

// A target that is the label with a separator after it ends no reference: the
// optimiser ends, with the self-jump left alone.
TEST(JumpOptimiserRandom, ATargetThatQuotesItsLabelEnds) {
    std::vector<std::string> lines = {"JE MA3\n",   "MA3:\n",   "JMP MA3;\n",
                                      "JE MAMA3\n", "MAMA3:\n", "JMP MAMA3-1\n"};
    ASSERT_EQ(OptimizeJumps_mibo(lines), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"JE MA3\n", "MA3:\n", "JMP MA3;\n", "JE MAMA3\n", "MAMA3:\n",
                                               "JMP MAMA3-1\n"}));
}

} // namespace
