// The instruction list's fixed rules, seen from what it writes: how long it
// waits before deciding, explicit DOWN2, the depth after an entry with two
// results, and where a constant stops fitting one word.
#include "mibo/tests/support/emit_fixture.h"

#include "compile_error.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class InstructionListRules : public EmitFixture_mibo {
protected:
    // The lines of `in` at every optimisation level; all levels must agree.
    Lines EmitAtEveryLevel(const std::vector<Ins_mibo>& in) {
        Lines first;
        for (int level = 0; level <= 2; ++level) {
            Start(level);
            const Lines lines = Emit(in);
            if (level == 0)
                first = lines;
            else
                EXPECT_EQ(lines, first) << "level " << level;
        }
        return first;
    }
};

TEST_F(InstructionListRules, AnOpenChoiceWaitsForTwiceTheSearchDepthPlusThreeEntries) {
    struct Level {
        int level;
        size_t most; // entries held before the oldest is decided
    };
    // Search depths 5, 10 and 25.
    for (const Level& l : {Level{0, 16}, Level{1, 26}, Level{2, 56}}) {
        Start(l.level);
        // A computed value stored away: every entry leaves more than one
        // outcome open, so the list holds entries until its window is full.
        size_t most = 0;
        Lines expected;
        for (int i = 0; i < 60; ++i) {
            Add({"LDTIMER"});
            Add({"STI", "@IGN@2@B"});
            expected.insert(expected.end(), {"LDTIMER", "STI @IGN@2@B"});
            most = std::max(most, g_InstructionStack->PendingCount());
            EXPECT_EQ(out.size() + g_InstructionStack->PendingCount(), expected.size()) << l.level;
        }
        EXPECT_EQ(most, l.most) << "level " << l.level;
        g_InstructionStack->FlushInstructions();
        EXPECT_EQ(out, expected) << "level " << l.level;
    }
}

TEST_F(InstructionListRules, AnExplicitDown2IsAnUp2) {
    // Each sequence with "MODE" in place of UP2 or DOWN2.
    const std::vector<std::vector<Ins_mibo>> sequences = {
        {{"LDI", "@IGN@2@A"},
         {"LDI", "@IGN@2@B"},
         {"NOP", "", 0, 0, "MODE"},
         {"STI", "@IGN@2@C"},
         {"STI", "@IGN@2@D"}},
        {{"LDI", "@IGN@2@A"},
         {"LDI", "@IGN@2@B"},
         {"LDI", "@IGN@2@C"},
         {"LDI", "@IGN@2@D"},
         {"NOP", "", 0, 0, "MODE"},
         {"ADD"},
         {"ADD"},
         {"ADD"},
         {"STI", "@IGN@2@D"}},
        {{"LDI", "@IGN@2@A"}, {"LDI", "@IGN@2@B"}, {"ADD", "", 0, 0, "MODE"}, {"STI", "@IGN@2@C"}},
        {{"LDI", "@IGN@2@A"}, {"STI", "@IGN@2@B", 0, 0, "MODE"}, {"LDI", "@IGN@2@B"}, {"STI", "@IGN@2@C"}},
        // Decided behind open choices: the search looks through the DOWN2.
        {{"LDI", "@IGN@2@C"},
         {"LDC", "05"},
         {"NOP", "", 0, 0, "MODE"},
         {"STI", "@IGN@2@C"},
         {"STI", "@IGN@2@B"}},
        {{"LDI", "@IGN@2@C"},
         {"NOT"},
         {"LDC", "05"},
         {"NOT"},
         {"STI", "@IGN@2@C"},
         {"LDI", "@IGN@2@B"},
         {"NOP", "", 0, 0, "MODE"},
         {"LDI", "@IGN@2@A"},
         {"LDC", "05"},
         {"NOT"},
         {"NOP", "", 0, 0, "MODE"}},
        {{"LDI", "@IGN@2@A"},
         {"STI", "@IGN@2@B"},
         {"LDI", "@IGN@2@B"},
         {"LDI", "@IGN@2@C"},
         {"NOP", "", 0, 0, "MODE"},
         {"ADD"},
         {"STI", "@IGN@2@A"}},
        // A copy kept below comes back to the top through the exchange, so
        // that the reload after it goes.
        {{"LDI", "@IGN@2@B"},
         {"NOT"},
         {"LDC", "05"},
         {"NOP", "", 0, 0, "MODE"},
         {"LDI", "@IGN@2@B"},
         {"NOT"}},
        {{"LDC", "05"},
         {"LDC", "05"},
         {"ADD"},
         {"LDC", "05"},
         {"NOP", "", 0, 0, "MODE"},
         {"LDC", "05"},
         {"LDC", "05"}},
    };
    auto with = [](std::vector<Ins_mibo> in, const char* mode) {
        for (Ins_mibo& i : in)
            if (i.mode == "MODE") i.mode = mode;
        return in;
    };
    for (const std::vector<Ins_mibo>& sequence : sequences) {
        for (int level = 0; level <= 2; ++level) {
            Start(level);
            Lines up2 = Emit(with(sequence, "UP2"));
            Start(level);
            const Lines down2 = Emit(with(sequence, "DOWN2"));
            // The text keeps what was written; the assembler reads it as UP2.
            for (std::string& line : up2)
                if (const size_t at = line.find("(UP2)"); at != std::string::npos)
                    line.replace(at, 5, "(DOWN2)");
            EXPECT_EQ(down2, up2) << sequence.front().operand << " " << sequence.size() << " level " << level;
        }
    }
}

