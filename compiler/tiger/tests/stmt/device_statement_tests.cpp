// POKE, FIFO_CLEAR, the delays and the bus waits: their lines for given
// arguments, the range checks and the out-of-line blocks.
#include "tiger/tests/builtins/builtin_fixture.h"

#include "tiger/front/front_state.h"
#include "tiger/program.h"
#include "tiger/stmt/device_statements.h"

#include "compile_error.h"
#include "text_utils.h"

#include <vector>

namespace {

// Drives the registered statement prototypes with source lines and compares the exact assembly
// text, the error number or the warnings. Run takes each line through EvaluateArguments and then
// Generate, as a compile would. The outcome also depends on globals: priority, Debug Mode, memory
// class, the label counter, the block lists and the register cache. Tests that expect exact text
// reset these first, while the caching tests run statements back to back on purpose.
class TigerDeviceStatements : public TigerBuiltinFixture {
protected:
    // EvaluateArguments fills the records and Generate has to use them all up, which the empty
    // check proves. When either one throws, the leftover records are released here and the
    // exception goes on, so that ErrorOf can still read its number. The keyword must be
    // registered, because at() throws for an unknown one.
    std::string Run(const std::string& keyword, const std::string& line) {
        Ctocken_tiger& g = *g_StatementMap_tiger.at(keyword);
        ArgumentList_tiger args;
        try {
            std::string code = g.EvaluateArguments(line, args);
            code += g.Generate(line, args);
            EXPECT_TRUE(args.empty()) << line;
            return code;
        } catch (const CCompilerexception&) {
            ReleaseArgumentRecords_tiger(args);
            throw;
        }
    }
};

// Compares whole texts, so register choice, label numbers and spacing all count. A changed order
// of allocation in a statement shows up here even if the new code would do the same work.
TEST_F(TigerDeviceStatements, StatementsWriteTheirLines) {
    struct Case {
        std::string keyword, line;
        // The same statement can take another form by priority: CPU_SLEEP reads CCNT0 in the low
        // case and counts a register down in the high one. Debug adds the pointer checks of
        // FIFO_CLEAR.
        int high, debug;
        // Literals are folded into the text: BUS_SLEEP 255 stores 255 - 6 = 249 = 0f9, and
        // BUS_SLEEP 6, the smallest, stores 0. P2_SLEEP 14 at high priority works out (14 - 12) /
        // 2 = 1 at run time and leaves for the out-of-line block only from 0FD upwards.
        std::string expected;
    };
    // FIFO_CLEAR reads its pointer from 10022c plus the number, so 3 gives 10022f and 0AH gives
    // 100236. It adds 1 and rounds up to an even address: 7 becomes 8, and 8 becomes 10. The
    // register tested last is zeroed beforehand because its load is conditional; for a pointer
    // below the limit it stays 0 and the pair store is skipped.
    const std::vector<Case> cases = {
        {"POKE", "POKE 20000000H, X", 0, 0, "ld XR0\n[K31 + 020000000] = XR0;;\n"},
        {"POKE_FAST_BUS", "POKE_FAST_BUS 20000000H, X", 0, 0,
         "ld XR0\nIF FLAG3_IN, jump 0(NP);;\n[K31 + 020000000] = XR0;;\n"},
        {"POKE", "POKE X, 5", 0, 0, "ld XR0\nld J16\n[J31 + J16] = XR0;;\n"},
        {"POKE_FAST_BUS", "POKE_FAST_BUS 100H+1, F", 0, 0,
         "ld FXR1:0\nXR2 = FIX R1:0(T);;\nIF FLAG3_IN, jump 0(NP);;\n[K31 + 0101] = XR2;;\n"},
        {"NOPS", "NOPS 1", 0, 0, "nop;;\n"},
        {"NOPS", "NOPS 2", 0, 0, "nop;;\nnop;;\n"},
        {"NOPS", "NOPS 4", 0, 0, "XR0 = 0;;\nXR0 = R0 + R0;;\nnop;;\n"},
        {"NOPS", "NOPS 8", 0, 0, "J16 = 0;;\nJ16 = J16 + J16;;\nnop;;\nnop;;\n"},
        {"CPU_SLEEP", "CPU_SLEEP 9", 0, 0,
         "ld XR0\nJ16 = XR0;;\nJ17 = J16 + J16;;\nJ16 = J17 + J16;;\nJ17 = CCNT0;;\nJ16 = J16 - 13;;\n"
         "J17 = J17 + J16;;\nJ16 = CCNT0;;\nMASPRUNGINTERN0:\nJ16 = J16 - J17;;\n"
         "if JLT, jump MASPRUNGINTERN0(NP); J16 = CCNT0;;\nBTBINV;;\n"},
        {"CPU_SLEEP", "CPU_SLEEP X", 1, 0,
         "ld XR0\nJ16 = XR0;;\nJ17 = J16 + J16;;\nJ17 = J17 + J16;;\ncomp(J17,18);;\nif JLE;do, J17 = 19;;\n"
         "J17 = J17 - 18;;\nMASPRUNGINTERN0:\nif NJLE, jump MASPRUNGINTERN0; J17 = J17 - 1;;\nBTBINV;;\n"},
        {"SLEEPFAST", "SLEEPFAST X", 0, 0,
         "ld J16\nJ16 = J16 - 11;;\nMASPRUNGINTERN0:\nIF NJLE, jump MASPRUNGINTERN0;J16 = J16 - "
         "1;;\nBTBINV;;\n"},
        {"BUS_SLEEP", "BUS_SLEEP 6", 0, 0, "XR0 = 00;;\nQ[j31 + 1F000000] = XR3:0;;\n"},
        {"BUS_SLEEP", "BUS_SLEEP 255", 0, 0, "XR0 = 0f9;;\nQ[j31 + 1F000000] = XR3:0;;\n"},
        {"BUS_SLEEP", "BUS_SLEEP X", 0, 0,
         "ld XR0\nXR1 = 6;;\nXR4 = XR0 - XR1;;\nQ[j31 + 1F000000] = XR7:4;;\n"},
        {"P1_SLEEP", "P1_SLEEP 7", 1, 0,
         "XR0 = 00;;\nXR4 = 0FD;;\ncomp(XR0 , XR4);;\nIF NXALT, jump "
         "MASPRUNGINTERN0(NP);;\nMASPRUNGINTERN2:\n"
         "nop;;\nQ[j31 + 1F000000] = XR3:0;;\n"},
        {"P1_SLEEP", "P1_SLEEP 20", 0, 0,
         "XR0 = [j31 + 10000100];;\nJ17 = 014;;\nJ16 = J17 + J17;;\nJ16 = J16 + J17;;\nXR0 = PASS XR0;;\n"
         "J17 = CCNT0;J16 = J16 - 2C;;\nJ17 = J17 + J16;;\nJ16 = CCNT0;;\nMASPRUNGINTERN0:\nJ16 = J16 - "
         "J17;;\n"
         "if JLT, jump MASPRUNGINTERN0(NP); J16 = CCNT0;;\nBTBINV;;\n"},
        {"P2_SLEEP", "P2_SLEEP 14", 1, 0,
         "XR0 = 0e;;\nXR1 = 0C;;\nXR2 = 0FD;XR3 = R3 - R3;;\nXR0 = ( R0 - R1) / 2;;\nXcomp(R0 , R2);;\n"
         "IF NXALT, jump MASPRUNGINTERN0(NP);XR0 = MAX(R0 , R3);;\nMASPRUNGINTERN2:\n"
         "IF FLAG3_IN, jump 0(NP);;\n[j31 + 3200FFF0] = XR0;;\n"},
        {"P2_SLEEP", "P2_SLEEP X", 0, 0,
         "ld XR0\nMASPRUNGINTERN0:\nYR0 = [j31 + 10000A10];;\nYR0 = PASS YR0;;\nif NYAEQ, jump "
         "MASPRUNGINTERN0(NP);;\n"
         "J17 = XR0;;\nJ16 = J17 + J17;;\nJ16 = J16 + J17;;\nJ17 = CCNT0;;\nJ16 = J16 - 32;;\nJ17 = J17 + "
         "J16;;\n"
         "J16 = CCNT0;;\nMASPRUNGINTERN1:\nJ16 = J16 - J17;;\nif JLT, jump MASPRUNGINTERN1(NP); J16 = "
         "CCNT0;;\n"
         "BTBINV;;\n"},
        {"FIFO_CLEAR", "FIFO_CLEAR 3", 0, 0,
         "J16 = [j31 + 10022f ];;\nXR1:0 = R1:0 - R1:0;J17 = 0;;\nJ16 = J16 + 1;;\nj31 = J16 and 1;;\n"
         "IF NJEQ;do, J16 = J16 + 1;;\ncomp(J16,10);;\nif NJLT;do, J17 = [J16 + "
         "-1];;//@INTERN@LESEN@INTERNE_BANK\n"
         "comp(J17,0);;\nIF NJEQ;do,L[J16 + -4] = XR1:0;;\n"},
        {"FIFO_CLEAR", "FIFO_CLEAR 0AH", 0, 1,
         "J16 = [j31 + 100236 ];;\nXR1:0 = R1:0 - R1:0;J17 = 0;;\nJ16 = J16 + 1;;\nj31 = J16 and 1;;\n"
         "IF NJEQ;do, J16 = J16 + 1;;\ncomp( J16,j31);YR0 = 1E;;\n"
         "IF JEQ; do, [j31 + @IGN@2@PROZESS_FEHLER]  = YR0 ;;\nIF JEQ,JUMP MASPRUNGINTERN0 (NP);;\n"
         "K16 = [J16 + -1];;\ncomp( K16,0);;\nIF KEQ; do, [j31 + @IGN@2@PROZESS_FEHLER]  = YR0 ;;\n"
         "IF NKEQ; do,comp(J16,10);;\nif NJLT;do, J17 = [J16 + -1];;//@INTERN@LESEN@INTERNE_BANK\n"
         "comp(J17,0);;\nIF NJEQ;do,L[J16 + -4] = XR1:0;;\nMASPRUNGINTERN0:\n"},
        {"FIFO_CLEAR", "FIFO_CLEAR X", 0, 0,
         "ld J16\nJ17 = 10022c;;\nJ18 = [J17 + J16];;\nXR1:0 = R1:0 - R1:0;J19 = 0;;\nJ18 = J18 + 1;;\n"
         "j31 = J18 and 1;;\nIF NJEQ;do, J18 = J18 + 1;;\ncomp(J18,10);;\n"
         "if NJLT;do, J19 = [J18 + -1];;//@INTERN@LESEN@INTERNE_BANK\ncomp(J19,0);;\n"
         "IF NJEQ;do,L[J18 + -4] = XR1:0;;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The expected texts name fixed registers such as XR0 and J16, so no case may inherit a
        // used or remembered register from the one before.
        FreshAllocator();
        // Taken before the run and compared after it, one count for each pairing of the two flags,
        // so a register the statement fails to give back is caught in its own group.
        const int free[4] = {Regs().CountFreeRegisters(1, 1), Regs().CountFreeRegisters(1, 0),
                             Regs().CountFreeRegisters(0, 1), Regs().CountFreeRegisters(0, 0)};
        // Labels are numbered from this counter, and the expected texts start at MASPRUNGINTERN0.
        g_InternalLabelCounter = 0;
        g_HighPriorityProcess = c.high;
        g_DebugMode_tiger = c.debug;
        EXPECT_EQ(Run(c.keyword, c.line), c.expected);
        EXPECT_EQ(Regs().CountFreeRegisters(1, 1), free[0]);
        EXPECT_EQ(Regs().CountFreeRegisters(1, 0), free[1]);
        EXPECT_EQ(Regs().CountFreeRegisters(0, 1), free[2]);
        EXPECT_EQ(Regs().CountFreeRegisters(0, 0), free[3]);
    }
}

// Pins both sides of several limits: BUS_SLEEP takes 6 to 255 and refuses 5 and 256, CPU_SLEEP
// starts at 9, and P2_SLEEP at 14. NOPS refuses a variable as well, since its count decides how
// many lines are written.
TEST_F(TigerDeviceStatements, LiteralsOutOfRangeAreRefused) {
    struct Case {
        std::string keyword, line;
        int high, error;
    };
    // The upper limit 715827880 lies close to a third of 2^31, and the CPU_SLEEP code multiplies
    // its count by three in a 32-bit register. P2_SLEEP accepts 2000000000 at low priority.
    const std::vector<Case> cases = {
        {"NOPS", "NOPS 0", 0, 8},
        {"NOPS", "NOPS 9", 0, 8},
        {"NOPS", "NOPS X", 0, 8},
        {"CPU_SLEEP", "CPU_SLEEP 8", 0, 6},
        {"CPU_SLEEP", "CPU_SLEEP 715827880", 0, 6},
        {"CPU_SLEEP", "CPU_SLEEP 9", 0, -1},
        {"SLEEP", "SLEEP(100)", 0, 110},
        {"BUS_SLEEP", "BUS_SLEEP 5", 0, 6},
        {"BUS_SLEEP", "BUS_SLEEP 256", 0, 6},
        {"P1_SLEEP", "P1_SLEEP 6", 1, 6},
        {"P1_SLEEP", "P1_SLEEP 6", 0, 6},
        {"P1_SLEEP", "P1_SLEEP 715827880", 1, 6},
        {"P2_SLEEP", "P2_SLEEP 13", 1, 6},
        {"P2_SLEEP", "P2_SLEEP 13", 0, 6},
        {"P2_SLEEP", "P2_SLEEP 14", 0, -1},
        {"P2_SLEEP", "P2_SLEEP 2000000000", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FreshAllocator();
        g_HighPriorityProcess = c.high;
        // An expected -1 means that the line compiles without an error.
        EXPECT_EQ(ErrorOf([&] { Run(c.keyword, c.line); }), c.error);
    }
    // SLEEP is refused even where no code is made; NOPS still writes its lines.
    g_SkipCodeGeneration_tiger = 1;
    EXPECT_EQ(ErrorOf([&] { Run("SLEEP", "SLEEP 5"); }), 110);
    EXPECT_EQ(Run("NOPS", "NOPS 1"), "nop;;\n");
    // A count of 8 gave error 6 above; with code generation off the range is not checked and the
    // result is empty.
    EXPECT_EQ(Run("CPU_SLEEP", "CPU_SLEEP 8"), "");
    EXPECT_EQ(Run("POKE", "POKE 1,2"), "");
    EXPECT_EQ(Run("P2_SLEEP", "P2_SLEEP 14"), "");
    g_SkipCodeGeneration_tiger = 0;
}

// The inline code only compares the wait with 0FD and jumps, so the loop for long waits has to
// stand in a block that jumps back to MASPRUNGINTERN2. The decision falls at run time: P2_SLEEP
// 300 comes to (300 - 12) / 2 = 144, which needs no loop, yet its block is written all the same.
TEST_F(TigerDeviceStatements, HighPriorityWaitsPutTheirChunkLoopOutOfLine) {
    g_HighPriorityProcess = 1;
    for (const std::string keyword : {"P1_SLEEP", "P2_SLEEP"}) {
        SCOPED_TRACE(keyword);
        // Emptying the list and setting the last index back to -1 makes each statement's block
        // number 0.
        g_BlockLabelLists_tiger.clear();
        g_LastBlockIndex_tiger = -1;
        g_InternalLabelCounter = 0;
        Run(keyword, keyword + " 300");
        ASSERT_EQ(g_BlockLabelLists_tiger.size(), 1u);
        const std::vector<std::string>& block = *g_BlockLabelLists_tiger[0];
        EXPECT_EQ(block.front(), "MASPRUNGINTERN0: \n");
        EXPECT_EQ(block.back().rfind("jump MASPRUNGINTERN2(NP); ", 0), 0u) << block.back();
        // With -1 no block is open, so text that follows goes to the main code again and not into
        // this block.
        EXPECT_EQ(g_CurrentBlockIndex_tiger, -1);
    }
    // The wait line stands before every store of P2_SLEEP.
    const std::vector<std::string>& block = *g_BlockLabelLists_tiger[0];
    // Block 0 still belongs to P2_SLEEP here, because the loop handles it last and clears the list
    // only at the start of a pass. Swapping the keywords would break these two lines.
    EXPECT_EQ(block[6], "IF FLAG3_IN, jump 0(NP);;\n");
    EXPECT_EQ(block[7], "[j31 + 3200FFF0] = XR0;;\n");
}

// At high priority, memory classes 0 and 2 get the loop that counts a register down. Class 3, or
// low priority in class 0, gets the one that polls the cycle counter.
TEST_F(TigerDeviceStatements, CpuSleepCountsOnlyInAFastHighPrioritySection) {
    for (const auto& [high, memoryClass, counted] :
         std::vector<std::tuple<int, int, bool>>{{1, 0, true}, {1, 2, true}, {1, 3, false}, {0, 0, false}}) {
        FreshAllocator();
        g_HighPriorityProcess = high;
        g_CurrentSectionMemoryClass_tiger = memoryClass;
        const std::string code = Run("CPU_SLEEP", "CPU_SLEEP 100");
        // The counting loop is recognised by the absence of CCNT0, so both sides of the comparison
        // are true for it.
        EXPECT_EQ(code.find("CCNT0") == std::string::npos, counted) << code;
    }
    // The memory class is a global, so it is put back for the code that runs afterwards.
    g_CurrentSectionMemoryClass_tiger = 0;
}

TEST_F(TigerDeviceStatements, ConstantRegistersAreLoadedOnce) {
    const std::string first = Run("BUS_SLEEP", "BUS_SLEEP X");
    // No allocator reset may come between the two runs: the second has to find the 6 that the
    // first left in a register.
    const std::string second = Run("BUS_SLEEP", "BUS_SLEEP X");
    EXPECT_NE(first.find(" = 6;;\n"), std::string::npos);
    EXPECT_EQ(second.find(" = 6;;\n"), std::string::npos) << second;
}

TEST_F(TigerDeviceStatements, FifoClearWarnsAboutUndeclaredFifosAndForgetsItsPointer) {
    g_VariableMap_tiger["DATA[10]"] = "@IGB@E@DATA[10]";
    // Only number 10 is declared at this point, so clearing 12 must warn, though it still
    // compiles.
    Run("FIFO_CLEAR", "FIFO_CLEAR 12");
    ASSERT_EQ(messages.warnings.size(), 1u);
    EXPECT_EQ(messages.warnings[0].text, "A FIFO with such a number was not declared in this program.");
    // 0AH is FIFO 10, which is declared.
    EXPECT_NE(Run("FIFO_CLEAR", "FIFO_CLEAR 0AH").find("[j31 + 100236 ]"), std::string::npos);
    // The count is still one, so the hexadecimal spelling was matched to the decimal key DATA[10]
    // and added no second warning.
    EXPECT_EQ(messages.warnings.size(), 1u);
    // The structure address was stepped in place: a FIFO_FULL of the same
    // FIFO reads the table again instead of taking the changed register.
    // (Only a key the cache takes shows it: DATA 3 without FIFO, high priority.)
    FreshAllocator();
    g_VariableMap_tiger["DATA[3]"] = "@IGD@E@DATA[3]";
    g_HighPriorityProcess = 1;
    Run("FIFO_CLEAR", "FIFO_CLEAR 3");
    Cftocken_tiger& full = *g_FunctionMap_tiger.at("FIFO_FULL");
    ArgumentList_tiger args;
    full.ParseArguments("FIFO_FULL(3)", args);
    // FIFO_CLEAR steps the loaded pointer in the same register, which then no longer equals the
    // table entry. If the cache still offered that register, FIFO_FULL would work on an address
    // one or two words too high.
    EXPECT_NE(full.LoadArguments("FIFO_FULL(3)", &args, 0, 1).find("10022f ]"), std::string::npos);
    ReleaseArgumentRecords_tiger(args);
    const std::string again = Run("FIFO_CLEAR", "FIFO_CLEAR 3");
    // A second clear has to read the table again for the same reason; stepping the old register
    // once more would move the pointer further.
    EXPECT_NE(again.find("10022f ]"), std::string::npos) << again;
    // The zero pair is still known: no subtraction makes it again.
    const std::string third = Run("FIFO_CLEAR", "FIFO_CLEAR 3");
    EXPECT_EQ(third.find(" - R"), std::string::npos) << third;
}

} // namespace
