// Sustained recording through the whole engine on the simulated device:
// device ring -> main buffer -> channel buffers -> file, one pass of the
// transfer thread per iteration on virtual time (scans at 1 MHz; a pass
// sleeps up to 20 ms after the one before), at 4, 16 and 64 channels. The
// rates are per wall second, since the recorder formats ASCII lines on
// several threads; "CPU ns/sample" is the whole process's CPU time, "user"
// and "sys" its split into the program's work and the kernel's. The ASCII
// rows run with the default threads, with the recorder's thread alone
// (threads:1) and with one helper (threads:2), which the default leaves out
// on two cores. Each run checks afterwards that the file's scan counter has
// no gap and that no overload was reported, then copies the file with
// `dd conv=fdatasync` to the same folder; the ratio of the two rates stands
// in the row.
#include "buffers.h"
#include "calc_record.h"
#include "common.h"
#include "common_methods.h"
#include "configuration.h"
#include "message_service.h"
#include "record.h"
#include "status.h"
#include "tarvo.h"
#include "tarvo32_sim.h"
#include "transfer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace fenrik;

namespace {

constexpr int32_t kDelay = 40;         // 1 MHz on the 21062
constexpr int32_t kRingScans = 100000; // device ring
constexpr int32_t kSignals[4] = {TARVO_SIM_SIGNAL_RAMP, TARVO_SIM_SIGNAL_PACKED,
                                 TARVO_SIM_SIGNAL_FLOAT_COUNTER, TARVO_SIM_SIGNAL_RAMP};

class SimClock : public EngineClock {
public:
    int64_t NowMs() override { return 1714564800000 + TarvoSim_Now(); }
    void SleepMs(int ms) override { TarvoSim_AdvanceClock(ms); }
};

void AdvanceSim(int ms) {
    TarvoSim_AdvanceClock(ms);
}

std::filesystem::path Folder() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fenrik-record-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

struct Rig {
    TTarvo tarvo;
    SimClock clock;
    StatusQueue status;
    MessageRecorder boxes;
    ScopedMessageService scope{&boxes};
    int words;

    // `words` channels, one per word of the scan: the scan counter, then
    // the signals of kSignals in turn.
    Rig(const std::string& format, int channels) : words(channels) {
        TTarvo::SetLibraryFile(TARVO32_LIBRARY);
        TarvoSim_Reset();
        SetClock(&clock);
        SetSleeper(&AdvanceSim);
        SetStatusSink(&status);
        tarvo.SetDeviceNo(336);
        GTarvo = &tarvo;
        // Every signal slot set: an unset one is a sine, which costs the
        // simulated device more than the recording.
        int32_t signals[TARVO_SIM_RING_SIGNALS];
        for (int k = 0; k < TARVO_SIM_RING_SIGNALS; ++k)
            signals[k] = kSignals[k % 4];
        TarvoSim_SetRing(336, 9, 180, kRingScans * words, words, 0, 0, -1, signals, TARVO_SIM_RING_SIGNALS);
        TConfiguration& c = GConfiguration;
        c = TConfiguration();
        c.SetDefaults();
        c.SetChannelCount(words);
        for (int k = 0; k < words; ++k) {
            Channel& ch = c.Channels[size_t(k)];
            ch = DefaultChannel(k + 1);
            ch.ValType = k == 0 ? 1 : 0;
            ch.Gain = 1;
            ch.DigitOffset = 0;
            if (k > 0 && kSignals[(k - 1) % 4] == TARVO_SIM_SIGNAL_FLOAT_COUNTER) ch.TransType = 0;
        }
        c.Storage.Directory = Folder().string();
        c.Storage.Format = format;
        c.Storage.ExtendFilename = false;
        c.Storage.MaximumFilesize = 0;
        c.Storage.ASCIIHeader = false;
        c.Process.DataNumber = 180;
        c.Process.ProcessNumber = 9;
        c.Process.BufferSamples = 200000;
        // Room for a ring of 100000 scans at every width.
        TarvoSim_SetMemory(336, 40000, 65536, kRingScans * words + 4096);
        TarvoSim_SetBooted(336, 1);
        tarvo.Load_Process(FENRIK_MEASURE_IMAGE);
        TarvoSetProcessDelay(0, kDelay, 9, false);
        tarvo.Start_Process(9);
        TarvoSim_AdvanceClock(1);
        GSampleRate = ProcessDelayToSampleRate(kDelay, "ADSP");
        GProcessDelay = kDelay;
        ReleaseAllBuffers();
        setupError = PrepareTransferBuffers();
    }
    ~Rig() {
        GTarvo = nullptr;
        SetSleeper(nullptr);
        SetClock(nullptr);
        SetStatusSink(nullptr);
        ReleaseAllBuffers();
        TarvoSim_Reset();
    }
    // Empty when the recorded counter runs without a gap and nothing overloaded.
    std::string Check(const std::string& file, bool ascii) {
        for (const StatusEvent& e : status.Events())
            if (e.Code == 6004 || e.Code == 6005 || e.Code == 6006 || e.Code == 6029)
                return "status " + std::to_string(e.Code);
        if (GLostWords.load() != 0) return "lost words";
        std::ifstream in(file, std::ios::binary);
        int64_t previous = -1;
        if (ascii) {
            std::string line;
            while (std::getline(in, line)) {
                const size_t a = line.find(';') + 1;
                const int64_t v = std::stoll(line.substr(a, line.find(';', a) - a));
                if (previous >= 0 && v != previous + 1) return "gap after " + std::to_string(previous);
                previous = v;
            }
        } else {
            std::vector<int32_t> record(size_t(1 + words));
            const std::streamsize size = std::streamsize(record.size() * sizeof(int32_t));
            while (in.read(reinterpret_cast<char*>(record.data()), size)) {
                if (previous >= 0 && record[1] != previous + 1)
                    return "gap after " + std::to_string(previous);
                previous = record[1];
            }
        }
        return previous < 0 ? "empty file" : "";
    }
    std::string setupError;
};

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double WallSeconds() {
    return Seconds(CLOCK_MONOTONIC);
}
// The whole process's CPU seconds in user and in system mode, all threads.
struct CpuSplit {
    double user = 0, system = 0;
};
CpuSplit CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) * 1e-6,
            double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) * 1e-6};
}

