/*
 * Replaces recorded samples with computed ones, channel by channel. MathSetup copies the
 * configuration into module state, marks the channels that can be computed and prepares their
 * running state; MathCalc then hands each marked channel to Compute for a range of scans. Samples
 * are 32-bit words in ring buffers, translated by DecodeSample and EncodeSample, and scan s sits
 * at s modulo the buffer length. Sums, counters and filter histories carry over between calls, so
 * the ranges must follow on from each other without gaps or repeats. The catalogue lookups work
 * without a setup.
 */
#include "math_channels.h"

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace fenrik {

namespace {

constexpr double kInt31 = 2147483647.0, kMinInt31 = -2147483648.0, kHuge = 1.7e308;

struct CatalogueEntry {
    const char* name;
    const char* shortName;
    int32_t listPos;
    bool second;
    MathParam params[3];
    bool indexModeOnly;
};

// Must stay above the catalogue: these objects are built at run time in the order of definition,
// and the table copies kListType.
const MathParam kNone{};
const MathParam kListType{"Type", 3, 0, "Value,SecondChannel", 0, 0};

// The position in the table is the FIndex that Compute switches on, while listPos is only the
// place in the selection list. The moving average, for example, has index 7 but list position 2.
// Reordering the rows would change the meaning of stored indices.
const CatalogueEntry kCatalogue[17] = {
    {"none", "none", 0, false, {}, false},
    {"Trigger",
     "Trigger",
     1,
     false,
     {{"Triggerlevel (on)", 2, 0, "", kMinInt31, kInt31},
      {"Triggerlevel (off)", 2, -1, "", kMinInt31, kInt31},
      {"Triggeredge", 3, 0, "rising,falling", 0, 0}},
     false},
    {"Low-pass Filter (Butterworth 2. order)",
     "Filter (2. order)",
     3,
     false,
     {{"fc [Hz]", 1, 500, "", 1, 100000}},
     true},
    {"Low-pass Filter (Butterworth 4. order)",
     "Filter (4. order)",
     4,
     false,
     {{"fc [Hz]", 1, 500, "", 1, 100000}},
     true},
    {"Integration", "Integration", 7, false, {{"Scale factor", 2, 1, "", kMinInt31, kInt31}}, false},
    {"Frequency",
     "Frequency",
     9,
     false,
     {{"Mode", 3, 0, "Pulsecount,Pulsedifference", 0, 0},
      {"Accumulate count", 1, 1000, "", 1, 100000},
      {"Multiplicator", 1, 1, "", 0.01, 100000}},
     true},
    {"Logic AND",
     "Logic AND",
     10,
     false,
     {{"AND", 1, 1, "", 1, kInt31}, {"Convert to boolean (Result > 0)", 4, 0, "", 0, 0}},
     false},
    {"Moving Average Filter", "SMA Filter", 2, false, {{"Values count n", 1, 10, "", 1, 100}}, true},
    {"Minimum", "Minimum", 5, false, {}, false},
    {"Maximum", "Maximum", 6, false, {}, false},
    {"Differentiation", "Differentiation", 8, false, {{"Scale factor", 2, 1, "", kMinInt31, kInt31}}, true},
    {"Addition", "Addition", 11, true, {kListType, {"Value", 2, 0, "", -kHuge, kHuge}}, false},
    {"Subtraction", "Subtraction", 12, true, {kListType, {"Value", 2, 0, "", -kHuge, kHuge}}, false},
    {"Multiplication",
     "Multiplication",
     13,
     true,
     {kListType, {"Multiplicator", 2, 0, "", -kHuge, kHuge}},
     false},
    {"Division", "Division", 14, true, {kListType, {"Factor", 2, 0, "", -kHuge, kHuge}}, false},
    {"Test I",
     "Test",
     15,
     false,
     {{"Timebase [s]", 2, 1, "", 0.01, 100},
      {"Divider", 1, 1, "", 1, 100000},
      {"Mode", 3, 0, "delta,summate", 0, 0}},
     true},
    {"Test II (Fixwert)", "Test II (Fix)", 16, false, {{"Fixwert", 2, 0, "", -kHuge, kHuge}}, false},
};

// Module state.
std::vector<Channel> MathChannels(1); // numbered from 1
std::vector<bool> MathActive(1);
int32_t MathBufferSamples = 0;
int32_t MathXChannel = 0;
int32_t MathChannelCount = 0;
int32_t MathSampleRate = 0;
// Only the pointer is kept, so the caller's table and the buffers behind it must outlive every
// MathCalc that follows.
uint32_t* const* MathBuffers = nullptr;
std::array<MathChannelState, kMathChannelLimit + 1> MathState;

// Returns null for a number outside 1..MathChannelCount, so a non-null result also proves that the
// number may index MathChannels.
uint32_t* BufferOf(int32_t ch) {
    if (!MathBuffers || ch < 1 || ch > MathChannelCount || ch > kMathChannelLimit) return nullptr;
    return MathBuffers[ch];
}

// Leaves the filter delay lines, toggles and coefficients alone; MathSetup clears and designs
// those itself.
void ResetState(MathChannelState& st, int32_t fIndex) {
    st.Counter = 0;
    st.RingIndex = 0;
    st.Aux = 0;
    st.WindowSum = 0;
    st.Window.fill(0);
    st.Value = 0;
    // Minimum and maximum start near the opposite end of the single range, so the first ordinary
    // sample replaces the start value. Starting at 0 would give a wrong minimum for purely
    // positive input.
    if (fIndex == 8) st.Value = 3.4e38;
    if (fIndex == 9) st.Value = -3.4e38;
}

// Whether the function reads a second channel in this configuration.
bool UsesSecondChannel(const Channel& c) {
    // For the four arithmetic functions FValue1 is the list choice: 1 reads a second channel,
    // otherwise FValue2 is the constant operand.
    return c.FIndex >= 11 && c.FIndex <= 14 && c.FValue1 == 1;
}

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. The limits come first because converting an
// out-of-range double or a NaN to an integer is undefined in C++.
int32_t TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= kInt31) return INT32_MAX;
    if (v <= kMinInt31) return INT32_MIN;
    return int32_t(v);
}

