#include "calc_record.h"

#include "buffers.h"
#include "configuration.h"
#include "math_channels.h"
#include "protocol_log.h"
#include "record.h"
#include "status.h"
#include "turn_eight.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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
    std::vector<uint32_t> rows; // a block of the main buffer, see WordsInRows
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

#if defined(__x86_64__) || defined(__i386__)
#define FENRIK_X86 1
const bool gConvertHasAvx2 = __builtin_cpu_supports("avx2");

// SingleWord of four doubles.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i SingleWords(__m256d v) {
    const __m256d most = _mm256_set1_pd(FLT_MAX);
    const __m128 single = _mm256_cvtpd_ps(v);
    const __m128 above = _mm256_cvtpd_ps(_mm256_cmp_pd(v, most, _CMP_GT_OQ));
    const __m128 below =
        _mm256_cvtpd_ps(_mm256_cmp_pd(v, _mm256_sub_pd(_mm256_setzero_pd(), most), _CMP_LT_OQ));
    __m128 word = _mm_blendv_ps(single, _mm_set1_ps(INFINITY), above);
    word = _mm_blendv_ps(word, _mm_set1_ps(-INFINITY), below);
    return _mm_castps_si128(word);
}

// The words of one channel, every dcc-th from `source`, four at a time as
// ConvertChannel converts them one by one; returns how many it did. In a
// row (dcc 1) they are loaded at once, else gathered. Each kind of input
// has a loop of its own, without a test for each four.
template <bool InRow, bool IntInput, int32_t Pack>
[[gnu::target("avx2"), gnu::always_inline]] inline int64_t
ConvertFourOf(const uint32_t* source, int64_t dcc, uint32_t* out, int64_t run, int32_t add32, double factor,
              double offset) {
    const __m128i lanes = _mm_mullo_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(int32_t(dcc)));
    const __m256d f = _mm256_set1_pd(factor), o = _mm256_set1_pd(offset);
    const __m128i add = _mm_set1_epi32(add32);
    const __m256d addend = _mm256_cvtepi32_pd(add);
    int64_t i = 0;
    for (; i + 4 <= run; i += 4) {
        const __m128i w = InRow
                              ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i))
                              : _mm_i32gather_epi32(reinterpret_cast<const int*>(source + i * dcc), lanes, 4);
        __m256d v;
        if constexpr (IntInput) {
            const __m128i raw = Pack == 1   ? _mm_srli_epi32(w, 16)
                                : Pack == 2 ? _mm_and_si128(w, _mm_set1_epi32(0xFFFF))
                                            : w;
            v = _mm256_cvtepi32_pd(_mm_add_epi32(raw, add));
        } else {
            v = _mm256_add_pd(addend, _mm256_cvtps_pd(_mm_castsi128_ps(w)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         SingleWords(_mm256_add_pd(_mm256_mul_pd(v, f), o)));
    }
    return i;
}

template <bool InRow>
[[gnu::target("avx2"), gnu::always_inline]] inline int64_t
ConvertFourIn(const uint32_t* source, int64_t dcc, uint32_t* out, int64_t run, bool intInput, int32_t pack,
              int32_t add32, double factor, double offset) {
    if (!intInput) return ConvertFourOf<InRow, false, 0>(source, dcc, out, run, add32, factor, offset);
    if (pack == 1) return ConvertFourOf<InRow, true, 1>(source, dcc, out, run, add32, factor, offset);
    if (pack == 2) return ConvertFourOf<InRow, true, 2>(source, dcc, out, run, add32, factor, offset);
    return ConvertFourOf<InRow, true, 0>(source, dcc, out, run, add32, factor, offset);
}

[[gnu::target("avx2")]] int64_t ConvertFour(const uint32_t* source, int64_t dcc, uint32_t* out, int64_t run,
                                            bool intInput, int32_t pack, int32_t add32, double factor,
                                            double offset) {
    if (dcc == 1) return ConvertFourIn<true>(source, 1, out, run, intInput, pack, add32, factor, offset);
    if (dcc > INT32_MAX / 4) return 0;
    return ConvertFourIn<false>(source, dcc, out, run, intInput, pack, add32, factor, offset);
}

