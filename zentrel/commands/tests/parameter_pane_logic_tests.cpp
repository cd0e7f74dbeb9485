// The parameter pane's scroll, key and send rules and the poll tick, headless.
#include "parameter_pane_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Scroll = CParameterPaneLogic::Scroll;

CParameterPaneLogic PaneOf(int height, int pos = 1) {
    CParameterPaneLogic p;
    p.Layout(height);
    p.pos = pos;
    p.Arrange();
    return p;
}

TEST(ParameterPaneLayout, HeightsGiveFieldsAndScrollRange) {
    struct Case {
        int height, visible, maxPos;
        bool extraRow;
        int scrollMax;
    } cases[] = {
        {10, 1, 80, true, 80},    // no room for a row
        {120, 10, 69, false, 71}, // five rows; a sixth does not fit
        {136, 10, 69, true, 69},  // five rows and an extra one
        {798, 78, 1, false, 3},   // 39 rows: Par 79 and 80 need one more scroll step
        {818, 80, 1, true, 1},    // all 80 fit
        {2000, 80, 1, true, 1},
    };
    for (const Case& c : cases) {
        CParameterPaneLogic p;
        p.Layout(c.height);
        EXPECT_EQ(p.visible, c.visible) << c.height;
        EXPECT_EQ(p.maxPos, c.maxPos) << c.height;
        EXPECT_EQ(p.extraRow, c.extraRow) << c.height;
        EXPECT_EQ(p.ScrollMax(), c.scrollMax) << c.height;
    }
    // A pane that shrinks pulls pos back inside the range, odd.
    CParameterPaneLogic p = PaneOf(120, 71);
    EXPECT_TRUE(p.Layout(818));
    EXPECT_EQ(p.pos, 1);
    EXPECT_EQ(CParameterPaneLogic::RowY(4, 120), 98);
    EXPECT_EQ(CParameterPaneLogic::RowY(5, 120), 1618);
    EXPECT_EQ(CParameterPaneLogic::RowY(5, 136), 118);
}

TEST(ParameterPaneLayout, ScrollingKeepsAnOddPositionInRange) {
    struct Case {
        int height, from;
        Scroll code;
        int thumb, to;
    } cases[] = {
        {120, 1, Scroll::LineDown, 0, 3}, {120, 1, Scroll::Thumb, 4, 5},
        {120, 1, Scroll::LineUp, 0, 1},   {120, 1, Scroll::Bottom, 0, 71},
        {136, 1, Scroll::Bottom, 0, 69},  {120, 65, Scroll::PageDown, 0, 71},
        {120, 71, Scroll::PageUp, 0, 61}, {120, 71, Scroll::Top, 0, 1},
        {120, 1, Scroll::Thumb, 200, 71}, {818, 1, Scroll::LineDown, 0, 1},
        {798, 1, Scroll::LineDown, 0, 3}, {10, 1, Scroll::Thumb, 80, 79},
    };
    for (const Case& c : cases) {
        CParameterPaneLogic p = PaneOf(c.height, c.from);
        p.OnScroll(c.code, c.thumb);
        EXPECT_EQ(p.pos, c.to) << c.height << " from " << c.from << " code " << int(c.code);
        EXPECT_EQ(p.pos % 2, 1);
    }
    CParameterPaneLogic p = PaneOf(120);
    p.OnScroll(Scroll::Thumb, 4);
    EXPECT_EQ(p.Label(0), " 5:");
    EXPECT_EQ(p.Label(5), "10:");
    p.OnScroll(Scroll::Bottom);
    EXPECT_EQ(p.Parameter(0), 71);
    EXPECT_EQ(p.Parameter(9), 80); // the last shown field
    EXPECT_EQ(p.Label(10), "");    // Par 81 does not exist
    EXPECT_FALSE(p.InRange(10));
}

TEST(ParameterPaneLayout, DownAndUpWrapAndScroll) {
    struct Case {
        int height, pos, field;
        bool down;
        int newPos, focus;
    } cases[] = {
        {120, 71, 9, true, 1, 0},                            // Par 80 down to Par 1
        {120, 1, 0, false, 71, 9},                           // Par 1 up to Par 80
        {136, 1, 0, false, 69, 10}, {120, 1, 8, true, 1, 9}, // next field
        {120, 1, 9, true, 3, 9},                             // last field: one row further
        {120, 3, 1, false, 3, 0},                            // previous field
        {120, 3, 0, false, 1, 0},                            // first field: one row back
        {818, 1, 0, false, 1, 79},                           // all 80 shown: Par 80, not a field 80
        {818, 1, 79, true, 1, 0},
    };
    for (const Case& c : cases) {
        CParameterPaneLogic p = PaneOf(c.height, c.pos);
        const int focus = c.down ? p.KeyDown(c.field) : p.KeyUp(c.field);
        EXPECT_EQ(p.pos, c.newPos) << c.height << "/" << c.pos << "/" << c.field;
        EXPECT_EQ(focus, c.focus) << c.height << "/" << c.pos << "/" << c.field;
        EXPECT_TRUE(p.InRange(focus));
    }
}