// The range is tested before the cast, since narrowing a finite double beyond the single range is
// undefined. NaN fails both tests and passes through as NaN.
float ToSingle(double v) {
    if (v > FLT_MAX) return INFINITY;
    if (v < -FLT_MAX) return -INFINITY;
    return float(v);
}

// At least one scan, so that a very short time base still ends a period on every scan.
int32_t RoundPeriod(double v) {
    const double r = std::nearbyint(v);
    return r < 1 ? 1 : r > kInt31 ? INT32_MAX : int32_t(r);
}

// One function over the scans of one channel.
void Compute(int32_t ch, Channel& c, MathChannelState& st, int64_t Start, int64_t Stop) {
    // MathSetup has already checked that the output and the sources in use have buffers, so these
    // pointers are not tested again.
    uint32_t* out = BufferOf(ch);
    const uint32_t* src = BufferOf(c.FChannel1);
    const int32_t srcType = MathChannels[c.FChannel1].ValType;
    const bool second = UsesSecondChannel(c);
    const uint32_t* src2 = second ? BufferOf(c.FChannel2) : nullptr;
    const int32_t src2Type = second ? MathChannels[c.FChannel2].ValType : 0;
    const int32_t outType = c.ValType;
    const bool indexMode = MathXChannel == 0;
    const int64_t n = MathBufferSamples;
    // The source may be the channel itself. This works in place because each scan is read before
    // the same position is written.
    auto read = [&](int64_t p) { return DecodeSample(src[p], srcType); };
    auto write = [&](int64_t p, double y) { out[p] = EncodeSample(y, outType); };

    switch (c.FIndex) {
    case 1: {
        // The thresholds are rounded to single like the samples. Otherwise a falling threshold of
        // 0.1 would miss a stored 0.1, whose single value is slightly larger than the double.
        const float on = ToSingle(c.FValue1), off = ToSingle(c.FValue2);
        const bool rising = c.FValue3 == 0;
        for (int64_t s = Start; s < Stop; ++s) {
            const int64_t p = s % n;
            float x = float(read(p));
            // Comparisons with NaN are false and would freeze the state. As minus infinity it lies
            // below the thresholds, so an idle falling trigger fires on it.
            if (std::isnan(x)) x = -INFINITY;
            int32_t& state = st.Counter;
            // With on above off this is a hysteresis: with on = 0 and off = -1 the input 0.5,
            // -0.5, -1 gives 1, 1, 0.
            if (rising && on > off) {
                if (state == 0 && x >= on)
                    state = 1;
                else if (state == 1 && x <= off)
                    state = 0;
            } else if (rising) {
                // With off at or above on the output is 1 inside a band. State -1 means the signal
                // left the band at the top, and it must fall below on before the trigger can fire
                // again. With on = 1 and off = 3 the input 1, 3, 2, 0 gives 1, -1, -1, 0.
                if (state == 0 && x >= on)
                    state = 1;
                else if (state == 1 && x >= off)
                    state = -1;
                else if (state == -1 && x < on)
                    state = 0;
            } else if (on <= off) {
                // Falling mirrors the rising cases: hysteresis when on is not above off, otherwise
                // a band that is entered from above and left at the bottom.
                if (state == 0 && x <= on)
                    state = 1;
                else if (state == 1 && x >= off)
                    state = 0;
            } else {
                if (state == 0 && x <= on)
                    state = 1;
                else if (state == 1 && x <= off)
                    state = -1;
                else if (state == -1 && x > on)
                    state = 0;
            }
            write(p, state);
        }
        break;
    }
    case 2:
    case 3: {
        // FilterDesigned can still be set from an earlier run in index mode, so the mode is tested
        // as well.
        if (!indexMode || !st.FilterDesigned) break;
        const int order = c.FIndex == 2 ? 2 : 4, row = order - 2;
        for (int64_t s = Start; s < Stop; ++s) {
            const int64_t p = s % n;
            const double x = float(read(p));
            // Orders 2 and 4 share the delay lines of the channel, which works because a channel
            // runs just one of them between two setups.
            const double num = FilterButterworth(st.NumCoeff[row], order + 1, st.NumBufA.data(),
                                                 st.NumBufB.data(), x, st.NumToggle[row]);
            // st.Value still holds the previous output here, so the first denominator tap is A[1]
            // times the output one step back. Assigning the new value before this call would shift
            // the feedback by one scan.
            const double den = FilterButterworth(st.DenCoeff[row], order + 1, st.DenBufA.data(),
                                                 st.DenBufB.data(), st.Value, st.DenToggle[row]);
            st.Value = num - den;
            write(p, ToSingle(st.Value));
        }
        break;
    }
    case 4: {
        const double scale = ToSingle(c.FValue1);
        for (int64_t s = Start; s < Stop; ++s) {
            const int64_t p = s % n;
            // The sum is kept unscaled and the factor is applied on output: 1, 2, 3 with factor 2
            // gives 2, 6, 12.
            st.Value += read(p);
            write(p, st.Value * scale);
        }
        break;
    }
    case 5: {
        if (!indexMode || c.FValue2 <= 0 || c.FValue3 <= 0) break;
        const int32_t count = TruncToInt(c.FValue2);
        if (count < 1) break;
        const bool pulseCount = c.FValue1 == 0;
        // The difference spans window - 1 steps. With a count of 3, the input 10, 11, 12, 13 gives
        // 12 - 10 = 2 for a single source and 13 - 10 = 3 for an integer one.
        const int32_t window = srcType == 0 ? count : count + 1;
        for (int64_t s = Start; s < Stop; ++s) {
            const int64_t p = s % n;
            const double x = read(p);
            if (pulseCount) {
                st.Aux += x;
                if (++st.Counter == count) {
                    // Mean per scan times the scan rate. Four scans of 1 at 1000 Hz with
                    // multiplicator 1 give 1000 * 4 / 4 = 1000, and the value is held until the
                    // next block of count scans is full.
                    st.Value = double(MathSampleRate) * st.Aux * c.FValue3 / double(count);
                    st.Aux = 0;
                    st.Counter = 0;
                }
            } else {
                if (++st.Counter == 1) st.Aux = x;
                if (st.Counter == window) {
                    st.Value = x - st.Aux;
                    st.Counter = 0;
                }
            }
            write(p, st.Value);
        }
        break;
    }
    case 6: {
        const int64_t mask = TruncToInt(c.FValue1);
        const bool convert = TruncToInt(c.FValue2) != 0;
        for (int64_t s = Start; s < Stop; ++s) {
            const int64_t p = s % n;
            // Integer samples are taken straight from the word and singles are cut towards zero.
            // Both are widened with their sign, so a negative result of the AND stays negative and
            // converts to 0.
            const int64_t v = srcType == 1 ? int64_t(int32_t(src[p])) : int64_t(TruncToInt(read(p)));
            const int64_t r = convert ? ((v & mask) > 0 ? 1 : 0) : int64_t(int32_t(uint32_t(v & mask)));
            write(p, double(r));
        }
        break;
    }
    case 7: {
        const int32_t count = TruncToInt(c.FValue1);
        // Window has kSmaWindow entries, so a count from a hand-edited configuration must be
        // refused before it is used as an index.
        if (!indexMode || count < 1 || count > kSmaWindow - 1) break;
        for (int64_t s = Start; s < Stop; ++s) {
            const int64_t p = s % n;
            const float x = float(read(p));
            float y;
            // Until the window is full the mean covers the samples seen so far: 3, 6, 9 with n = 3
            // gives 3, 4.5, 6.
            if (st.Counter < count) {
                st.Window[st.Counter++] = x;
                st.WindowSum += x;
                y = st.WindowSum / float(st.Counter);
            } else {
                // Filling started at entry 0, so RingIndex points at the oldest sample. It has to
                // leave the sum before its slot is overwritten: 12 after 3, 6, 9 gives (18 - 3 +
                // 12) / 3 = 9.
                st.WindowSum -= st.Window[st.RingIndex];
                st.Window[st.RingIndex] = x;
                st.WindowSum += x;
                y = st.WindowSum / float(count);
                if (++st.RingIndex >= count) st.RingIndex = 0;
            }
            write(p, y);
        }
        break;
    }
    case 8:
    case 9:
        for (int64_t s = Start; s < Stop; ++s) {
            const int64_t p = s % n;
            const double x = read(p);
            // A NaN sample fails either comparison and leaves the extreme unchanged.
            if (c.FIndex == 8 ? x < st.Value : x > st.Value) st.Value = x;
            write(p, st.Value);
        }
        break;
    case 10: {
        if (!indexMode) break;
        const double scale = ToSingle(c.FValue1);
        for (int64_t s = Start; s < Stop; ++s) {
            const int64_t p = s % n;
            const double x = read(p);
            // The previous sample is 0 after a reset, so the first output is the first sample
            // times the factor: 2, 5, 4 gives 2, 3, -1.
            write(p, (x - st.Value) * scale);
            st.Value = x;
        }
        break;
    }
    case 11:
    case 12:
    case 13:
    case 14:
        for (int64_t s = Start; s < Stop; ++s) {
            const int64_t p = s % n;
            const double x = read(p);
            const double operand = second ? DecodeSample(src2[p], src2Type) : c.FValue2;
            double y;
            switch (c.FIndex) {
            case 11:
                y = x + operand;
                break;
            case 12:
                y = x - operand;
                break;
            case 13:
                y = x * operand;
                break;
            default:
                // A zero divisor gives kHuge whatever the dividend or its sign. On output it
                // becomes infinity in a single channel and INT32_MAX in an integer one.
                y = operand == 0 ? kHuge : x / operand;
                break;
            }
            write(p, y);
        }
        break;
    case 15: {
        if (!indexMode || c.FValue1 <= 0 || c.FValue2 <= 0) break;
        const double timebase = c.FValue1, divider = c.FValue2;
        const int32_t period = RoundPeriod(double(MathSampleRate) * timebase);
        const bool delta = c.FValue3 == 0;
        for (int64_t s = Start; s < Stop; ++s) {
            const int64_t p = s % n;
            const double x = read(p);
            // Delta adds up the samples of a period, while the other mode uses Aux for the sample
            // at the last period end. At 1000 Hz and 0.004 s a period has 4 scans, so 1, 2, 3, 4
            // gives 10 / 0.004 = 2500.
            if (delta) st.Aux += x;
            if (++st.Counter >= period) {
                if (delta) {
                    st.Value = st.Aux / (timebase * divider);
                    st.Aux = 0;
                } else {
                    // The increase since the previous period end (0 after a reset).
                    st.Value = (x - st.Aux) / (timebase * divider);
                    st.Aux = x;
                }
                st.Counter = 0;
            }
            write(p, st.Value);
        }
        break;
    }
    case 16:
        for (int64_t s = Start; s < Stop; ++s)
            write(s % n, c.FValue1);
        break;
    default:
        break;
    }
}

} // namespace

