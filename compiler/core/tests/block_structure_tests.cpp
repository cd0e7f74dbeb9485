/*
 * Checks which open block is reported first, how the core's control-flow stacks lead to that
 * report, and how section labels are found in a line. The stacks are global, so the test that
 * fills them clears them before and after.
 */
#include "compile_error.h"
#include "control_flow.h"
#include "line_intake.h"

#include <gtest/gtest.h>

namespace {

// Turns the raised fault into its number so that tables can compare it; 0 stands for no fault.
int OpenBlocksError(const OpenBlocks& open) {
    try {
        CheckOpenBlocks(open);
    } catch (const CCompilerexception& e) {
        return e.m_ErrorNumber;
    }
    return 0;
}

TEST(OpenBlocks, FirstKindLeftOpenIsTheError) {
    struct Case {
        OpenBlocks open;
        int error;
    };
    // Members are in the order SELECT, FOR, IF, DO. Each of the first rows closes one more kind,
    // which brings out the next error: 62, 34, 35, 36.
    const Case cases[] = {
        {{}, 0},
        {{true, true, true, true}, 62},
        {{false, true, true, true}, 34},
        {{false, false, true, true}, 35},
        {{false, false, false, true}, 36},
        {{true, false, false, false}, 62},
        {{false, false, true, false}, 35},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenBlocksError(c.open), c.error)
            << c.open.selectCase << c.open.forNext << c.open.ifBlock << c.open.doLoop;
}

TEST(OpenBlocks, CoreStacksWithAndWithoutSelect) {
    ClearControlFlowStacks();
    EXPECT_EQ(OpenBlocksError(OpenCoreBlocks()), 0);
    g_SelectCaseStack.push_front(std::make_unique<CSelectCase>(1));
    g_DoLabelStack.push_back("MADO1");
    // SELECT and DO are both open here. Passing false leaves SELECT out, so the DO error 36
    // appears; the IF pushed next ranks before DO and changes it to 35.
    EXPECT_EQ(OpenBlocksError(OpenCoreBlocks()), 62);
    // Routine bodies leave SELECT to their own check.
    EXPECT_EQ(OpenBlocksError(OpenCoreBlocks(false)), 36);
    g_IfLabelStack.push_back("MAIF1");
    EXPECT_EQ(OpenBlocksError(OpenCoreBlocks(false)), 35);
    ClearControlFlowStacks();
}

TEST(SectionLabel, FirstWordTheLineHoldsDecides) {
    struct Case {
        const char* line;
        SectionLabel label;
    };
    // LOWINIT contains INIT, so its row fails if the shorter word is accepted first. Text after
    // the colon and blanks around the word do not matter.
    const Case cases[] = {
        {"INIT:", SectionLabel::Init},
        {"LOWINIT:", SectionLabel::LowInit},
        {"EVENT :X=1", SectionLabel::Event},
        {"FINISH: AT 2", SectionLabel::Finish},
        {" FINISH  :", SectionLabel::Finish},
        {"X=1", SectionLabel::None},
        // The word without its colon is an ordinary line, and INIT's
        // question stops the search before EVENT's.
        {"X=INITVALUE", SectionLabel::None},
        {"INIT_EVENT:", SectionLabel::None},
        {"PRINT EVENTS", SectionLabel::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSectionLabel(c.line), c.label) << c.line;
    EXPECT_STREQ(SectionLabelWord(SectionLabel::LowInit), "LOWINIT");
    EXPECT_STREQ(SectionLabelWord(SectionLabel::None), "");
}

TEST(SectionLabel, BareWordIsError29) {
    for (const char* line : {"INIT", "EVENT", "FINISH", "LOWINIT"}) {
        try {
            FindSectionLabel(line);
            // Reached only when nothing was raised; without it a bare word that is accepted would
            // pass unnoticed.
            ADD_FAILURE() << line;
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, 29) << line;
        }
    }
}

} // namespace
