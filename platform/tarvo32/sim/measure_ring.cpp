// The sample measurement process of the data logger ("fenrik_measure.*"):
// once started it writes whole scans into a ring DATA[n] at the rate its
// process delay gives, and keeps the status array DATA[n + 1] (write index,
// laps, ring size, words per scan, checked mode). Word 1 of a scan is the
// scan counter, the others test signals. Also the wall-clock mode of the
// simulated clock.
#include "builtin_scripts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

using namespace tarvo32sim;

namespace {

struct Ring {
    int32_t dataNumber = 180;
    int32_t ringWords = 40000;
    int32_t wordsPerScan = 4;
    int32_t checked = 0;
    int32_t followPar1 = 0;                       // wait for PAR_1 = 1 before writing
    int64_t stopAtMs = -1;                        // write PAR_1 = -1 at this clock time
    int32_t signals[TARVO_SIM_RING_SIGNALS] = {}; // kind of words 2..; 0 sine
};

struct Running {
    Ring ring;
    int64_t originMs = 0; // the clock time of scan 0
    int64_t scansWritten = 0;
    int32_t writeIndex = 1; // next ring word, 1-based
    int32_t laps = 0;
    bool frozen = false;
    bool started = false; // PAR_1 seen (or not needed)
    bool stopSent = false;
};

struct RingState {
    std::map<std::pair<uint16_t, int16_t>, Ring> settings;
    std::map<std::pair<uint16_t, int16_t>, Running> running;
};

RingState& Rings() {
    static RingState state;
    return state;
}

// Four words of a scan.
using Quad = uint32_t __attribute__((vector_size(16)));

bool gWallClock = true;
int64_t gWallOrigin = -1; // steady ms at the last advance

int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Clock ticks per second of the device's processor.
double ProcessorTicks(int32_t processorCode) {
    switch (processorCode) {
    case 21062:
    case 21160:
    case 21065:
        return 40e6;
    case TARVO_SIM_TIGER:
        return 300e6;
    default:
        return 1e6;
    }
}

uint32_t SignalWord(int32_t kind, int64_t scan, int word) {
    switch (kind) {
    case TARVO_SIM_SIGNAL_RAMP:
        return uint32_t(scan % 1000);
    case TARVO_SIM_SIGNAL_PACKED:
        return (uint32_t(scan & 0xFFFF) << 16) | uint32_t((scan * 3 + word) & 0xFFFF);
    case TARVO_SIM_SIGNAL_FLOAT_COUNTER: {
        const float f = float(scan);
        uint32_t bits;
        static_assert(sizeof bits == sizeof f);
        __builtin_memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    case TARVO_SIM_SIGNAL_ZERO:
        return 0;
    default: {
        // A sine of 100 scans per period, 10000 digits around 32768.
        const double v = 32768 + 10000 * std::sin(2 * std::numbers::pi * double(scan % 100) / 100.0 + word);
        return uint32_t(int32_t(std::lround(v)));
    }
    }
}

void WriteStatus(Device& d, const Running& r) {
    DataArray* status = Simulator::Instance().FindData(d, int16_t(r.ring.dataNumber + 1));
    if (!status || status->words.size() < 6) return;
    status->words[1] = uint32_t(r.writeIndex);
    status->words[2] = uint32_t(r.laps);
    status->words[3] = uint32_t(r.ring.ringWords);
    status->words[4] = uint32_t(r.ring.wordsPerScan);
    status->words[5] = uint32_t(r.ring.checked);
}

void StartRing(void*, uint16_t device, int16_t process) {
    Simulator& sim = Simulator::Instance();
    Device* d = sim.FindDevice(device);
    if (!d) return;
    RingState& state = Rings();
    Running r;
    auto s = state.settings.find({device, process});
    if (s != state.settings.end()) r.ring = s->second;
    const Ring& ring = r.ring;
    if (!sim.DeclareData(*d, DataDeclaration{ring.dataNumber, 3, ring.ringWords + 1, 2, 0}, process) ||
        !sim.DeclareData(*d, DataDeclaration{ring.dataNumber + 1, 3, 101, 2, 0}, process))
        return;
    r.originMs = sim.now;
    r.started = !ring.followPar1;
    WriteStatus(*d, r);
    state.running[{device, process}] = r;
}

void TickRing(void*, uint16_t device, int16_t process, int64_t nowMs) {
    Simulator& sim = Simulator::Instance();
    Device* d = sim.FindDevice(device);
    auto it = Rings().running.find({device, process});
    if (!d || it == Rings().running.end()) return;
    Running& r = it->second;
    const Ring& ring = r.ring;
    if (ring.followPar1 && !r.started) {
        if (d->par[1] != 1) {
            r.originMs = nowMs;
            return;
        }
        r.started = true;
        r.originMs = nowMs;
    }
    if (ring.stopAtMs >= 0 && nowMs >= ring.stopAtMs && !r.stopSent) {
        sim.WriteValue(*d, ValueRef{ValueRef::Par, 1}, -1);
        r.stopSent = true;
    }
    if (r.frozen) return;
    DataArray* data = sim.FindData(*d, int16_t(ring.dataNumber));
    const int32_t delay = d->processes[process].delay;
    if (!data || delay <= 0 || ring.wordsPerScan < 1 || ring.ringWords < ring.wordsPerScan ||
        data->words.size() < size_t(ring.ringWords) + 1)
        return;
    const double rate = ProcessorTicks(d->processorCode) / delay;
    const int64_t due = int64_t(std::floor(double(nowMs - r.originMs) * rate / 1000.0));
    int64_t scans = due - r.scansWritten;
    if (scans <= 0) return;
    // Only the newest lap can survive; the older scans only move the counters.
    const int64_t lapScans = ring.ringWords / ring.wordsPerScan + 1;
    int64_t first = r.scansWritten;
    if (scans > lapScans) {
        const int64_t skipped = scans - lapScans;
        const int64_t words = skipped * ring.wordsPerScan + (r.writeIndex - 1);
        r.laps += int32_t(words / ring.ringWords);
        r.writeIndex = int32_t(words % ring.ringWords) + 1;
        first += skipped;
        scans = lapScans;
    }
    // A scan at a time, the words every signal of a kind shares worked out
    // once: at 1 MHz and 64 words a scan this loop is the simulator's cost.
    // Ramp, counter and packed words are masks of those shared words (none
    // for zero, nor for the counter in word 0), so the loop has no branch
    // and goes four words at a time; the sines, and kinds this code does not
    // know (a sine too), are filled in after it.
    const size_t words = size_t(ring.wordsPerScan);
    const size_t quads = (words + 3) / 4;
    std::vector<Quad> rampMask(quads), counterMask(quads), highMask(quads), lowMask(quads), scan(quads);
    std::vector<int> slow;
    for (size_t w = 1; w < words; ++w) {
        const int32_t kind = ring.signals[(w - 1) % TARVO_SIM_RING_SIGNALS];
        rampMask[w / 4][w % 4] = kind == TARVO_SIM_SIGNAL_RAMP ? ~0u : 0u;
        counterMask[w / 4][w % 4] = kind == TARVO_SIM_SIGNAL_FLOAT_COUNTER ? ~0u : 0u;
        highMask[w / 4][w % 4] = kind == TARVO_SIM_SIGNAL_PACKED ? ~0u : 0u;
        lowMask[w / 4][w % 4] = kind == TARVO_SIM_SIGNAL_PACKED ? 0xFFFFu : 0u;
        if (kind != TARVO_SIM_SIGNAL_RAMP && kind != TARVO_SIM_SIGNAL_FLOAT_COUNTER &&
            kind != TARVO_SIM_SIGNAL_PACKED && kind != TARVO_SIM_SIGNAL_ZERO)
            slow.push_back(int(w));
    }
    const size_t wholeQuads = words / 4;
    for (int64_t s = first; s < first + scans; ++s) {
        const uint32_t ramp = SignalWord(TARVO_SIM_SIGNAL_RAMP, s, 0);
        const uint32_t counter = SignalWord(TARVO_SIM_SIGNAL_FLOAT_COUNTER, s, 0);
        const uint32_t high = uint32_t(s & 0xFFFF) << 16, low = uint32_t(uint64_t(s) * 3);
        // The packed words' low half is low + word: `lows` holds it for the
        // next four words.
        Quad lows = Quad{low, low + 1, low + 2, low + 3};
        auto quad = [&](size_t q) {
            const Quad v = (ramp & rampMask[q]) | (counter & counterMask[q]) | (high & highMask[q]) |
                           (lows & lowMask[q]);
            lows += 4;
            return v;
        };
        // Straight into the ring where the scan fits before its end.
        const bool fits = r.writeIndex + ring.wordsPerScan - 1 <= ring.ringWords;
        uint32_t* out = fits ? data->words.data() + r.writeIndex : reinterpret_cast<uint32_t*>(scan.data());
        size_t q = 0;
        for (; q < wholeQuads; ++q) {
            const Quad v = quad(q);
            __builtin_memcpy(out + 4 * q, &v, sizeof v);
        }
        if (q < quads) {
            const Quad v = quad(q);
            for (size_t w = 4 * q; w < words; ++w)
                out[w] = v[w % 4];
        }
        out[0] = uint32_t(s);
        for (const int w : slow)
            out[w] = SignalWord(ring.signals[(w - 1) % TARVO_SIM_RING_SIGNALS], s, w);
        if (fits) {
            r.writeIndex += ring.wordsPerScan;
            if (r.writeIndex > ring.ringWords) {
                r.writeIndex = 1;
                ++r.laps;
            }
            continue;
        }
        // The scan up to the ring's end, the rest from its start.
        for (int w = 0; w < ring.wordsPerScan;) {
            const int n = std::min(ring.wordsPerScan - w, ring.ringWords + 1 - r.writeIndex);
            std::copy_n(reinterpret_cast<uint32_t*>(scan.data()) + w, n, data->words.data() + r.writeIndex);
            w += n;
            r.writeIndex += n;
            if (r.writeIndex > ring.ringWords) {
                r.writeIndex = 1;
                ++r.laps;
            }
        }
    }
    r.scansWritten = due;
    WriteStatus(*d, r);
}

void StopRing(void*, uint16_t device, int16_t process) {
    Rings().running.erase({device, process});
}

} // namespace

namespace tarvo32sim {

bool ProcessFileIs(const std::string& fileName, const char* upperBase) {
    const size_t slash = fileName.find_last_of("/\\");
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return false;
    name.resize(dot);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return name == upperBase;
}

std::optional<ScriptSlot> MeasureRingScript(const std::string& fileName) {
    if (!ProcessFileIs(fileName, "FENRIK_MEASURE")) return std::nullopt;
    TarvoSimScript script{};
    script.onStart = &StartRing;
    script.onStop = &StopRing;
    script.onTick = &TickRing;
    return ScriptSlot{script, false};
}

void ResetMeasureRing() {
    Rings().settings.clear();
    Rings().running.clear();
    // The simulator's construction resets it too: the library starts in wall-clock mode.
    static bool constructed = false;
    gWallClock = !constructed;
    constructed = true;
    gWallOrigin = -1;
}

void AdvanceWallClock() {
    if (!gWallClock) return;
    const int64_t now = SteadyMs();
    if (gWallOrigin >= 0 && now > gWallOrigin) Simulator::Instance().Advance(now - gWallOrigin);
    gWallOrigin = now;
}

} // namespace tarvo32sim

extern "C" {

int32_t TarvoSim_SetRing(uint16_t device, int16_t process, int32_t dataNumber, int32_t ringWords,
                         int32_t wordsPerScan, int32_t checked, int32_t followPar1, int64_t stopAtMs,
                         const int32_t* signalKinds, int32_t signalCount) {
    std::lock_guard lock(Simulator::Instance().mutex);
    if (dataNumber < 1 || ringWords < 1 || wordsPerScan < 1 || wordsPerScan > ringWords || signalCount < 0)
        return 0;
    Ring ring;
    ring.dataNumber = dataNumber;
    ring.ringWords = ringWords;
    ring.wordsPerScan = wordsPerScan;
    ring.checked = checked;
    ring.followPar1 = followPar1;
    ring.stopAtMs = stopAtMs;
    for (int k = 0; k < signalCount && k < TARVO_SIM_RING_SIGNALS && signalKinds; ++k)
        ring.signals[k] = signalKinds[k];
    Rings().settings[{device, process}] = ring;
    return 1;
}

int32_t TarvoSim_FreezeRing(uint16_t device, int16_t process, int32_t frozen) {
    std::lock_guard lock(Simulator::Instance().mutex);
    auto it = Rings().running.find({device, process});
    if (it == Rings().running.end()) return 0;
    Running& r = it->second;
    if (r.frozen && !frozen) {
        // Resumes from now on, at the write position the test left.
        Device* d = Simulator::Instance().FindDevice(device);
        DataArray* status = d ? Simulator::Instance().FindData(*d, int16_t(r.ring.dataNumber + 1)) : nullptr;
        if (status && status->words.size() > 2) {
            r.writeIndex =
                std::max<int32_t>(1, std::min<int32_t>(int32_t(status->words[1]), r.ring.ringWords));
            r.laps = int32_t(status->words[2]);
        }
        const int32_t delay = d ? d->processes[process].delay : 0;
        const double rate = d && delay > 0 ? ProcessorTicks(d->processorCode) / delay : 0;
        r.originMs =
            Simulator::Instance().now - (rate > 0 ? int64_t(double(r.scansWritten) * 1000.0 / rate) : 0);
    }
    r.frozen = frozen != 0;
    return 1;
}

void TarvoSim_SetWallClock(int32_t on) {
    std::lock_guard lock(Simulator::Instance().mutex);
    gWallClock = on != 0;
    gWallOrigin = -1;
}

} // extern "C"