// Any type other than 1 is stored as the bit pattern of a single. DecodeSample must be given the
// same type, since the word itself does not tell them apart.
uint32_t EncodeSample(double value, int32_t valType) {
    if (valType == 1) {
        if (std::isnan(value)) return 0;
        const double r = std::nearbyint(value);
        if (r >= kInt31) return uint32_t(INT32_MAX);
        if (r <= kMinInt31) return uint32_t(INT32_MIN);
        return uint32_t(int32_t(r));
    }
    return std::bit_cast<uint32_t>(ToSingle(value));
}

double DecodeSample(uint32_t word, int32_t valType) {
    return valType == 1 ? double(int32_t(word)) : double(std::bit_cast<float>(word));
}

int32_t GetMathFuncCount() {
    return GConfiguration.AdditionalMath ? 16 : 14;
}

int32_t IndexToPopup(int32_t Index) {
    return Index >= 0 && Index <= 16 ? kCatalogue[Index].listPos : 0;
}

int32_t PopupToIndex(int32_t ListPos) {
    const int32_t count = GetMathFuncCount();
    // The search ends at the functions on offer, so a list position of a hidden function gives
    // count + 1 like an unknown one.
    for (int32_t i = 0; i <= count; ++i)
        if (kCatalogue[i].listPos == ListPos) return i;
    return count + 1;
}

