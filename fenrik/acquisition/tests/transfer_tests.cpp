/*
 * Checks the reader that takes a device's data ring over into the main buffer, the channel buffers
 * and the recording, against a simulated device. Many tests freeze the ring and move its write
 * index and lap by hand, so the size of a copy, a lap error or an overload follows from a few
 * numbers; others let the simulated process run. A test sets up the ring, loads and starts the
 * process and prepares the buffers before Begin, which takes the position where reading starts.
 * Pass then does one round of copying on the test's own thread, and End closes the transfer. The
 * outcome is read from the thread's fields, shared globals such as GTotalWritten and GLostWords,
 * the status events and the protocol log.
 */
#include "calc_record.h"
#include "common_methods.h"
#include "engine_fixture.h"
#include "message_service.h"
#include "protocol_log.h"
#include "record.h"
#include "tarvo.h"
#include "tarvo32_sim.h"
#include "transfer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace fenrik;
using namespace fenrik::test;

namespace {

constexpr uint16_t kDevice = 336;
// The simulator's ring, the configuration and the start and stop calls must all name the same
// process, or the reader would watch one that does not run.
constexpr int16_t kProcess = 9;

// Fixture for transfers with a ring whose contents and position are known. Each ring word holds
// its own place, so a value found in the main buffer tells which word was copied there.
class Transfer : public SimulatedDeviceTest {
protected:
    void SetUp() override {
        SimulatedDeviceTest::SetUp();
        TarvoSim_SetBooted(kDevice, 1);
        SetLogFolder(dir.string());
        // This flag is global and StartStopHandshake leaves it set, so every test has to begin
        // with it cleared.
        GDeviceStopRequest = false;
        Process& p = GConfiguration.Process;
        p.DataNumber = 180;
        p.ProcessNumber = kProcess;
        p.InitializeRetry = false;
        GConfiguration.DebugMode = 1;
        GSampleRate = 1000;
    }
    void TearDown() override {
        SimulatedDeviceTest::TearDown();
        CloseProtocolLog();
    }
    // A running, frozen ring of `ring` words; the reader will start at index/lap.
    void Ring(int32_t ring, int32_t wordsPerScan, int32_t checked, int32_t bufferSamples, int32_t index,
              int32_t lap) {
        ASSERT_EQ(TarvoSim_SetRing(kDevice, kProcess, 180, ring, wordsPerScan, checked, 0, -1, nullptr, 0),
                  1);
        tarvo.Load_Process(FENRIK_MEASURE_IMAGE);
        tarvo.Start_Process(kProcess);
        // A frozen ring stands still between passes: from here on only Device moves the write
        // index.
        ASSERT_EQ(TarvoSim_FreezeRing(kDevice, kProcess, 1), 1);
        std::vector<int32_t> words(static_cast<size_t>(ring));
        for (int32_t i = 0; i < ring; ++i)
            words[size_t(i)] = i; // ring word i + 1 holds i
        TarvoSim_WriteData(kDevice, 180, 1, ring, words.data());
        Channels({"A"}, bufferSamples);
        GConfiguration.Channels[0].Index = 1;
        ASSERT_EQ(PrepareTransferBuffers(), "");
        // The position must be in place before Begin, because reading starts from the index and
        // lap found then.
        Device(index, lap);
    }
    // Writes the ring's status into data array 181, the one after the ring's own 180: element 1 is
    // the write index, element 2 the lap. The index counts from 1 and names the word the device
    // writes next, so the words before it are ready to be read.
    void Device(int32_t index, int32_t lap) {
        const int32_t status[2] = {index, lap};
        TarvoSim_WriteData(kDevice, 181, 1, 2, status);
    }
    // The log lines of the copies, in the order they were made; other log lines are left out, so a
    // test can compare the whole list.
    std::vector<std::string> CopyLines() {
        std::vector<std::string> lines;
        for (const auto& line : Lines(std::filesystem::path(ProtocolLogName()).filename().string()))
            if (line.find("GetData") != std::string::npos) lines.push_back(line);
        return lines;
    }
};

} // namespace

