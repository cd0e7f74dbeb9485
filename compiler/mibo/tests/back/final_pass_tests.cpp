#include "mibo/tests/asm/asm_fixture.h"

#include "mibo/asm/assembler.h"
#include "mibo/back/final_pass.h"
#include "mibo/opt/jump_optimizer.h"

using Lines = std::vector<std::string>;

namespace {

// Lines as written, each given its line feed.
Lines L(std::initializer_list<const char*> texts) {
    Lines lines;
    for (const char* t : texts)
        lines.push_back(std::string(t) + "\n");
    return lines;
}

} // namespace

class FinalPassTest : public AsmFixture_mibo {};

TEST_F(FinalPassTest, InsertsTheHazardNops) {
    struct Row {
        Lines in, out;
    };
    const Row rows[] = {
        {L({"sti 05", "ma1:", "ldi 06"}), L({"STI 05", "MA1:", "NOP", "LDI 06"})},
        {L({"STI 05", "LDI"}), L({"STI 05", "LDI"})},
        {L({"STINDEX1 05", "LDI 06"}), L({"STINDEX1 05", "LDI 06"})},
        // Every STI but the index and external stores is a plain store, every LDI with an operand but
        // the index and external loads a plain load; a declaration between them is no instruction.
        {L({"STI1", "LDI1"}), L({"STI1", "NOP", "LDI1"})},
        {L({"STI 05", "@ILN@2_1_X", "LDI 06"}), L({"STI 05", "@ILN@2_1_X", "NOP", "LDI 06"})},
        {L({"STIE1+E", "LDI 06"}), L({"STIE1+E", "LDI 06"})},
        {L({"STI 05", "LDINDEX1"}), L({"STI 05", "LDINDEX1"})},
        {L({"STI 05", "ADD", "LDI 06"}), L({"STI 05", "ADD", "LDI 06"})},
        {L({"PROD", "LDIE2+"}), L({"PROD", "NOP", "LDIE2+"})},
        {L({"ADD", "LDIE2+"}), L({"ADD", "LDIE2+"})},
        {L({"MA1:", "LDIE2+"}), L({"MA1:", "LDIE2+"})},
        {L({"JMP MA1", "JE MA2"}), L({"JMP MA1", "NOP", "JE MA2"})},
        {L({"JE MA1", "MA2:", "JG MA3"}), L({"JE MA1", "MA2:", "NOP", "JG MA3"})},
        // A label counts as a jump, but for the one a SELECT CASE jumps from.
        {L({"CALL MA1", "JMP MA2"}), L({"CALL MA1", "NOP", "JMP MA2"})},
        {L({"MA1:", "JNIN MA2"}), L({"MA1:", "NOP", "JNIN MA2"})},
        {L({"MA_1_SELECT1START:", "JMP"}), L({"MA_1_SELECT1START:", "JMP"})},
        {L({"JMP MA1", "ADD", "JMP MA2"}), L({"JMP MA1", "ADD", "JMP MA2"})},
        // Only a conditional jump needs its gap before ALTWAIT, and lines 0 and 1 are never looked at.
        {L({"NOP", "NOP", "JNIN MA1", "ALTWAIT MA4"}), L({"NOP", "NOP", "JNIN MA1", "NOP", "ALTWAIT MA4"})},
        {L({"NOP", "NOP", "JMP MA1", "ALTWAIT MA4"}), L({"NOP", "NOP", "JMP MA1", "ALTWAIT MA4"})},
        {L({"JE MA1", "ALTWAIT MA4"}), L({"JE MA1", "ALTWAIT MA4"})},
        {L({"LOOP MA7", "ADD", "SUB", "MA7:"}), L({"LOOP MA7", "ADD", "SUB", "MA7:"})},
        {L({"NOP", "NOP", "JE MA1", "MA2:", "MA3:", "ALTWAIT MA4"}),
         L({"NOP", "NOP", "JE MA1", "NOP", "MA2:", "MA3:", "ALTWAIT MA4"})},
        {L({"LOOP MA7", "MA7:"}), L({"LOOP MA7", "NOP", "NOP", "MA7:"})},
        {L({"LOOP MA7", "ADD", "MA7:"}), L({"LOOP MA7", "ADD", "NOP", "MA7:"})},
        {L({"LOOP MA1 (DUP)", "MA12:"}), L({"LOOP MA1 (DUP)", "NOP", "NOP", "MA12:"})},
        // The second LOOP sees the NOP the first one put in.
        {L({"LOOP MA7", "LOOP MA7", "MA7:"}), L({"LOOP MA7", "LOOP MA7", "NOP", "NOP", "MA7:"})},
        {{"ldc 05 // load"}, L({"LDC 05"})},
        {{"\nLDC 05\n"}, L({"LDC 05"})},
        {{"  ma9:"}, {"MA9:"}},
        {{"// only a comment", ""}, {}},
    };
    for (const Row& row : rows) {
        Lines out;
        EXPECT_EQ(ErrorOf_mibo([&] { out = RunFinalPass_mibo(row.in, false); }), 0) << row.in[0];
        EXPECT_EQ(out, row.out) << row.in[0];
    }
    EXPECT_EQ(ErrorOf_mibo([] { RunFinalPass_mibo({"LDC 1\nLDC 2\n"}, false); }), 1);
    EXPECT_EQ(ErrorOf_mibo([] { RunFinalPass_mibo(L({"FOO", "LDIE2+"}), false); }), 1);
}

