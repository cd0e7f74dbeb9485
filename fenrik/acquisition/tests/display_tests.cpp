/*
 * Runs the display feeds pass by pass without a window or a thread. A test fills the channel
 * buffers, raises GScansDone and examines the update that the pass returns: new points, how many
 * to drop from the front, the axis range and the texts. Feeds keep their position between passes,
 * so the earlier calls in a test determine what a later one returns. Channel 1 usually holds its
 * own scan number, which lets a point's value tell the scan it came from.
 */
#include "display_feed.h"
#include "engine_fixture.h"

#include <cmath>

using namespace fenrik;
using namespace fenrik::test;

namespace {

class Display : public EngineTest {
protected:
    // The base setup comes first because it resets the whole configuration. The window is then
    // given known axis settings, which a feed picks up when the test calls Setup on it.
    void SetUp() override {
        EngineTest::SetUp();
        Channels({"Scan", "Sync"}, 10000);
        PutRamp(1, 0, 10000);
        GSampleRate = 1000;
        DisplayWindow& w = GConfiguration.DisplayWindows[0];
        w.Graphs = {DefaultGraph(0)};
        w.Graphs[0].Source = 1;
        w.XAxis.WidthTime = 100; // 100 scans
        w.XAxis.SyncChannel = 0;
        w.XAxis.ShowOnlyTriggered = false;
        w.XAxis.RelativeXValues = false;
        GScansDone = 0;
    }
    // Publishes `done` scans and runs one pass.
    std::optional<DisplayUpdate> At(DisplayFeed& feed, int64_t done) {
        GScansDone = done;
        return feed.Pass();
    }
    DisplayControls controls;
};

} // namespace

TEST_F(Display, WaitsForTwoScansThenFillsAndScrolls) {
    DisplayFeed feed(0, controls);
    ASSERT_TRUE(feed.Setup());
    EXPECT_EQ(feed.Width(), 100);
    EXPECT_FALSE(At(feed, 0));
    EXPECT_FALSE(At(feed, 1));
    auto first = At(feed, 2);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->clear);
    auto u = At(feed, 50);
    ASSERT_TRUE(u);
    ASSERT_EQ(u->points[0].size(), 49u); // scans 1 .. 49
    EXPECT_EQ(u->points[0].front(), (ChartPoint{1, 1}));
    u = At(feed, 140); // newest 139, scrolled in steps of 10 scans
    EXPECT_EQ(feed.PointCount(), 101);
    // The newest scan, 139, is rounded down to 130, and the width of 100 puts the left edge at 30.
    // Scans 1 to 29 leave, and 30 to 130 make 101 points, both edges included.
    EXPECT_EQ(u->dropFront, 29);
    EXPECT_EQ(u->xMin, 30);
    EXPECT_EQ(u->xMax, 130);
    EXPECT_EQ(u->points[0].back(), (ChartPoint{130, 130}));
}

TEST_F(Display, MoreScansThanTheWidthRestartTheBuffersNewestWidth) {
    DisplayFeed feed(0, controls);
    ASSERT_TRUE(feed.Setup());
    At(feed, 2);
    At(feed, 50);
    // 950 scans have arrived since the last pass, far more than the width of 100, so scrolling
    // would serve no purpose. The newest scan, 999, rounds down to 900 and the picture covers 800
    // to 900.
    auto u = At(feed, 1000);
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->clear);
    // The newest scan rounded down to whole widths.
    EXPECT_EQ(u->points[0].front().first, 800);
    EXPECT_EQ(u->points[0].back().first, 900);
    u = At(feed, 9000); // beyond the buffer: a restart too
    EXPECT_TRUE(u->clear);
    EXPECT_LE(u->points[0].size(), 101u);
}

