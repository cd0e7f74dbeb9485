// The optimiser's guards at their edges, text in and text out: a constant
// register at the edge of the window and of the load count, a literal or a
// longer name ending in a register's, delayed branches and their
// slots, a jump to itself, a load whose register the next section may read.
#include "sharc/tests/opt/pass_cases.h"

#include "sharc/opt/opt_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using Lines = std::vector<std::string>;

// The jump threading on a thread of its own: a walk that never ends fails
// the test instead of stalling it.
void ThreadJumpsInTime(OptSection_adsp& s) {
    auto result = std::make_shared<std::promise<Lines>>();
    std::future<Lines> future = result->get_future();
    std::thread walk([result, section = s]() mutable {
        ThreadJumps_adsp(section);
        result->set_value(section);
    });
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        walk.detach();
        ADD_FAILURE() << "the jump threading does not end";
        return;
    }
    walk.join();
    s = future.get();
}

// An EVENT section with `loads` loads of 0A into R1, each read once; `at`
// (when given) replaces the line at that index.
Lines ConstantLoadsEvent(int loads, int at = -1, const std::string& line = {}) {
    Lines s = {"@EVENTPOINTER;", "I4=0;", "M4=1;", "I5=0;", "I6=0;", "M6=1;", "I7=0;", "M7=1;", "R9=0;"};
    if (at >= 0) s[static_cast<size_t>(at)] = line;
    for (int n = 0; n < loads; ++n) {
        s.push_back("R1 = 0A;");
        s.push_back("DM(I4,M4) = R1;");
    }
    s.push_back("R1 = 0;");
    s.push_back("RTI;");
    return s;
}

bool Assigned(const Lines& section) {
    return std::find(section.begin(), section.end(), "R11 = 0a ;") != section.end();
}

TEST(Guards, ConstantRegistersAtTheEdges) {
    // More than five loads make a constant register: six do, five do not.
    Lines six = ConstantLoadsEvent(6);
    AssignConstantRegisters_adsp(six, 21062);
    EXPECT_TRUE(Assigned(six));
    EXPECT_EQ(std::count(six.begin(), six.end(), "DM(I4,M4) = R11;"), 6);
    Lines five = ConstantLoadsEvent(5);
    AssignConstantRegisters_adsp(five, 21062);
    EXPECT_FALSE(Assigned(five));

    // The loads go in at index 6: a label or a branch up to that index
    // would run around them; one at index 7 stands behind them.
    for (const char* flow : {"MA_TOP: ;", "JUMP (PC, MA_TOP);"}) {
        Lines edge = ConstantLoadsEvent(7, 6, flow);
        const Lines before = edge;
        AssignConstantRegisters_adsp(edge, 21062);
        EXPECT_EQ(edge, before) << flow;
        Lines behind = ConstantLoadsEvent(7, 7, flow);
        AssignConstantRegisters_adsp(behind, 21062);
        EXPECT_TRUE(Assigned(behind)) << flow;
        EXPECT_EQ(behind[6], "R11 = 0a ;") << flow;
    }
}

