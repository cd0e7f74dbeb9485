// The simulator's clock and scripted device-side processes.
#include "image_builder.h"
#include "tarvo32_sim.h"
#include "test_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A device process that counts up DATA_1 by one word per 10 ms while it runs.
struct Counter {
    std::vector<std::string> events;
    int64_t lastTick = 0;
    int32_t written = 0;
    int released = 0;

    static TarvoSimScript Script(Counter* c) {
        TarvoSimScript s{};
        s.user = c;
        s.onLoad = [](void* u, uint16_t, int16_t p) {
            Self(u).events.push_back("load " + std::to_string(p));
        };
        s.onStart = [](void* u, uint16_t dev, int16_t p) {
            Self(u).events.push_back("start " + std::to_string(p));
            Self(u).lastTick = TarvoSim_Now();
            TarvoSim_SetValue(dev, 1001, 2); // PAR_1 = 2: ready
        };
        s.onStop = [](void* u, uint16_t, int16_t p) {
            Self(u).events.push_back("stop " + std::to_string(p));
        };
        s.onTick = [](void* u, uint16_t dev, int16_t, int64_t now) {
            Counter& c = Self(u);
            while (c.lastTick + 10 <= now) {
                c.lastTick += 10;
                ++c.written;
                TarvoSim_WriteData(dev, 1, c.written, 1, &c.written);
            }
        };
        s.onRelease = [](void* u) { ++Self(u).released; };
        return s;
    }
    static Counter& Self(void* u) { return *static_cast<Counter*>(u); }
};

class Scripts : public ::testing::Test {
protected:
    void SetUp() override {
        TarvoSim_Reset();
        TarvoSim_SetBooted(kDev, 1);
    }
    void TearDown() override { TarvoSim_Reset(); }
    // Members, so that they outlive the reset that releases their scripts.
    Counter counter, attached;
    std::string RingFile() {
        SharcImageSpec spec;
        spec.data = {{1, 3, 1001, 2, 0}};
        return WriteTempFile("ring.t91", BuildSharcImage(spec));
    }
};

TEST_F(Scripts, ScriptKeyedByFileNameRunsOnTheTestClock) {
    const TarvoSimScript script = Counter::Script(&counter);
    ASSERT_EQ(TarvoSim_RegisterScript("RING.T91", &script), 1);
    ASSERT_EQ(Orvelload(RingFile().c_str(), kDev, 0), 1);
    EXPECT_EQ(Orvel_Start(1, kDev), 0);
    EXPECT_EQ(Get_OrvelPar(1, kDev), 2);

    TarvoSim_AdvanceClock(35);
    int32_t words[4] = {};
    ASSERT_EQ(Get_Data(words, 2, 1, 1, 4, kDev), 0);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[2], 3);
    EXPECT_EQ(words[3], 0);
    EXPECT_EQ(TarvoSim_Now(), 35);

    // Every device call moves the clock with auto advance.
    TarvoSim_SetAutoAdvance(5);
    Get_OrvelPar(1, kDev);
    Get_OrvelPar(1, kDev);
    EXPECT_EQ(TarvoSim_Now(), 45);
    EXPECT_EQ(counter.written, 4);
    TarvoSim_SetAutoAdvance(0);

    // A stopped process is not ticked.
    Orvel_Stop(1, kDev);
    TarvoSim_AdvanceClock(100);
    EXPECT_EQ(counter.written, 4);
    EXPECT_EQ(counter.events, (std::vector<std::string>{"load 1", "start 1", "stop 1"}));
    TarvoSim_Reset();
    EXPECT_EQ(counter.released, 1);
}

TEST_F(Scripts, OtherFilesDoNotRunTheScriptAndAttachWorksOnLoadedProcesses) {
    const TarvoSimScript script = Counter::Script(&counter);
    TarvoSim_RegisterScript("other.T91", &script);
    ASSERT_EQ(Orvelload(RingFile().c_str(), kDev, 0), 1);
    Orvel_Start(1, kDev);
    TarvoSim_AdvanceClock(50);
    EXPECT_EQ(counter.written, 0);
    EXPECT_TRUE(counter.events.empty());

    const TarvoSimScript direct = Counter::Script(&attached);
    ASSERT_EQ(TarvoSim_AttachScript(kDev, 1, &direct), 1);
    EXPECT_EQ(TarvoSim_AttachScript(kDev, 2, &direct), 0); // nothing loaded there
    Orvel_Stop(1, kDev);
    Orvel_Start(1, kDev);
    TarvoSim_AdvanceClock(20);
    EXPECT_EQ(attached.written, 2);
    // Clearing the process releases a script attached to it.
    Clear_Process(1, kDev);
    EXPECT_EQ(attached.released, 1);
    EXPECT_EQ(counter.released, 0);
}