TEST(ParameterPaneSend, EnterSendsOnceAndLeavingSendsOnlyChanges) {
    using Send = CParameterPaneLogic::Send;
    std::vector<std::pair<int, int>> sent;
    const auto send = [&](int n, int v) {
        sent.emplace_back(n, v);
        return true;
    };
    CParameterPaneLogic p = PaneOf(120);
    EXPECT_EQ(p.SendParameter(1, "5", false, send), Send::Nothing); // not being edited
    p.FocusIn(1, "0");
    EXPECT_EQ(p.SendParameter(1, "77", true, send), Send::Sent);
    EXPECT_EQ(p.SendParameter(1, "77", false, send), Send::Nothing); // focus leaves after Enter
    EXPECT_FALSE(p.editing[1]);
    p.FocusIn(1, "77");
    EXPECT_EQ(p.SendParameter(1, "78", true, send), Send::Sent);
    EXPECT_EQ(p.SendParameter(1, "79", false, send), Send::Sent); // changed after Enter
    p.FocusIn(5, "6");
    EXPECT_EQ(p.SendParameter(5, "6", false, send), Send::Nothing); // passed through unchanged
    p.FocusIn(2, "3");
    EXPECT_EQ(p.SendParameter(2, "12a", true, send), Send::Refused);
    EXPECT_TRUE(p.editing[2]); // Enter keeps the field
    EXPECT_EQ(p.SendParameter(2, "12a", false, send), Send::Refused);
    EXPECT_EQ(p.textAtFocus, "3");
    EXPECT_FALSE(p.editing[2]); // left with its old text: the poll shows it again
    p.FocusIn(2, "3");
    EXPECT_EQ(p.SendParameter(2, " -4 ", false, send), Send::Sent);
    p.hex[3] = true;
    p.FocusIn(3, "00000000H");
    EXPECT_EQ(p.SendParameter(3, "FFH", false, send), Send::Sent);
    EXPECT_EQ(p.ValueText(3), "00000000H");
    // Fields past Par 80 take no part.
    CParameterPaneLogic end = PaneOf(120, 71);
    end.FocusIn(10, "0");
    EXPECT_EQ(end.SendParameter(10, "1", true, send), Send::Nothing);
    end.FocusIn(9, "0");
    EXPECT_EQ(end.SendParameter(9, "80", true, send), Send::Sent);
    const std::vector<std::pair<int, int>> want = {{2, 77}, {2, 78}, {2, 79}, {3, -4}, {4, 255}, {80, 80}};
    EXPECT_EQ(sent, want);
}

// Counts the reads of each tick and what reached the windows.
struct FakeCoProcessor {
    int blocks = 0, registers = 0, statuses = 0, updates = 0, stops = 0;
    int failBlockAt = -1;
    bool registerOpen = false;
    int32_t workload = 99;
    int16_t state1 = 0;
    MiboPollCalls Calls() {
        return {[this](int32_t* w) {
                    if (++blocks == failBlockAt) return false;
                    w[0] = 11;
                    w[128] = 500;
                    w[136] = 1;
                    return true;
                },
                [this](int32_t*) { return ++registers > 0; },
                [this](int32_t* s) {
                    ++statuses;
                    *s = 42;
                    return true;
                }};
    }
    MiboPollTargets Targets() {
        MiboPollTargets t;
        t.registerWindowOpen = [this] { return registerOpen; };
        t.showWorkload = [this](int32_t w) { workload = w; };
        t.processesWindowOpen = [] { return true; };
        t.updateProcesses = [this](const int16_t* s, const int32_t* d, const int32_t*) {
            ++updates;
            state1 = s[0];
            EXPECT_EQ(d[0], 500);
        };
        t.stopPolling = [this] { ++stops; };
        return t;
    }
};

TEST(ZentrelPollTick, ReadsOnTheirCycleAndStopOnAFailure) {
    FakeCoProcessor fake;
    CZentrelPollTick tick;
    const CZentrelPollTick::Inputs on{false, true, false, 336};
    const MiboPollCalls calls = fake.Calls();
    const MiboPollTargets to = fake.Targets();
    // Status and states on ticks 1, 6, 11; registers only while their window is open.
    for (int t = 1; t <= 11; ++t) {
        fake.registerOpen = t > 6;
        EXPECT_EQ(tick.Tick(on, calls, to), CZentrelPollTick::Result::Polled);
    }
    EXPECT_EQ(fake.blocks, 11);
    EXPECT_EQ(fake.registers, 5);
    EXPECT_EQ(fake.statuses, 3);
    EXPECT_EQ(fake.updates, 3);
    EXPECT_EQ(fake.state1, 2);
    EXPECT_EQ(fake.workload, 42);

    // Busy, a build, no cyclic update, no device: no read at all.
    struct Case {
        CZentrelPollTick::Inputs in;
        CZentrelPollTick::Result result;
        int32_t workload;
    } quiet[] = {
        {{true, true, false, 336}, CZentrelPollTick::Result::Skipped, 42},
        {{false, true, true, 336}, CZentrelPollTick::Result::Skipped, 42},
        {{false, false, false, 336}, CZentrelPollTick::Result::Idle, -1},
        {{false, true, false, 0}, CZentrelPollTick::Result::Idle, -1},
    };
    for (const Case& c : quiet) {
        fake.workload = 42;
        EXPECT_EQ(tick.Tick(c.in, calls, to), c.result);
        EXPECT_EQ(fake.workload, c.workload);
    }
    EXPECT_EQ(fake.blocks, 11);

    fake.failBlockAt = 12;
    EXPECT_EQ(tick.Tick(on, calls, to), CZentrelPollTick::Result::Failed);
    EXPECT_EQ(fake.stops, 1);
    EXPECT_EQ(tick.Tick(on, calls, to), CZentrelPollTick::Result::Idle); // until switched on again
    EXPECT_EQ(fake.blocks, 12);
}

} // namespace
