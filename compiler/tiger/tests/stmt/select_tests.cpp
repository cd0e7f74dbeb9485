// SELECT CASE: the jump table, the case blocks, the values each CASE takes
// and the lines the family refuses.
#include "tiger/front/front_state.h"
#include "tiger/tests/stmt/stmt_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Feeds SELECT CASE lines one at a time to separate statement generators and checks the returned
// code, the jump table, the case blocks and the error numbers. The generators share their progress
// through the front end's global stacks and block lists, so the order of the calls is part of each
// test. Open comes first wherever a case is expected to succeed, because CASE, BREAK and ENDSELECT
// outside a SELECT give error 59. Table reads back the labels of the first emitted table.
class TigerSelect : public TigerStatements {
protected:
    std::string Open() {
        std::string code;
        EXPECT_EQ(ErrorOf([&] { code = Run(select, "SELECTCASE A"); }), -1);
        return code;
    }
    // Takes the text between an entry's comma and the following " - ", which is the bare label, so
    // the lists compare in index order. It looks at table 0 alone; a test that opens a second
    // SELECT has to clear g_SelectTables_tiger first.
    Lines Table() const {
        Lines entries;
        const std::string& t = g_SelectTables_tiger.at(0);
        for (size_t at = t.find("CONST_TABELLE("); at != std::string::npos;
             at = t.find("CONST_TABELLE(", at + 1))
            entries.push_back(t.substr(t.find(',', at) + 1, t.find(" - ", at) - t.find(',', at) - 1));
        return entries;
    }
    CSelect_tiger select;
    CCase_tiger cases;
    CCcase_tiger ccase;
    CCaseElse_tiger caseElse;
    CBreak_tiger brk;
    CEndSelect_tiger end;
};

TEST_F(TigerSelect, CasesFillAJumpTableUpToTheLargestValue) {
    Open();
    EXPECT_EQ(Run(cases, "CASE 0"), "");
    EXPECT_EQ(Run(cases, "CASE 2"), "");
    const std::string code = Run(end, "ENDSELECT");
    EXPECT_NE(code.find("CJMP_CALL(NP);;\nMASELECT1ENDE:\n"), std::string::npos) << code;
    EXPECT_NE(code.find(" = 03;;\n"), std::string::npos);
    EXPECT_EQ(g_SelectTables_tiger.at(0).rfind(".V_ALLIGN(4,C);;\n@ILA@C@CALL1[4];\n", 0), 0u);
    // Index 1 is a gap between the cases 0 and 2 and goes to the end label, as does index 3, one
    // past the largest value.
    EXPECT_EQ(Table(), (Lines{"MASELECT1CASE1", "MASELECT1ENDE", "MASELECT1CASE2", "MASELECT1ENDE"}));
    ASSERT_EQ(g_BlockLabelLists_tiger.size(), 2u);
    EXPECT_EQ(*g_BlockLabelLists_tiger[0], (Lines{"MASELECT1CASE1:\n", "CJMP(NP)(ABS);;\n"}));
    EXPECT_TRUE(g_SelectCaseStack.empty());
    EXPECT_TRUE(g_SelectCaseStack_tiger.empty());
    EXPECT_EQ(g_InsideBranchBlock_tiger, 0);
    EXPECT_EQ(Alloc().CjmpCount(), 0);
}

TEST_F(TigerSelect, CaseElseTakesEveryUnclaimedValue) {
    const std::string first = Open();
    EXPECT_NE(first.find(" = [j31 + @IGN@2@@PROCESSSTRUKT];;\n"), std::string::npos) << first;
    EXPECT_NE(first.find(" + 14];;//@INTERN@LESEN@INTERNE_BANK\n"), std::string::npos);
    Run(cases, "CASE 1, 3");
    EXPECT_EQ(Run(ccase, "CCASE 2"), "MASELECT1CASE2:\n");
    Run(caseElse, "CASEELSE");
    Run(end, "ENDSELECT");
    // The values 1 and 3 share one block and 2 has its own; 0 and 4, below and above the claimed
    // range, go to the CASEELSE block.
    EXPECT_EQ(Table(), (Lines{"MASELECT1CASE3", "MASELECT1CASE1", "MASELECT1CASE2", "MASELECT1CASE1",
                              "MASELECT1CASE3"}));
    // A SELECT without cases still dispatches, through one entry; the
    // table base is still in its register.
    g_SelectTables_tiger.clear();
    const std::string second = Open();
    EXPECT_EQ(second.find(" + 14]"), std::string::npos) << second;
    Run(end, "ENDSELECT");
    EXPECT_EQ(Table(), (Lines{"MASELECT2ENDE"}));
}

TEST_F(TigerSelect, CaseValuesMustBeSmallIntegers) {
    EXPECT_EQ(Fails(cases, "CASE 1"), 59);
    EXPECT_EQ(Fails(end, "ENDSELECT"), 59);
    EXPECT_EQ(Fails(brk, "BREAK"), 59);
    Open();
    CNop_tiger nop;
    EXPECT_EQ(Fails(nop, "NOP"), 8);
    EXPECT_EQ(Fails(brk, "BREAK"), 1);
    for (const char* line : {"CASE 256", "CASE 1.5", "CASE X", "CASE 1+1"})
        EXPECT_EQ(Fails(cases, line), 61) << line;
    // The refused lines before this one have opened no case: NOP still has to wait for this CASE
    // to be accepted.
    EXPECT_EQ(Fails(cases, "CASE 4"), -1);
    EXPECT_EQ(Fails(nop, "NOP"), -1);
    // The 4 is already taken by the case above, so one repeated value is enough to refuse the
    // list.
    EXPECT_EQ(Fails(cases, "CASE 5, 4"), 63);
    EXPECT_EQ(Fails(caseElse, "CASEELSE"), -1);
    EXPECT_EQ(Fails(caseElse, "CASEELSE"), 59);
}

TEST_F(TigerSelect, NoSelectInALibrary) {
    g_BuildingLibrary_tiger = 1;
    EXPECT_EQ(Fails(select, "SELECTCASE A"), 95);
    EXPECT_TRUE(g_SelectCaseStack.empty());
}

TEST_F(TigerSelect, BreakInsideAnIfOfTheCaseIsRefused) {
    Open();
    Run(cases, "CASE 1");
    // An IF of the case has its block open.
    g_IfBlockIndexStack_tiger.push_back(OpenBranchBlock_tiger("MAIF:\n"));
    EXPECT_EQ(Fails(brk, "BREAK"), 8);
    EXPECT_EQ(Fails(cases, "CASE 2"), 8);
    g_IfBlockIndexStack_tiger.pop_back();
    EXPECT_EQ(Fails(brk, "BREAK"), -1);
    // After the IF's entry is popped, BREAK writes its exit to the case's own block, not to the
    // block opened last.
    EXPECT_EQ(*g_BlockLabelLists_tiger[0], (Lines{"MASELECT1CASE1:\n", "CJMP(NP)(ABS);;\n"}));
}

} // namespace