TEST_F(Display, ShowOnlyTriggeredStaysEmptyWithoutACrossing) {
    GConfiguration.DisplayWindows[0].XAxis.SyncChannel = 2;
    GConfiguration.DisplayWindows[0].XAxis.ShowOnlyTriggered = true;
    // A step of 0 keeps the sync channel at -1 throughout, so it never crosses the trigger level.
    PutRamp(2, 0, 10000, -1, 0);
    DisplayFeed feed(0, controls);
    ASSERT_TRUE(feed.Setup());
    At(feed, 2);
    for (int64_t done = 150; done < 2000; done += 150) {
        auto u = At(feed, done);
        ASSERT_TRUE(u);
        EXPECT_TRUE(u->points[0].empty()) << done;
    }
    // A crossing at scan 2500 starts a picture from 0.
    for (int64_t s = 2500; s < 10000; ++s)
        Put(2, s, 1);
    auto u = At(feed, 2700);
    EXPECT_TRUE(u->triggered);
    // The picture begins with the last scan before the crossing: 2499 is still at -1, 2500 is at
    // 1. The x value counts from that scan.
    EXPECT_EQ(u->points[0].front(), (ChartPoint{0, 2499}));
}

TEST_F(Display, HoldChangesNothing) {
    DisplayFeed feed(0, controls);
    ASSERT_TRUE(feed.Setup());
    At(feed, 2);
    At(feed, 50);
    controls.Hold = true;
    auto u = At(feed, 80);
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->Empty());
    EXPECT_EQ(feed.PointCount(), 49);
    controls.Hold = false;
    // Holding only postpones the points. Scans 50 to 79, which arrived during the hold, all come
    // with the first pass after it.
    EXPECT_EQ(At(feed, 80)->points[0].size(), 30u);
}

TEST_F(Display, AnXChannelBeyondTheGraphPointLimit) {
    GConfiguration.XChannel = 1;
    GConfiguration.MaxGraphPoints = 100;
    GConfiguration.DisplayWindows[0].XAxis.WidthTime = 5000;
    DisplayFeed feed(0, controls);
    ASSERT_TRUE(feed.Setup());
    At(feed, 2);
    auto u = At(feed, 1000);
    ASSERT_TRUE(u);
    ASSERT_TRUE(u->widthText);
    // The configured width exceeds MaxGraphPoints, so the limit of 100 takes over and is reported
    // in the width text. A full picture has one point more than the limit, 101, because both ends
    // count.
    EXPECT_EQ(*u->widthText, "100 pt limited");
    EXPECT_EQ(feed.PointCount(), 101);
    GConfiguration.XChannel = 0;
}

TEST_F(Display, AnXChannelTriggerStartsAPictureAtItsXValue) {
    GConfiguration.XChannel = 1;
    GConfiguration.DisplayWindows[0].XAxis.SyncChannel = 2;
    for (int64_t s = 0; s < 10000; ++s)
        Put(2, s, s >= 500 ? 1 : -1);
    DisplayFeed feed(0, controls);
    ASSERT_TRUE(feed.Setup());
    At(feed, 2);
    auto u = At(feed, 1000);
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->triggered);
    EXPECT_TRUE(u->clear);
    // X values equal scan numbers here, so a width of 100 from the start at 499 takes in scans 499
    // to 599. They are shown relative to the start, as 0 to 100.
    ASSERT_EQ(u->points[0].size(), 101u);
    EXPECT_EQ(u->points[0].front(), (ChartPoint{0, 499}));
    EXPECT_EQ(u->xMin, 0);
    EXPECT_EQ(u->xMax, 100);
    GConfiguration.XChannel = 0;
}

TEST_F(Display, DigitalValuesOfTheLastDrawnScan) {
    GConfiguration.DisplayWindows[0].DigitalDisplays = {DefaultDigitalDisplay(0)};
    GConfiguration.DisplayWindows[0].DigitalDisplays[0].Source = 1;
    GConfiguration.DisplayWindows[0].DigitalDisplays[0].Active = true;
    controls.DigitalDisplaysOn = true;
    DisplayFeed feed(0, controls);
    ASSERT_TRUE(feed.Setup());
    At(feed, 2);
    auto u = At(feed, 40);
    ASSERT_EQ(u->digitalValues.size(), 1u);
    // With 40 scans done the newest is number 39, and its value equals its number.
    EXPECT_EQ(u->digitalValues[0], 39);
}

