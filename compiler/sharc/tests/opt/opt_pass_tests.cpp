// The optimiser passes on small sections: the rewrites they make, and the
// shapes where a rewrite would change what the program computes.
#include "sharc/tests/opt/pass_cases.h"

#include "sharc/opt/gap_lines.h"
#include "sharc/opt/line_list.h"
#include "sharc/opt/optimizer.h"

#include "name_table.h"
#include "sharc/front/front_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>

namespace {

using Lines = std::vector<std::string>;

// Four lines that no pass looks at, so the interesting lines stand where
// the folding passes start.
const Lines kPad = {"@EVENTPOINTER;", "I4=0;", "M4=1;", "I5=0;"};

// Builds a whole section: the kPad lines, the body, then the tail, so the first body line has
// index 4. The default tail gives the section an end. Both the input and the expected lines of a
// case go through here, so a pass that touched the padding would fail the comparison.
Lines Padded(const Lines& body, const Lines& tail = {"RTS;"}) {
    Lines out = kPad;
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Calls the pass until it reports no further change, because one fold can make the next one
// possible. In the "chain" case R3=R1+R2 becomes 5, and that constant then lets R4=R3+R1 become 7.
// The loop ends only if the pass returns zero once it has changed nothing.
void FoldArithmetic(OptSection_adsp& s) {
    while (FoldConstantArithmetic_adsp(s)) {
    }
}

// The passes decide what they may delete or rename from these text tests, so a name must match as
// a whole: the R1 inside R15 is no operand R1. F5 and R5 name one register, so writing F5 counts
// as writing R5.
TEST(OperandTests, ReadAndWriteOfWholeRegisters) {
    EXPECT_EQ(ContainsOperandToken_adsp("R5=R1+R2;", "R5"), 1);
    EXPECT_EQ(ContainsOperandToken_adsp("R2=R15;", "R1"), 0);
    // R1 behind R12 is still read; R12 is not a write of R1.
    EXPECT_EQ(ContainsOperandToken_adsp("R12=R1+R2;", "R1"), 1);
    EXPECT_EQ(IsRegisterWritten_adsp("R1", "R12=R1+R2;"), 0);
    EXPECT_EQ(IsRegisterWritten_adsp("R5", "F5=F1*F2;"), 1);
    // A store has R5 on the right of the equals sign, so it reads the register although the line
    // is an assignment. In the next case the write of R5 stands in the second part of the line,
    // behind the comma, and must be found there too.
    EXPECT_EQ(IsRegisterWritten_adsp("R5", "DM(I0,M1)=R5;"), 0);
    EXPECT_EQ(IsRegisterWritten_adsp("R5", "R3=R1+R2, R5=DM(I0,M1);"), 1);
    EXPECT_EQ(IsRegisterRead_adsp("COMP(R5,R1);", "R5"), 1);
    // A register that is just the destination is not read, while R5=R5+1 below both reads and
    // writes it.
    EXPECT_EQ(IsRegisterRead_adsp("R5=R1+R2;", "R5"), 0);
    EXPECT_EQ(IsRegisterRead_adsp("R3=R1+R2, DM(I0,M1)=R5;", "R5"), 1);
    EXPECT_EQ(IsRegisterRead_adsp("R5=R5+1;", "R5"), 1);

    // Starts at a value that is no line index, so the check for 1 further down proves that the
    // search stored its result.
    int index = -7;
    // The load stands at index 0 and is not reported, while the same load at index 1 is found in
    // the next call. The number after the register name is the line the search starts from, going
    // back.
    EXPECT_EQ(FindConstantLoad_adsp({"R1=0A;", "R2=R3;"}, "R1", 1, index), 0);
    EXPECT_EQ(FindConstantLoad_adsp({"NOP;", "R1=0A;", "R2=R3;"}, "R1", 2, index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(FindConstantLoad_adsp({"NOP;", "R1=-05;", "R2=R3;"}, "R1", 2, index), 1);
    // R1=R2 gives R1 a value, but not a number, so the search has to end there without a result.
    EXPECT_EQ(FindConstantLoad_adsp({"NOP;", "R1=R2;", "R2=R3;"}, "R1", 2, index), 0);
    // A label between the load and the use ends the search: a jump to it can arrive with another
    // value in R1.
    EXPECT_EQ(FindConstantLoad_adsp({"NOP;", "R1=0A;", "MASPRUNGINTERN4:;", "R2=R3;"}, "R1", 3, index), 0);
    // The float name of the register overwrites it as well.
    EXPECT_EQ(FindConstantLoad_adsp({"NOP;", "R1=0A;", "F1=F2+F3;", "R2=R3;"}, "R1", 3, index), 0);
}

// Three NOPs become one JUMPR(PC,1), and a fourth stays as it is. The triple needs a line behind
// it, so one that ends the section is left. In the delay slots of a jump, or just before the label
// that ends a hardware loop, the NOPs stay as well, since a jump may not stand there.
TEST(NopTriples, FoldOnlyOutsideDelaySlots) {
    // Each row holds a title, the lines before the pass and the lines expected after it. In the
    // last row the first line holds a NOP and the loop start together. Folding it with the next
    // two NOPs takes the DO away, so MAL no longer ends a loop when the pass reaches the second
    // triple, and that one folds too.
    RunCases(
        {{"three before another line", {"NOP;", "NOP;", "NOP;", "R1=R2;"}, {"JUMPR(PC,1);", "R1=R2;"}},
         {"four", {"NOP;", "NOP;", "NOP;", "NOP;", "R1=R2;"}, {"JUMPR(PC,1);", "NOP;", "R1=R2;"}},
         {"two", {"NOP;", "NOP;", "R1=R2;"}, {"NOP;", "NOP;", "R1=R2;"}},
         {"ending the section", {"R1=R2;", "NOP;", "NOP;", "NOP;"}, {"R1=R2;", "NOP;", "NOP;", "NOP;"}},
         {"in the slots of a delayed jump",
          {"JUMP (PC, MAX) (DB);", "NOP;", "NOP;", "NOP;", "R1=R2;"},
          {"JUMP (PC, MAX) (DB);", "NOP;", "NOP;", "NOP;", "R1=R2;"}},
         {"at a hardware loop end",
          {"LCNTR = 05, DO MASPRUNGINTERN2 UNTIL LCE;", "NOP;", "NOP;", "NOP;", "MASPRUNGINTERN2: ;",
           "R1=R2;"},
          {"LCNTR = 05, DO MASPRUNGINTERN2 UNTIL LCE;", "NOP;", "NOP;", "NOP;", "MASPRUNGINTERN2: ;",
           "R1=R2;"}},
         {"behind a loop start that a fold took away",
          {"NOP; DO MAL UNTIL LCE;", "NOP;", "NOP;", "R1=R2;", "NOP;", "NOP;", "NOP;", "MAL: ;", "R3=R4;"},
          {"JUMPR(PC,1);", "R1=R2;", "JUMPR(PC,1);", "MAL: ;", "R3=R4;"}}},
        FoldNopTriples_adsp);
}

// A jump to a label that is followed by another jump can go straight to the second target. The
// rows that stay unchanged are those where the shortcut would skip something: an instruction on
// the label's own line, or the delay slots behind a delayed jump. A loop that jumps to itself has
// no further target, and following it must still end.
TEST(JumpThreading, ChainsAndUnreachableJumps) {
    // A jump right behind an unconditional jump, with no label between, cannot be reached and
    // goes. Behind a run-time call it stays, because the routine comes back to the next line. In
    // the "chain" row the label MASPRUNGINTERN3 goes with its last reference, but the jump behind
    // it stays: the IF NE line falls through to it when its condition fails.
    RunCases(
        {{"unreachable jump",
          {"JUMP (PC, MA_A);", "JUMP (PC, MA_B);", "R1=R2;"},
          {"JUMP (PC, MA_A);", "R1=R2;"}},
         {"behind a run-time call",
          {"JUMP @CALL_ADDRESS@10;", "JUMP (PC, MA_B);", "R1=R2;"},
          {"JUMP @CALL_ADDRESS@10;", "JUMP (PC, MA_B);", "R1=R2;"}},
         {"chain",
          {"IF EQ JUMP (PC, MASPRUNGINTERN3);", "IF NE JUMP (PC, MASPRUNGINTERN31);", "MASPRUNGINTERN3:;",
           "JUMP (PC, MASPRUNGINTERN7);", "MASPRUNGINTERN31:;", "R1=R2;", "MASPRUNGINTERN7:;", "R3=R4;"},
          {"IF EQ JUMP (PC, MASPRUNGINTERN7);", "IF NE JUMP (PC, MASPRUNGINTERN31);",
           "JUMP (PC, MASPRUNGINTERN7);", "MASPRUNGINTERN31:;", "R1=R2;", "MASPRUNGINTERN7:;", "R3=R4;"}},
         {"delayed jump behind the label",
          {"IF EQ JUMP (PC, MA_P);", "MA_P:;", "JUMP (PC, MA_Q) (DB);", "R1=R2;"},
          {"IF EQ JUMP (PC, MA_P);", "MA_P:;", "JUMP (PC, MA_Q) (DB);", "R1=R2;"}},
         // A label P that leads to a jump leaves the longer label PX alone.
         {"prefix of another label",
          {"IF EQ JUMP (PC, MA_PX);", "IF NE JUMP (PC, MA_P);", "MA_P:;", "JUMP (PC, MA_Q);", "MA_PX:;",
           "R1=R2;", "MA_Q:;", "R3=R4;"},
          {"IF EQ JUMP (PC, MA_PX);", "IF NE JUMP (PC, MA_Q);", "JUMP (PC, MA_Q);", "MA_PX:;", "R1=R2;",
           "MA_Q:;", "R3=R4;"}},
         // The jump in the delay slots of a delayed jump still runs.
         {"jump in a delay slot",
          {"JUMP (PC, MA_A) (DB);", "JUMP (PC, MA_B);", "JUMP (PC, MA_C);", "R1=R2;"},
          {"JUMP (PC, MA_A) (DB);", "JUMP (PC, MA_B);", "JUMP (PC, MA_C);", "R1=R2;"}},
         {"label line with an instruction",
          {"IF EQ JUMP (PC, MA_P);", "MA_P: R1=R2;", "JUMP (PC, MA_Q);", "MA_Q:;", "R3=R4;"},
          {"IF EQ JUMP (PC, MA_P);", "MA_P: R1=R2;", "JUMP (PC, MA_Q);", "MA_Q:;", "R3=R4;"}},
         {"endless loop",
          {"MA_L:;", "JUMP (PC, MA_L);", "R1=R2;"},
          {"MA_L:;", "JUMP (PC, MA_L);", "R1=R2;"}}},
        ThreadJumps_adsp);
}

// The first pass drops a reload of the register that was just stored to the same address. The
// second one removes a move between registers by letting the neighbouring line use the other
// register directly.
TEST(Moves, ReloadsAndRegisterMoves) {
    RunCases({{"reloads",
               {"DM(@X,I0)=R1;", "R1=DM(@X,I0);", "R1=DM(@X,I0);", "R2=R1;"},
               {"DM(@X,I0)=R1;", "R2=R1;"}},
              {"other register",
               {"DM(@X,I0)=R1;", "R2=DM(@X,I0);", "R3=R2;"},
               {"DM(@X,I0)=R1;", "R2=DM(@X,I0);", "R3=R2;"}}},
             RemoveStoreReload_adsp);
    // Backward, the sum goes straight into R3 and the move disappears. Forward, the product reads
    // R5 instead of the copy in R3. Both need the dropped register to be overwritten before
    // anything else reads it, which is why the rows end in lines such as R5 = 0. A jump before
    // that overwrite leaves the question open, so the move stays. A float move is not touched.
    RunCases({{"backward",
               {"NOP;", "R5 = R1 + R2;", "R3 = R5;", "R5 = 0;", "R9=R3;"},
               {"NOP;", "R3= R1 + R2;", "R5 = 0;", "R9=R3;"}},
              {"forward",
               {"NOP;", "R3 = R5;", "R4 = R3 * R2 (SSI);", "R3 = 0;", "R9=R4;"},
               {"NOP;", "R4 = R5 * R2 (SSI);", "R3 = 0;", "R9=R4;"}},
              {"source read",
               {"NOP;", "R3 = R5;", "R4 = R3 + R5;", "R3=0;"},
               {"NOP;", "R3 = R5;", "R4 = R3 + R5;", "R3=0;"}},
              {"jump before the overwrite",
               {"NOP;", "R5 = R1 + R2;", "R3 = R5;", "IF EQ JUMP (PC, MA_X);", "R5 = 0;", "R9=R3;"},
               {"NOP;", "R5 = R1 + R2;", "R3 = R5;", "IF EQ JUMP (PC, MA_X);", "R5 = 0;", "R9=R3;"}},
              // R3 may be read behind the jump: the move stays.
              {"jump before the next write of the destination",
               {"NOP;", "R3 = R5;", "R4 = R3 * R2 (SSI);", "JUMP (PC, MA_X);", "R3 = 0;"},
               {"NOP;", "R3 = R5;", "R4 = R3 * R2 (SSI);", "JUMP (PC, MA_X);", "R3 = 0;"}},
              // R12 = R1 + R2 reads R1: the move's value is still needed.
              {"longer register name",
               {"NOP;", "R1=R3+R4;", "R7=R1;", "R12=R1+R2;", "R1=0;", "R9=R7;"},
               {"NOP;", "R1=R3+R4;", "R7=R1;", "R12=R1+R2;", "R1=0;", "R9=R7;"}},
              {"float move",
               {"NOP;", "F3 = F5;", "F4 = F3 * F2;", "F3=0;"},
               {"NOP;", "F3 = F5;", "F4 = F3 * F2;", "F3=0;"}}},
             PropagateRegisterMoves_adsp);
}

// Constants are hexadecimal text: 0A shifted left by 2 is 10 * 4 = 40, written 028, and shifted by
// -01 it is 5. The comparison is exact, blanks included, so "R3= 028;" and "R3=-02;" show the two
// spellings the pass writes.
TEST(ConstantArithmetic, FoldsAndKeepsLoadsThatAreRead) {
    // The clears R1=0 and R2=0 behind the operation prove that the loaded values are not needed
    // again, and so the loads go with the fold. Under a condition the sum may not run at all, and
    // behind a label R1 may hold something else, so those rows stay. The last row is built without
    // Padded: its operation has index 2, among the first four lines, and is not folded.
    RunCases({{"shift", Padded({"R1=0A;", "R2=02;", "R3=LSHIFT R1 BY R2;", "R1=0;", "R2=0;"}),
               Padded({"R3= 028;", "R1=0;", "R2=0;"})},
              {"negative shift", Padded({"R1=0A;", "R2=-01;", "R3=LSHIFT R1 BY R2;", "R1=0;", "R2=0;"}),
               Padded({"R3= 05;", "R1=0;", "R2=0;"})},
              {"or", Padded({"R1=0F0;", "R2=00F;", "R3=R1 OR R2;", "R1=0;", "R2=0;"}),
               Padded({"R3= 0ff;", "R1=0;", "R2=0;"})},
              {"multiply", Padded({"R1=03;", "R2=04;", "R3=R1*R2 (SSI);", "R1=0;", "R2=0;"}),
               Padded({"R3= 0c;", "R1=0;", "R2=0;"})},
              {"same register", Padded({"R1=05;", "R3=R1+R1;", "R1=0;"}), Padded({"R3= 0a;", "R1=0;"})},
              {"negative sum", Padded({"R1=05;", "R2=-07;", "R3=R1+R2;", "R1=0;", "R2=0;"}),
               Padded({"R3=-02;", "R1=0;", "R2=0;"})},
              {"chain", Padded({"R1=02;", "R2=03;", "R3=R1+R2;", "R4=R3+R1;", "R1=0;", "R2=0;", "R3=0;"}),
               Padded({"R4= 07;", "R1=0;", "R2=0;", "R3=0;"})},
              // Folded, but R1 is read later, so its load stays.
              {"operand read later", Padded({"R1=0A;", "R2=02;", "R3=LSHIFT R1 BY R2;", "R4=R1;", "R2=0;"}),
               Padded({"R1=0A;", "R3= 028;", "R4=R1;", "R2=0;"})},
              {"float", Padded({"F3=F1+F2;"}), Padded({"F3=F1+F2;"})},
              // The subtraction sets the flags the IF tests.
              {"flags tested", Padded({"R1=05;", "R2=05;", "R3=R1-R2;", "IF EQ R4=R5;"}),
               Padded({"R1=05;", "R2=05;", "R3=R1-R2;", "IF EQ R4=R5;"})},
              {"conditional", Padded({"R1=05;", "R2=01;", "IF EQ R3=R1+R2;"}),
               Padded({"R1=05;", "R2=01;", "IF EQ R3=R1+R2;"})},
              {"label between", Padded({"R1=05;", "MA_X:;", "R2=01;", "R3=R1+R2;"}),
               Padded({"R1=05;", "MA_X:;", "R2=01;", "R3=R1+R2;"})},
              {"among the first four",
               {"R1=05;", "R2=01;", "R3=R1+R2;", "R1=0;", "R2=0;", "RTS;"},
               {"R1=05;", "R2=01;", "R3=R1+R2;", "R1=0;", "R2=0;", "RTS;"}}},
             FoldArithmetic);
}

// The line tests read the text as the blank-free line would read: a word
// split by blanks is still the word, a label is any name before ":;".
TEST(LineTests, FlowLinesAndWordsWithoutBlanks) {
    // Lines on which control can leave or arrive, against lines that just compute. Parts of words
    // such as JUM, CAL or RT must not count. DO needs the blank behind it: "DO X;" starts a loop,
    // while "DOX;" is one name. A colon alone makes no label either: ": ;" has no name before it,
    // and the colon of 0x1:2 stands inside an operand.
    const struct {
        const char* line;
        bool flow;
    } flowCases[] = {
        {"R1 = R2 + R3;", false},
        {"JUMP (PC, MA_X);", true},
        {"IF EQ J UMP (PC, MA_X);", true},
        {"CALL @CALL_ADDRESS@12;", true},
        {"C ALL X;", true},
        {"RTS;", true},
        {"IF NE R T I;", true},
        {"LCNTR = 4, DO MAEND UNTIL LCE;", true},
        {"R1 = DM(I0, M4), UNT IL;", true},
        {"IDLE;", true},
        {"ID LE;", true},
        {"MASPRUNGINTERN4:;", true},
        {" M A1: R1 = R2;", true},
        {"@MAIN_ROUTINE : ;", true},
        {": ;", false},
        {"R1 = 0x1:2;", false},
        {"R1 = JUM;", false},
        {"R1 = CAL + RT;", false},
        {"DO X;", true},
        {"DOX;", false},
    };
    for (const auto& c : flowCases)
        EXPECT_EQ(opt::IsFlowLine(c.line), c.flow) << c.line;
    // Blanks in the line are skipped, but the searched text is given without any: "R 1 2 = R3;"
    // reads as "R12=R3;" and so contains "R12=". The match may stand anywhere in the line, as
    // "R1;" at the end of the store does.
    EXPECT_TRUE(opt::ContainsBare("R 1 2 = R3;", "R12="));
    EXPECT_TRUE(opt::ContainsBare("DM(I0, M4) = R 1;", "R1;"));
    EXPECT_FALSE(opt::ContainsBare("R1 = R2;", "R12"));
    EXPECT_FALSE(opt::ContainsBare("", "R1"));
    // An empty search text is found, while a line that is empty holds no R1.
    EXPECT_TRUE(opt::ContainsBare("R1", ""));
}

// A line may go when its result is overwritten before anything reads it, and when it does nothing
// else. A load through DM(I4,M4) also moves I4 on by M4, so deleting it would shift the later
// accesses. A line that reads its own destination is left alone. F3 and R3 are one register, so an
// overwrite under either name counts.
TEST(DeadStores, DeletesOnlyWhatNothingCanRead) {
    // The two absolute reads differ in their address alone: DM(1000) is plain memory and goes,
    // while the read of DM(20400010) counts as input and stays, because reading a device can
    // change its state.
    RunCases({{"overwritten",
               {"NOP;", "R3 = R1 + R2;", "R3 = R4 * R5 (SSI);", "RTS;"},
               {"NOP;", "R3 = R4 * R5 (SSI);", "RTS;"}},
              {"twin names",
               {"NOP;", "F3 = F1 + F2;", "R3 = R4 + R5;", "RTS;"},
               {"NOP;", "R3 = R4 + R5;", "RTS;"}},
              {"reads itself",
               {"NOP;", "R3 = R3 + 1;", "R3 = R4 + R5;", "RTS;"},
               {"NOP;", "R3 = R3 + 1;", "R3 = R4 + R5;", "RTS;"}},
              {"post-modify",
               {"NOP;", "R3 = DM(I4,M4);", "R3 = R4;", "RTS;"},
               {"NOP;", "R3 = DM(I4,M4);", "R3 = R4;", "RTS;"}},
              {"i/o read",
               {"NOP;", "R3 = DM(20400010);", "R3 = R4;", "RTS;"},
               {"NOP;", "R3 = DM(20400010);", "R3 = R4;", "RTS;"}},
              {"memory read", {"NOP;", "R3 = DM(1000);", "R3 = R4;", "RTS;"}, {"NOP;", "R3 = R4;", "RTS;"}},
              // A longer name holding the register's name stops the walk back.
              {"longer name between",
               {"NOP;", "R1 = R2 + R3;", "R12 = R4;", "R1 = R5;", "DM(I0,M4) = R12;", "RTS;"},
               {"NOP;", "R1 = R2 + R3;", "R12 = R4;", "R1 = R5;", "DM(I0,M4) = R12;", "RTS;"}},
              {"name split by a blank",
               {"NOP;", "R3 = R1 + R2;", "DM(I0,M4) = R 3;", "R3 = R4;", "RTS;"},
               {"NOP;", "R3 = R1 + R2;", "DM(I0,M4) = R 3;", "R3 = R4;", "RTS;"}},
              {"float twin two digits",
               {"NOP;", "F11 = F1 + F2;", "R11 = R4;", "RTS;"},
               {"NOP;", "R11 = R4;", "RTS;"}},
              // The branch target may read R3 before the overwrite.
              {"conditional jump between",
               {"NOP;", "R3 = R1 + R2;", "IF EQ JUMP (PC, MA_USE);", "R3 = R4;", "RTS;"},
               {"NOP;", "R3 = R1 + R2;", "IF EQ JUMP (PC, MA_USE);", "R3 = R4;", "RTS;"}},
              {"run-time call behind",
               {"NOP;", "R3 = R1 + R2;", "R3 = R4;", "JUMP @CALL_ADDRESS@12;", "RTS;"},
               {"NOP;", "R3 = R1 + R2;", "R3 = R4;", "JUMP @CALL_ADDRESS@12;", "RTS;"}},
              // A multiplication does not set the flags that EQ tests.
              {"flags tested behind a multiplication",
               {"NOP;", "R3 = R1 - R2;", "R3 = R4 * R5 (SSI);", "IF EQ R5 = R6;", "RTS;"},
               {"NOP;", "R3 = R1 - R2;", "R3 = R4 * R5 (SSI);", "IF EQ R5 = R6;", "RTS;"}},
              // The flags of the deleted line would be tested.
              {"flags tested",
               {"NOP;", "R3 = R1 - R2;", "R3 = R4;", "IF EQ R5 = R6;", "RTS;"},
               {"NOP;", "R3 = R1 - R2;", "R3 = R4;", "IF EQ R5 = R6;", "RTS;"}}},
             DeadStores);
    // The processor number decides what an address means: with 21160 the read at 20400010, kept in
    // the cases above, is deleted.
    Lines on21160 = {"NOP;", "R3 = DM(20400010);", "R3 = R4;", "RTS;"};
    RemoveDeadRegisterStores_adsp(on21160, 21160);
    EXPECT_EQ(on21160, (Lines{"NOP;", "R3 = R4;", "RTS;"}));
}

// Every computation sets the flags of its unit (ALU, multiplier, shifter),
// whatever its text looks like; a line whose flags a condition tests before
// its unit sets them again stays, and only its own unit's lines set them.
TEST(DeadStores, FlagsOfEveryUnitStayWhileTested) {
    // In the first row the XOR result is dead, because F5 = F0 * F6 overwrites the same register.
    // The product sets the multiplier's flags, though, and LT tests those of the ALU, so the IF
    // still depends on the XOR. Without that line it would test whatever an earlier ALU line left
    // behind. Plain loads and moves such as R5 = 0 or R5 = R3 set no flags and do not end the
    // search either.
    RunCases(
        {Kept("exclusive or, tested by LT",
              {"NOP;", "R5 = R1 XOR R2;", "F5 = F0 * F6;", "IF LT R0 = -R0;", "RTS;"}),
         Kept("absolute value", {"NOP;", "R5 = ABS R1;", "R5 = R2 * R3 (SSI);", "IF EQ R0 = R4;", "RTS;"}),
         Kept("NOT", {"NOP;", "R5 = NOT R1;", "R5 = 0;", "IF GE R0 = R4;", "RTS;"}),
         Kept("PASS", {"NOP;", "R6 = PASS R2;", "R6 = 1;", "IF GE R0 = R4;", "RTS;"}),
         Kept("float conversion", {"NOP;", "F5 = FLOAT R1;", "R5 = DM(1000);", "IF LT R0 = R4;", "RTS;"}),
         Kept("a label between",
              {"NOP;", "R5 = R1 AND R2;", "R5 = R3;", "MA_HERE: ;", "IF NE R0 = R4;", "RTS;"}),
         // An ALU line between does not set the shifter's flag.
         Kept("shifter flag behind an ALU line", {"NOP;", "R5 = LSHIFT R1 BY R2;", "R6 = R1 + R2;", "R5 = 0;",
                                                  "IF NOT SZ R7 = R7 + 1;", "RTS;"}),
         // A conditional line may not run: it sets no flag for sure.
         Kept("shifter flag behind a conditional ALU line",
              {"NOP;", "R5 = LSHIFT R1 BY R2;", "IF EQ R6 = R1 + R2;", "R5 = 0;", "IF NOT SZ R7 = R7 + 1;",
               "RTS;"}),
         Kept("ALU flag behind a conditional ALU line",
              {"NOP;", "R5 = R1 XOR R2;", "IF SZ R6 = R1 + R2;", "R5 = 0;", "IF LT R0 = -R0;", "RTS;"}),
         Kept("multiplier flag",
              {"NOP;", "R5 = R1 * R2 (SSI);", "R6 = R1 + R2;", "R5 = 0;", "IF MV R7 = R4;", "RTS;"}),
         Kept("the status register read", {"NOP;", "R5 = R1 - R2;", "R5 = 0;", "R7 = ASTAT;", "RTS;"}),
         Kept("a loop that ends on a flag",
              {"NOP;", "R5 = R1 - R2;", "R5 = 0;", "DO MA_END UNTIL EQ;", "RTS;"}),
         {"set again by the same unit",
          {"NOP;", "R5 = R1 XOR R2;", "R5 = R3 + R4;", "IF LT R0 = -R0;", "RTS;"},
          {"NOP;", "R5 = R3 + R4;", "IF LT R0 = -R0;", "RTS;"}},
         {"another unit's flags tested",
          {"NOP;", "R5 = LSHIFT R1 BY R2;", "R5 = R3;", "IF LT R0 = -R0;", "RTS;"},
          {"NOP;", "R5 = R3;", "IF LT R0 = -R0;", "RTS;"}}},
        DeadStores);
    // The fold of a constant operation into a load drops its flags too.
    Lines folded = {"NOP;",
                    "NOP;",
                    "NOP;",
                    "NOP;",
                    "R1 = 05;",
                    "R2 = 03;",
                    "R5 = R1 XOR R2;",
                    "R3 = R5;",
                    "IF LT R0 = -R0;",
                    "RTS;"};
    // Both operands are known, 05 XOR 03 is 06, and the four NOPs put the lines where folding
    // starts, so nothing but the IF stands in the way. A load of 06 would set no flags, and LT
    // would then test an older result.
    const Lines before = folded;
    FoldConstantArithmetic_adsp(folded);
    EXPECT_EQ(folded, before);
}

// An IF with a constant compare: compare, IF line, inline code, return
// label, and later the out-of-line THEN block.
Lines IfLayout(const char* second) {
    // The tests below edit this layout by index: 1 and 2 are the loads, 3 the compare, 4 the IF
    // and 7 the clear of R1, and the THEN code R8 = 02 is at 12. A line added here moves all that
    // follow. The clears at 7 and 8 make the loads dead once the compare has gone.
    return {"@EVENTPOINTER;",
            "R1 = 05;",
            std::string("R2 = ") + second + ";",
            "COMP(R1,R2);",
            "IF EQ JUMP (PC, MASPRUNGINTERN3);",
            "R7 = 01;",
            "MASPRUNGINTERN4: ;",
            "R1 = 0;",
            "R2 = 0;",
            "JUMP (PC, MAEND);",
            "MASPRUNGINTERN3: ;",
            "@ILN@LD@@TEMPINT1;",
            "R8 = 02;",
            "JUMP (PC, MASPRUNGINTERN4);",
            "MAEND: ;",
            "RTS;"};
}

// With 05 against 05 the THEN block moves to the place of the compare, and the inline R7 line,
// both labels of the IF and the jumps between them go. With 05 against 06 the inline code stays
// and the block is deleted. Its variable definition must survive even then, because other lines
// may use the name, so it ends up behind MAEND.
TEST(ConstantCompares, TakenAndUntakenBranches) {
    RunCases({{"taken",
               IfLayout("05"),
               {"@EVENTPOINTER;", "@ILN@LD@@TEMPINT1;", "R8 = 02;", "R1 = 0;", "R2 = 0;", "JUMP (PC, MAEND);",
                "MAEND: ;", "RTS;"}},
              {"not taken",
               IfLayout("06"),
               {"@EVENTPOINTER;", "R7 = 01;", "R1 = 0;", "R2 = 0;", "JUMP (PC, MAEND);", "MAEND: ;",
                "@ILN@LD@@TEMPINT1;", "RTS;"}}},
             FoldConstantCompares_adsp);
    // The loads stay where the registers are read after the IF.
    Lines readLater = IfLayout("06");
    // R1 is now read behind the IF while R2 is still cleared at index 8, so the two loads are
    // judged one by one: R1 = 05 stays, R2 = 06 goes, and the inline R7 line moves up to index 2.
    readLater[7] = "R9 = R1;";
    FoldConstantCompares_adsp(readLater);
    EXPECT_EQ(readLater[1], "R1 = 05;");
    EXPECT_EQ(readLater[2], "R7 = 01;");
    // NE is never folded, nor a float compare.
    Lines ne = IfLayout("06");
    ne[4] = "IF NE JUMP (PC, MASPRUNGINTERN3);";
    Lines before = ne;
    FoldConstantCompares_adsp(ne);
    EXPECT_EQ(ne, before);
}

// The load itself stays in all rows; what changes is the line that uses it. Doubling 05 gives 0a,
// and doubling -05 gives -10, written as the 32-bit pattern 0fffffff6 with a leading zero. Sums
// and differences have a short form just for a step of one, so adding 02 stays as it is. A shift
// count of 04 fits into the instruction, 0100 (256) does not.
TEST(ConstantOperands, ImmediateForms) {
    RunCases(
        {{"double",
          {"NOP;", "R2=05;", "R1=R2+R2;", "R9=R1+R2;"},
          {"NOP;", "R2=05;", "R1 = 0a;", "R9=R1+R2;"}},
         {"double negative",
          {"NOP;", "R2=-05;", "R1=R2+R2;", "R9=R1+R2;"},
          {"NOP;", "R2=-05;", "R1 = 0fffffff6;", "R9=R1+R2;"}},
         {"increment", {"NOP;", "R3=01;", "R1=R2+R3;", "R9=R1;"}, {"NOP;", "R3=01;", "R1=R2 + 1;", "R9=R1;"}},
         {"add minus one",
          {"NOP;", "R3=-01;", "R1=R2+R3;", "R9=R1;"},
          {"NOP;", "R3=-01;", "R1=R2 - 1;", "R9=R1;"}},
         {"add two", {"NOP;", "R3=02;", "R1=R2+R3;", "R9=R1;"}, {"NOP;", "R3=02;", "R1=R2+R3;", "R9=R1;"}},
         {"decrement", {"NOP;", "R3=01;", "R1=R2-R3;", "R9=R1;"}, {"NOP;", "R3=01;", "R1=R2 - 1;", "R9=R1;"}},
         {"shift",
          {"NOP;", "R3=04;", "R1 = LSHIFT R2 BY R3;", "R9=R1;"},
          {"NOP;", "R3=04;", "R1 = LSHIFT R2 BY 04;", "R9=R1;"}},
         {"shift count too wide",
          {"NOP;", "R3=0100;", "R1 = LSHIFT R2 BY R3;", "R9=R1;"},
          {"NOP;", "R3=0100;", "R1 = LSHIFT R2 BY R3;", "R9=R1;"}}},
        FoldConstantOperands_adsp);
}

// A delayed branch still runs the two instructions behind it before control moves. Putting the
// call ahead of R5=R6 and R7=R8 and marking it (DB) therefore keeps the order of the work: both
// moves still run before the called routine starts.
TEST(DelayedCalls, CallMovesOverTwoPlainInstructions) {
    // A variable definition is no instruction: it is not counted as a slot and ends up behind
    // them. With a label before the call, a jump to that label would no longer meet the same
    // instructions, so nothing moves. In the row with the delayed jump, the call would land right
    // behind R3=R4, which is the second delay slot of that jump.
    RunCases(
        {{"plain",
          {"R1=R2;", "R3=R4;", "R5=R6;", "R7=R8;", "CALL (PC, @CALL@LIB@SQUARE1);", "RTS;"},
          {"R1=R2;", "R3=R4;", "CALL (PC, @CALL@LIB@SQUARE1)(DB);", "R5=R6;", "R7=R8;", "RTS;"}},
         {"definition between",
          {"R1=R2;", "R3=R4;", "R5=R6;", "R7=R8;", "@ILN@LD@@TEMPINT1;", "CALL (PC, @CALL@LIB@SQUARE1);"},
          {"R1=R2;", "R3=R4;", "CALL (PC, @CALL@LIB@SQUARE1)(DB);", "R5=R6;", "R7=R8;",
           "@ILN@LD@@TEMPINT1;"}},
         {"label before",
          {"R1=R2;", "R3=R4;", "R5=R6;", "MASPRUNGINTERN4: ;", "CALL (PC, @CALL@LIB@SQUARE1);"},
          {"R1=R2;", "R3=R4;", "R5=R6;", "MASPRUNGINTERN4: ;", "CALL (PC, @CALL@LIB@SQUARE1);"}},
         {"delayed jump before",
          {"JUMP (PC, MAX) (DB);", "R3=R4;", "R5=R6;", "R7=R8;", "CALL (PC, @CALL@LIB@SQ);"},
          {"JUMP (PC, MAX) (DB);", "R3=R4;", "R5=R6;", "R7=R8;", "CALL (PC, @CALL@LIB@SQ);"}},
         // A return or a loop start may not run in a delay slot.
         {"return before",
          {"R1=R2;", "R3=R4;", "R5=R6;", "RTS (DB);", "CALL (PC, @CALL@LIB@SQ);"},
          {"R1=R2;", "R3=R4;", "R5=R6;", "RTS (DB);", "CALL (PC, @CALL@LIB@SQ);"}},
         {"loop before",
          {"R1=R2;", "R3=R4;", "LCNTR = 05, DO MA_E UNTIL LCE;", "R5=R6;", "CALL (PC, @CALL@LIB@SQ);"},
          {"R1=R2;", "R3=R4;", "LCNTR = 05, DO MA_E UNTIL LCE;", "R5=R6;", "CALL (PC, @CALL@LIB@SQ);"}},
         {"run-time routine",
          {"R1=R2;", "R3=R4;", "R5=R6;", "R7=R8;", "JUMP @CALL_ADDRESS@12;"},
          {"R1=R2;", "R3=R4;", "R5=R6;", "R7=R8;", "JUMP @CALL_ADDRESS@12;"}},
         {"delayed already",
          {"R1=R2;", "R3=R4;", "R5=R6;", "R7=R8;", "CALL (PC, @CALL@LIB@SQ) ( DB );"},
          {"R1=R2;", "R3=R4;", "R5=R6;", "R7=R8;", "CALL (PC, @CALL@LIB@SQ) ( DB );"}}},
        DelayLibraryCalls_adsp);
}

// The answer is yes or no, not a count. The marker is @CALL@LIB or @CALL@LIBPROC with another @
// directly behind it, so LIBRARY and an unclosed LIBPROC do not match. The third row puts the near
// miss @CALL@LIBX first: the search has to go on behind it to find the real marker.
TEST(DelayedCalls, SectionsThatCallTheLibrary) {
    const struct {
        const char* line;
        int calls;
    } cases[] = {
        {"CALL (PC, @CALL@LIB@SQUARE1);", 1},
        {"CALL (PC, @CALL@LIBPROC@MEAN);", 1},
        {"R1 = @ILN@LD@X; CALL (PC, @CALL@LIBX) @CALL@LIB@SQ;", 1},
        {"@CALL@LIB@SQ;", 0}, // at the first character
        {"X@CALL@LIB@", 1},
        {"CALL (PC, @CALL@LIBRARY);", 0},
        {"CALL (PC, @CALL@LIBPROC);", 0},
        {"CALL (PC, CALL@LIB@SQ);", 0},
        {"CALL (PC, @CALL@LIB", 0},
        {"R1 = R2;", 0},
    };
    for (const auto& c : cases) {
        const OptSection_adsp section = {"NOP;", c.line, "RTS;"};
        EXPECT_EQ(SectionCallsLibrary_adsp(section), c.calls) << c.line;
    }
    // A section without lines calls nothing, and the pass must cope with it.
    EXPECT_EQ(SectionCallsLibrary_adsp({}), 0);
}

// The pass takes no arguments and works on the global INIT, EVENT and FINISH lines, so a test
// fills all three first and resets g_OptState_adsp at the end. TEMP is stored twice and read
// nowhere: both stores and its definition go. KEEP has a read and stays. The second call returns 0
// because nothing is left to delete.
TEST(UnusedVariables, WriteOnlyLocalsGo) {
    g_OptInitLines = {"@ILN@LD@T;", "@ILN@LD@TEMP;", "@ILN@LD@KEEP;", "INITEND", "R1=0;"};
    g_OptEventLines = {"@EVENTPOINTER;", "R2=01;", "DM(@ILN@LD@TEMP,I0)=R2;", "DM(@ILN@LD@TEMP,I0)=R2;",
                       "DM(@ILN@LD@KEEP,I0)=R2;", "R3=DM(@ILN@LD@KEEP,I0);",
                       // The store into the longer name keeps @ILN@LD@T as well.
                       "R4=R1+R2, DM(@ILN@LD@T,I0)=R2;"};
    g_OptFinishLines = {"@FINISHPOINTER;"};
    EXPECT_EQ(RemoveUnusedVariables_adsp(), 1);
    EXPECT_EQ(g_OptInitLines, (Lines{"@ILN@LD@T;", "@ILN@LD@KEEP;", "INITEND", "R1=0;"}));
    EXPECT_EQ(g_OptEventLines, (Lines{"@EVENTPOINTER;", "R2=01;", "DM(@ILN@LD@KEEP,I0)=R2;",
                                      "R3=DM(@ILN@LD@KEEP,I0);", "R4=R1+R2, DM(@ILN@LD@T,I0)=R2;"}));
    EXPECT_EQ(RemoveUnusedVariables_adsp(), 0);
    g_OptState_adsp = OptState_adsp{};
}

TEST(UnusedVariables, OneCallTakesWhatAGoneVariableFrees) {
    // @ILN@LD@T is kept while the longer @ILN@LD@TEMP is stored; once that
    // goes, T goes in the same call: the optimiser calls the pass once.
    g_OptInitLines = {"@ILN@LD@T;", "@ILN@LD@TEMP;", "INITEND", "R1=0;"};
    g_OptEventLines = {"@EVENTPOINTER;", "R2=01;", "DM(@ILN@LD@TEMP,I0)=R2;", "DM(@ILN@LD@T,I0)=R2;"};
    g_OptFinishLines = {"@FINISHPOINTER;"};
    // In the test before, T stays even after TEMP has gone; there its store shares a line with
    // R4=R1+R2. Here the store has a line of its own and can be deleted whole.
    EXPECT_EQ(RemoveUnusedVariables_adsp(), 1);
    EXPECT_EQ(g_OptInitLines, (Lines{"INITEND", "R1=0;"}));
    EXPECT_EQ(g_OptEventLines, (Lines{"@EVENTPOINTER;", "R2=01;"}));
    EXPECT_EQ(RemoveUnusedVariables_adsp(), 0);
    g_OptState_adsp = OptState_adsp{};
}

TEST(UnusedVariables, ManyVariablesGoTheSameWay) {
    // Forty more write-only locals: the pass looks the names up in an index.
    Lines init = {"@ILN@LD@T;", "@ILN@LD@TEMP;", "@ILN@LD@KEEP;"};
    Lines event = {"@EVENTPOINTER;",          "R2=01;",
                   "DM(@ILN@LD@TEMP,I0)=R2;", "DM(@ILN@LD@KEEP,I0)=R2;",
                   "R3=DM(@ILN@LD@KEEP,I0);", "R4=R1+R2, DM(@ILN@LD@T,I0)=R2;"};
    // Gives P0 to P39 one definition and one store each. Many of the names are prefixes of others:
    // P1 of P10 to P19, P2 of P20 to P29, P3 of P30 to P39.
    for (int k = 0; k < 40; ++k) {
        init.push_back("@ILN@LD@P" + std::to_string(k) + ";");
        event.push_back("DM(@ILN@LD@P" + std::to_string(k) + ",I0)=R2;");
    }
    // Read: P7 stays, and so does P1, a prefix of P10 to P19 that stay too.
    event.push_back("R5=DM(@ILN@LD@P7,I0);");
    // P1X has no definition. Its read matters because the name begins with P1, and a use of a
    // longer name keeps the shorter one.
    event.push_back("R6=DM(@ILN@LD@P1X,I0);");
    for (int k = 10; k < 20; ++k)
        event.push_back("R7=DM(@ILN@LD@P" + std::to_string(k) + ",I0);");
    init.push_back("INITEND");
    init.push_back("R1=0;");
    g_OptInitLines = init;
    g_OptEventLines = event;
    g_OptFinishLines = {"@FINISHPOINTER;"};
    // P2 and P3 can go only after the longer names that begin with them have gone, so the calls
    // repeat until one changes nothing.
    while (RemoveUnusedVariables_adsp()) {
    }
    // Collects the P definitions that are left, in section order. That order is why P1 and P7 come
    // before P10 to P19 in the expected list.
    Lines kept;
    for (const std::string& line : g_OptInitLines)
        if (line.compare(0, 9, "@ILN@LD@P") == 0) kept.push_back(line);
    Lines expected = {"@ILN@LD@P1;", "@ILN@LD@P7;"};
    for (int k = 10; k < 20; ++k)
        expected.push_back("@ILN@LD@P" + std::to_string(k) + ";");
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(std::count(g_OptInitLines.begin(), g_OptInitLines.end(), "@ILN@LD@TEMP;"), 0);
    EXPECT_EQ(std::count(g_OptInitLines.begin(), g_OptInitLines.end(), "@ILN@LD@T;"), 1);
    // The 6 lines at the start lose the TEMP store, which leaves 5. Then come the stores of the 12
    // kept names P1, P7 and P10 to P19, and the 12 reads: P7, P1X and the ten from the loop.
    EXPECT_EQ(g_OptEventLines.size(), 5u + 12u + 12u); // TEMP and 28 P stores went
    g_OptState_adsp = OptState_adsp{};
}

// A search for R4 also finds F4, because both name one register. A constant load is a hexadecimal
// number in an R register, with an optional minus: -0A gives -10. A memory read is no constant,
// and a number loaded under an F name is refused.
TEST(RenamingTests, TokensLoadsAndRenames) {
    EXPECT_EQ(IsRegisterToken_adsp("R1 = R12 + R1;", "R1"), 1);
    EXPECT_EQ(IsRegisterToken_adsp("R1 = R12 + R1;", "R2"), 0);
    EXPECT_EQ(IsRegisterToken_adsp("DM(I0,M1) = F4;", "R4"), 1);
    int32_t v = 0;
    EXPECT_EQ(ParseConstantLoad_adsp("R2 = -0A;", v), 1);
    EXPECT_EQ(v, -10);
    EXPECT_EQ(ParseConstantLoad_adsp("R2 = DM(I4,M4);", v), 0);
    EXPECT_EQ(ParseConstantLoad_adsp("F2 = 01;", v), 0);
    EXPECT_EQ(RenameRegister_adsp("R12 = R1 + R1;", "R1", "R11"), "R12 = R11 + R11;");
    // The new register takes over the letter of the place it is put in: R1 to R9 turns F1 into F9,
    // so a float operation stays one.
    EXPECT_EQ(RenameRegister_adsp("F1 = F1 * F3;", "R1", "R9"), "F9 = F9 * F3;");
    int changed = 0;
    // The stored R1 in the second part of the line is a source too and is renamed with the first.
    // The changed argument is a flag, not a count: two replacements set it to 1.
    EXPECT_EQ(RenameSourceRegisters_adsp("R3 = R1 + R2, DM(I0,M1) = R1;", "R1", "R10", changed),
              "R3 = R10 + R2, DM(I0,M1) = R10;");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(RenameSourceRegisters_adsp("R1 = R1 + R12;", "R1", "R10", changed), "R1 = R10 + R12;");
    // The list holds R names, and a write under the F name must still be recognised. The list is
    // global, so it is cleared again, or R5 would count as a register variable in the tests that
    // follow.
    g_RegisterVariableRegisters_adsp = {"R5"};
    EXPECT_EQ(AssignsRegisterVariable_adsp("F5 = F2 + F3;"), 1);
    g_RegisterVariableRegisters_adsp.clear();
}

// Only whole register names are renamed: not the F2 of the number 0FFF2,
// nor the end of a symbol or of another register's name.
TEST(RenamingTests, OnlyWholeNamesAreRenamed) {
    const struct {
        const char *text, *from, *to, *renamed;
    } rows[] = {
        {"0FFF2;", "R2", "R11", "0FFF2;"},
        {"R3 = R2 + 0FFF2;", "R2", "R11", "R3 = R11 + 0FFF2;"},
        {"R3 = 0AF2 + F2;", "R2", "R11", "R3 = 0AF2 + F11;"},
        {"DM(@ILN@LD@BUF2,I0) = R2;", "R2", "R9", "DM(@ILN@LD@BUF2,I0) = R9;"},
        {"R4 = MR2F;", "R2", "R9", "R4 = MR2F;"},
        {"R2=0FFF2;", "R2", "R11", "R11=0FFF2;"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RenameRegister_adsp(row.text, row.from, row.to), row.renamed) << row.text;
        // The sources of a line alone: its destination keeps its name.
        int changed = 0;
        // With "R7=" in front, the whole text of the row is the source side, so renaming the
        // sources must give the same result as renaming everything. For rows without a whole R2 or
        // F2, such as 0FFF2 and MR2F, the line stays equal and the flag must stay 0.
        const std::string line = std::string("R7=") + row.text;
        const std::string sources = RenameSourceRegisters_adsp(line, row.from, row.to, changed);
        EXPECT_EQ(sources, "R7=" + RenameRegister_adsp(row.text, row.from, row.to)) << row.text;
        EXPECT_EQ(changed, sources != line) << row.text;
    }
}

// An EVENT section with seven loads of 0A into R1, each read once.
Lines ConstantEvent(int loads, const std::string& extra = {}) {
    // Nine fixed lines come first, so the first load has index 9. The section ends with the clear
    // of R1 and the RTI; tests that insert at end() - 2 therefore put their lines behind the last
    // load and store but ahead of the clear.
    Lines s = {"@EVENTPOINTER;", "I4=0;", "M4=1;", "I5=0;", "I6=0;", "M6=1;", "I7=0;", "M7=1;", "R9=0;"};
    for (int n = 0; n < loads; ++n) {
        s.push_back("R1 = 0A;");
        s.push_back("DM(I4,M4) = R1;");
    }
    if (!extra.empty()) s.push_back(extra);
    s.push_back("R1 = 0;");
    s.push_back("RTI;");
    return s;
}

// Five loads of one value are too few to spend a register on, and the section stays as it was.
// With seven, one load of R11 goes in at index 6, all the loads of R1 go, and the stores read R11
// instead.
TEST(ConstantRegisters, BestValueGetsAFreeRegister) {
    Lines five = ConstantEvent(5);
    Lines before = five;
    AssignConstantRegisters_adsp(five, 21062);
    EXPECT_EQ(five, before);

    Lines seven = ConstantEvent(7);
    AssignConstantRegisters_adsp(seven, 21062);
    EXPECT_EQ(seven[6], "R11 = 0a ;");
    int loads = 0, stores = 0;
    for (size_t k = 9; k < seven.size(); ++k) {
        loads += seven[k] == "R1 = 0A;";
        stores += seven[k] == "DM(I4,M4) = R11;";
    }
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(stores, 7);

    // R11 named at the start of a line is in use as well.
    Lines used = ConstantEvent(7, "R11 = R9;");
    // With R11 taken, the pass goes on to the next lower register, R10.
    AssignConstantRegisters_adsp(used, 21062);
    EXPECT_EQ(used[6], "R10 = 0a ;");
}

TEST(ConstantRegisters, CountdownLoopsAndBranchesKeepTheirLoads) {
    // SLEEP's countdown writes its clear as "Rb = 0 ;".
    Lines loop = ConstantEvent(7);
    // The countdown loads the same 0A but then changes R1 in each round. If R1 were replaced by
    // the shared register, the first countdown would use up the constant and the stores would
    // write a wrong value. Both the load and the subtraction have to survive.
    const Lines countdown = {"R1 = 0A;", "R3 = 0 ;", "MASPRUNGINTERN7: ;", "R1 = R1 - 1;",
                             "IF NE JUMP (PC, MASPRUNGINTERN7);"};
    loop.insert(loop.end() - 2, countdown.begin(), countdown.end());
    AssignConstantRegisters_adsp(loop, 21062);
    EXPECT_NE(std::find(loop.begin(), loop.end(), "R1 = 0A;"), loop.end());
    EXPECT_NE(std::find(loop.begin(), loop.end(), "R1 = R1 - 1;"), loop.end());

    // The value is read behind a label: the load stays.
    Lines branch = ConstantEvent(7);
    branch.insert(branch.end() - 2, {"R1 = 0A;", "MA_X: ;", "DM(I4,M4) = R1;"});
    AssignConstantRegisters_adsp(branch, 21062);
    auto label = std::find(branch.begin(), branch.end(), "MA_X: ;");
    ASSERT_NE(label, branch.end());
    EXPECT_EQ(*(label - 1), "R1 = 0A;");
    EXPECT_EQ(*(label + 1), "DM(I4,M4) = R1;");
}

TEST(ConstantRegisters, ReloadAfterRuntimeCalls) {
    // The routine number decides whether the constant has to be loaded again. Behind routine 12
    // the load of R11 is repeated, because the register cannot be relied on after it; behind
    // routine 2 no load is added.
    Lines s = ConstantEvent(7, "JUMP @CALL_ADDRESS@12;");
    s.insert(s.end() - 2, "JUMP @CALL_ADDRESS@2;");
    AssignConstantRegisters_adsp(s, 21062);
    auto call12 = std::find(s.begin(), s.end(), "JUMP @CALL_ADDRESS@12;");
    auto call2 = std::find(s.begin(), s.end(), "JUMP @CALL_ADDRESS@2;");
    ASSERT_NE(call12, s.end());
    EXPECT_EQ(*(call12 + 1), "R11 = 0a ;");
    EXPECT_NE(*(call2 + 1), "R11 = 0a ;");
}

} // namespace

namespace {

// Seven loads of 0A against six of 014: the value loaded more often gets the first register, R11,
// and the other one R10. The load of R10 stands ahead of the load of R11, at index 6 and 7. Six
// loads are enough here, while five were not.
TEST(ConstantRegisters, TwoValuesTwoRegisters) {
    Lines s = {"@EVENTPOINTER;", "I4=0;", "M4=1;", "I5=0;", "I6=0;", "M6=1;", "I7=0;", "M7=1;", "R9=0;"};
    for (int n = 0; n < 7; ++n) {
        s.push_back("R1 = 0A;");
        s.push_back("DM(I4,M4) = R1;");
        // Leaves out the last round, so the two counts differ and the choice of registers does not
        // hang on a tie.
        if (n < 6) {
            s.push_back("R2 = 014;");
            s.push_back("DM(I5,M4) = R2;");
        }
    }
    s.push_back("R1 = 0;");
    s.push_back("R2 = 0;");
    s.push_back("RTI;");
    AssignConstantRegisters_adsp(s, 21062);
    EXPECT_EQ(s[6], "R10 = 014 ;");
    EXPECT_EQ(s[7], "R11 = 0a ;");
    EXPECT_EQ(std::count(s.begin(), s.end(), "DM(I4,M4) = R11;"), 7);
    EXPECT_EQ(std::count(s.begin(), s.end(), "DM(I5,M4) = R10;"), 6);

    // The last line counts as well.
    Lines last = ConstantEvent(7);
    last.back() = "R11 = R9;";
    AssignConstantRegisters_adsp(last, 21062);
    EXPECT_EQ(last[6], "R10 = 0a ;");

    // Every candidate in use (F forms included): nothing changes.
    Lines full = ConstantEvent(7);
    // Names F2 to F11, which are the registers R2 to R11 under their float names. If the pass
    // looked for R names alone, it would take R11 as free and overwrite a value in use.
    for (int n = 2; n <= 11; ++n)
        full.insert(full.end() - 2, "F" + std::to_string(n) + " = F0;");
    const Lines before = full;
    AssignConstantRegisters_adsp(full, 21062);
    EXPECT_EQ(full, before);

    // A register variable keeps its load.
    g_RegisterVariableRegisters_adsp = {"R1"};
    Lines variable = ConstantEvent(7);
    AssignConstantRegisters_adsp(variable, 21062);
    EXPECT_EQ(std::count(variable.begin(), variable.end(), "R1 = 0A;"), 7);
    g_RegisterVariableRegisters_adsp.clear();
}

// Each of the first three labels leads to a jump to the next, so the IF has to follow MA1, MA2 and
// MA3 to reach MA4. Stopping after one step would leave it at MA2. Once nothing jumps to the three
// labels, they are deleted.
TEST(JumpThreading, ThreeLabelChainEndsAtTheLastTarget) {
    Lines s = {"IF EQ JUMP (PC, MA1);",
               "R1=R2;",
               "MA1:;",
               "JUMP (PC, MA2);",
               "MA2:;",
               "JUMP (PC, MA3);",
               "MA3:;",
               "JUMP (PC, MA4);",
               "R5=R6;",
               "MA4:;",
               "RTS;"};
    ThreadJumps_adsp(s);
    EXPECT_EQ(s[0], "IF EQ JUMP (PC, MA4);");
    for (const char* gone : {"MA1:;", "MA2:;", "MA3:;"})
        EXPECT_EQ(std::find(s.begin(), s.end(), gone), s.end()) << gone;
}

// None of these variables is read in the sections, yet just one goes. The names with @IGN and @LA
// stay although they are only stored, and LATE stays because its definition stands below INITEND.
// GONE is a plain local defined above that line, so its definition and its one store are removed,
// and EVENT shrinks from five lines to four.
TEST(UnusedVariables, GlobalsArraysAndLateDefinitionsStay) {
    g_OptInitLines = {"@IGN@LD@X;", "@ILN@LA@ARR[4];", "@ILN@LD@GONE;", "INITEND", "@ILN@LD@LATE;", "R1=0;"};
    g_OptEventLines = {"@EVENTPOINTER;", "DM(@IGN@LD@X)=R2;", "DM(@ILN@LA@ARR[4],I0)=R2;",
                       "DM(@ILN@LD@LATE,I0)=R2;", "DM(@ILN@LD@GONE,I0)=R2;"};
    EXPECT_EQ(RemoveUnusedVariables_adsp(), 1);
    EXPECT_EQ(g_OptInitLines, (Lines{"@IGN@LD@X;", "@ILN@LA@ARR[4];", "INITEND", "@ILN@LD@LATE;", "R1=0;"}));
    EXPECT_EQ(g_OptEventLines.size(), 4u);
    g_OptState_adsp = OptState_adsp{};
}

TEST(ConstantCompares, SignedValuesAndOneRegister) {
    // -05 < 03 signed: the branch is taken.
    Lines lt = IfLayout("03");
    // Taken as an unsigned 32-bit number, -05 would be 0fffffffb, far above 03, and the fold would
    // keep the wrong branch.
    lt[1] = "R1 = -05;";
    lt[4] = "IF LT JUMP (PC, MASPRUNGINTERN3);";
    FoldConstantCompares_adsp(lt);
    EXPECT_NE(std::find(lt.begin(), lt.end(), "R8 = 02;"), lt.end());
    EXPECT_EQ(std::find(lt.begin(), lt.end(), "R7 = 01;"), lt.end());

    // COMP(R1,R1): one load, deleted once.
    Lines same = IfLayout("05");
    // R1 equals itself, so the branch is taken. The load of R2 is no operand of this compare and
    // must stay: it moves up to index 1, and the THEN block follows at index 2. Deleting one line
    // per operand would take it away by mistake.
    same[3] = "COMP(R1,R1);";
    FoldConstantCompares_adsp(same);
    EXPECT_EQ(same[1], "R2 = 05;");
    EXPECT_EQ(same[2], "@ILN@LD@@TEMPINT1;");

    // A label inside the out-of-line block: the untaken fold leaves it.
    Lines labelled = IfLayout("06");
    // Index 12 is just ahead of R8 = 02, inside the THEN block. Some other jump may lead to such a
    // label, so the block cannot be deleted although the branch is not taken.
    labelled.insert(labelled.begin() + 12, "MASPRUNGINTERN9: ;");
    const Lines before = labelled;
    FoldConstantCompares_adsp(labelled);
    EXPECT_EQ(labelled, before);

    // A float compare is left alone.
    Lines floats = IfLayout("05");
    floats[3] = "COMP(F1,F2);";
    const Lines floatBefore = floats;
    FoldConstantCompares_adsp(floats);
    EXPECT_EQ(floats, floatBefore);
}

// F1 and R1 are the same register, but the pass asks for the same name in the store and the
// reload, so this line stays. In the second section, deleting the reload would lose the sum
// R3=R4+R5 that shares its line.
TEST(Moves, ReloadIntoTheOtherNameStays) {
    Lines s = {"DM(@X,I0)=R1;", "F1=DM(@X,I0);", "R2=R1;"};
    const Lines before = s;
    RemoveStoreReload_adsp(s);
    EXPECT_EQ(s, before);
    // A reload with a second part keeps its line.
    Lines parallel = {"DM(@X,I0)=R1;", "R1=DM(@X,I0), R3=R4+R5;", "R2=R1;"};
    const Lines parallelBefore = parallel;
    RemoveStoreReload_adsp(parallel);
    EXPECT_EQ(parallel, parallelBefore);
}

} // namespace

namespace {

TEST(JumpThreading, LabelReferencedFromAnotherSectionStays) {
    g_OptFinishLines = {"@FINISHPOINTER;", "JUMP (PC, MA_P);"};
    g_OptEventLines = {
        "@EVENTPOINTER;", "IF EQ JUMP (PC, MA_P);", "MA_P:;", "JUMP (PC, MA_Q);", "MA_Q:;", "RTS;"};
    // The pass is handed the EVENT section alone, but labels are shared between the sections. The
    // jump in EVENT is led on to MA_Q, and that was the last use of MA_P there. The jump in FINISH
    // still needs the label, so it has to stay.
    ThreadJumps_adsp(g_OptEventLines);
    EXPECT_EQ(g_OptEventLines, (Lines{"@EVENTPOINTER;", "IF EQ JUMP (PC, MA_Q);", "MA_P:;",
                                      "JUMP (PC, MA_Q);", "MA_Q:;", "RTS;"}));
    g_OptState_adsp = OptState_adsp{};
}

} // namespace

namespace {

// The gap the deleting passes walk with: deletions behind, at and ahead of
// the last one, and writes through it, leave the lines in order.
TEST(GapLines, DeletesAnywhereAndKeepsTheOrder) {
    Lines section = {"A", "B", "C", "D", "E", "F", "G"};
    {
        // Indexes count the lines as they stand after the deletions so far. After C goes, D has
        // index 2; then F at 4 and A at 0 go, which leaves B, D, E, G. Index 1 is now D, which
        // becomes d, and G at 3 is deleted last. The inner block matters: the section is compared
        // after the object has been destroyed and the gap is closed.
        opt::GapLines lines(section);
        lines.erase(2); // C
        EXPECT_EQ(lines[2], "D");
        lines.erase(4); // F, ahead of the gap
        lines.erase(0); // A, behind it
        lines[1] = "d";
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[3], "G");
        lines.erase(3); // the last line
    }
    EXPECT_EQ(section, (Lines{"B", "d", "E"}));
    // An object that deletes nothing must also leave the section complete when it is destroyed.
    Lines untouched = {"X", "Y"};
    { opt::GapLines lines(untouched); }
    EXPECT_EQ(untouched, (Lines{"X", "Y"}));
}

// A thousand moves that land at one place use up the order keys there many
// times over: "is it behind" must still follow the list.
TEST(LineList, MovesToOnePlaceKeepTheOrder) {
    Lines section;
    for (int k = 0; k < 2000; ++k)
        section.push_back("L" + std::to_string(k));
    opt::LineList list(section);
    for (int k = 1999; k >= 1000; --k)
        list.MoveBehind(k, k, 0);
    Lines expected = {"L0"};
    for (int k = 1000; k < 2000; ++k)
        expected.push_back("L" + std::to_string(k));
    for (int k = 1; k < 1000; ++k)
        expected.push_back("L" + std::to_string(k));
    // Follows the list from the head, where a negative number marks the end, and asks for each
    // neighbouring pair whether the order test agrees with the links.
    for (int k = list.Head(); list.Next(k) >= 0; k = list.Next(k))
        ASSERT_TRUE(list.Before(k, list.Next(k))) << list.Text(k);
    list.MoveTo(section);
    EXPECT_EQ(section, expected);
}

// Every move of a run of lines behind another line of a short section, at
// the head and at the end as well, gives the order a plain list move gives,
// and the list reads the same forward and back.
TEST(LineList, EveryMoveOfARunKeepsTheListWhole) {
    const int n = 6;
    Lines start;
    for (int k = 0; k < n; ++k)
        start.push_back("L" + std::to_string(k));
    for (int first = 0; first < n; ++first)
        for (int last = first; last < n; ++last)
            for (int after = 0; after < n; ++after) {
                // Skips targets inside the run, which would have no meaning, and the line just
                // before it, where the run already stands.
                if (after >= first - 1 && after <= last) continue;
                Lines expected = start;
                Lines run(expected.begin() + first, expected.begin() + last + 1);
                expected.erase(expected.begin() + first, expected.begin() + last + 1);
                // The target is looked up by its text, because taking the run out may have moved
                // it. For the run 1..2 behind 4, the expected order is L0, L3, L4, L1, L2, L5.
                const auto at = std::find(expected.begin(), expected.end(), start[after]);
                expected.insert(at + 1, run.begin(), run.end());
                Lines section = start;
                opt::LineList list(section);
                list.MoveBehind(first, last, after);
                Lines backward;
                // Goes to the last line by the forward links and then comes back by the Prev
                // links, so a move that repaired just one direction shows up. This has to happen
                // before MoveTo hands the lines back to the section.
                int tail = list.Head();
                while (list.Next(tail) >= 0)
                    tail = list.Next(tail);
                for (int k = tail; k >= 0; k = list.Prev(k))
                    backward.insert(backward.begin(), list.Text(k));
                list.MoveTo(section);
                const std::string what =
                    std::to_string(first) + ".." + std::to_string(last) + " behind " + std::to_string(after);
                EXPECT_EQ(section, expected) << what;
                EXPECT_EQ(backward, expected) << what;
            }
}

// The label numbers of a section: the same number for the same name however
// far the table has grown, none for a name never added (a prefix neither).
TEST(NameTable, NumbersStayAcrossGrowth) {
    Lines names;
    for (int k = 0; k < 5000; ++k)
        names.push_back("MASPRUNGINTERN" + std::to_string(k));
    // Numbers are given out from 0 in the order in which names are first seen. Adding a known name
    // again returns its old number and does not grow the table. The names looked up last were
    // never added: the common prefix, the number just past the end and the empty name.
    NameTable ids;
    for (int k = 0; k < 5000; ++k)
        ASSERT_EQ(ids.Intern(names[k]), static_cast<uint32_t>(k));
    EXPECT_EQ(ids.Intern(names[17]), 17u);
    EXPECT_EQ(ids.size(), 5000u);
    for (int k = 0; k < 5000; k += 7)
        ASSERT_EQ(ids.Find(names[k]), static_cast<uint32_t>(k));
    EXPECT_EQ(ids.Find("MASPRUNGINTERN"), NameTable::kNone);
    EXPECT_EQ(ids.Find("MASPRUNGINTERN5000"), NameTable::kNone);
    EXPECT_EQ(ids.Find(""), NameTable::kNone);

    // Lists per number: newest first, emptied by taking, absent numbers empty.
    opt::KeyLists lists;
    // Taking the list of key 3 gives 31 before 30 and empties it. The three calls of Each that
    // follow must therefore add nothing, also for a negative key and for one past the largest key
    // used, and the count stays at 2.
    lists.Add(3, 30);
    lists.Add(3, 31);
    lists.Add(0, 1);
    std::vector<int> seen;
    lists.Take(3, [&](int v) { seen.push_back(v); });
    EXPECT_EQ(seen, (std::vector<int>{31, 30}));
    lists.Each(3, [&](int v) { seen.push_back(v); });
    lists.Each(-1, [&](int v) { seen.push_back(v); });
    lists.Each(99, [&](int v) { seen.push_back(v); });
    EXPECT_EQ(seen.size(), 2u);
}

// Names of letters and a number take another road through the table than
// other names; both must give the first-seen numbers a map gives, whatever
// the mix: numbers far apart, leading zeros, ten digits, digits only.
TEST(NameTable, NumberedNamesNumberLikeAMap) {
    // The seed is fixed and the numbers are reduced with a plain remainder, so each run and each
    // standard library gives the same names and a failure can be repeated.
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* letters[] = {"MASPRUNGINTERN", "ILN@Temp", "MAL", "A1B", "X"};
    auto name = [&]() -> std::string {
        const std::string base = letters[pick(5)];
        // Three of the eight values fall to the default, the ordinary numbered names. The others
        // test the borders: numbers up to about 50 million, X05 as a name different from X5, and
        // an eleven-digit number such as 12345678900, which does not fit into 32 bits.
        switch (pick(8)) {
        case 0:
            return base + std::to_string(1000000 + pick(50) * 1000003); // far past the others
        case 1:
            return base + "0" + std::to_string(pick(30)); // a leading zero
        case 2:
            return base + "1234567890" + std::to_string(pick(3)); // more than nine digits
        case 3:
            return std::to_string(pick(40)); // digits only
        case 4:
            return base; // no number
        default:
            return base + std::to_string(pick(3000));
        }
    };
    NameTable table;
    std::unordered_map<std::string, uint32_t> expected;
    std::vector<std::string> seen;
    for (int k = 0; k < 40000; ++k) {
        const std::string n = name();
        // The size is taken before the insertion, so a new name gets the count of names so far,
        // which is the number the table has to give as well. For a known name emplace changes
        // nothing and returns the old entry.
        const auto [it, added] = expected.emplace(n, static_cast<uint32_t>(expected.size()));
        if (added) seen.push_back(n);
        ASSERT_EQ(table.Intern(n), it->second) << n;
        // A lookup must not add the name. If it did, the next new name would get a number one
        // higher than in the map, and the Intern check would fail.
        if (k % 5 == 0) {
            const std::string other = name(); // perhaps never interned
            const auto found = expected.find(other);
            ASSERT_EQ(table.Find(other), found == expected.end() ? NameTable::kNone : found->second) << other;
        }
    }
    EXPECT_EQ(table.size(), expected.size());
    for (size_t k = 0; k < seen.size(); ++k)
        ASSERT_EQ(table.Find(seen[k]), static_cast<uint32_t>(k)) << seen[k];
    // The random mix may have produced some of these names, such as MAL0 or 0, so those that were
    // really added are left out. The last one ends in the largest unsigned 32-bit number.
    for (const char* absent : {"MAL0", "MAL00", "ILN@Temp", "Y1", "", "0", "MASPRUNGINTERN4294967295"})
        if (!expected.count(absent)) {
            EXPECT_EQ(table.Find(absent), NameTable::kNone) << absent;
        }
}

} // namespace
namespace {

// The first IF cannot fold while the second IF's code still jumps to its THEN
// label; the second fold takes that jump away, and then the first folds too.
TEST(ConstantCompares, AFoldThatFreesALabelLetsAnEarlierIfFold) {
    // Both compares are equal, 05 with 05 and 06 with 06. MATHENA has two references: the first
    // IF, and the IF NE line in the inline code of the second. Folding the second IF replaces that
    // inline code with R9=03 and so removes the extra reference.
    Lines section = {"NOP;",
                     "R1=05;",
                     "R2=05;",
                     "COMP(R1,R2);",
                     "IF EQ JUMP (PC, MATHENA);",
                     "R7=01;",
                     "MARETA: ;",
                     "R10=R11+R12;",
                     "R13=R14;",
                     "R3=06;",
                     "R4=06;",
                     "COMP(R3,R4);",
                     "IF EQ JUMP (PC, MATHENB);",
                     "IF NE JUMP (PC, MATHENA);",
                     "MARETB: ;",
                     "R5=R6;",
                     "JUMP (PC, MAEND);",
                     "MATHENA: ;",
                     "R8=02;",
                     "JUMP (PC, MARETA);",
                     "R15=R1;",
                     "MATHENB: ;",
                     "R9=03;",
                     "JUMP (PC, MARETB);",
                     "MAEND: ;",
                     "RTS;"};
    // A single call has to do both folds, so the pass must return to an IF it has already passed
    // over. The four loads stay, because R1 is read by R15=R1 and the others are not overwritten
    // behind their compares.
    FoldConstantCompares_adsp(section);
    EXPECT_EQ(section,
              (Lines{"NOP;", "R1=05;", "R2=05;", "R8=02;", "R10=R11+R12;", "R13=R14;", "R3=06;", "R4=06;",
                     "R9=03;", "R5=R6;", "JUMP (PC, MAEND);", "R15=R1;", "MAEND: ;", "RTS;"}));
}

} // namespace
