// Sustained recording through the whole engine on the simulated device:
// device ring -> main buffer -> channel buffers -> file, one pass of the
// transfer thread per iteration on virtual time (20 ms of device time per
// pass). Each run checks afterwards that the file's scan counter has no gap
// and that no overload was reported; a plain fwrite of the same bytes to
// the same folder runs beside it.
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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace fenrik;

namespace {

constexpr int kWords = 4;         // words per scan of the sample process
constexpr int32_t kDelay = 40;    // 1 MHz on the 21062
constexpr int32_t kRing = 400000; // 100000 scans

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

    explicit Rig(const std::string& format) {
        TTarvo::SetLibraryFile(TARVO32_LIBRARY);
        TarvoSim_Reset();
        SetClock(&clock);
        SetSleeper(&AdvanceSim);
        SetStatusSink(&status);
        tarvo.SetDeviceNo(336);
        GTarvo = &tarvo;
        const int32_t signals[] = {TARVO_SIM_SIGNAL_RAMP, TARVO_SIM_SIGNAL_PACKED,
                                   TARVO_SIM_SIGNAL_FLOAT_COUNTER};
        TarvoSim_SetRing(336, 9, 180, kRing, kWords, 0, 0, -1, signals, 3);
        TConfiguration& c = GConfiguration;
        c = TConfiguration();
        c.SetDefaults();
        c.SetChannelCount(kWords);
        for (int k = 0; k < kWords; ++k) {
            c.Channels[size_t(k)] = DefaultChannel(k + 1);
            c.Channels[size_t(k)].ValType = k == 0 ? 1 : 0;
            c.Channels[size_t(k)].Gain = 1;
            c.Channels[size_t(k)].DigitOffset = 0;
        }
        c.Channels[3].TransType = 0;
        c.Storage.Directory = Folder().string();
        c.Storage.Format = format;
        c.Storage.ExtendFilename = false;
        c.Storage.MaximumFilesize = 0;
        c.Storage.ASCIIHeader = false;
        c.Process.DataNumber = 180;
        c.Process.ProcessNumber = 9;
        c.Process.BufferSamples = 200000;
        TarvoSim_SetBooted(336, 1);
        tarvo.Load_Process(FENRIK_MEASURE_IMAGE);
        TarvoSetProcessDelay(0, kDelay, 9, false);
        tarvo.Start_Process(9);
        TarvoSim_AdvanceClock(1);
        GSampleRate = ProcessDelayToSampleRate(kDelay, "ADSP");
        GProcessDelay = kDelay;
        ReleaseAllBuffers();
        if (!PrepareTransferBuffers().empty()) std::abort();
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
            int32_t record[1 + kWords];
            while (in.read(reinterpret_cast<char*>(record), sizeof record)) {
                if (previous >= 0 && record[1] != previous + 1)
                    return "gap after " + std::to_string(previous);
                previous = record[1];
            }
        }
        return previous < 0 ? "empty file" : "";
    }
};

void Record(benchmark::State& state, const std::string& format, const char* file) {
    Rig rig(format);
    TCommunicationThread transfer;
    if (!transfer.Begin()) {
        state.SkipWithError("transfer did not begin");
        return;
    }
    transfer.Pass(); // the first pass only lets the device fill its ring
    GRecordRequested = true;
    const int64_t startWords = GTotalWritten.load();
    for (auto _ : state)
        transfer.Pass();
    const int64_t scans = (GTotalWritten.load() - startWords) / kWords;
    GRecordRequested = false;
    transfer.Pass();
    transfer.End();
    state.counters["samples/s"] = benchmark::Counter(double(scans * kWords), benchmark::Counter::kIsRate);
    state.counters["scans/s"] = benchmark::Counter(double(scans), benchmark::Counter::kIsRate);
    const std::string problem = rig.Check((Folder() / file).string(), format == "ASCII");
    if (!problem.empty()) state.SkipWithError(problem.c_str());
    std::filesystem::remove(Folder() / file);
}

void BM_RecordBinary(benchmark::State& state) {
    Record(state, "Binary", "Data-0.bin");
}
void BM_RecordAscii(benchmark::State& state) {
    Record(state, "ASCII", "Data-0.csv");
}

// The bytes one binary pass writes (20 ms at 1 MHz), with plain fwrite.
void BM_RawFwrite(benchmark::State& state) {
    const int64_t scansPerPass = int64_t(ProcessDelayToSampleRate(kDelay, "ADSP")) / 50;
    std::vector<char> bytes(size_t(scansPerPass) * (4 + 4 * kWords), 'x');
    const std::filesystem::path file = Folder() / "raw.bin";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::vector<char> buffer(524288);
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    for (auto _ : state)
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::filesystem::remove(file);
    const double samples = double(state.iterations()) * double(scansPerPass * kWords);
    state.counters["samples/s"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_RecordBinary)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RecordAscii)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RawFwrite)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
}
