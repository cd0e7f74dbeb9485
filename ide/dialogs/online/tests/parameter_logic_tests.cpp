/*
 * Tests CParameterLogic, which polls a device and sends edited values back, against a fake device
 * that logs each call as text, so that both the calls and their order can be compared. A test puts
 * values into the fake by number, runs Tick or Send, and then checks the log and the fields of the
 * logic object. g_LanguageEnglish is global and outlives a test, so a test that compares the
 * status text sets it first.
 */
#include "parameter_logic.h"

#include "ide_globals.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A device that records every call; values by value number.
struct FakeParameterDevice : ParameterDevice {
    // Reading a number that was never set inserts it as 0, so a test fills in just the values it
    // cares about.
    std::map<int32_t, int32_t> values;
    std::vector<std::string> calls;
    // -1 matches none of the numbers the tests read, so reads succeed until a test changes it.
    int failGet = -1; // value number whose read fails
    int16_t GetParBlock(int32_t* v, uint16_t) override {
        calls.push_back("410");
        // Parameters count from 1001 here, so value 1003 arrives in v[2].
        for (int k = 0; k < kParCount; ++k)
            v[k] = values[1001 + k];
        return 0;
    }
    int16_t GetFParBlock(float* v, uint16_t) override {
        calls.push_back("411");
        // Halving the stored integer gives a fraction to check: 3 at number 1102 arrives as 1.5 in
        // v[1].
        for (int k = 0; k < kFParCount; ++k)
            v[k] = float(values[1101 + k]) / 2;
        return 0;
    }
    int16_t SetValue(uint16_t, int32_t n, int32_t v) override {
        calls.push_back("402 " + std::to_string(n) + " " + std::to_string(v));
        return 1;
    }
    int16_t SetFloatValue(uint16_t, int32_t n, float v) override {
        calls.push_back("403 " + std::to_string(n) + " " + std::to_string(v));
        return 1;
    }
    int16_t GetValue(uint16_t, int32_t n, int32_t* v) override {
        calls.push_back("404 " + std::to_string(n));
        *v = values[n];
        // Gives 1 on success and 0 on failure, the opposite of the block reads above, where 0 is
        // success.
        return n != failGet;
    }
    int16_t Workload(uint16_t) override {
        calls.push_back("129");
        return 42;
    }
    int32_t FreeMemory(uint16_t) override {
        calls.push_back("130");
        return 1000;
    }
    int32_t FreeMemoryKind(int32_t kind, uint16_t) override {
        calls.push_back("650 " + std::to_string(kind));
        return 10 * kind;
    }
};

TEST(ParameterLogic, TicksReadTheProcessValuesAndTheSlowFiguresEveryFifth) {
    g_LanguageEnglish = 1;
    FakeParameterDevice dev;
    dev.values[1003] = 7;
    dev.values[1102] = 3;
    CParameterLogic logic(&dev);
    logic.Bind(10, 21062, 0, 0);
    for (int tick = 1; tick <= 4; ++tick)
        EXPECT_EQ(logic.Tick(336), CParameterLogic::Result::Done);
    // Process 10 is read at 910 + 10 and 950 + 10.
    EXPECT_EQ(dev.calls, (std::vector<std::string>{"410", "404 920", "404 960", "411", "410", "404 920",
                                                   "404 960", "411", "410", "404 920", "404 960", "411",
                                                   "410", "404 920", "404 960", "411"}));
    // The workload belongs to the slow figures, so four ticks leave busy at 0.
    EXPECT_EQ(logic.busy, 0);
    dev.calls.clear();
    logic.Tick(336);
    EXPECT_EQ(dev.calls, (std::vector<std::string>{"410", "404 920", "404 960", "411", "129", "650 1",
                                                   "650 3", "650 4"}));
    EXPECT_EQ(logic.par[2], 7);
    EXPECT_EQ(logic.fpar[1], 1.5f);
    EXPECT_EQ(logic.busy, 42);
    // The fake returns 10, 30 and 40 for kinds 1, 3 and 4; the expected figures are these times 6,
    // 4 and 4.
    EXPECT_EQ((std::array{logic.pm, logic.dm, logic.dx}), (std::array{60, 120, 160}));

    // Process 11, a T2: no FPar, free memory instead of PM/DM/DX.
    dev.calls.clear();
    logic.Bind(11, 200, 0, 0);
    // Makes the next Tick the fifth, so one call is enough to reach the slow figures.
    logic.tick = 4;
    logic.Tick(336);
    // Process 11 is read in another range than process 10: 5900 + 11 and 5940 + 11.
    EXPECT_EQ(dev.calls, (std::vector<std::string>{"410", "404 5911", "404 5951", "129", "130"}));

    // Nothing while a build runs or without a device; a failed read fails the tick.
    dev.calls.clear();
    logic.m_PollingEnabled = 0;
    EXPECT_EQ(logic.Tick(336), CParameterLogic::Result::Skipped);
    logic.m_PollingEnabled = 1;
    EXPECT_EQ(logic.Tick(0), CParameterLogic::Result::Skipped);
    EXPECT_TRUE(dev.calls.empty());
    dev.failGet = 5911;
    EXPECT_EQ(logic.Tick(336), CParameterLogic::Result::Failed);
}