TEST_F(Scripts, BootEndsScriptedProcesses) {
    const TarvoSimScript script = Counter::Script(&counter);
    TarvoSim_RegisterScript("ring.T91", &script);
    ASSERT_EQ(Orvelload(RingFile().c_str(), kDev, 0), 1);
    Orvel_Start(1, kDev);
    TarvoSim_SetBooted(kDev, 1);
    TarvoSim_AdvanceClock(50);
    EXPECT_EQ(counter.written, 0);
    int32_t running = -1;
    ASSERT_EQ(TarvoSim_GetValue(kDev, 901, &running), 1);
    EXPECT_EQ(running, 0);
}

} // namespace

// Fenrik's sample process writes whole scans into its ring: the counter,
// then each word as its signal kind says (the kinds repeat past the 16
// slots), a scan crossing the ring's end going on at its start, and a
// tick that is more than a lap behind keeping only the newest lap. The
// widths: fours of words and a rest, fours alone, less than four.
TEST_F(Scripts, MeasureRingWritesEveryWordAsItsSignalKindSays) {
    for (const int32_t kWords : {21, 64, 1, 6}) {
        SCOPED_TRACE("words a scan " + std::to_string(kWords));
        TarvoSim_Reset();
        TarvoSim_SetBooted(kDev, 1);
        const int32_t kRing = kWords * 30 + 8;
        constexpr int32_t kinds[TARVO_SIM_RING_SIGNALS] = {
            TARVO_SIM_SIGNAL_SINE,          TARVO_SIM_SIGNAL_RAMP, TARVO_SIM_SIGNAL_PACKED,
            TARVO_SIM_SIGNAL_FLOAT_COUNTER, TARVO_SIM_SIGNAL_ZERO, 99,
            TARVO_SIM_SIGNAL_PACKED,        TARVO_SIM_SIGNAL_RAMP};
        auto expected = [&](int64_t scan, int word) -> uint32_t {
            if (word == 0) return uint32_t(scan);
            switch (kinds[(word - 1) % TARVO_SIM_RING_SIGNALS]) {
            case TARVO_SIM_SIGNAL_RAMP:
                return uint32_t(scan % 1000);
            case TARVO_SIM_SIGNAL_PACKED:
                return uint32_t(scan & 0xFFFF) << 16 | uint32_t((scan * 3 + word) & 0xFFFF);
            case TARVO_SIM_SIGNAL_FLOAT_COUNTER: {
                const float f = float(scan);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                return bits;
            }
            case TARVO_SIM_SIGNAL_ZERO:
                return 0;
            default:
                return uint32_t(
                    std::lround(32768 + 10000 * std::sin(2 * M_PI * double(scan % 100) / 100.0 + word)));
            }
        };
        SharcImageSpec spec;
        spec.delay = 40000; // one scan a millisecond at 40 MHz
        ASSERT_EQ(TarvoSim_SetRing(kDev, 1, 180, kRing, kWords, 0, 0, -1, kinds, TARVO_SIM_RING_SIGNALS), 1);
        ASSERT_EQ(Orvelload(WriteTempFile("fenrik_measure.t91", BuildSharcImage(spec)).c_str(), kDev, 0), 1);
        ASSERT_EQ(Orvel_Start(1, kDev), 0);
        std::vector<uint32_t> model(kRing + 1);
        int64_t written = 0;
        int32_t index = 1;
        for (const int64_t step : {1, 1, 1, 7, 1, 3, 30, 2, 250}) {
            TarvoSim_AdvanceClock(step);
            int32_t status[2] = {};
            ASSERT_EQ(TarvoSim_ReadData(kDev, 181, 1, 2, status), 1);
            const int64_t total = int64_t(status[1]) * kRing + status[0] - 1;
            ASSERT_EQ(total % kWords, 0);
            for (; written < total / kWords; ++written)
                for (int w = 0; w < kWords; ++w) {
                    model[size_t(index)] = expected(written, w);
                    index = index == kRing ? 1 : index + 1;
                }
            ASSERT_GT(written, 0);
            std::vector<int32_t> ring(kRing);
            ASSERT_EQ(TarvoSim_ReadData(kDev, 180, 1, kRing, ring.data()), 1);
            // Words not written yet are 0 in both.
            for (int32_t k = 1; k <= kRing; ++k)
                ASSERT_EQ(uint32_t(ring[size_t(k - 1)]), model[size_t(k)])
                    << "after " << written << " scans, ring word " << k;
        }
        EXPECT_GE(written, 290);
    }
}
