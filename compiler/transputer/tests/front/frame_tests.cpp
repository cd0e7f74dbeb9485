/*
 * Checks the lines that WriteFrameHead and WriteFrameTail put around the user's code for different
 * frame options. The head fills the dim, init and event tables, the user's lines are appended
 * next, and the tail then closes event and finish, so the three steps must keep this order. The
 * tables are fixture members and keep their lines between calls, so a test that builds another
 * frame empties the ones it compares first.
 */
#include "transputer/tests/transputer_fixture.h"

#include "transputer/front/frame.h"

#include "build_settings.h"

using namespace transputer;
using namespace transputer_test;

namespace {

class FrameTest : public TransputerTest {
protected:
    void TearDown() override {
        // Both globals outlive a test, so they return to 0 here, even when a failed ASSERT leaves
        // the test early.
        transputer::g_DebugChecks = 0;
        g_HighPriorityProcess = 0;
        TransputerTest::TearDown();
    }
    SectionTable dim, init, event, finish;
    // The EVENT section around one user line.
    StringArray Event(const FrameOptions& o) {
        WriteFrameHead(o, dim, init, event);
        event.Append("X = 1", 20, 0);
        WriteFrameTail(o, dim, event, finish);
        return event.texts;
    }
};

TEST_F(FrameTest, EventLoopShapes) {
    FrameOptions timer;
    EXPECT_EQ(Event(timer), (StringArray{"DO", "WAIT(GLOBALDELAY)", "X = 1", "INTERNMAINTENDE",
                                         "UNTIL(PROZESS_RUNNING < 1)"}));
    // Lines made by the frame carry number 0 and only the user's line keeps its 20.
    EXPECT_EQ(event.lineNumbers, (IntArray{0, 0, 20, 0, 0}));

    event = {};
    transputer::g_DebugChecks = 1;
    EXPECT_EQ(Event(timer)[1], "SAVE_WAIT(GLOBALDELAY)");

    event = {};
    FrameOptions none;
    none.eventSource = 2;
    none.eventNone = 1;
    EXPECT_EQ(Event(none), (StringArray{"DO", "X = 1", "INTERNMAINTENDE", "UNTIL(PROZESS_RUNNING < 1)"}));

    event = {};
    FrameOptions external;
    // Without loopsSet and high priority, fastStop adds no line; the external event only puts
    // LINKIN where WAIT stood.
    external.eventSource = 1;
    external.fastStop = 1;
    EXPECT_EQ(Event(external), (StringArray{"DO", "LINKIN(4,WERTEVENT,1)", "X = 1", "INTERNMAINTENDE",
                                            "UNTIL(PROZESS_RUNNING < 1)"}));

    event = {};
    transputer::g_DebugChecks = 0;
    g_HighPriorityProcess = 1;
    FrameOptions all;
    all.loopsSet = 1;
    all.fastStop = 1;
    const StringArray full = Event(all);
    ASSERT_EQ(full.size(), 22u);
    EXPECT_EQ(full[4], "@asm@ldc 2710");
    EXPECT_EQ(full[11], "@START = 0");
    EXPECT_EQ(full[12], "ANZAHLSCHLEIFE = ANZAHLSCHLEIFE - 1");
    EXPECT_EQ(full[13], "WAIT(GLOBALDELAY)");
    EXPECT_EQ(full[14], "X = 1");
    EXPECT_EQ(full[15], "ENDIF");
    EXPECT_EQ(full[16], "IF (ANZAHLSCHLEIFE < 1) THEN");
}

TEST_F(FrameTest, ProcessorWordsAndFinish) {
    FrameOptions t2;
    t2.processorCode = 200;
    Event(t2);
    EXPECT_EQ(dim.texts.size(), 4u + 5 + 2 + 8);
    EXPECT_EQ(dim.texts[4], "DIM @MUX AS INTEGER");
    // As a 16-bit address -7FFEH is 8002H, one two-byte word above the lowest address; -7FFFFFFCH
    // below is 80000004H, one four-byte word above it.
    EXPECT_EQ(init.texts[init.texts.size() - 2], "@LINK1IN=-7FF6H");
    EXPECT_EQ(init.texts.back(), "@LINK1OUT=-7FFEH");
    EXPECT_EQ(finish.texts, (StringArray{"IF (@VERS = 1) THEN", "PROZESS_RUNNING=-1", "ENDIF"}));

    dim = init = event = finish = {};
    FrameOptions t8;
    // With a finish label, SET_PRI_LOW() goes in front of the user's lines; the frame without one
    // starts directly with the @VERS block.
    t8.hasFinishLabel = true;
    WriteFrameHead(t8, dim, init, event);
    finish.Append("Y = 2", 30, 0);
    WriteFrameTail(t8, dim, event, finish);
    EXPECT_EQ(init.texts.back(), "@LINK1OUT=-7FFFFFFCH");
    EXPECT_EQ(dim.texts.size(), 4u + 2 + 8);
    EXPECT_EQ(finish.texts,
              (StringArray{"SET_PRI_LOW()", "Y = 2", "IF (@VERS = 1) THEN", "PROZESS_RUNNING=-1", "ENDIF"}));
    EXPECT_EQ(finish.lineNumbers, (IntArray{0, 30, 0, 0, 0}));
}

} // namespace
