// The TigerSHARC records: what moves when words are inserted.
#include "control_flow.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The comparison is strict: a record standing at the insertion point stays, and only one behind it
// moves, here 11 + 1 = 12.
TEST(TigerRecords, PositionsMoveOnlyWhenAfterThePoint) {
    CCallauswerten_tiger at(10, 5), after(11, 5);
    at.ShiftPosition(10, 1);
    after.ShiftPosition(10, 1);
    EXPECT_EQ(at.m_Position, 10);
    EXPECT_EQ(after.m_Position, 12);

    CSprung_tiger jump(10, nullptr, "L", "CONST_TABELLE", 3);
    EXPECT_EQ(jump.m_Fixed, 1);
    jump.m_Target = 20;
    // Position and target shift independently: 10 is the point itself and stays, while 20 lies
    // behind it and becomes 22.
    jump.ShiftPositions(10, 2);
    EXPECT_EQ(jump.m_Position, 10);
    EXPECT_EQ(jump.m_Target, 22);
}

TEST(TigerRecords, RuntimeCallFixupsKeepTheirFileForm) {
    std::stringstream file;
    CCallauswerten_tiger written(0x01020304, 12);
    ASSERT_TRUE(written.ReadWrite(file, 1));
    EXPECT_EQ(file.str(), std::string("\x04\x03\x02\x01\x0c\x00\x00\x00", 8));
    CCallauswerten_tiger read;
    ASSERT_TRUE(read.ReadWrite(file, 0));
    EXPECT_EQ(read.m_Position, 0x01020304);
    EXPECT_EQ(read.m_Routine, 12);
    // Two bytes are too few for the eight a record takes; the failed read must leave the old
    // position in place.
    CCallauswerten_tiger truncated(7, 7);
    std::stringstream shortFile(std::string("\x01\x00", 2));
    EXPECT_FALSE(truncated.ReadWrite(shortFile, 0));
    EXPECT_EQ(truncated.m_Position, 7);
}

} // namespace