TEST_F(Transfer, CopiesTheWrappedPartThenTheSameLap) {
    Ring(1000, 1, 0, 10000, 900, 4);
    TCommunicationThread t;
    ASSERT_TRUE(t.Begin());
    // From word 900 to the ring's end are 101 words (900 to 1000), then words 1 to 99 follow,
    // since word 100 is still to be written: 200 in all.
    Device(100, 5);
    t.Pass();
    t.End();
    EXPECT_EQ(CopyLines(), (std::vector<std::string>{"T: GetData1 (0) Pointer: 0/0 Count: 101",
                                                     "T: GetData2 (0) Pointer: 0/101 Count: 99"}));
    EXPECT_EQ(t.ReadIndex, 100);
    EXPECT_EQ(t.ReadLap, 5);
    EXPECT_EQ(GTotalWritten.load(), 200);
    // The first word copied is ring word 900, which holds 899; the second copy starts at offset
    // 101 with ring word 1, which holds 0.
    EXPECT_EQ(GMainView.load()[0], 899u);
    EXPECT_EQ(GMainView.load()[101], 0u);
}

TEST_F(Transfer, ACopyStopsAtTheEndOfTheMainBuffer) {
    Ring(1000, 1, 0, 1000, 950, 3);
    TCommunicationThread t;
    ASSERT_TRUE(t.Begin());
    // 51 words up to the ring's end and 499 of the new lap fill 550 of the main buffer's 1000
    // words; the next pass adds 400, which gives the write index 950.
    Device(500, 4);
    t.Pass();
    Device(900, 4);
    t.Pass();
    EXPECT_EQ(t.WriteIndex, 950);
    // 200 words are ready but only 50 fit before the main buffer ends. The copy stops there, the
    // write index returns to 0, and the other 150 words stay in the ring for a later pass.
    Device(100, 5);
    t.Pass();
    t.End();
    EXPECT_EQ(CopyLines().back(), "T: GetData1 (0) Pointer: 0/950 Count: 50");
    EXPECT_EQ(t.ReadIndex, 950);
    EXPECT_EQ(t.ReadLap, 4);
    EXPECT_EQ(t.WriteIndex, 0);
    EXPECT_EQ(t.MainLaps, 1);
}

TEST_F(Transfer, LapErrorsAndABadWriteIndex) {
    struct Case {
        int32_t index, lap, code;
    };
    // From index 900 in lap 4: lap 6 is two laps on (8); index 900 in lap 5 is a full ring ahead,
    // so unread words are already being overwritten (5); 5000 lies past the ring's end and 0
    // before its first word (3).
    for (const Case c : {Case{100, 6, 8}, Case{900, 5, 5}, Case{5000, 4, 3}, Case{0, 5, 3}}) {
        Ring(1000, 1, 1, 10000, 900, 4);
        TCommunicationThread t;
        ASSERT_TRUE(t.Begin());
        Device(c.index, c.lap);
        t.Pass();
        t.End();
        EXPECT_TRUE(t.Terminated());
        EXPECT_EQ(GTransferError.load(), 1);
        // Taking the events out leaves the next case with its own messages only.
        const auto events = status.Take();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().Code, 6006);
        EXPECT_EQ(events.back().Param, c.code);
        tarvo.Stop_Process(kProcess);
    }
}