void GetMathConfig(int32_t Index, MathConfig& Info) {
    if (Index < 0 || Index > 16) {
        Info.Name.clear();
        Info.ShortName.clear();
        Info.SecondChannel = false;
        // Only the kinds, the names and SecondChannel are reset; ListPos, IndexModeOnly and the
        // other parameter fields keep what the caller had in them.
        for (MathParam& p : Info.Param)
            p.Kind = 0;
        return;
    }
    const CatalogueEntry& e = kCatalogue[Index];
    Info.Name = e.name;
    Info.ShortName = e.shortName;
    Info.ListPos = e.listPos;
    Info.SecondChannel = e.second;
    for (int k = 0; k < 3; ++k)
        Info.Param[k] = e.params[k];
    Info.Param[3] = kNone;
    Info.IndexModeOnly = e.indexModeOnly;
}

void GetMathString(int32_t Index, std::string& Text) {
    Text = Index >= 0 && Index <= 16 ? kCatalogue[Index].shortName : "";
}

MathChannelState& MathStateOf(int32_t Channel) {
    return MathState[Channel];
}

// Order selects the row, so it must be 2, 3 or 4. The result of the design is not looked at here;
// MathSetup asks FilterDesignable first.
void CalcCoeff(int32_t Channel, int32_t Order, int32_t Fc, int32_t Fs) {
    TDoubleArray A(size_t(Order) + 3, 0.0), B(size_t(Order) + 3, 0.0);
    coeff(Order, A, B, double(Fc), double(Fs), Order + 1);
    MathChannelState& st = MathState[Channel];
    CoeffRow& num = st.NumCoeff[Order - 2];
    CoeffRow& den = st.DenCoeff[Order - 2];
    for (int k = 0; k <= Order; ++k) {
        // FilterButterworth counts its taps from 1, so B[0] moves to entry 1 and meets the newest
        // input. A[k] stays at entry k because the feedback starts one step back, with A[1]. A[0]
        // is the implied 1 and is cleared below.
        num[k + 1] = B[k];
        den[k] = A[k];
    }
    num[0] = 0;
    den[0] = 0;
}