// A register is a token only with a delimiter on both sides.
TEST(Guards, RegisterTokens) {
    const struct {
        const char *text, *reg;
        int token;
    } rows[] = {
        {"DM(I4,M4) = R12;", "R1", 0}, // a delimiter before, a digit behind
        {"R5 = 0FFF2;", "R2", 0},      // twin F2 inside a number, a delimiter behind
        {"R5 = 0AF2 + R3;", "R2", 0},  // the same with more behind
        {"R5 = XR2;", "R2", 0},        // a letter before, the end behind
        {"R5 = R2;", "R2", 1},         {"R5 = 0FFF2 + F2;", "R2", 1}, // the second occurrence is whole
        {"R2=R5;", "R2", 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsRegisterToken_adsp(row.text, row.reg), row.token) << row.text;
}

// A write is a definition of the register only where the register's whole
// name stands before the '=': the 21160's second-unit register SF3 is not F3,
// and a write behind a condition is left as it is.
TEST(Guards, DefinitionsAreWholeNames) {
    RunCases(
        {Kept("second-unit register", {"NOP;", "SF3 = F1;", "F3 = F4;", "DM(@IGN@LD@X) = R3;", "RTS;"}),
         Kept("conditional R write", {"NOP;", "IF EQ R3 = R1;", "R3 = R4;", "DM(@IGN@LD@X) = R3;", "RTS;"}),
         Kept("conditional F write",
              {"NOP;", "IF NOT TF F3 = F1;", "F3 = F4;", "DM(@IGN@LD@X) = R3;", "RTS;"}),
         // The whole name written and overwritten: the first write is dead.
         {"plain overwrite",
          {"NOP;", "R3 = R1;", "R3 = R4;", "DM(@IGN@LD@X) = R3;", "RTS;"},
          {"NOP;", "R3 = R4;", "DM(@IGN@LD@X) = R3;", "RTS;"}},
         {"plain F overwrite",
          {"NOP;", "F3 = F1;", "F3 = F4;", "DM(@IGN@LD@X) = R3;", "RTS;"},
          {"NOP;", "F3 = F4;", "DM(@IGN@LD@X) = R3;", "RTS;"}}},
        DeadStores);
    EXPECT_EQ(IsRemovableDefinition_adsp("SF3=F1;", "R3", 1, 21160), 0);
    EXPECT_EQ(IsRemovableDefinition_adsp("XR3=R1;", "R3", 1, 21160), 0);
    EXPECT_EQ(IsRemovableDefinition_adsp("F3=F1;", "R3", 1, 21160), 1);
    EXPECT_EQ(IsRemovableDefinition_adsp("R3=R1;", "R3", 1, 21160), 1);
}

// A constant compare in the layout of an IF (compare, IF line, inline code,
// return label, the main code on, then the out-of-line block), the loads
// behind `head`, `tail` the rest of the main code.
Lines ConstantIf(const Lines& head, const char* second, const Lines& tail) {
    Lines s = {"@EVENTPOINTER;"};
    s.insert(s.end(), head.begin(), head.end());
    s.insert(s.end(), {"R1 = 05;", std::string("R2 = ") + second + ";", "COMP(R1,R2);",
                       "IF EQ JUMP (PC, MASPRUNGINTERN3);", "R7 = 01;", "MASPRUNGINTERN4: ;", "R5 = R6;"});
    s.insert(s.end(), tail.begin(), tail.end());
    s.insert(s.end(), {"MASPRUNGINTERN3: ;", "R8 = 02;", "JUMP (PC, MASPRUNGINTERN4);"});
    return s;
}

size_t Count(const Lines& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

TEST(Guards, ConstantComparesKeepWhatMayStillRun) {
    const Lines overwrite = {"R1 = 0;", "R2 = 0;"};
    for (const char* second : {"05", "06"}) {
        const std::string load2 = std::string("R2 = ") + second + ";";
        // The loads go where the registers are written again before they are read ...
        Lines folded = ConstantIf({}, second, overwrite);
        FoldConstantCompares_adsp(folded);
        EXPECT_EQ(Count(folded, "COMP(R1,R2);"), 0u) << second;
        EXPECT_EQ(Count(folded, "R1 = 05;") + Count(folded, load2), 0u) << second;
        // ... but stay where the section ends first: the next one may read them.
        Lines open = ConstantIf({}, second, {});
        FoldConstantCompares_adsp(open);
        EXPECT_EQ(Count(open, "COMP(R1,R2);"), 0u) << second;
        EXPECT_EQ(Count(open, "R1 = 05;"), 1u) << second;
        EXPECT_EQ(Count(open, load2), 1u) << second;

        // A compare in the second delay slot of a delayed branch stays, taken
        // or not; out of the slot it folds.
        const char* condition = second[1] == '5' ? "EQ" : "LT";
        for (bool delayed : {true, false}) {
            const char* branch = delayed ? "IF GT JUMP (PC, MA_FAR) (DB);" : "IF GT JUMP (PC, MA_FAR);";
            Lines slot = {"@EVENTPOINTER;",
                          "R3 = R4;",
                          branch,
                          "R1 = 05;",
                          "COMP(R1,R1);",
                          std::string("IF ") + condition + " JUMP (PC, MASPRUNGINTERN3);",
                          "R7 = 01;",
                          "MASPRUNGINTERN4: ;",
                          "R5 = R6;",
                          "R1 = 0;",
                          "MASPRUNGINTERN3: ;",
                          "R8 = 02;",
                          "JUMP (PC, MASPRUNGINTERN4);"};
            FoldConstantCompares_adsp(slot);
            EXPECT_EQ(Count(slot, "COMP(R1,R1);"), delayed ? 1u : 0u) << second << branch;
        }
        // Loads in the slots: the compare behind them folds, the loads stay,
        // for the branch target may read them.
        Lines loads = ConstantIf({"IF LT JUMP (PC, MA_FAR) (DB);"}, second, overwrite);
        FoldConstantCompares_adsp(loads);
        EXPECT_EQ(Count(loads, "COMP(R1,R2);"), 0u) << second;
        EXPECT_EQ(Count(loads, "R1 = 05;"), 1u) << second;
        EXPECT_EQ(Count(loads, load2), 1u) << second;
    }
}

TEST(Guards, JumpThreadingAroundDelaySlotsAndLoops) {
    RunCases(
        {// The label jumps to itself: a jump to it stays a jump to it.
         Kept("jump to an endless loop",
              {"IF EQ JUMP (PC, MA_L);", "R1=R2;", "MA_L:;", "JUMP (PC, MA_L);", "R3=R4;"}),
         // The jump in the second delay slot of a delayed jump runs.
         Kept("jump in the second slot",
              {"JUMP (PC, MA_A) (DB);", "NOP;", "JUMP (PC, MA_B);", "JUMP (PC, MA_C);", "R1=R2;"}),
         // A label followed by a delayed jump is not threaded over its slots.
         Kept("delayed jump behind a label", {"IF EQ JUMP (PC, MA_P);", "R5=R6;", "MA_P:;",
                                              "JUMP (PC, MA_Q) (DB);", "R1=R2;", "R3=R4;", "MA_Q:;"}),
         // Behind a delayed jump, the next jump runs in its slot.
         Kept("jump behind a delayed jump",
              {"JUMP (PC, MA_A) (DB);", "JUMP (PC, MA_B);", "R1=R2;", "R3=R4;"}),
         // Outside the slots the jump behind a jump goes.
         {"jump behind a jump",
          {"JUMP (PC, MA_A);", "JUMP (PC, MA_B);", "R1=R2;"},
          {"JUMP (PC, MA_A);", "R1=R2;"}}},
        ThreadJumpsInTime);
}

TEST(Guards, StoreAndReloadInADelaySlot) {
    RunCases(
        {// The reload is the second slot: without it the next line would run there.
         Kept("reload in the second slot", {"NOP;", "JUMP (PC, MA_X) (DB);", "DM(@IGN@LD@V)=R1;",
                                            "R1=DM(@IGN@LD@V);", "R1=R1+R2;", "MA_X: ;", "RTS;"}),
         Kept("reload in the first slot", {"DM(@IGN@LD@V)=R1;", "JUMP (PC, MA_X) (DB);", "R1=DM(@IGN@LD@V);",
                                           "NOP;", "R1=R1+R2;", "MA_X: ;"}),
         {"outside the slots",
          {"NOP;", "JUMP (PC, MA_X) (DB);", "NOP;", "NOP;", "DM(@IGN@LD@V)=R1;", "R1=DM(@IGN@LD@V);",
           "MA_X: ;"},
          {"NOP;", "JUMP (PC, MA_X) (DB);", "NOP;", "NOP;", "DM(@IGN@LD@V)=R1;", "MA_X: ;"}}},
        RemoveStoreReload_adsp);
}

} // namespace