TEST_F(Transfer, OverloadJumpsByWholeScansAndCountsTheLoss) {
    Ring(3000, 3, 0, 400, 1, 0); // main buffer 1200 words
    TCommunicationThread t;
    ASSERT_TRUE(t.Begin());
    // 1101 words are waiting, close to the 1200 the main buffer holds. The reader skips 981 of
    // them, which is 327 whole scans, and copies the last 120. A jump that was no multiple of 3
    // would shift every channel from there on.
    Device(1102, 0);
    t.Pass();
    EXPECT_EQ(GLostWords.load(), 981);
    EXPECT_EQ(GMainView.load()[0] % 3, 0u); // a scan starts the main buffer
    EXPECT_EQ(GTotalWritten.load(), 120);
    Device(2302, 0);
    t.Pass(); // a second overload: no second 6005
    // An overload during a recording has its own message, 6004, so it is reported although 6005
    // was already sent. The log notes all three overloads.
    GRecording = true;
    Device(2902, 1);
    t.Pass();
    GRecording = false;
    t.End();
    EXPECT_EQ(GLostWords.load() % 3, 0);
    std::vector<int32_t> overloads;
    for (const auto& e : status.Events())
        if (e.Code == 6004 || e.Code == 6005) overloads.push_back(e.Code);
    EXPECT_EQ(overloads, (std::vector<int32_t>{6005, 6004}));
    EXPECT_EQ(status.Events().back().Code, kLostWordsCode);
    const auto log = Lines(std::filesystem::path(ProtocolLogName()).filename().string());
    EXPECT_EQ(std::count(log.begin(), log.end(), "T: Transfer Overload"), 3);
}

TEST_F(Transfer, UncheckedRingLappedByTheDeviceIsAnOverload) {
    // The main buffer is far larger than the ring, so the overload can only come from the device
    // having overtaken the reader.
    Ring(1000, 1, 0, 100000, 500, 0);
    TCommunicationThread t;
    ASSERT_TRUE(t.Begin());
    Device(600, 1); // 1100 words ahead of a 1000-word ring
    t.Pass();
    t.End();
    // At least the 100 words beyond one ring length have been overwritten and must count as lost.
    EXPECT_GT(GLostWords.load(), 100);
    const auto codes = status.Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), 6005), codes.end());
}