// Wall seconds that `dd conv=fdatasync` takes to write a copy of `file`
// beside it, in blocks of 1 MiB; 0 when it fails.
double DdSeconds(const std::filesystem::path& file) {
    const std::filesystem::path copy = Folder() / "dd.bin";
    const std::string command =
        "dd if='" + file.string() + "' of='" + copy.string() + "' bs=1M conv=fdatasync status=none";
    const double start = WallSeconds();
    const int status = std::system(command.c_str());
    const double seconds = WallSeconds() - start;
    std::error_code ec;
    std::filesystem::remove(copy, ec);
    return status == 0 ? seconds : 0;
}

void Record(benchmark::State& state, const std::string& format, const char* file) {
    const int channels = int(state.range(0));
    Rig rig(format, channels);
    if (!rig.setupError.empty()) {
        state.SkipWithError(rig.setupError.c_str());
        return;
    }
    TCommunicationThread transfer;
    if (!transfer.Begin()) {
        state.SkipWithError("transfer did not begin");
        return;
    }
    transfer.Pass(); // the first pass only lets the device fill its ring
    GRecordRequested = true;
    const int64_t startWords = GTotalWritten.load();
    const double start = WallSeconds(), startCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const CpuSplit startSplit = CpuSeconds();
    for (auto _ : state)
        transfer.Pass();
    const double seconds = WallSeconds() - start, cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - startCpu;
    const CpuSplit endSplit = CpuSeconds();
    const int64_t scans = (GTotalWritten.load() - startWords) / channels;
    GRecordRequested = false;
    transfer.Pass();
    transfer.End();
    const double samples = double(scans) * channels;
    state.counters["samples/s"] = seconds > 0 ? samples / seconds : 0;
    state.counters["CPU ns/sample"] = samples > 0 ? cpu * 1e9 / samples : 0;
    // The same split into the program's own work and the kernel's (mostly
    // the page cache taking the file), from the coarser rusage clock.
    state.counters["user ns/sample"] = samples > 0 ? (endSplit.user - startSplit.user) * 1e9 / samples : 0;
    state.counters["sys ns/sample"] = samples > 0 ? (endSplit.system - startSplit.system) * 1e9 / samples : 0;
    // Seconds of scans recorded per wall second: at least 1 keeps up. A pass
    // waits for the rest of 20 ms after the one before, so passes take
    // 10 ms of device time on average: counted by the scans, not the passes.
    const int32_t rate = GSampleRate.load();
    state.counters["x real time"] = seconds > 0 && rate > 0 ? double(scans) / rate / seconds : 0;
    state.counters["device ms/pass"] =
        rate > 0 && state.iterations() > 0 ? double(scans) * 1000.0 / rate / double(state.iterations()) : 0;
    const std::filesystem::path path = Folder() / file;
    const std::string problem = rig.Check(path.string(), format == "ASCII");
    // The recorder's rate against dd's writing the same bytes: above 1 the
    // recorder is the faster.
    const double dd = problem.empty() && scans > 0 ? DdSeconds(path) : 0;
    state.counters["x dd"] = dd > 0 && seconds > 0 ? dd / seconds : 0;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!problem.empty()) state.SkipWithError(problem.c_str());
}

void BM_RecordBinary(benchmark::State& state) {
    Record(state, "Binary", "Data-0.bin");
}
void BM_RecordAscii(benchmark::State& state) {
    SetRecordThreads(unsigned(state.range(1)));
    Record(state, "ASCII", "Data-0.csv");
    SetRecordThreads(0);
}

// Two seconds a row, which a run that only checks the bench works
// (TARVO_BENCH_SMOKE set) does without.
double MinSeconds() {
    return std::getenv("TARVO_BENCH_SMOKE") ? 1e-6 : 2;
}

// 4, 16 and 64 channels each.
void Widths(benchmark::internal::Benchmark* b) {
    b->ArgName("channels")->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(MinSeconds());
}
// The same with the recorder's default threads (0), its thread alone and one helper.
void WidthsAndThreads(benchmark::internal::Benchmark* b) {
    b->ArgNames({"channels", "threads"})->ArgsProduct({{4, 16, 64}, {0, 1, 2}});
    b->Unit(benchmark::kMillisecond)->MinTime(MinSeconds());
}

} // namespace

BENCHMARK(BM_RecordBinary)->Apply(Widths);
BENCHMARK(BM_RecordAscii)->Apply(WidthsAndThreads);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
}
