#include "calc_record.h"

#include "buffers.h"
#include "configuration.h"
#include "math_channels.h"
#include "protocol_log.h"
#include "record.h"
#include "status.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace fenrik {

std::atomic<bool> GOverloadReported{false};
std::atomic<int64_t> GLostWords{0};

namespace {

struct CalcState {
    std::vector<Channel> channels; // numbered from 1
    int32_t channelCount = 0;
    int32_t bufferSamples = 0;
    int64_t lastScanOffset = 0;
    int32_t xChannel = 0;
    bool xZero = false;
    int32_t xBase = 0;
    bool analogGain = false;
};

CalcState C;

int32_t RoundToInt(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : int32_t(r);
}

int32_t Wrap(int64_t v) {
    return int32_t(uint32_t(uint64_t(v)));
}

// EncodeSample(v, 0), inlined for the words of every scan.
uint32_t SingleWord(double v) {
    return std::bit_cast<uint32_t>(v > FLT_MAX ? INFINITY : v < -FLT_MAX ? -INFINITY : float(v));
}

int32_t RawInteger(uint32_t word, int32_t pack) {
    return pack == 1 ? int32_t(word >> 16) : pack == 2 ? int32_t(word & 0xFFFF) : int32_t(word);
}

void CopyChannels() {
    const TConfiguration& cfg = GConfiguration;
    C.channelCount =
        std::min<int32_t>(std::min<int32_t>(cfg.ChannelCount, int32_t(cfg.Channels.size())), kMaxChannels);
    if (C.channelCount < 0) C.channelCount = 0;
    C.channels.assign(size_t(C.channelCount) + 1, Channel{});
    for (int32_t ch = 1; ch <= C.channelCount; ++ch)
        C.channels[ch] = cfg.Channels[ch - 1];
    C.analogGain = cfg.AnalogGain;
}

void ConvertChannel(int32_t ch, const uint32_t* main, int64_t firstScan, int64_t endScan) {
    const Channel& c = C.channels[ch];
    uint32_t* target = GChannelBuffers[ch];
    const int64_t dcc = GDeviceChannelCount, size = GMainBufferSize;
    const uint32_t* source = main + (firstScan * dcc) % size + (c.Index - 1);
    const uint32_t* sourceFirst = main + (c.Index - 1);
    const uint32_t* sourceLast = main + C.lastScanOffset + (c.Index - 1);
    int64_t t = firstScan % C.bufferSamples;
    const bool intInput = c.TransType == 1;
    int64_t addend = c.DigitOffset;
    if (ch == C.xChannel) {
        if (C.xZero && endScan > firstScan) {
            C.xBase = intInput ? RawInteger(*source, c.Pack) : RoundToInt(std::bit_cast<float>(*source));
            C.xZero = false;
        }
        addend -= C.xBase;
    }
    const int32_t add32 = Wrap(addend);
    // Runs of scans in which neither the main buffer nor the channel ring
    // wraps, with the per-word conversion chosen once.
    auto convert = [&](auto word) {
        for (int64_t s = firstScan; s < endScan;) {
            const int64_t run = std::min({endScan - s, C.bufferSamples - t, (sourceLast - source) / dcc + 1});
            uint32_t* out = target + t;
            for (int64_t i = 0; i < run; ++i)
                out[i] = word(source[i * dcc]);
            s += run;
            t += run;
            if (t == C.bufferSamples) t = 0;
            source = source + (run - 1) * dcc == sourceLast ? sourceFirst : source + run * dcc;
        }
    };
    if (c.ValType == 0) {
        const double factor = C.analogGain ? c.Gain * c.AnalogGain : c.Gain;
        const double offset = c.Offset;
        if (intInput) {
            const int32_t pack = c.Pack;
            convert([=](uint32_t w) {
                return SingleWord(double(Wrap(int64_t(RawInteger(w, pack)) + add32)) * factor + offset);
            });
        } else {
            convert([=](uint32_t w) {
                return SingleWord((double(add32) + double(std::bit_cast<float>(w))) * factor + offset);
            });
        }
    } else {
        int32_t factor = RoundToInt(c.Gain);
        if (C.analogGain) factor = RoundToInt(double(factor) * c.AnalogGain);
        const int32_t offset = RoundToInt(c.Offset);
        convert([=](uint32_t w) {
            const int32_t raw = intInput ? RawInteger(w, c.Pack) : RoundToInt(std::bit_cast<float>(w));
            return uint32_t(Wrap(int64_t(Wrap(int64_t(Wrap(int64_t(raw) + add32)) * factor)) + offset));
        });
    }
}

// Behind by a whole main buffer: the oldest words are already overwritten.
// Skips to whole scans that are still intact and reports the overload.
void SkipOverwritten(int64_t total) {
    const int64_t dcc = GDeviceChannelCount;
    const int64_t prev = GPrevCalcPosition.load();
    const int64_t keepScans = std::max<int64_t>(1, int64_t(GMainBufferSize) / dcc / 2);
    const int64_t resume = std::max<int64_t>(prev, (total / dcc - keepScans) * dcc);
    GLostWords += resume - prev;
    GPrevCalcPosition = resume;
    ProtocolLine("C: Overload, skipped " + std::to_string(resume - prev) + " words");
    if (GRecording) {
        GRecordRequested = false;
        PostStatus(kStatusError, 6004, 1);
    } else if (!GOverloadReported.exchange(true)) {
        PostStatus(kStatusError, 6005, 1);
    }
}

} // namespace

