// IF, ELSE and ENDIF through the statement walk: the out-of-line THEN
// block, the merge of a one-instruction branch, the in-line form after
// JUMP_IF_FALSE and constant conditions.
#include "tiger/front/front_state.h"
#include "tiger/tests/stmt/stmt_fixture.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// Compares whole entries including the newline, so part of a line doesn't count as found.
bool Contains(const Lines& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST_F(TigerStatements, IfPutsItsThenBranchOutOfLine) {
    Walk({"IF (A = B) THEN", "NOP", "NOP", "ENDIF"});
    ASSERT_EQ(output.size(), 2u);
    EXPECT_NE(output[0].find("XCOMP(R"), std::string::npos);
    // The jump target starts 14 characters further on, the length of this search text.
    const size_t jump = output[0].find("IF XAEQ, JUMP ");
    ASSERT_NE(jump, std::string::npos) << output[0];
    // The label ends at the next blank. It is read from the output, so the test doesn't depend on
    // the number the label counter has reached.
    const std::string entry = output[0].substr(jump + 14, output[0].find(' ', jump + 14) - jump - 14);
    // Cuts off the colon and the newline; the next check proves that those two characters were
    // really there.
    const std::string end = output[1].substr(0, output[1].size() - 2);
    EXPECT_EQ(output[1], end + ":\n");
    ASSERT_EQ(g_BlockLabelLists_tiger.size(), 1u);
    // The branch is filed as a block of its own: its entry label, the two statements and a jump
    // back to the label that stands in line.
    EXPECT_EQ(*g_BlockLabelLists_tiger[0],
              (Lines{entry + ": \n", "NOP;;\n", "NOP;;\n", "JUMP " + end + "(NP);;\n"}));
    // ENDIF must undo what IF pushed; anything left here would be taken by the next block
    // statement.
    EXPECT_TRUE(g_SavedAllocators_tiger.empty());
    EXPECT_TRUE(g_IfLabelStack.empty());
    EXPECT_EQ(g_InsideBranchBlock_tiger, 0);
}

TEST_F(TigerStatements, AOneInstructionBranchBecomesAConditionalInstruction) {
    struct Case {
        const char* statement;
        const char* merged;
    };
    // The walk has to turn the single instruction into a conditional one: a NOP gets the condition
    // in front, and a GOTO replaces the jump target itself.
    for (const Case& c :
         {Case{"NOP", "IF XAEQ;do, NOP;;\n"}, Case{"GOTO 10", "IF XAEQ, JUMP MA10(NP);;\n"}}) {
        output.clear();
        g_BlockLabelLists_tiger.clear();
        // Together with the cleared list this makes the block of each pass number 0, which the
        // check at the end of the pass reads.
        g_LastBlockIndex_tiger = -1;
        Walk({"IF (A = B) THEN", c.statement, "ENDIF"});
        ASSERT_EQ(output.size(), 1u) << c.statement;
        // The merged instruction must directly follow the end of another instruction; an
        // additional newline behind it is accepted.
        EXPECT_TRUE(EndsWith(output[0], std::string(";;\n") + c.merged + "\n") ||
                    EndsWith(output[0], std::string(";;\n") + c.merged))
            << output[0];
        // The block stays in the list after the merge but holds no lines, so the indices of other
        // blocks don't shift.
        EXPECT_TRUE(g_BlockLabelLists_tiger[0]->empty());
    }
    // Two jumps to the block stay as they are.
    output.clear();
    // Each half of the OR jumps to the block by itself, so one conditional instruction can't
    // replace both jumps. The block keeps its three lines: entry label, NOP and jump back.
    Walk({"IF ((A = B)|(C = D)) THEN", "NOP", "ENDIF"});
    EXPECT_EQ(output.size(), 2u);
    EXPECT_EQ(g_BlockLabelLists_tiger.back()->size(), 3u);
}

TEST_F(TigerStatements, ElseStaysInLine) {
    Walk({"IF (A = B) THEN", "NOP", "ELSE", "LABEL 1", "LABEL 2", "ENDIF"});
    ASSERT_EQ(output.size(), 4u);
    EXPECT_EQ(output[1], "MA1:\n");
    EXPECT_EQ(output[2], "MA2:\n");
    // Drops the colon, the blank and the newline to get the bare name of the label behind the
    // ENDIF.
    const std::string behind = output[3].substr(0, output[3].size() - 3);
    EXPECT_EQ(output[3], behind + ": \n");
    // The THEN block jumps to that same label, so it passes over the ELSE lines that stand in line
    // directly after the condition.
    const Lines& block = *g_BlockLabelLists_tiger[0];
    ASSERT_EQ(block.size(), 4u);
    EXPECT_EQ(block[1], "NOP;;\n");
    EXPECT_EQ(block[2], "JUMP " + behind + "(NP);;\n");
    EXPECT_TRUE(EndsWith(block[3], ":\n"));
}

TEST_F(TigerStatements, ConstantConditionsCompileOneBranch) {
    // The condition is decided while compiling, so neither a compare nor a label appears, and the
    // ELSE statement leaves no output.
    Walk({"IF (1 = 1) THEN", "NOP", "ELSE", "END_CRITICAL_SECTION_LOW", "ENDIF"});
    EXPECT_EQ(output, (Lines{"NOP;;\n"}));
    output.clear();
    // The branch left out contains an IF of its own. Its ENDIF must be matched to it, or the outer
    // ELSE would be paired wrongly and LABEL 2 would be lost.
    Walk({"IF (1 = 2) THEN", "NOP", "IF (A = B) THEN", "NOP", "ENDIF", "LOCKREGISTER XR5", "FREEREGISTER XR5",
          "ELSE", "LABEL 2", "ENDIF"});
    EXPECT_EQ(output, (Lines{"MA2:\n"}));
    EXPECT_TRUE(g_BlockLabelLists_tiger.empty());
    // Back at zero, so code after the last ENDIF is generated again.
    EXPECT_EQ(g_SkipCodeGeneration_tiger, 0);
    EXPECT_TRUE(g_IfStateStack_tiger.empty());
}

TEST_F(TigerStatements, JumpIfFalseIfJumpsOverItsBranch) {
    Walk({"JUMP_IF_FALSE", "IF (A = B) THEN", "NOP", "ELSE", "LABEL 4", "ENDIF"});
    ASSERT_EQ(output.size(), 5u);
    // The condition is negated here: the jump is taken when it fails, and the THEN statement
    // follows directly.
    EXPECT_NE(output[0].find("IF NXAEQ, JUMP "), std::string::npos);
    EXPECT_EQ(output[1], "NOP;;\n");
    // The jump over the ELSE branch and the label that opens that branch arrive as one output
    // entry.
    EXPECT_NE(output[2].find("(NP);;\nMASPRUNGINTERN"), std::string::npos);
    EXPECT_EQ(output[3], "MA4:\n");
    EXPECT_EQ(output[4].substr(output[4].size() - 3), ": \n");
    EXPECT_TRUE(g_BlockLabelLists_tiger.empty());
}

TEST_F(TigerStatements, IfsInsideAnInLineIfReturnToItsBlock) {
    // An in-line IF in an out-of-line block holds an ordinary IF with ELSE:
    // the inner ELSE branch belongs to the outer block, not to the section.
    Walk({"IF (A = B) THEN", "NOP", "JUMP_IF_FALSE", "IF (C = D) THEN", "IF (A = C) THEN", "NOP", "ELSE",
          "LABEL 7", "ENDIF", "ENDIF", "NOP", "ENDIF"});
    // The label is looked for in both places, since a missing line alone wouldn't show where it
    // went.
    EXPECT_FALSE(Contains(output, "MA7:\n"));
    EXPECT_TRUE(Contains(*g_BlockLabelLists_tiger[0], "MA7:\n"));
    EXPECT_TRUE(g_SavedAllocators_tiger.empty());
    EXPECT_TRUE(g_IfBlockIndexStack_tiger.empty());
}

TEST_F(TigerStatements, BlockStatementsRefuseMisplacedLines) {
    // The three objects work together only through the global stacks, so the order of the calls
    // below is part of the test.
    CIf_tiger ifs;
    CElse_tiger elses;
    CEndIf_tiger endif;
    EXPECT_EQ(Fails(endif, "ENDIF"), 24);
    EXPECT_EQ(Fails(elses, "ELSE"), 24);
    EXPECT_EQ(Fails(ifs, "IF (A = B THEN"), 11);
    // The line refused just before with error 11 opened no block: the single ENDIF further down
    // closes this one, and the stack is empty at the end.
    EXPECT_EQ(Fails(ifs, "IF (A = B) THEN"), -1);
    // The refused ELSE doesn't count as the block's ELSE. The correct one after it is accepted,
    // and only the one after that gives error 25.
    EXPECT_EQ(Fails(elses, "ELSE A"), 8);
    EXPECT_EQ(Fails(elses, "ELSE"), -1);
    EXPECT_EQ(Fails(elses, "ELSE"), 25);
    EXPECT_EQ(Fails(endif, "ENDIF"), -1);
    // THEN may hold blanks; anything more behind it is error 8, and the block still opens.
    EXPECT_EQ(Fails(ifs, "IF (A = B) T HEN "), -1);
    EXPECT_EQ(Fails(endif, "ENDIF"), -1);
    EXPECT_EQ(Fails(ifs, "IF (A = B) THENX"), 8);
    EXPECT_EQ(Fails(endif, "ENDIF"), -1);
    // Without THEN: error 8 once; its ELSE and ENDIF are taken.
    g_IfWithoutThen_tiger = 1;
    EXPECT_EQ(Fails(ifs, "IF (A = B)"), 8);
    g_IfWithoutThen_tiger = 0;
    EXPECT_EQ(Fails(elses, "ELSE"), -1);
    EXPECT_EQ(Fails(endif, "ENDIF"), -1);
    EXPECT_TRUE(g_SavedAllocators_tiger.empty());
    // With an entry on the SELECT stack, the very line that was accepted earlier is refused with
    // error 8.
    g_SelectCaseStack_tiger.push_front({});
    EXPECT_EQ(Fails(ifs, "IF (A = B) THEN"), 8);
}

} // namespace
