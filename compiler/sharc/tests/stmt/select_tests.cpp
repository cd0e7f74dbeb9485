// SELECTCASE: the jump table fill at the start of INIT, the dispatch, the case blocks.
#include "sharc/tests/stmt/stmt_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Checks that SELECTCASE, its case statements and ENDSELECT together produce a jump table, the
// code that fills it, the dispatch and the case blocks. Walk feeds whole blocks through the
// statements: the dispatch lands in m_Section, the blocks in g_BlockLabelLists, and the fill goes
// into g_AsmLines at g_InitCodeStart once the cases are known. The helpers build the expected fill
// from its fixed head and the stores for each entry. Label and select counters are global, so
// expected names hold only from a fresh state.
class SelectTest : public StmtTest {};

// I5 serves twice: it first points at the process structure, whose first word goes to R0, and then
// at the table. R0 has to be read before I5 is overwritten.
const Lines kFillHead = {"I5 = DM(@IGN@LD@@PROCESSSTRUKT);\n",
                         "R0 = @ILA@LD@CALL1;\n",
                         "R1 = I0;\n",
                         "R1 = R1 + R0;\n",
                         "R0 = DM(0,I5);\n",
                         "I5 = R1;\n",
                         "M2 = 1;\n"};

// The bound is the last index, not the number of entries: "13" stands for entries 0 to 13.
Lines Fill(const std::string& bound, const Lines& stores) {
    Lines all{"@ILA@LD@CALL1[" + bound + "];\n"};
    all.insert(all.end(), kFillHead.begin(), kFillHead.end());
    all.insert(all.end(), stores.begin(), stores.end());
    return all;
}

// Adds the base in R0 to the label and stores the sum; the store then moves I5 on by M2 = 1. R1
// keeps the address, so further equal entries need only the store line.
Lines First(const std::string& label) {
    return {"R1 = " + label + " ;\n", "R1 = R1 + R0;\n", "dm(I5,m2) = r1;\n"};
}

Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(SelectTest, EmptySelectJumpsToItsEnd) {
    DeclareInt("K");
    g_AsmLines = {"entry;\n", "init statement;\n"};
    // The fill goes in at index 1, after the entry line and ahead of the init statement.
    g_InitCodeStart = 1;
    Walk({"SELECTCASE K", "ENDSELECT"});
    // The dispatch forces K into the table before it reads an entry. Here the bound is 0: K = -4
    // is replaced by R1 = 0 and K = 7 is cut to 0 by MIN, so both reach entry 0, which holds the
    // end label.
    EXPECT_EQ(m_Section,
              (Lines{"R2 = 0 ;\n" + Int("K", "R0", {"R1", "R2"}) +
                     "R1 = 00 ;\ncomp(R0 , R2) ;\nIF LT R0 = R1 ;\nR0 = MIN(R0 , R1 ) ;\n"
                     "R1 = @ILA@LD@CALL1 ;\nR1 = R1 + R0 ;\nM9 = 0;\nM0 = R1 ;\nI9 = DM( M0 , I0 );\n"
                     "jumpr( M9 , I9 );\nMASELECT1ENDE: ;\n"}));
    EXPECT_EQ(g_AsmLines, Join({{"entry;\n"}, Fill("0", First("MASELECT1ENDE")), {"init statement;\n"}}));
    EXPECT_TRUE(g_SelectCaseStack.empty());
    EXPECT_TRUE(PoolIsEmpty());
}

TEST_F(SelectTest, RunsOfOneLabelFillInALoop) {
    DeclareInt("K");
    // Entry 12 belongs to CASE 12; entry 13, one past the highest case, goes to CASEELSE again.
    const Lines tail = Join({First("MASELECT1CASE2"), First("MASELECT1CASE1")});
    Walk({"SELECTCASE K", "CASEELSE", "NOP", "CASE 12", "NOP", "ENDSELECT"});
    // Entries 0 to 11 share one label: First stores one of them and the loop counts R2 from 0b
    // down for the other eleven.
    EXPECT_EQ(g_AsmLines, Join({Fill("13", First("MASELECT1CASE1")),
                                {"r2 = 0b ;\n", "MASPRUNGINTERN0: ;\n", "dm(I5,m2) = r1;\n", "r2 = r2 - 1;\n",
                                 "IF NE JUMPR(PC , MASPRUNGINTERN0) ;\n"},
                                tail}));
    g_AsmLines.clear();
    g_SelectCaseCounter = 0;
    g_InternalLabelCounter = 0;
    g_HighPriorityProcess = 1;
    Walk({"SELECTCASE K", "CASEELSE", "CASE 12", "ENDSELECT"});
    Lines high = Fill("13", First("MASELECT1CASE1"));
    // The high-priority fill uses the hardware loop with LCNTR = 0c, which makes all twelve
    // stores, so the single store that ends First must go.
    high.pop_back();
    EXPECT_EQ(g_AsmLines, Join({high,
                                {"LCNTR = 0c, DO MASPRUNGINTERN0 UNTIL LCE;\n", "dm(I5,m2) = r1;\n",
                                 "MASPRUNGINTERN0: ;\n"},
                                tail}));
}

