/*
 * Checks the bookkeeping behind select blocks and jumps: labels numbered within a block, and
 * records whose positions move by a given amount around a given point. The tests work on the
 * objects directly, without compiling a program. A select block starts with its case table on the
 * end label, and case and else labels then replace entries. Two shift rules are covered that
 * differ at the point itself, as is the byte layout of a stored call record.
 */
#include "compile_error.h"
#include "control_flow.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(SelectCase, FreshBlock) {
    CSelectCase s(3);
    EXPECT_EQ(s.m_EndLabel, "MASELECT3ENDE");
    EXPECT_EQ(s.m_TableName, "@ILA@LD@CALL3");
    EXPECT_EQ(s.GetMaxValue(), -1);
    EXPECT_EQ(s.GetCaseElseLabel(), "");
    for (const std::string& label : s.m_CaseLabels)
        EXPECT_EQ(label, "MASELECT3ENDE");
    EXPECT_EQ(s.NewCaseLabel(), "MASELECT3CASE1");
}

// Value 5 takes CASE1, so the else branch gets the next number, CASE2, and fills the entries that
// have no case of their own. A second else raises error 59.
TEST(SelectCase, CaseElseFillsTheRestOnce) {
    CSelectCase s(3);
    s.m_CaseLabels[5] = s.NewCaseLabel();
    EXPECT_EQ(s.SetCaseElse(), "MASELECT3CASE2");
    EXPECT_EQ(s.m_CaseLabels[5], "MASELECT3CASE1");
    for (int v = 0; v < CSelectCase::kValues; ++v)
        if (v != 5) {
            EXPECT_EQ(s.m_CaseLabels[v], "MASELECT3CASE2") << v;
        }
    EXPECT_EQ(s.GetCaseElseLabel(), "MASELECT3CASE2");
    try {
        s.SetCaseElse();
        ADD_FAILURE();
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 59);
    }
}

TEST(SelectCase, MaxValueOnlyGrowsInRange) {
    CSelectCase s(1);
    // 257 and -1 are ignored and leave the initial -1; 256 is still accepted below.
    s.SetMaxValue(257);
    s.SetMaxValue(-1);
    EXPECT_EQ(s.GetMaxValue(), -1);
    s.SetMaxValue(9);
    s.SetMaxValue(7);
    EXPECT_EQ(s.GetMaxValue(), 9);
    s.SetMaxValue(256);
    EXPECT_EQ(s.GetMaxValue(), 256);
}

// A jump's target counts as spanned and its source does not, in either direction: 10 to 20 spans
// 11 and 20, while 20 to 10 spans 10.
TEST(EndSprung, SpansAndShifts) {
    CEndSprung forward(10, 0, 20);
    EXPECT_EQ(forward.Spans(10), 0);
    EXPECT_EQ(forward.Spans(11), 1);
    EXPECT_EQ(forward.Spans(20), 1);
    EXPECT_EQ(forward.Spans(21), 0);
    CEndSprung backward(20, 0, 10);
    EXPECT_EQ(backward.Spans(10), 1);
    EXPECT_EQ(backward.Spans(20), 0);

    CEndSprung a(10, 0, 20);
    // A position equal to the shift point stays here: shifting at 10 moves the target to 24 and
    // leaves the source at 10.
    EXPECT_EQ(a.ShiftPositions(10, 4), 1);
    EXPECT_EQ(a.m_Source, 10);
    EXPECT_EQ(a.m_Target, 24);
    CEndSprung b(10, 0, 20);
    b.ShiftPositions(9, 4);
    EXPECT_EQ(b.m_Source, 14);
    EXPECT_EQ(b.m_Target, 24);
}

TEST(Records, ShiftAtOrAfterPoint) {
    CSprung j(5, 0xA0, "L1");
    CMarke m("L1", 5);
    CCallauswerten c(5, 12);
    j.ShiftPosition(6, 2);
    m.ShiftPosition(5, 2);
    c.ShiftPosition(4, 3);
    EXPECT_EQ(j.m_Position, 5);
    EXPECT_EQ(m.m_Position, 7);
    EXPECT_EQ(c.m_Position, 8);
    CForNext f("MASPRUNGINTERN0", "I", "10", "1");
    EXPECT_EQ(f.m_LoopLabel, "MASPRUNGINTERN0");
    EXPECT_EQ(f.m_Step, "1");
}

TEST(Records, CallRecordRoundTripAndTruncation) {
    std::stringstream file(std::ios::in | std::ios::out | std::ios::binary);
    CCallauswerten out(0x01020304, -2);
    EXPECT_TRUE(out.ReadWrite(file, 1));
    std::string bytes = file.str();
    ASSERT_EQ(bytes.size(), 8u);
    // The position comes first, low byte first, then the routine number; -2 is stored as FE FF FF
    // FF.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(bytes.substr(4), std::string("\xFE\xFF\xFF\xFF", 4));
    CCallauswerten in;
    EXPECT_TRUE(in.ReadWrite(file, 0));
    EXPECT_EQ(in.m_Position, 0x01020304);
    EXPECT_EQ(in.m_Routine, -2);

    // The first field is complete and the second has one byte. The failed read must leave both old
    // values in place, not just the second.
    std::stringstream shortFile(std::string("\x01\x00\x00\x00\x02", 5));
    CCallauswerten keep(7, 8);
    EXPECT_FALSE(keep.Read(shortFile));
    EXPECT_EQ(keep.m_Position, 7);
    EXPECT_EQ(keep.m_Routine, 8);
}

} // namespace