// The scans of a block, `count` of dcc words each, as dcc rows of `count`:
// each channel then reads its words in a row instead of one in dcc. Eight
// scans at a time across all their words: the block, fresh from the
// device, is read front to back, which the processor fetches ahead.
[[gnu::target("avx2")]] void WordsInRows(const uint32_t* scans, int64_t dcc, int64_t count, uint32_t* rows) {
    const int64_t eights = dcc / 8 * 8;
    int64_t i = 0;
    for (; i + 8 <= count; i += 8)
        for (int64_t c = 0; c < eights; c += 8) {
            const uint32_t* from[8];
            for (int64_t k = 0; k < 8; ++k)
                from[k] = scans + (i + k) * dcc + c;
            TurnEight(from, rows + c * count + i, size_t(count));
        }
    for (; i < count; ++i)
        for (int64_t c = 0; c < eights; ++c)
            rows[c * count + i] = scans[i * dcc + c];
    for (int64_t c = eights; c < dcc; ++c)
        for (int64_t k = 0; k < count; ++k)
            rows[c * count + k] = scans[k * dcc + c];
}
#endif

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

// A channel's words in the main buffer, one in every `dcc` from `source`
// on, going on at `first` after `last`; or in a row of a block (dcc 1).
struct ChannelWords {
    const uint32_t *source, *first, *last;
    int64_t dcc;
};

ChannelWords InMainBuffer(const Channel& c, const uint32_t* main, int64_t firstScan) {
    const int64_t dcc = GDeviceChannelCount, size = GMainBufferSize;
    return {main + (firstScan * dcc) % size + (c.Index - 1), main + (c.Index - 1),
            main + C.lastScanOffset + (c.Index - 1), dcc};
}

void ConvertChannel(int32_t ch, ChannelWords words, int64_t firstScan, int64_t endScan) {
    const Channel& c = C.channels[ch];
    uint32_t* target = GChannelBuffers[ch];
    const int64_t dcc = words.dcc;
    const uint32_t* source = words.source;
    const uint32_t* sourceFirst = words.first;
    const uint32_t* sourceLast = words.last;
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
    // `four` converts the first words of a run four at a time where the
    // processor can, and returns how many.
    auto convert = [&](auto word, auto four) {
        for (int64_t s = firstScan; s < endScan;) {
            const int64_t run = std::min({endScan - s, C.bufferSamples - t, (sourceLast - source) / dcc + 1});
            uint32_t* out = target + t;
            for (int64_t i = four(source, out, run); i < run; ++i)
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
        const int32_t pack = c.Pack;
        auto four = [=](const uint32_t* from, uint32_t* out, int64_t run) -> int64_t {
#if defined(FENRIK_X86)
            if (gConvertHasAvx2)
                return ConvertFour(from, dcc, out, run, intInput, pack, add32, factor, offset);
#endif
            return 0;
        };
        if (intInput) {
            convert(
                [=](uint32_t w) {
                    return SingleWord(double(Wrap(int64_t(RawInteger(w, pack)) + add32)) * factor + offset);
                },
                four);
        } else {
            convert(
                [=](uint32_t w) {
                    return SingleWord((double(add32) + double(std::bit_cast<float>(w))) * factor + offset);
                },
                four);
        }
    } else {
        int32_t factor = RoundToInt(c.Gain);
        if (C.analogGain) factor = RoundToInt(double(factor) * c.AnalogGain);
        const int32_t offset = RoundToInt(c.Offset);
        convert(
            [=](uint32_t w) {
                const int32_t raw = intInput ? RawInteger(w, c.Pack) : RoundToInt(std::bit_cast<float>(w));
                return uint32_t(Wrap(int64_t(Wrap(int64_t(Wrap(int64_t(raw) + add32)) * factor)) + offset));
            },
            [](const uint32_t*, uint32_t*, int64_t) -> int64_t { return 0; });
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
        // A block the main buffer does not wrap in is turned into rows of
        // the channels' words first, where the processor turns eight at once.
        const int64_t blockScans = std::max<int64_t>(64, 16384 / dcc);
        for (int64_t from = firstScan; from < endScan; from += blockScans) {
            const int64_t to = std::min(endScan, from + blockScans);
            const int64_t at = (from * dcc) % GMainBufferSize, count = to - from;
            bool inRows = false;
#if defined(FENRIK_X86)
            if (gConvertHasAvx2 && at + count * dcc <= GMainBufferSize) {
                C.rows.resize(size_t(count * dcc));
                WordsInRows(main + at, dcc, count, C.rows.data());
                inRows = true;
            }
#endif
            for (int32_t ch = 1; ch <= C.channelCount; ++ch) {
                const Channel& c = C.channels[ch];
                if (!c.Active || c.Index < 1 || c.Index > dcc || !GChannelBuffers[ch]) continue;
                if (inRows) {
                    const uint32_t* row = C.rows.data() + (c.Index - 1) * count;
                    ConvertChannel(ch, {row, row, row + count - 1, 1}, from, to);
                } else {
                    ConvertChannel(ch, InMainBuffer(c, main, from), from, to);
                }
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