TEST(ParameterLogic, RuntimeErrorsBecomeTheStatusText) {
    const struct {
        int32_t code, count;
        bool english;
        const char* text;
    } cases[] = {{0, 0, true, ""},
                 {5, 0, true, "Unknown error. Number: 5"},
                 {20, 7, true, "Timing error - total: 7"},
                 {1, 0, true, "Division by zero"},
                 {1, 0, false, "Division durch Null"},
                 {10, 0, false, "Data-Index (global) zu gro\xC3\x9F"},
                 {5, 0, false, "Unbekannter Fehler. Nummer: 5"},
                 {20, 7, false, "Timing-Fehler - Anzahl: 7"}};
    for (const auto& c : cases)
        EXPECT_EQ(RuntimeErrorText(c.code, c.count, c.english), c.text) << c.code;

    FakeParameterDevice dev;
    // The error code of process 1 is read at 950 + 1; value 1 supplies the count that ends up in
    // the text.
    dev.values[951] = 20;
    dev.values[1] = 7;
    CParameterLogic logic(&dev);
    logic.Bind(1, 21062, 0, 0);
    g_LanguageEnglish = 1;
    logic.Tick(336);
    EXPECT_EQ(logic.status, "Timing error - total: 7");
}

TEST(ParameterLogic, SendWritesOnlyTheEditedFields) {
    FakeParameterDevice dev;
    CParameterLogic logic(&dev);
    logic.Bind(3, 21062, 0, 0);
    // hex and par count from 0 while ParText and TakeParText take the parameter number, so index 1
    // is parameter 2.
    logic.hex[1] = 1;
    logic.par[1] = 255;
    EXPECT_EQ(logic.ParText(2), "000000FFH");
    // A final H in either case marks hex input. Text without it is read as decimal, even though
    // this parameter is displayed in hex.
    for (const char* text : {"ffh", "0FFH", "255"}) {
        logic.par[1] = 0;
        ASSERT_TRUE(logic.TakeParText(2, text));
        EXPECT_EQ(logic.par[1], 255) << text;
    }
    EXPECT_TRUE(logic.TakeParText(5, "-12"));
    EXPECT_TRUE(logic.TakeFParText(4, "2.5"));
    // Rejected text must leave the 2.5 in place, which the 403 call and FParText(4) confirm below.
    EXPECT_FALSE(logic.TakeFParText(4, "x"));
    logic.delay = 4000;
    // One array flags all kinds of field: parameter n at n, float parameter n at kFParMark + n,
    // the delay at kDelayMark.
    logic.edited[2] = logic.edited[5] = logic.edited[kFParMark + 4] = logic.edited[kDelayMark] = 1;
    bool between = false;
    // The callback must run after the three integer writes and before the float write, when
    // exactly 3 calls are logged.
    EXPECT_EQ(logic.Send(336, [&] { between = dev.calls.size() == 3; }), CParameterLogic::Result::Done);
    EXPECT_TRUE(between);
    EXPECT_EQ(dev.calls, (std::vector<std::string>{"402 1002 255", "402 1005 -12", "402 913 4000",
                                                   "403 1104 2.500000"}));
    // Flags left set would make the next Send write the same values again.
    EXPECT_EQ(logic.edited, (std::array<int, 40>{}));
    EXPECT_EQ(logic.FParText(4), "2.5");

    // A T2 never sends FPar; no device, nothing is sent.
    dev.calls.clear();
    logic.Bind(3, 200, 0, 0);
    logic.edited[kFParMark + 1] = 1;
    logic.Send(336);
    EXPECT_TRUE(dev.calls.empty());
    EXPECT_EQ(logic.Send(0), CParameterLogic::Result::Skipped);
}

TEST(ParameterLogic, DelayUnitsFollowTheProcessor) {
    EXPECT_EQ(DelayUnitLabel(21062, 0), "in 25 ns");
    // \xC2\xB5 is the micro sign in UTF-8; the escape ends before the s because s is not a hex
    // digit.
    EXPECT_EQ(DelayUnitLabel(21062, 1), "in 100\xC2\xB5s");
    EXPECT_EQ(DelayUnitLabel(21160, 1), "in 50\xC2\xB5s");
    EXPECT_EQ(DelayUnitLabel(800, 0), "in \xC2\xB5s");
    EXPECT_EQ(DelayUnitLabel(0x6000, 1), "in 64 \xC2\xB5s");
    EXPECT_TRUE(IsSharcCode(21160));
    EXPECT_FALSE(IsSharcCode(0x6000));
}

} // namespace