TEST_F(Transfer, InitializeRetryWaitsForTheProcessAndStopsCleanly) {
    Ring(1000, 1, 0, 1000, 1, 0);
    tarvo.Stop_Process(kProcess);
    GConfiguration.Process.InitializeRetry = true;
    TCommunicationThread t;
    t.Start();
    // Gives the thread time to find the process stopped. It has to keep waiting, and ending it
    // then counts neither as a transfer error nor as a reason for a message box.
    while (TarvoSim_Now() < 1000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(t.Running());
    t.Terminate();
    t.WaitFor();
    EXPECT_EQ(GTransferError.load(), 0);
    for (const auto& e : status.Events())
        EXPECT_NE(e.Code, 6006);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Transfer, StartStopHandshake) {
    GConfiguration.StartStopSignal = true;
    ASSERT_EQ(TarvoSim_SetRing(kDevice, kProcess, 180, 1000, 1, 0, 1, 500, nullptr, 0), 1);
    tarvo.Load_Process(FENRIK_MEASURE_IMAGE);
    tarvo.Start_Process(kProcess);
    TarvoSim_AdvanceClock(1);
    Channels({"A"}, 1000);
    ASSERT_EQ(PrepareTransferBuffers(), "");
    TCommunicationThread t;
    ASSERT_TRUE(t.Begin());
    EXPECT_EQ(tarvo.Get_Par(1), 1);
    // The limit of 100 passes lets the test fail instead of hanging if the stop request never
    // comes.
    for (int k = 0; k < 100 && !GDeviceStopRequest; ++k)
        t.Pass();
    t.End();
    EXPECT_TRUE(GDeviceStopRequest);
    EXPECT_EQ(tarvo.Get_Par(1), 0);
    EXPECT_GT(GTotalWritten.load(), 0); // the ring ran once PAR_1 was 1
}

// BufferSamples 0 leaves no room for a scan: the start is refused, and
// no channel has a buffer.
TEST_F(Transfer, NoBufferSamplesRefusesTheStart) {
    ASSERT_EQ(TarvoSim_SetRing(kDevice, kProcess, 180, 1000, 2, 0, 0, -1, nullptr, 0), 1);
    tarvo.Load_Process(FENRIK_MEASURE_IMAGE);
    tarvo.Start_Process(kProcess);
    Channels({"A", "B"}, 0);
    EXPECT_EQ(PrepareTransferBuffers(), "Failed to allocate main buffer.\r\nPlease check buffer size.");
    EXPECT_EQ(GMainBufferHandle, 0);
    EXPECT_EQ(ChannelBufferCount(), 0);
}

TEST_F(Transfer, NoMainBufferEndsAtOnceWith6002) {
    Ring(1000, 1, 0, 1000, 1, 0);
    // Takes away the buffers that Ring has just prepared, so the missing main buffer is the one
    // thing wrong.
    ReleaseAllBuffers();
    TCommunicationThread t;
    EXPECT_FALSE(t.Begin());
    t.End();
    // The whole list is compared: the refused start gives one message, and End adds none.
    EXPECT_EQ(status.Codes(), std::vector<int32_t>{6002});
}

// The sample process's scans, read pass by pass through a main buffer and
// channel rings that wrap several times, reach the recording once each
// and in order: its counter word, its ramp and the trigger made of it.
TEST_F(Transfer, RecordsEveryDeviceScanOnce) {
    struct Case {
        const char* format;
        int32_t mode, maximumLines;
        std::pair<int, int> paused; // passes [first, last)
    };
    const Case cases[] = {
        {"ASCII", 1, 97, {9, 13}},
        {"Binary", 1, 0, {4, 5}},
        {"ASCII", 2, 0, {9, 13}},
        {"Binary", 2, 31, {4, 7}},
    };
    // The protocol log lies in the folder that each case deletes, and no check here reads it.
    GConfiguration.DebugMode = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " mode " + std::to_string(c.mode));
        std::filesystem::remove_all(dir);
        const int32_t signals[] = {TARVO_SIM_SIGNAL_RAMP, TARVO_SIM_SIGNAL_RAMP};
        // The device ring holds 997 scans and the main buffer 1000, so the two wrap at different
        // scans and a copy can be cut at either end.
        ASSERT_EQ(TarvoSim_SetRing(kDevice, kProcess, 180, 3 * 997, 3, 0, 0, -1, signals, 2), 1);
        tarvo.Load_Process(FENRIK_MEASURE_IMAGE);
        ASSERT_TRUE(TarvoSetProcessDelay(0, 4000, kProcess, false));
        tarvo.Start_Process(kProcess);
        GSampleRate = 10000;
        GProcessDelay = 4000;
        // The device is already some scans ahead when the transfer begins, so its counter and the
        // transfer's scan numbers differ by an offset.
        TarvoSim_AdvanceClock(7);
        Channels({"Count", "Ramp", "Trig"}, 1000);
        for (int k = 0; k < 3; ++k) {
            Channel& ch = GConfiguration.Channels[size_t(k)];
            ch.Index = k + 1, ch.ValType = 1, ch.TransType = 1, ch.Gain = 1, ch.DigitOffset = 0;
        }
        GConfiguration.Channels[2].DigitOffset = -700; // above 0 for the last 299 of 1000 scans
        Storage& s = GConfiguration.Storage;
        s.ExtendFilename = false, s.ASCIIHeader = false;
        s.Format = c.format, s.RecordingMode = c.mode, s.TriggerMode = 1, s.SyncChannel = 3;
        s.MaximumFilesize = c.maximumLines > 0 ? 1 : 0, s.MaximumLines = c.maximumLines;
        ReleaseAllBuffers();
        ASSERT_EQ(PrepareTransferBuffers(), "");
        TCommunicationThread t;
        // Requested before Begin, so that the recording can start with scan 0 of the transfer,
        // where the expected list starts too.
        GRecordRequested = true;
        ASSERT_TRUE(t.Begin());
        std::vector<std::pair<int64_t, bool>> passes; // end scan, paused
        for (int p = 0; p < 24; ++p) {
            GRecordPaused = p >= c.paused.first && p < c.paused.second;
            TarvoSim_AdvanceClock(p * 7 % 23); // passes of 200 to 420 scans
            t.Pass();
            // Stores where the pass ended, because a pause applies to whole passes: the scans
            // between two ends are either all expected or all left out.
            passes.emplace_back(GScansDone.load(), GRecordPaused.load());
        }
        GRecordPaused = false;
        GRecordRequested = false;
        // This pass ends the recording. Its scans are not in the list of passes, so none of them
        // is expected in a file.
        t.Pass();
        t.End();
        // Lost words would leave gaps that the expected list does not know, so the comparison only
        // means something without them.
        ASSERT_EQ(GLostWords.load(), 0);
        // Rows of every file in the order of the files: X counter, count, ramp, trigger.
        std::vector<std::array<int64_t, 4>> rows;
        const std::string ext = c.format[0] == 'A' ? ".csv" : ".bin";
        for (int k = 0; std::filesystem::exists(dir / ("Data-" + std::to_string(k) + ext)); ++k) {
            const std::string name = "Data-" + std::to_string(k) + ext;
            size_t lines = 0;
            if (ext == ".csv") {
                for (const std::string& line : Lines(name)) {
                    long long v[4];
                    ASSERT_EQ(std::sscanf(line.c_str(), "%lld;%lld;%lld;%lld", v, v + 1, v + 2, v + 3), 4)
                        << line;
                    rows.push_back({v[0], v[1], v[2], v[3]});
                    ++lines;
                }
            } else {
                const std::string bytes = Read(name);
                ASSERT_EQ(bytes.size() % 16, 0u);
                for (size_t at = 0; at < bytes.size(); at += 16, ++lines) {
                    int32_t w[4];
                    std::memcpy(w, bytes.data() + at, 16);
                    rows.push_back({w[0], w[1], w[2], w[3]});
                }
            }
            EXPECT_TRUE(c.maximumLines == 0 || lines <= size_t(c.maximumLines)) << name;
        }
        ASSERT_FALSE(rows.empty());
        // The device's counter of scan 0 of the transfer.
        const int64_t last = GScansDone.load() - 1;
        // The channel buffer is a ring of 1000 scans, so scan 2345 would stand in slot 345. Its
        // count minus its scan number gives the count of scan 0.
        const int64_t first = int64_t(GChannelBuffers[1][last % 1000]) - last;
        std::vector<int64_t> expected, got;
        int64_t from = 0;
        for (auto [to, paused] : passes) {
            // Mode 2 keeps a scan only while the trigger channel is above 0. The ramp is the count
            // modulo 1000 and the offset is -700, so 700 gives 0 and is left out, while 701 gives
            // 1 and is kept.
            for (int64_t scan = from; scan < to && !paused; ++scan)
                if (c.mode != 2 || (first + scan) % 1000 > 700) expected.push_back(first + scan);
            from = to;
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& r = rows[i];
            // The ramp and trigger must belong to the count in the same row, which shows that no
            // channel slipped against another. The X counter goes up by one from row to row, also
            // across files, pauses and untriggered scans.
            ASSERT_EQ(r[2], r[1] % 1000) << i;
            ASSERT_EQ(r[3], r[2] - 700) << i;
            ASSERT_EQ(r[0], i > 0 ? rows[i - 1][0] + 1 : r[0]) << i;
            got.push_back(r[1]);
        }
        EXPECT_GT(expected.size(), 500u);
        EXPECT_TRUE(got == expected) << got.size() << " of " << expected.size() << " scans, from "
                                     << got.front() << " (" << expected.front() << ")";
        tarvo.Stop_Process(kProcess);
    }
}
