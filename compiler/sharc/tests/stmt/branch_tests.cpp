// IF / ELSE / ENDIF in block and inline form, DO / UNTIL, GOTO and LABEL.
#include "sharc/tests/stmt/stmt_fixture.h"

#include "sharc/expr/condition.h"

namespace {

using Lines = std::vector<std::string>;

// The tests walk whole statement sequences and compare where each piece of code lands: in the
// running section or in a separate block list. Label numbers are part of the expected text, so the
// order in which statements draw labels is checked too.
class BranchTest : public StmtTest {
protected:
    // What the condition compiler gives for `condition` (labels not drawn).
    static std::string Cond(const std::string& condition, int sense, std::string& mnemonic) {
        // The expected condition code is compiled before the real walk. Without restoring the
        // counter, any label drawn here would shift the numbers in the walked code.
        const int labels = g_InternalLabelCounter;
        std::string code = CompileCondition_adsp(condition, 21062, mnemonic, sense);
        g_InternalLabelCounter = labels;
        return code;
    }
};

TEST_F(BranchTest, BlockFormMovesTheThenPartOutOfLine) {
    DeclareInt("A");
    std::string holds;
    const std::string cond = Cond("A = 1", 0, holds);
    Walk({"IF (A = 1) THEN", "NOP", "ENDIF", "RESET_EVENT"});
    // Label 1 heads the moved THEN part and label 0 marks the point behind ENDIF. When the
    // condition fails, control falls through to label 0; when it holds, the block runs and jumps
    // back there.
    EXPECT_EQ(Placed(), (Lines{cond + "IF " + holds + " JUMP (PC, MASPRUNGINTERN1);\n",
                               "MASPRUNGINTERN0: ;\n", "BIT CLR IRPTL 80;\n", "MASPRUNGINTERN1: ;\n",
                               "nop;\n", "JUMP (PC, MASPRUNGINTERN0);\n"}));
    EXPECT_EQ(g_InternalLabelCounter, 2);
    EXPECT_EQ(g_InsideBranchBlock, 0);
    // The three stacks describe the open IFs together, so ENDIF has to empty all of them.
    EXPECT_TRUE(g_IfLabelStack.empty() && g_IfBlockIndexStack.empty() && g_IfElseSeenStack.empty());
}

TEST_F(BranchTest, BlockFormWithElse) {
    DeclareInt("A");
    std::string holds;
    const std::string cond = Cond("A=1", 0, holds);
    Walk({"IF ( A=1 )   THEN", "NOP", "ELSE", "RESET_EVENT", "ENDIF"});
    // The ELSE part follows the jump directly, since it runs when the condition fails. The THEN
    // block returns to label 2 behind it; label 0 does not appear in this form.
    EXPECT_EQ(Placed(), (Lines{cond + "IF " + holds + " JUMP (PC, MASPRUNGINTERN1);\n", "BIT CLR IRPTL 80;\n",
                               "MASPRUNGINTERN2: ;\n", "MASPRUNGINTERN1: ;\n", "nop;\n",
                               "JUMP (PC, MASPRUNGINTERN2);\n"}));
}

TEST_F(BranchTest, JumpIfFalseSelectsTheInlineFormForTheNextLineOnly) {
    DeclareInt("A");
    std::string fails;
    // Sense 1 asks for the mnemonic of the failing condition, because the inline form jumps over
    // the THEN part instead of into it.
    const std::string cond = Cond("A=1", 1, fails);
    Walk({"JUMP_IF_FALSE", "IF (A=1) THEN", "NOP", "ELSE", "RESET_EVENT", "ENDIF"});
    EXPECT_EQ(Placed(), (Lines{cond + "IF " + fails + " JUMP (PC, MASPRUNGINTERN0);\n", "nop;\n",
                               "JUMP (PC, MASPRUNGINTERN1);\nMASPRUNGINTERN0: ;\n", "BIT CLR IRPTL 80;\n",
                               "MASPRUNGINTERN1: ;\n"}));
    m_Section.clear();
    // The flag is used up by the NOP, so the IF behind it is back to the block form.
    Walk({"JUMP_IF_FALSE", "NOP", "IF (A=1) THEN", "ENDIF"});
    EXPECT_EQ(g_BlockLabelLists.size(), 1u); // the later IF took the block form
}

TEST_F(BranchTest, NestedBlocksCloseIntoTheirEnclosingBlock) {
    DeclareInt("A");
    // The outer IF takes label 0 for its end and 1 for its block, the inner one 2 and 3. The inner
    // block therefore returns to label 2, which lies inside the outer block.
    Walk({"IF (A=1) THEN", "IF (A=2) THEN", "NOP", "ENDIF", "RESET_EVENT", "ENDIF"});
    ASSERT_EQ(g_BlockLabelLists.size(), 2u);
    // Outer block: its label, the inner IF's jump, the inner end label, the
    // statement after the inner IF, the jump back.
    const Lines& outer = *g_BlockLabelLists[0];
    ASSERT_EQ(outer.size(), 5u);
    EXPECT_EQ(outer[0], "MASPRUNGINTERN1: ;\n");
    EXPECT_EQ(outer[2], "MASPRUNGINTERN2: ;\n");
    EXPECT_EQ(outer[3], "BIT CLR IRPTL 80;\n");
    EXPECT_EQ(outer[4], "JUMP (PC, MASPRUNGINTERN0);\n");
    EXPECT_EQ(*g_BlockLabelLists[1],
              (Lines{"MASPRUNGINTERN3: ;\n", "nop;\n", "JUMP (PC, MASPRUNGINTERN2);\n"}));
    EXPECT_EQ(m_Section.back(), "MASPRUNGINTERN0: ;\n");
}

TEST_F(BranchTest, BlockIfInsideAnInlineIfStaysInTheEnclosingBlock) {
    DeclareInt("A");
    // Three IFs are nested but only two block lists arise, because the middle one is inline.
    // CO4_STOP and RESET_EVENT produce the two texts searched for below.
    Walk({"IF (A=1) THEN", "JUMP_IF_FALSE", "IF (A=2) THEN", "IF (A=3) THEN", "NOP", "ENDIF", "CO4_STOP",
          "ENDIF", "RESET_EVENT", "ENDIF", "NOP"});
    ASSERT_EQ(g_BlockLabelLists.size(), 2u);
    const Lines& outer = *g_BlockLabelLists[0];
    // The code after the innermost IF, and after the inline IF, belongs to the outer block.
    EXPECT_NE(std::find(outer.begin(), outer.end(), "R0 = 0;\nDM( 204000E0 ) = R0 ;\n"), outer.end());
    EXPECT_NE(std::find(outer.begin(), outer.end(), "BIT CLR IRPTL 80;\n"), outer.end());
    EXPECT_EQ(outer.back(), "JUMP (PC, MASPRUNGINTERN0);\n");
    // The last NOP stands behind the outermost ENDIF, so it must land in the section again.
    EXPECT_EQ(m_Section.back(), "nop;\n");
    EXPECT_EQ(g_InsideBranchBlock, 0);
}

TEST_F(BranchTest, UnbalancedBlocksAreReported) {
    DeclareInt("A");
    EXPECT_EQ(ErrorOf<CElset_adsp>("ELSE"), 25);
    EXPECT_EQ(ErrorOf<CEndift_adsp>("ENDIF"), 24);
    EXPECT_EQ(ErrorOf<Cuntilt_adsp>("UNTIL (A=1)"), 89);
    EXPECT_EQ(ErrorOf<Cuntilt_adsp>("UNTIL A=1"), 39);
    EXPECT_EQ(ErrorOf<Cuntilt_adsp>("UNTIL (A=1"), 11);
    // No ")" opens nothing; no THEN opens the IF all the same.
    EXPECT_EQ(ErrorOf<CIft_adsp>("IF A=1 THEN"), 11);
    EXPECT_TRUE(g_IfLabelStack.empty());
    // The misspelt THEN raises error 8 only after the IF has been pushed. That open IF is why the
    // next ELSE is accepted, and the one after it gets 25 as a second ELSE.
    EXPECT_EQ(ErrorOf<CIft_adsp>("IF (A=1) THAN"), 8);
    EXPECT_EQ(g_IfLabelStack.size(), 1u);
    EXPECT_EQ(g_InsideBranchBlock, 1);
    EXPECT_EQ(ErrorOf<CElset_adsp>("ELSE"), 0);
    EXPECT_EQ(ErrorOf<CElset_adsp>("ELSE"), 25);
    // With this flag set, an IF without THEN is still an error 8 and still opens a level, giving a
    // stack of two.
    g_IfWithoutThen = 1;
    EXPECT_EQ(ErrorOf<CIft_adsp>("IF (A=1)"), 8);
    EXPECT_EQ(g_IfLabelStack.size(), 2u);
}

TEST_F(BranchTest, DoUntilGotoAndLabel) {
    DeclareInt("A");
    std::string fails;
    const std::string cond = Cond("A = 1", 1, fails);
    EXPECT_EQ(Gen<CDot_adsp>("DO anything"), "MASPRUNGINTERN0: ;\n");
    // UNTIL jumps back while the condition fails, hence sense 1 above. Text behind the closing
    // parenthesis has no effect, and the label comes off the DO stack.
    EXPECT_EQ(Gen<Cuntilt_adsp>("UNTIL (A = 1) ignored"),
              cond + "IF " + fails + " JUMP (PC, MASPRUNGINTERN0);\n");
    EXPECT_TRUE(g_DoLabelStack.empty());
    EXPECT_EQ(Gen<CGoto_adsp>("GOTO LOOP1"), "JUMP (PC,MALOOP1);\n");
    EXPECT_EQ(Gen<CLabel_adsp>("LABEL LOOP1"), "MALOOP1:;\n");
    EXPECT_EQ(ErrorOf<CGoto_adsp>("GOTO"), 11);
    // The statement emits no code; its whole effect is the flag that the following line consumes.
    EXPECT_EQ(Gen<CJUMPIFFALSE_adsp>("JUMP_IF_FALSE"), "");
    EXPECT_EQ(g_JumpIfFalseFlag, 1);
}

} // namespace