TEST_F(SelectTest, CaseBlocksJumpToTheEnd) {
    DeclareInt("K");
    Walk({"SELECTCASE K", "CASE 1, 2, 3", "NOP", "CCASE 4", "RESET_EVENT", "CASE 5", "ENDSELECT"});
    ASSERT_EQ(g_BlockLabelLists.size(), 2u);
    // CCASE 4 adds its label to the open block without a jump before it, so case 1 runs on into
    // it. CASE 5 closes that block with a jump to the end and opens the next.
    EXPECT_EQ(*g_BlockLabelLists[0], (Lines{"MASELECT1CASE1: ;\n", "nop;\n", "MASELECT1CASE2: ;\n",
                                            "BIT CLR IRPTL 80;", "JUMP (PC, MASELECT1ENDE);\n"}));
    EXPECT_EQ(*g_BlockLabelLists[1], (Lines{"MASELECT1CASE3: ;", "JUMP (PC, MASELECT1ENDE);\n"}));
    EXPECT_EQ(g_InsideBranchBlock, 0);
    // Entries 0..6: end, three times case 1, case 2, case 3, end.
    EXPECT_NE(g_AsmLines[0].find("[6]"), std::string::npos);
}

// Registers that LOWINIT left bound to a variable survive the fill: they wait
// in workspace words of their own; every other register is left as it was.
TEST_F(SelectTest, FillKeepsRegistersBoundInLowInit) {
    struct Case {
        Lines bound;
        bool r2Loop; // twelve equal entries: the low-priority fill counts in R2
        // Only registers the fill overwrites are kept, in its own order and not that of binding.
        // F1 and R1 are the same register, so F1 is saved as R1; R2 counts only when the fill
        // loops.
        Lines kept;  // in the order the fill saves them
    };
    const Case cases[] = {
        {{}, false, {}},
        {{}, true, {}},
        {{"R3", "I4"}, true, {}},
        {{"R0"}, false, {"R0"}},
        {{"F1", "R0"}, false, {"R0", "R1"}},
        {{"R2"}, false, {}},
        {{"R2"}, true, {"R2"}},
        {{"M2", "I5", "R1"}, true, {"R1", "I5", "M2"}},
    };
    for (const Case& c : cases) {
        // The framework calls SetUp once per test, so each case calls it again to start from fresh
        // counters and an empty pool.
        SetUp();
        DeclareInt("K");
        g_InitBoundRegisters_adsp = c.bound;
        g_AsmLines = {"entry;\n", "init statement;\n"};
        g_InitCodeStart = 1;
        if (c.r2Loop)
            Walk({"SELECTCASE K", "CASE 12", "ENDSELECT"});
        else
            Walk({"SELECTCASE K", "CASE 1", "ENDSELECT"});
        // Without CASEELSE the unused entries lead to the end label: CASE 12 gives twelve of them,
        // then case 1, then the end at 13.
        const Lines stores =
            c.r2Loop ? Join({First("MASELECT1ENDE"),
                             {"r2 = 0b ;\n", "MASPRUNGINTERN0: ;\n", "dm(I5,m2) = r1;\n", "r2 = r2 - 1;\n",
                              "IF NE JUMPR(PC , MASPRUNGINTERN0) ;\n"},
                             First("MASELECT1CASE1"),
                             First("MASELECT1ENDE")})
                     : Join({First("MASELECT1ENDE"), First("MASELECT1CASE1"), First("MASELECT1ENDE")});
        Lines fill = Fill(c.r2Loop ? "13" : "2", stores);
        Lines save, restore;
        // The workspace words are all declared before the first save.
        for (const std::string& reg : c.kept)
            save.push_back("@ILN@LD@CALL1" + reg + ";\n");
        for (const std::string& reg : c.kept) {
            save.push_back("DM(@ILN@LD@CALL1" + reg + ",I0) = " + reg + ";\n");
            restore.push_back(reg + " = DM(@ILN@LD@CALL1" + reg + ",I0);\n");
        }
        // The saves go after the table's declaration but before the head, which already overwrites
        // I5, R0 and R1. The restores follow the last store, so the init statement finds its
        // registers as LOWINIT left them.
        fill.insert(fill.begin() + 1, save.begin(), save.end());
        EXPECT_EQ(g_AsmLines, Join({{"entry;\n"}, fill, restore, {"init statement;\n"}}))
            << ::testing::PrintToString(c.bound);
        EXPECT_TRUE(PoolIsEmpty());
    }
    g_InitBoundRegisters_adsp.clear();
}

TEST_F(SelectTest, Errors) {
    DeclareInt("K");
    EXPECT_EQ(ErrorOf<CCase_adsp>("CASE 1"), 59);
    EXPECT_EQ(ErrorOf<CEndSelect_adsp>("ENDSELECT"), 59);
    // Section and library flag are each put back before the next check, so that the SELECTCASE
    // below can open normally.
    g_CurrentSection = 1;
    EXPECT_EQ(ErrorOf<CSelect_adsp>("SELECTCASE K"), 101);
    g_CurrentSection = 3;
    g_BuildingLibrary = 1;
    EXPECT_EQ(ErrorOf<CSelect_adsp>("SELECTCASE K"), 95);
    g_BuildingLibrary = 0;
    Gen<CSelect_adsp>("SELECTCASE K");
    // A case value has to be a whole literal within range. A refused CASE leaves the select open,
    // so the list can go on with the same one.
    for (const char* bad : {"CASE 256", "CASE -1", "CASE 2.0", "CASE K"})
        EXPECT_EQ(ErrorOf<CCase_adsp>(bad), 61) << bad;
    EXPECT_EQ(ErrorOf<CCase_adsp>("CASE 3"), 0);
    // The first CASE 3 took the value, so the second is a duplicate.
    EXPECT_EQ(ErrorOf<CCase_adsp>("CASE 3"), 63);
    EXPECT_EQ(ErrorOf<CDefault_adsp>("CASEELSE"), 0);
    // A select takes one CASEELSE; a second gets 59, the number also given when no select is open.
    EXPECT_EQ(ErrorOf<CDefault_adsp>("CASEELSE"), 59);
}

} // namespace