// Must run before MathCalc and again after a change of configuration, buffer length or sample
// rate. Channels that fail a check stay inactive and keep their samples.
void MathSetup(int32_t BufferSamples, const TConfiguration& config, const MathInputs& inputs) {
    MathBufferSamples = BufferSamples;
    MathBuffers = inputs.ChannelBuffers;
    MathSampleRate = inputs.SampleRate;
    const int32_t count = std::min<int32_t>(
        std::min<int32_t>(config.ChannelCount, int32_t(config.Channels.size())), kMathChannelLimit);
    MathChannelCount = count < 0 ? 0 : count;
    MathChannels.assign(size_t(MathChannelCount) + 1, Channel{});
    MathActive.assign(size_t(MathChannelCount) + 1, false);
    for (int32_t ch = 1; ch <= MathChannelCount; ++ch)
        MathChannels[ch] = config.Channels[ch - 1];
    // Compare before the new value is stored. A channel that is and was the X channel keeps its
    // running state across setups, and the others start afresh.
    const bool changed = config.XChannel != MathXChannel;
    MathXChannel = config.XChannel;
    if (BufferSamples < 1) return;
    for (int32_t ch = 1; ch <= MathChannelCount; ++ch) {
        Channel& c = MathChannels[ch];
        if (c.FIndex < 1 || !BufferOf(ch)) continue;
        // Source 0 stands for the channel itself.
        if (c.FChannel1 == 0) c.FChannel1 = ch;
        if (c.FChannel2 == 0) c.FChannel2 = ch;
        // A source that names no channel with a buffer leaves the samples as they are.
        if (!BufferOf(c.FChannel1) || (UsesSecondChannel(c) && !BufferOf(c.FChannel2))) continue;
        MathActive[ch] = true;
        MathChannelState& st = MathState[ch];
        if (changed || ch != config.XChannel) ResetState(st, c.FIndex);
        if ((c.FIndex == 2 || c.FIndex == 3) && MathXChannel == 0) {
            // Written as a negation so that NaN is replaced along with zero and negative values.
            if (!(c.FValue1 > 0)) c.FValue1 = 10;
            st.NumToggle.fill(false);
            st.DenToggle.fill(false);
            for (CoeffRow* buf : {&st.NumBufA, &st.NumBufB, &st.DenBufA, &st.DenBufB})
                buf->fill(0);
            // The cut-off is cut to whole hertz, so 500.9 is designed as 500.
            const int32_t fc = TruncToInt(c.FValue1);
            st.FilterDesigned = FilterDesignable(fc, MathSampleRate);
            if (st.FilterDesigned) {
                CalcCoeff(ch, 2, fc, MathSampleRate);
                CalcCoeff(ch, 4, fc, MathSampleRate);
            }
        }
    }
}

// Channels run in ascending order, each over the whole range. A source with a lower number
// therefore delivers its computed values, while one with a higher number is read before its own
// turn.
void MathCalc(int64_t Start, int64_t Stop) {
    if (Stop <= Start || MathBufferSamples < 1) return;
    for (int32_t ch = 1; ch <= MathChannelCount; ++ch) {
        if (!MathActive[ch]) continue;
        Channel& c = MathChannels[ch];
        if (c.FIndex >= 1 && c.FIndex <= 16) Compute(ch, c, MathState[ch], Start, Stop);
    }
}

} // namespace fenrik
