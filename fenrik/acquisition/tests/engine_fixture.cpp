/*
 * Gives each test a fresh engine: its own directory, a default configuration, a settable clock and
 * a queue that collects status events. The simulated variant builds on this and replaces the clock
 * with one tied to the device simulator, so waiting in the engine moves device time forward
 * instead of costing real time. Engine state is global, so teardown has to undo what setup
 * installed.
 */
#include "engine_fixture.h"

#include "math_channels.h"
#include "record.h"
#include "tarvo32_sim.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fenrik::test {

int64_t LocalMs(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
    // A negative tm_isdst lets mktime decide whether daylight saving time applies on that date.
    tm.tm_hour = hour, tm.tm_min = minute, tm.tm_sec = second, tm.tm_isdst = -1;
    return int64_t(std::mktime(&tm)) * 1000;
}

void EngineTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name keep test processes running side by side out of each other's
    // files.
    dir = std::filesystem::temp_directory_path() /
          ("fenrik-engine-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    clock.now = LocalMs(2024, 5, 1);
    SetClock(&clock);
    SetStatusSink(&status);
    GConfiguration = TConfiguration();
    GConfiguration.SetDefaults();
    GConfiguration.FormatSettings.DecimalSeparator = '.';
    GConfiguration.Storage.Directory = dir.string();
    GConfiguration.XChannel = 0;
    GSampleRate = 1000;
    GTransferStartTime = clock.now;
}

void EngineTest::TearDown() {
    // The order matters. Finishing the recording comes before the buffers are released, because
    // pending ASCII lines may still read them, and before the clock and sink are withdrawn. The
    // directory goes last, once the files are closed.
    GRecordRequested = false;
    FinishRecording();
    CleanFileBuffer();
    ReleaseAllBuffers();
    SetClock(nullptr);
    SetStatusSink(nullptr);
    std::filesystem::remove_all(dir);
}

void EngineTest::Channels(const std::vector<std::string>& names, int32_t bufferSamples) {
    // Old blocks go first because their size came from the previous BufferSamples. In the loop,
    // Channels counts from 0 but GChannelBuffers from 1.
    FreeAllChannelBuffers();
    GConfiguration.Process.BufferSamples = bufferSamples;
    GConfiguration.SetChannelCount(int32_t(names.size()));
    for (size_t k = 0; k < names.size(); ++k) {
        GConfiguration.Channels[k] = DefaultChannel(int(k) + 1);
        GConfiguration.Channels[k].Name = names[k];
        GChannelBuffers[k + 1] = GetChannelBuffer(int32_t(k) + 1);
    }
}

void EngineTest::Put(int ch, int64_t scan, double value) {
    GChannelBuffers[ch][scan % GConfiguration.Process.BufferSamples] =
        EncodeSample(value, GConfiguration.Channels[ch - 1].ValType);
}

void EngineTest::PutRamp(int ch, int64_t from, int64_t to, double start, double step) {
    for (int64_t s = from; s < to; ++s)
        Put(ch, s, start + double(s - from) * step);
}

std::string EngineTest::Read(const std::string& file) const {
    std::ifstream in(dir / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> EngineTest::Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> EngineTest::Lines(const std::string& file) const {
    const std::string text = Read(file);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // Keeps a last line that lacks its line end; a file that ends with one yields no extra empty
    // line.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

int64_t SimClock::NowMs() {
    return base + TarvoSim_Now();
}
void SimClock::SleepMs(int ms) {
    TarvoSim_AdvanceClock(ms);
}

namespace {
void AdvanceSim(int ms) {
    TarvoSim_AdvanceClock(ms);
}
} // namespace

void SimulatedDeviceTest::SetUp() {
    // Runs first because it installs the plain test clock, which the simulator's clock then
    // replaces.
    EngineTest::SetUp();
    TTarvo::SetLibraryFile(TARVO32_LIBRARY);
    TarvoSim_Reset();
    tarvo.SetDeviceNo(336);
    GTarvo = &tarvo;
    SetClock(&simClock);
    SetSleeper(&AdvanceSim);
}

void SimulatedDeviceTest::TearDown() {
    // The recording is finished and the buffers are released while GTarvo still points to the
    // device object.
    EngineTest::TearDown();
    GTarvo = nullptr;
    SetSleeper(nullptr);
    TarvoSim_Reset();
}

} // namespace fenrik::test