void CalcRecordSetup() {
    CopyChannels();
    C.bufferSamples = GConfiguration.Process.BufferSamples;
    C.lastScanOffset = int64_t(GMainBufferSize) - GDeviceChannelCount;
    C.xChannel = GConfiguration.XChannel;
    C.xZero = GConfiguration.XChannelReset;
    C.xBase = 0;
}

int32_t CalcRecordExecute(std::atomic<bool>& ReloadChannels, int64_t PassTimeMs) {
    const int64_t total = GTotalWritten.load(std::memory_order_acquire);
    const int64_t dcc = GDeviceChannelCount;
    int32_t result = 0;
    const uint32_t* main = GMainView.load();
    if (total > GCalcPosition.load() && dcc > 0 && main && C.bufferSamples > 0) {
        if (total - GPrevCalcPosition.load() > GMainBufferSize) SkipOverwritten(total);
        const int64_t prev = GPrevCalcPosition.load();
        const int64_t firstScan = prev / dcc;
        GCalcPosition = total;
        const int64_t endScan = total / dcc;
        result = int32_t(uint32_t(uint64_t(total - prev)));
        GPrevCalcPosition = total;
        if (ReloadChannels) {
            RecordBeforeScans(INT64_MAX); // the channels change under the lines being formatted
            CopyChannels();
            for (int32_t ch = 1; ch <= C.channelCount; ++ch)
                if (!GChannelBuffers[ch]) GChannelBuffers[ch] = GetChannelBuffer(ch);
            MathSetup(C.bufferSamples, GConfiguration,
                      MathInputs{GChannelBuffers.data(), GSampleRate.load()});
            RecordSetup(C.bufferSamples);
            ReloadChannels = false;
        }
        RecordBeforeScans(endScan);
        // The main buffer holds the scans interleaved: converting a whole
        // pass channel by channel would read it from memory once per
        // channel, so the channels go through it in blocks of about 64 KiB.
        const int64_t blockScans = std::max<int64_t>(64, 16384 / dcc);
        for (int64_t from = firstScan; from < endScan; from += blockScans) {
            const int64_t to = std::min(endScan, from + blockScans);
            for (int32_t ch = 1; ch <= C.channelCount; ++ch) {
                const Channel& c = C.channels[ch];
                if (!c.Active || c.Index < 1 || c.Index > dcc || !GChannelBuffers[ch]) continue;
                ConvertChannel(ch, main, from, to);
            }
        }
        MathCalc(firstScan, endScan);
        RecordExecute(firstScan, endScan, PassTimeMs);
    }
    GScansDone.store(GCalcPosition.load() / std::max<int64_t>(1, dcc), std::memory_order_release);
    return result;
}

TCalcRecordThread::TCalcRecordThread() {
    CalcRecordSetup();
}

TCalcRecordThread::~TCalcRecordThread() {
    Terminate();
    WaitFor();
}

void TCalcRecordThread::Start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TCalcRecordThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

void TCalcRecordThread::Execute() {
    EngineClock& clock = Clock();
    int64_t passTime = clock.NowMs(), previousEnd = passTime;
    int64_t emptyPasses = 0;
    while (!terminated_) {
        if (double(GTotalWritten.load()) > double(GCalcPosition.load()) + 0.5 * GMainBufferSize) {
            if (GRecording) {
                GRecordRequested = false;
                PostStatus(kStatusError, 6004, 1);
            } else if (!GOverloadReported.exchange(true)) {
                PostStatus(kStatusError, 6005, 1);
            }
        }
        const int32_t n = CalcRecordExecute(ReloadChannels, passTime);
        const int64_t now = clock.NowMs();
        const int64_t duration = now - previousEnd;
        previousEnd = passTime = now;
        if (n > 0) {
            ProtocolLine("C: Size: " + std::to_string(n) + "  - DiffTime: " + std::to_string(duration) +
                         " (" + std::to_string(emptyPasses) + ")");
            emptyPasses = 0;
        } else {
            ++emptyPasses;
        }
        if (TimingDisplay()) {
            PostStatus(kStatusText, 8009, 0, std::to_string(duration) + " ms");
            PostStatus(kStatusText, 8016, 0, std::to_string(n));
        }
        if (duration < 20) clock.SleepMs(int(20 - duration));
    }
    if (GRecording) FinishRecording();
}

} // namespace fenrik
