/*
 * Takes a configuration file through the whole chain on the simulated device: boot, load and start
 * of the process, transfer, conversion and recording to disk. Run does all of this and checks that
 * no transfer error or lost words occurred; each test then reads the data file back. The first
 * channel carries a counter that rises by one per scan, so a gap or a repeat between records shows
 * directly. Conversion and recording run either within the transfer thread or in a thread of their
 * own, as the configuration selects.
 */
#include "calc_record.h"
#include "common.h"
#include "common_methods.h"
#include "engine_fixture.h"
#include "message_service.h"
#include "record.h"
#include "tarvo.h"
#include "tarvo32_sim.h"
#include "transfer.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

using namespace fenrik;
using namespace fenrik::test;

namespace {

class EndToEnd : public SimulatedDeviceTest {
protected:
    // The user's configuration file: the four words of the sample process
    // and three hand-edited maths channels that cannot be computed.
    std::string WriteAds(const std::string& format, bool calcThread) {
        TConfiguration c;
        c.SetDefaults();
        c.SetChannelCount(7);
        for (int k = 0; k < 7; ++k) {
            Channel& ch = c.Channels[size_t(k)];
            ch = DefaultChannel(k + 1);
            // The three maths channels read word 1, the counter, as their input. When their
            // function cannot be computed, their output can therefore be compared with channel 1.
            ch.Index = k < 4 ? k + 1 : 1;
            ch.ValType = 1;
            ch.Gain = 1;
            ch.DigitOffset = 0;
        }
        c.Channels[4].FIndex = 7, c.Channels[4].FValue1 = 0;   // SMA n 0
        c.Channels[5].FIndex = 7, c.Channels[5].FValue1 = 500; // SMA n 500
        c.Channels[6].FIndex = 8, c.Channels[6].FChannel1 = 300;
        c.Channels[3].FIndex = 2, c.Channels[3].FValue1 = 6000; // fc above half of 10 kHz
        c.Storage.Directory = dir.string();
        c.Storage.Format = format;
        c.Storage.ExtendFilename = false;
        c.Storage.MaximumFilesize = 0;
        c.Storage.ASCIIHeader = false;
        c.Process.CPU = "ADSP";
        c.Process.DataNumber = 180;
        c.Process.ProcessNumber = 9;
        c.Process.ProcessFile = FENRIK_MEASURE_IMAGE;
        c.Process.ProcessDelay = 4000;
        // At 10 kHz these rings hold 100 s with a separate calculation thread and 10 s without
        // one.
        c.Process.BufferSamples = calcThread ? 1000000 : 100000;
        c.CalcRecordThread = calcThread;
        const std::string file = (dir / "measure.ads").string();
        EXPECT_TRUE(c.SaveToFile(file, false));
        return file;
    }
    // Boots, loads and starts the process, transfers and records for
    // `seconds` of device time, then stops as the main window does.
    void Run(const std::string& format, int64_t seconds, bool calcThread = false) {
        std::string file = WriteAds(format, calcThread);
        // Starts from a blank configuration, so the values in use come through the file and not
        // from the fixture.
        GConfiguration = TConfiguration();
        GConfiguration.LoadFromFile(file);
        const Process& p = GConfiguration.Process;
        ASSERT_TRUE(TarvoBoot(0, p.CPU, false)) << boxes.Texts().front();
        ASSERT_TRUE(TarvoLoadProcess(0, p.ProcessFile, p.CPU, false));
        ASSERT_TRUE(TarvoSetProcessDelay(0, p.ProcessDelay, p.ProcessNumber, false));
        ASSERT_TRUE(TarvoStartProcess(0, p.ProcessNumber));
        TarvoSim_AdvanceClock(1);
        GSampleRate = ProcessDelayToSampleRate(p.ProcessDelay, p.CPU);
        GProcessDelay = p.ProcessDelay;
        ASSERT_EQ(GSampleRate.load(), 10000);
        ReleaseAllBuffers();
        // An empty string means success; otherwise the assertion prints the returned text.
        ASSERT_EQ(PrepareTransferBuffers(), "");
        TCommunicationThread transfer;
        std::optional<TCalcRecordThread> calc;
        if (GConfiguration.CalcRecordThread) calc.emplace();
        transfer.Start();
        if (calc) calc->Start();
        GRecordRequested = true;
        // The end is measured in device time, while the loop below sleeps in real time. The
        // simulated clock moves on when the engine waits through the fixture's clock or sleeper,
        // so the loop only watches. It also ends if the transfer thread stops early.
        const int64_t end = TarvoSim_Now() + seconds * 1000;
        while (TarvoSim_Now() < end && transfer.Running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        GRecordRequested = false; // stop: the recording, then the calc thread, then the transfer
        // The calculation thread has to finish before the transfer thread that supplies its words.
        if (calc) {
            calc->Terminate();
            calc->WaitFor();
        }
        transfer.Terminate();
        transfer.WaitFor();
        EXPECT_EQ(GTransferError.load(), 0);
        EXPECT_EQ(GLostWords.load(), 0);
        for (const auto& e : status.Events())
            EXPECT_TRUE(e.Code != 6004 && e.Code != 6005 && e.Code != 6006) << e.Code;
    }
};

} // namespace

TEST_F(EndToEnd, BinaryRecordingCarriesTheScanCounterWithoutAGap) {
    Run("Binary", 10);
    ASSERT_EQ(Files(), (std::vector<std::string>{"Data-0.bin", "measure.ads"}));
    const std::string bytes = Read("Data-0.bin");
    // Each record is a 4-byte leading field followed by seven 4-byte channel values, 32 bytes in
    // all. In the array below, w[1] is therefore channel 1 and w[5] to w[7] are the maths
    // channels.
    constexpr size_t record = 4 + 7 * 4;
    ASSERT_EQ(bytes.size() % record, 0u);
    const size_t n = bytes.size() / record;
    // Ten seconds at 10 kHz give about 100000 scans; the margin covers the start and stop of the
    // recording.
    EXPECT_GT(n, 99000u);
    int32_t previous = 0;
    for (size_t i = 0; i < n; ++i) {
        int32_t w[8];
        std::memcpy(w, bytes.data() + i * record, record);
        if (i > 0) {
            // The first record may hold any counter value, since recording can begin some scans
            // after the process has started. Only the steps between records are checked.
            ASSERT_EQ(w[1], previous + 1) << "record " << i;
        }
        previous = w[1];
        // The uncomputable maths channels keep the converted counter.
        ASSERT_EQ(w[5], w[1]);
        ASSERT_EQ(w[6], w[1]);
        ASSERT_EQ(w[7], w[1]);
    }
}

TEST_F(EndToEnd, AsciiRecordingCarriesTheScanCounterWithoutAGap) {
    Run("ASCII", 3);
    const auto lines = Lines("Data-0.csv");
    ASSERT_GT(lines.size(), 29000u);
    int64_t previous = -1;
    for (const auto& line : lines) {
        // The counter is the second field: a points just past the first semicolon, and the text
        // runs up to the next one.
        const size_t a = line.find(';') + 1;
        const int64_t counter = std::stoll(line.substr(a, line.find(';', a) - a));
        if (previous >= 0) {
            ASSERT_EQ(counter, previous + 1) << line;
        }
        previous = counter;
    }
}

TEST_F(EndToEnd, ACalcRecordThreadOfItsOwnRecordsTheSame) {
    Run("Binary", 2, true);
    const std::string bytes = Read("Data-0.bin");
    constexpr size_t record = 4 + 7 * 4;
    // Expects only half of the roughly 20000 scans, because how soon the second thread gets going
    // is not the subject here. Continuity is still checked for every record.
    ASSERT_GT(bytes.size() / record, 10000u);
    int32_t previous = 0;
    for (size_t i = 0; i < bytes.size() / record; ++i) {
        int32_t counter;
        std::memcpy(&counter, bytes.data() + i * record + 4, 4);
        if (i > 0) {
            ASSERT_EQ(counter, previous + 1) << "record " << i;
        }
        previous = counter;
    }
}
