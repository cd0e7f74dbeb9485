// Shared set-up of the engine tests: a configuration of a few stored
// channels, their buffers, a temporary folder, a clock under the test's
// control and a recorded status sink.
#pragma once

#include "buffers.h"
#include "configuration.h"
#include "message_service.h"
#include "status.h"
#include "tarvo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fenrik::test {

class TestClock : public EngineClock {
public:
    int64_t now = 0;
    int64_t NowMs() override { return now; }
    void SleepMs(int ms) override { now += ms; }
};

// Milliseconds since 1970 of a local date and time.
int64_t LocalMs(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // n channels, all stored and active, named as given.
    void Channels(const std::vector<std::string>& names, int32_t bufferSamples = 1000);
    void Put(int ch, int64_t scan, double value);
    void PutRamp(int ch, int64_t from, int64_t to, double start = 0, double step = 1);
    std::string Read(const std::string& file) const;
    std::vector<std::string> Files() const; // names in the folder, sorted
    std::vector<std::string> Lines(const std::string& file) const;

    std::filesystem::path dir;
    TestClock clock;
    StatusQueue status;
};

// Wall time moves with the simulator's clock; waits advance it.
class SimClock : public EngineClock {
public:
    int64_t base = LocalMs(2024, 5, 1);
    int64_t NowMs() override;
    void SleepMs(int ms) override;
};

// The engine on the simulated device 336 of libtarvo32.so, boxes recorded.
class SimulatedDeviceTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TTarvo tarvo;
    SimClock simClock;
    MessageRecorder boxes;
    ScopedMessageService scope{&boxes};
};

} // namespace fenrik::test