TEST_F(Display, ExtraWindowBlocksOfAThousand) {
    Channels({"1", "2", "Y", "X"}, 10000);
    PutRamp(3, 0, 10000);
    PutRamp(4, 0, 10000, 0, 10);
    ExtraFeed feed;
    std::string error;
    ASSERT_TRUE(feed.Setup(error));
    GScansDone = 2;
    const auto start = feed.Pass();
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->first);
    GScansDone = 900;
    const auto few = feed.Pass();
    // 900 scans do not fill a block of 1000, so the pass returns an update without points.
    EXPECT_TRUE(few->points.empty());
    EXPECT_FALSE(few->first);
    GScansDone = 5001;
    const auto u = feed.Pass();
    // Of 5001 scans, five blocks are complete. The feed skips ahead to the last two, scans 3000 to
    // 4999, and Drawn stands at 5000; scan 5000 waits for its block to fill.
    EXPECT_EQ(u->points.size(), 2000u); // 2000 behind, two blocks
    EXPECT_EQ(u->points.front(), (ChartPoint{3000, 3000}));
    EXPECT_EQ(u->dropFront, 1000);
    EXPECT_EQ(feed.Drawn(), 5000);
}

TEST_F(Display, ExtraWindowNeedsFourChannels) {
    Channels({"1", "2", "3"}, 100);
    ExtraFeed feed;
    std::string error;
    EXPECT_FALSE(feed.Setup(error));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(error.rfind("Error: ", 0), 0u);
}

// An X channel's value is whatever the device sends: a NaN names no
// position, a huge one stops at the clock's last text.
TEST_F(Display, AnXChannelOfNaNOrHugeValuesGivesAPositionText) {
    GConfiguration.XChannel = 1;
    DisplayWindow& w = GConfiguration.DisplayWindows[0];
    w.XAxis.RelativeXValues = true;
    const struct {
        double x;
        int32_t format;
        // Both clock texts stop at the same point, 1000000000000 seconds: 277777777 h 46 min 40 s
        // equals 11574074 days 1 h 46 min 40 s. The plain number stops at the largest 64-bit
        // integer.
        const char* text;
    } cases[] = {
        {std::nan(""), 2, ""},
        {std::nan(""), 3, ""},
        {3e38, 2, "277777777:46:40.000.000"},
        {3e38, 3, "11574074d 01:46:40.000.000"},
        {1e20, 0, "9223372036854775807"},
    };
    for (const auto& k : cases) {
        w.XAxis.Format = k.format;
        PutRamp(1, 0, 10000, k.x, 0);
        DisplayFeed feed(0, controls);
        ASSERT_TRUE(feed.Setup());
        At(feed, 2);
        auto u = At(feed, 500);
        ASSERT_TRUE(u);
        EXPECT_EQ(u->positionText, k.text) << k.x << " format " << k.format;
    }
    GConfiguration.XChannel = 0;
}

// An X channel that moves on scrolls its range without a restart: the points
// left of it go, but the last one before it stays, so the line comes in from
// the edge.
TEST_F(Display, AnXChannelScrollKeepsTheLastPointBeforeTheRange) {
    GConfiguration.XChannel = 1;
    DisplayFeed feed(0, controls);
    ASSERT_TRUE(feed.Setup());
    At(feed, 2);
    At(feed, 50);
    auto u = At(feed, 140);
    ASSERT_TRUE(u);
    EXPECT_FALSE(u->clear);
    // Here the range follows the newest X value exactly, without the steps of 10 that the scan
    // axis uses. Points 1 to 37 go, and 38 stays as the one just left of 39.
    EXPECT_EQ(u->xMin, 39);
    EXPECT_EQ(u->xMax, 139);
    EXPECT_EQ(u->dropFront, 37);
    ASSERT_FALSE(u->points[0].empty());
    EXPECT_EQ(u->points[0].back(), (ChartPoint{139, 139}));
    GConfiguration.XChannel = 0;
}