// A library routine is entered by a CALL: a jump first gets its NOP.
TEST_F(FinalPassTest, ARoutineEnteredByACallTakesNoJumpFirst) {
    EXPECT_EQ(RunFinalPass_mibo(L({"JMP MA1", "MA1:", "RET"}), false, false, true),
              L({"NOP", "JMP MA1", "MA1:", "RET"}));
    EXPECT_EQ(RunFinalPass_mibo(L({"MA2:", "JE MA1", "RET"}), false, false, true),
              L({"MA2:", "NOP", "JE MA1", "RET"}));
    EXPECT_EQ(RunFinalPass_mibo(L({"ADD", "JMP MA1"}), false, false, true), L({"ADD", "JMP MA1"}));
}

// Which jumps need the gap before an ALTWAIT, and which load after a store
// is no load of a cell.
TEST_F(FinalPassTest, TellsConditionalJumpsAndBareLoads) {
    struct Row {
        const char* line;
        bool gap;
    };
    const Row jumps[] = {
        {"JE MA1", true},    {"JG MA1", true},  {"JGE MA1", true},  {"JNE MA1", true},  {"JL MA1", true},
        {"JLE MA1", true},   {"JIN MA1", true}, {"JNIN MA1", true}, {"JMP MA1", false}, {"CALL MA1", false},
        {"LOOP MA1", false}, {"ADD", false},    {"J", false},
    };
    for (const Row& row : jumps) {
        const Lines out = RunFinalPass_mibo(L({"ADD", "SUB", row.line, "ALTWAIT MA4"}), false);
        EXPECT_EQ(out.size(), row.gap ? 5u : 4u) << row.line;
        if (row.gap && out.size() == 5) {
            EXPECT_EQ(out[3], "NOP\n") << row.line;
        }
    }
    const Row loads[] = {
        {"LDI 06", true}, {"LDI", false}, {"LDI  ", false}, {"LDI1", true}, {"LDIX", true},
    };
    for (const Row& row : loads) {
        const Lines out = RunFinalPass_mibo(L({"STI 05", row.line}), false);
        EXPECT_EQ(out.size(), row.gap ? 3u : 2u) << row.line;
    }
}

TEST_F(FinalPassTest, ShortCutsJumpChains) {
    struct Row {
        Lines in, out;
    };
    const Row rows[] = {
        {L({"JMP MA1", "JMP MA2"}), L({"JMP MA1"})},
        {L({"JE MA3", "ADD", "MA3:", "JMP MA9", "MA9:"}), L({"JE MA9", "ADD", "JMP MA9", "MA9:"})},
        {L({"JE MA3", "ADD", "MA3:", "NOP", "JMP MA9", "MA9:"}), L({"JE MA9", "ADD", "JMP MA9", "MA9:"})},
        {L({"ADD", "MA3:", "JMP MA3"}), L({"ADD", "MA3:", "JMP MA3"})},
        {L({"JE MA3 (ABS)", "MA3:", "JMP MA9", "MA9:"}), L({"JE MA9 (ABS)", "JMP MA9", "MA9:"})},
        {L({"JE MA31", "ADD", "MA3:", "JMP MA9", "MA31:"}), L({"JE MA31", "ADD", "JMP MA9", "MA31:"})},
        {L({"LOOP MA3", "ADD", "MA3:", "JMP MA9"}), L({"LOOP MA3", "ADD", "MA3:", "JMP MA9"})},
        {L({"ADD", "MA5:", "NOP"}), L({"ADD", "MA5:", "NOP"})},
        {L({"ADD", "MA1_SELECT1START:", "JMP MA9"}), L({"ADD", "MA1_SELECT1START:", "JMP MA9"})},
        // A reference ends at its label's end: MAAB is no reference to MAA.
        {L({"JMP MAAB", "ADD", "MAA:", "JMP MAX", "MAAB:"}), L({"JMP MAAB", "ADD", "JMP MAX", "MAAB:"})},
    };
    for (const Row& row : rows) {
        Lines lines = row.in;
        OptimizeJumps_mibo(lines);
        EXPECT_EQ(lines, row.out) << row.in[0];
    }
}

// The back end splits the text once: the jump optimiser's lines and the
// final pass's go on as they are, so both must be lines a split keeps.
TEST_F(FinalPassTest, ItsLinesAndTheJumpOptimisersAreSplitAlready) {
    const Lines inputs[] = {
        L({"sti 05", "ma1:", "ldi 06"}),
        {"ldc 05 // load", "\nLDC 05\n", "  ma9:", "// only a comment", ""},
        {"  add ; sub\n", "LDI 05;;\n", "@ILN@2_1_X [2]\n", "jmp ma3\n", "ma3:\n", "  JMP MA9 (ABS)  \n",
         "MA9:"},
        L({"JE MA3", "ADD", "MA3:", "NOP", "JMP MA9", "MA9:", "LOOP MA7", "MA7:", "JNIN MA1", "ALTWAIT MA4"}),
    };
    for (const Lines& in : inputs) {
        Lines passed;
        ASSERT_EQ(ErrorOf_mibo([&] { passed = RunFinalPass_mibo(in, false); }), 0) << in[0];
        EXPECT_EQ(SplitAssemblyText_mibo(passed), passed) << in[0];
        Lines optimised = in;
        ASSERT_EQ(ErrorOf_mibo([&] { OptimizeAssembly_mibo(optimised, false); }), 0) << in[0];
        EXPECT_EQ(SplitAssemblyText_mibo(optimised), optimised) << in[0];
        EXPECT_EQ(RunFinalPass_mibo(optimised, false, true), RunFinalPass_mibo(optimised, false)) << in[0];
    }
}
