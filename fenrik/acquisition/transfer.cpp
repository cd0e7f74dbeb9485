/*
 * Polls the device's status words, copies new ring data into the main buffer and publishes how far
 * it has got. PrepareTransferBuffers sets the ring size, the words per scan and the buffers that
 * Begin checks, so it has to succeed before a run. Run drives Begin, then Pass until termination,
 * then End; a caller may drive these steps itself. Each position is a lap plus an index: the
 * device and reader indexes count from 1, WriteIndex from 0. Failures inside a step surface as
 * exceptions, which Begin and Pass turn into log lines, GTransferError and termination.
 */
#include "transfer.h"

#include "buffers.h"
#include "calc_record.h"
#include "configuration.h"
#include "math_channels.h"
#include "protocol_log.h"
#include "record.h"
#include "status.h"
#include "tarvo.h"

#include <algorithm>

namespace fenrik {

// Set by Pass when the device asks for a stop. Overload then posts no error, though it still skips
// and counts words.
std::atomic<bool> GDeviceStopRequest{false};
std::atomic<bool> GLogEnabled{false};

namespace {

std::string Now() {
    return LogTimeText(Clock().NowMs());
}

// Throws instead of handing out a null component. The calls made from Begin, Pass and
// PrepareTransferBuffers sit inside handlers for std::exception, so a missing component ends as an
// error text or a terminated run.
TTarvo& Device() {
    if (!GTarvo) throw std::runtime_error("no device component");
    return *GTarvo;
}

} // namespace

std::string PrepareTransferBuffers() {
    const Process& p = GConfiguration.Process;
    int32_t status[200] = {};
    try {
        Device().GetData_Long(int16_t(p.DataNumber + 1), status, 200, 1, 4);
    } catch (const std::exception& e) {
        return e.what();
    }
    GDeviceRingSize = status[2];
    GDeviceChannelCount = status[3];
    // Both values come from the device and later serve as divisors and copy limits, so a ring that
    // cannot hold one scan is refused here.
    if (GDeviceRingSize < 1 || GDeviceChannelCount < 1 || GDeviceChannelCount > GDeviceRingSize)
        return "The process reports no usable ring (" + std::to_string(GDeviceRingSize) + " words, " +
               std::to_string(GDeviceChannelCount) + " words per scan).";
    // Computed in 64 bits so that the product cannot wrap: 1000000 samples of 8 words give 8000000
    // words. The size is a whole number of scans by construction, which Begin tests again.
    const int64_t size = int64_t(p.BufferSamples) * GDeviceChannelCount;
    // A buffer of the right size is kept between starts; a changed sample count or scan width
    // releases everything first.
    if (GMainBufferHandle != 0 && size != GMainBufferSize) ReleaseAllBuffers();
    if (GMainBufferHandle == 0) {
        // A size of zero or beyond INT32_MAX takes the same path as a failed allocation, since
        // CreateMainBuffer receives a 32-bit size.
        GMainBufferHandle = size > 0 && size <= INT32_MAX ? CreateMainBuffer(0, int32_t(size)) : 0;
        if (GMainBufferHandle == 0) return "Failed to allocate main buffer.\r\nPlease check buffer size.";
    }
    // Channel numbers count from 1, so entry 0 is not touched here. Entries that already hold a
    // buffer are kept.
    for (int32_t n = 1; n <= std::min(GConfiguration.ChannelCount, kMaxChannels); ++n) {
        if (!GChannelBuffers[n]) GChannelBuffers[n] = GetChannelBuffer(n);
        if (!GChannelBuffers[n]) return "Failed to allocate channel buffer. (" + std::to_string(n) + ")";
    }
    return {};
}

// Resets the shared counters before the thread exists, so a new run never starts from the totals
// of the last one. DebugMode is a bit set: 3 turns on both the log and the timing display.
TCommunicationThread::TCommunicationThread() {
    RecordArm();
    GTotalWritten = 0;
    GCalcPosition = 0;
    GPrevCalcPosition = 0;
    GScansDone = 0;
    GOverloadReported = false;
    GLostWords = 0;
    GLogEnabled = (GConfiguration.DebugMode & 1) != 0;
    SetTimingDisplay((GConfiguration.DebugMode & 2) != 0);
}

// Joining here is required: destroying a std::thread that is still joinable ends the program.
TCommunicationThread::~TCommunicationThread() {
    Terminate();
    WaitFor();
}

void TCommunicationThread::Start() {
    // A thread that has finished but was not joined still counts as joinable, so a restart needs
    // WaitFor first.
    if (thread_.joinable()) return;
    // Set before the thread is created; set afterwards, it could overwrite the false that Execute
    // stores at the end of a very short run.
    running_ = true;
    thread_ = std::thread([this] { Execute(); });
}

void TCommunicationThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

void TCommunicationThread::Execute() {
    Run();
    running_ = false;
}

// End runs even when Begin fails, because Begin may already hold the buffer view or have opened
// the log.
void TCommunicationThread::Run() {
    if (Begin())
        while (!terminated_)
            Pass();
    End();
}

// Tries twice, 5 ms apart, and then throws the caller's step number. Pass asks for two words only,
// so the rest of status_ keeps what Begin read. Only TETarvo is retried; other exceptions pass
// straight through.
void TCommunicationThread::ReadStatus(int32_t count, int32_t stepError) {
    for (int attempt = 0;; ++attempt) {
        try {
            Device().GetData_Long(int16_t(GConfiguration.Process.DataNumber + 1), status_, 200, 1, count);
            retries_ = attempt;
            return;
        } catch (const TETarvo&) {
            if (attempt == 1) throw TCommunicationException(stepError);
            Clock().SleepMs(5);
        }
    }
}

// Writes at WriteIndex without moving it, so a second attempt overwrites the first. The caller
// must call Advance and move ReadIndex afterwards, and must keep count within the space left
// before the end of the main buffer.
void TCommunicationThread::Copy(int32_t start, int32_t count, const char* name, int32_t stepError) {
    uint32_t* main = GMainView.load();
    for (int attempt = 0;; ++attempt) {
        try {
            Device().GetData(main + WriteIndex, 2, int16_t(GConfiguration.Process.DataNumber), start, count,
                             uint16_t(Device().DeviceNo()));
            if (GLogEnabled)
                ProtocolLine(std::string("T: ") + name + " (" + std::to_string(attempt) +
                             ") Pointer: " + std::to_string(MainLaps) + "/" + std::to_string(WriteIndex) +
                             " Count: " + std::to_string(count));
            return;
        } catch (const TETarvo&) {
            if (attempt == 1) throw TCommunicationException(stepError);
            Clock().SleepMs(5);
        }
    }
}

void TCommunicationThread::Advance(int32_t count) {
    WriteIndex += count;
    // Testing for equality is enough because Pass limits each count to size - WriteIndex, so the
    // index can reach the end but not pass it.
    if (WriteIndex == GMainBufferSize) {
        WriteIndex = 0;
        ++MainLaps;
    }
}

// The device ran too far ahead: jump to 10 % of the main buffer behind it
// (never more than most of the device ring), by whole scans so that the
// main buffer stays scan-aligned.
void TCommunicationThread::Overload() {
    const int64_t ring = GDeviceRingSize, dcc = GDeviceChannelCount;
    // Lap and index are joined into one running position in 64 bits. With a ring of 1000, 4 words
    // per scan and a main buffer of 5000, a reader at lap 0, index 1 is at 1 and a device at lap
    // 4, index 603 is at 4603. Then keep is 500, jump is 4102 rounded down to 4100, and the reader
    // lands on 4101: lap 4, index 101.
    const int64_t a = int64_t(ReadLap) * ring + ReadIndex;
    const int64_t b = int64_t(DeviceLap) * ring + DeviceIndex;
    const int64_t keep = std::min<int64_t>(GMainBufferSize / 10, ring - ring / 10);
    const int64_t jump = std::max<int64_t>(0, (b - keep - a) / dcc * dcc);
    const int64_t target = a + jump;
    ReadLap = int32_t(target / ring);
    ReadIndex = int32_t(target % ring);
    // Indexes run from 1 to ring, so a remainder of 0 means the last word of the lap before: 3000
    // in a ring of 1000 becomes lap 2, index 1000.
    if (ReadIndex == 0) {
        ReadIndex = int32_t(ring);
        --ReadLap;
    }
    GLostWords += jump;
    if (!GDeviceStopRequest) {
        // While recording, an overload ends the recording, since the file would have a gap.
        // Otherwise the message goes out once per thread object, and exchange makes test and set
        // one step.
        if (GRecording) {
            GRecordRequested = false;
            PostStatus(kStatusError, 6004, 0);
        } else if (!GOverloadReported.exchange(true)) {
            PostStatus(kStatusError, 6005, 0);
        }
    }
    if (GLogEnabled) {
        ProtocolLine("T: Transfer Overload");
        ProtocolLine("T: Skipped words: " + std::to_string(jump));
    }
}

bool TCommunicationThread::Begin() {
    began_ = true;
    EngineClock& clock = Clock();
    const TConfiguration& cfg = GConfiguration;
    GTransferStartTime = clock.NowMs();
    // Puts the last check 2000 days back so that the first Pass already reports the workload.
    lastWorkloadCheck_ = GTransferStartTime - 2000LL * 86400000;
    LastWorkload = -1;
    ReloadChannels = false;
    const int32_t rate = GSampleRate.load();
    // Pass leaves data in the ring until more than MinBlock words wait, which avoids many tiny
    // transfers at high rates. A rate of 50000 gives 200, so 201 words trigger a copy. The copy up
    // to the ring end ignores this limit.
    MinBlock = 1;
    if (cfg.XChannel == 0) {
        if (rate > 1000) MinBlock = 20;
        if (rate > 10000) MinBlock = 200;
        if (rate > 100000) MinBlock = 2000;
    }
    WriteIndex = 0;
    MainLaps = 0;
    GMainView = nullptr;
    GTransferError = 0;
    try {
        GMainView = GetBufferView();
        // Sizes that do not describe a ring of whole scans give no usable view either.
        const bool sizesUsable = GDeviceRingSize > 0 && GDeviceChannelCount > 0 &&
                                 GMainBufferSize >= GDeviceChannelCount &&
                                 GMainBufferSize % GDeviceChannelCount == 0;
        if (!GMainView.load() || !sizesUsable) {
            GMainView = nullptr;
            PostStatus(kStatusError, 6002);
            return false;
        }
        mainViewHeld_ = true;
        if (GLogEnabled) OpenProtocolLog(clock.NowMs());
        if (!TimingDisplay())
            for (int32_t code : {8008, 8009, 8010, 8016})
                PostStatus(kStatusText, code, 0, "");
        const int32_t samples = cfg.Process.BufferSamples;
        MathSetup(samples, cfg, MathInputs{GChannelBuffers.data(), rate});
        RecordSetup(samples);
        if (!cfg.CalcRecordThread) CalcRecordSetup(); // else done once by TCalcRecordThread
        const int32_t process = cfg.Process.ProcessNumber;
        if (cfg.Process.InitializeRetry) {
            // Waits for the process to start, asking about every 100 ms, until it runs or
            // Terminate is called. Device errors count as not running yet. Without InitializeRetry
            // a single negative answer is step error 1.
            while (!terminated_) {
                bool running = false;
                try {
                    TTarvo::QuietScope quiet;
                    running = Device().Process_Status(process) && Device().LastErrorCode() == 0;
                } catch (const TETarvo&) {
                }
                clock.SleepMs(100);
                if (running) break;
            }
            if (terminated_) return false;
        } else {
            bool running = false;
            try {
                running = Device().Process_Status(process);
            } catch (const TETarvo&) {
            }
            if (!running) throw TCommunicationException(1);
        }
        ReadStatus(100, 2);
        // Reading begins at the device's present position, so words already in the ring are not
        // copied.
        ReadIndex = status_[0];
        ReadLap = status_[1];
        if (ReadIndex < 1 || ReadIndex > GDeviceRingSize) throw TCommunicationException(2);
        // With this bit set, Pass demands that laps and indexes agree and throws 5, 7 or 8 when
        // they do not. Without it, the indexes alone decide what is copied.
        checked_ = (status_[4] & 1) != 0;
        if (cfg.StartStopSignal) Device().Set_Par(1, 1);
        previousEnd_ = clock.NowMs();
        return true;
    } catch (const TCommunicationException& e) {
        ProtocolLine("T: " + Now() + " - CommunicationException: " + e.what());
        // The exception text is just the step number, so stoi can turn it back into the status
        // argument.
        PostStatus(kStatusError, 6006, std::stoi(e.what()));
        GTransferError = 1;
    } catch (const std::exception& e) {
        ProtocolLine("T: " + Now() + " - other Exception: " + e.what());
        GTransferError = 1;
    }
    terminated_ = true;
    return false;
}

// One polling round. The new words may cross the ring end, so they are copied in up to two blocks.
// With a ring of 1000, a reader at lap 2, index 990 and a device at lap 3, index 11, the first
// block takes 11 words, 990 to 1000, and the second takes words 1 to 10 if MinBlock allows.
void TCommunicationThread::Pass() {
    try {
        EngineClock& clock = Clock();
        const TConfiguration& cfg = GConfiguration;
        copyCounts_[0] = copyCounts_[1] = 0;
        ReadStatus(2, 3);
        if (GLogEnabled) ProtocolLine("T: " + Now() + " (" + std::to_string(retries_) + ")");
        DeviceIndex = status_[0];
        DeviceLap = status_[1];
        // A write index outside the ring is a failed status read.
        if (DeviceIndex < 1 || DeviceIndex > GDeviceRingSize + 1) throw TCommunicationException(3);
        const int64_t ring = GDeviceRingSize, size = GMainBufferSize;
        {
            const int64_t a = int64_t(ReadLap) * ring + ReadIndex;
            const int64_t b = int64_t(DeviceLap) * ring + DeviceIndex;
            // Unchecked, a lead beyond the device ring means it lapped the reader.
            if (double(b - a) > 0.9 * double(size) || (!checked_ && b - a > ring)) Overload();
        }
        if (!checked_ || DeviceLap == ReadLap + 1) {
            if (ReadIndex > DeviceIndex) {
                // Cut short when the main buffer ends first. ReadIndex then stays below ring + 1
                // and ReadLap is unchanged, so the next pass takes the rest of the tail.
                const int32_t count = int32_t(std::min<int64_t>(ring + 1 - ReadIndex, size - WriteIndex));
                Copy(ReadIndex, count, "GetData1", 4);
                copyCounts_[0] = count;
                Advance(count);
                ReadIndex += count;
                if (ReadIndex == ring + 1) {
                    ReadIndex = 1;
                    ReadLap = DeviceLap;
                }
            } else if (checked_) {
                // One lap ahead with an index not behind the reader's means a lead of at least a
                // full ring, so unread words have been overwritten.
                throw TCommunicationException(5);
            }
        }
        // A stop between the blocks leaves this pass before GTotalWritten is stored, so its first
        // block is not announced.
        if (terminated_) return;
        if (!checked_ || ReadLap == DeviceLap) {
            if (ReadIndex > DeviceIndex) {
                if (checked_) throw TCommunicationException(7);
            } else if (DeviceIndex - ReadIndex > MinBlock) {
                const int32_t count = int32_t(std::min<int64_t>(DeviceIndex - ReadIndex, size - WriteIndex));
                Copy(ReadIndex, count, "GetData2", 6);
                copyCounts_[1] = count;
                Advance(count);
                ReadIndex += count;
            }
        } else if (checked_ && uint32_t(DeviceLap - 1) > uint32_t(ReadLap)) {
            throw TCommunicationException(8);
        }
        // Must follow the copies. The release order lets a thread that loads this total with
        // acquire also see the words it counts.
        GTotalWritten.store(MainLaps * size + WriteIndex, std::memory_order_release);
        if (!cfg.CalcRecordThread) {
            try {
                CalcRecordExecute(ReloadChannels, previousEnd_);
            } catch (const std::exception& e) {
                ProtocolLine("T: " + Now() + " - Copy/Math/Record Exception: " + e.what());
                // Rethrown as a plain runtime_error so that the general handler below ends the run
                // without posting 6006.
                throw std::runtime_error("Copy/Math/Record failed");
            }
        }
        const int64_t now = clock.NowMs();
        const int64_t duration = now - previousEnd_;
        // Taken before the sleep, so the next duration includes it. A pass of 5 ms sleeps for 15.
        previousEnd_ = now;
        if (GLogEnabled) ProtocolLine("T: Time: " + std::to_string(duration));
        if (TimingDisplay()) {
            PostStatus(kStatusText, 8008, 0, std::to_string(duration) + " ms");
            PostStatus(kStatusText, 8010, 0, std::to_string(copyCounts_[0] + copyCounts_[1]));
        }
        if (duration < 20) clock.SleepMs(int(20 - duration));
        if (clock.NowMs() - lastWorkloadCheck_ > 1000) {
            lastWorkloadCheck_ = clock.NowMs();
            CurrentWorkload = Device().Workload();
            if (CurrentWorkload != LastWorkload) {
                LastWorkload = CurrentWorkload.load();
                PostStatus(kStatusText, 8004, 0, " " + std::to_string(LastWorkload.load()) + " %");
            }
            if (cfg.XChannel == 0) {
                // Asked quietly: a failure travels as the delay -1 through the status sink.
                int32_t delay = -1;
                try {
                    TTarvo::QuietScope quiet;
                    delay = Device().Get_Par(cfg.Process.ProcessNumber - 90);
                    if (Device().LastErrorCode() != 0) delay = -1;
                } catch (const TETarvo&) {
                    delay = -1;
                }
                DeviceProcessDelay = delay;
                // Posted at each check, a little over a second apart, for as long as the delay
                // differs from GProcessDelay.
                if (delay != GProcessDelay.load()) PostStatus(kStatusError, 6028, delay);
            }
        }
        // Begin wrote 1 to this parameter. The device answers -1 to ask for a stop, and writing 0
        // keeps the same request from being seen twice.
        if (cfg.StartStopSignal && Device().Get_Par(1) == -1) {
            Device().Set_Par(1, 0);
            GDeviceStopRequest = true;
        }
    } catch (const TCommunicationException& e) {
        ProtocolLine("T: " + Now() + " - CommunicationException: " + e.what());
        PostStatus(kStatusError, 6006, std::stoi(e.what()));
        GTransferError = 1;
        terminated_ = true;
    } catch (const std::exception& e) {
        ProtocolLine("T: " + Now() + " - other Exception: " + e.what());
        GTransferError = 1;
        terminated_ = true;
    }
}

// The began_ flag makes a second call, or a call without Begin, do nothing.
void TCommunicationThread::End() {
    if (!began_) return;
    began_ = false;
    // With a separate calc/record thread, finishing the recording is not this thread's job.
    if (!GConfiguration.CalcRecordThread && GRecording) FinishRecording();
    if (mainViewHeld_ && !FreeBufferView(GMainView.load())) PostStatus(kStatusError, 6003);
    mainViewHeld_ = false;
    CleanFileBuffer();
    if (GLostWords.load() > 0) {
        ProtocolLine("T: Lost words: " + std::to_string(GLostWords.load()));
        // The numeric argument is capped at INT32_MAX; the text carries the full count.
        PostStatus(kStatusText, kLostWordsCode, int32_t(std::min<int64_t>(GLostWords.load(), INT32_MAX)),
                   std::to_string(GLostWords.load()));
    }
    if (GLogEnabled) {
        // Cleared before the log is closed, so code that tests the flag stops writing first.
        GLogEnabled = false;
        CloseProtocolLog();
    }
}

} // namespace fenrik