TEST_F(InstructionListRules, BothResultsOfAnUnpackCountInTheDepth) {
    // UPACK leaves two values; a store of one must not take the other with it.
    EXPECT_EQ(EmitAtEveryLevel({{"LDC", "05"}, {"UPACK"}, {"STI", "@IGN@2@C"}, {"LDC", "05"}, {"ADD"}}),
              (Lines{"LDC 05", "UPACK", "STI @IGN@2@C", "LDC 05", "ADD"}));
    EXPECT_EQ(EmitAtEveryLevel({{"LDC", "05"}, {"UPACK"}, {"STI", "@IGN@2@B"}, {"LDC", "05"}, {"LDC", "05"}}),
              (Lines{"LDC 05", "UPACK", "STI @IGN@2@B", "LDC 05", "LDC 05"}));
    EXPECT_EQ(EmitAtEveryLevel({{"LDC", "05"},
                                {"UPACK"},
                                {"LDC", "05"},
                                {"NOT"},
                                {"STI", "@IGN@2@A"},
                                {"LDC", "05"},
                                {"NOT"},
                                {"NOT"},
                                {"ADD"}}),
              (Lines{"LDC 05", "UPACK", "LDC 05", "NOT", "STI @IGN@2@A", "LDC 05", "NOT", "NOT", "ADD"}));
    EXPECT_EQ(EmitAtEveryLevel({{"LDI", "@IGN@2@C"},
                                {"UPACK"},
                                {"LDC", "05"},
                                {"LDI", "@IGN@2@B"},
                                {"STI", "@IGN@2@A"},
                                {"LDI", "@IGN@2@C"},
                                {"NOT"},
                                {"ADD"},
                                {"STI", "@IGN@2@C"},
                                {"LDI", "@IGN@2@C"},
                                {"ADD"}}),
              (Lines{"LDI @IGN@2@C", "UPACK", "LDC 05", "LDI @IGN@2@B", "STI @IGN@2@A", "NOP", "LDI @IGN@2@C",
                     "NOT", "ADD", "STI @IGN@2@C", "LDI @IGN@2@C", "ADD"}));
}

TEST_F(InstructionListRules, AConstantIsSplitWhereItLeavesSixteenSignedBits) {
    struct Row {
        const char* constant;
        Lines lines; // after "LDC 05"
    };
    const Row rows[] = {
        {"07fff", {"LDC 07fff"}},
        {"08000", {"NOP 00 (HIGH) (NOP)", "LDC 08000"}},
        {"08001", {"NOP 00 (HIGH) (NOP)", "LDC 08001"}},
        {"0ffff", {"NOP 00 (HIGH) (NOP)", "LDC 0ffff"}},
        {"010000", {"NOP 01 (HIGH) (NOP)", "LDC 00"}},
        {"07fffffff", {"NOP 07fff (HIGH) (NOP)", "LDC 0ffff"}},
        {"0ffff8000", {"LDC 0ffff8000"}},
        {"0ffff7fff", {"NOP 0ffff (HIGH) (NOP)", "LDC 07fff"}},
        {"080000000", {"NOP 08000 (HIGH) (NOP)", "LDC 00"}},
        {"-08000", {"LDC -08000"}},
        {"-08001", {"NOP 0ffff (HIGH) (NOP)", "LDC 07fff"}},
    };
    for (const Row& row : rows) {
        Lines expected = {"LDC 05"};
        expected.insert(expected.end(), row.lines.begin(), row.lines.end());
        EXPECT_EQ(EmitAtEveryLevel({{"LDC", "05"}, {"LDC", row.constant}}), expected) << row.constant;
    }
    // An operand of an arithmetic entry is split the same way.
    EXPECT_EQ(EmitAtEveryLevel({{"LDI", "@IGN@2@A"}, {"ADD", "08000"}}),
              (Lines{"LDI @IGN@2@A", "NOP 00 (HIGH) (NOP)", "ADD 08000"}));
}

} // namespace
