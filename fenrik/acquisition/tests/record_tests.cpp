#include "engine_fixture.h"
#include "foreign_files.h"
#include "record.h"
#include "status.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fenrik;
using namespace fenrik::test;

namespace {

class Recording : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Channels({"Scan", "Trig"}, 4000);
        Storage& s = GConfiguration.Storage;
        s.ExtendFilename = false;
        s.MaximumFilesize = 0;
        s.Format = "ASCII";
        s.ASCIIHeader = false;
        s.ResetXAxis = false;
        GConfiguration.Channels[0].ValType = 1;
        GConfiguration.Channels[1].ValType = 1;
        PutRamp(1, 0, 4000);
    }
    void Start() {
        RecordSetup(GConfiguration.Process.BufferSamples);
        RecordArm();
        GRecordRequested = true;
    }
    // Passes of `step` scans from `from` to `to`.
    void Passes(int64_t from, int64_t to, int64_t step) {
        for (int64_t s = from; s < to; s += step) {
            clock.now += step;
            RecordExecute(s, std::min(s + step, to), clock.now);
        }
    }
    void Stop() {
        GRecordRequested = false;
        RecordExecute(0, 0, clock.now);
    }
    // The scan numbers a file holds (the "Scan" channel carries them).
    std::vector<int64_t> Scans(const std::string& file) {
        std::vector<int64_t> scans;
        for (const auto& line : Lines(file)) {
            const size_t a = line.find(';') + 1;
            scans.push_back(std::stoll(line.substr(a, line.find(';', a) - a)));
        }
        return scans;
    }
    // The size this recording showed last: the panel keeps an earlier
    // recording's until then.
    std::string ShownSize() const {
        std::string text;
        for (const StatusEvent& e : status.Events())
            if (e.Message == kStatusText && e.Code == 8007) text = e.Text;
        return text;
    }
    std::vector<int32_t> ErrorCodes() {
        std::vector<int32_t> codes;
        for (const auto& e : status.Events())
            if (e.Message == kStatusError) codes.push_back(e.Code);
        return codes;
    }
};

} // namespace

// The day number that restarts the file counter: one more for each local
// calendar day, across the ends of January and February, a leap day and a
// year's end, and the days since 1970 of that date.
TEST(LocalDays, CountCalendarDaysAcrossMonthAndYearEnds) {
    const std::array<std::array<int, 3>, 9> dates = {{{2027, 1, 31},
                                                      {2027, 2, 1},
                                                      {2027, 2, 28},
                                                      {2027, 3, 1},
                                                      {2028, 2, 28},
                                                      {2028, 2, 29},
                                                      {2028, 3, 1},
                                                      {2028, 12, 31},
                                                      {2029, 1, 1}}};
    for (const auto& [year, month, day] : dates) {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = 12;
        local.tm_isdst = -1;
        const int64_t ms = int64_t(std::mktime(&local)) * 1000;
        std::tm utc{};
        utc.tm_year = year - 1900;
        utc.tm_mon = month - 1;
        utc.tm_mday = day;
        EXPECT_EQ(LocalDay(ms), int64_t(timegm(&utc)) / 86400) << year << "-" << month << "-" << day;
    }
}

TEST_F(Recording, LimitedRecordingFillsOneFileThenEnds) {
    GConfiguration.Storage.RecordingMode = 1;
    GConfiguration.Storage.LimitedRecording = true;
    GConfiguration.Storage.LimitedRecordingTime = 1000;
    Start();
    Passes(0, 1200, 200);
    EXPECT_FALSE(GRecordRequested);
    EXPECT_FALSE(GRecording);
    ASSERT_EQ(Files(), std::vector<std::string>{"Data-0.csv"});
    const auto scans = Scans("Data-0.csv");
    ASSERT_EQ(scans.size(), 1000u);
    EXPECT_EQ(scans.front(), 0);
    EXPECT_EQ(scans.back(), 999);
    EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{6022});
}

// A pause of a running recording leaves out its scans and nothing else: the
// recording goes on in its file.
TEST_F(Recording, APauseLeavesOutItsScans) {
    for (int mode : {0, 1}) {
        GConfiguration.Storage.RecordingMode = mode;
        Start();
        Passes(0, 100, 50);
        GRecordPaused = true;
        Passes(100, 200, 50);
        GRecordPaused = false;
        Passes(200, 300, 50);
        Stop();
        ASSERT_EQ(Files(), std::vector<std::string>{"Data-0.csv"}) << mode;
        const auto scans = Scans("Data-0.csv");
        ASSERT_EQ(scans.size(), 200u) << mode;
        EXPECT_EQ(scans[99], 99) << mode;
        EXPECT_EQ(scans[100], 200) << mode;
        std::filesystem::remove(dir / "Data-0.csv");
    }
}

TEST_F(Recording, PretriggerStartsEarlyButNeverBeforeScanZero) {
    GConfiguration.Storage.PretriggerRecording = true;
    GConfiguration.Storage.PretriggerRecordingTime = 50;
    for (int64_t start : {200, 20}) {
        Start();
        Passes(start, start + 100, 100);
        Stop();
        const auto files = Files();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(Scans(files[0]).front(), std::max<int64_t>(0, start - 50));
        std::filesystem::remove(dir / files[0]);
    }
}

TEST_F(Recording, RecordOnlyWhileTriggered) {
    GConfiguration.Storage.RecordingMode = 2;
    GConfiguration.Storage.TriggerMode = 1;
    GConfiguration.Storage.SyncChannel = 2;
    GConfiguration.Storage.PretriggerRecording = true;
    GConfiguration.Storage.PretriggerRecordingTime = 10;
    for (int64_t s = 0; s < 400; ++s)
        Put(2, s, s >= 100 && s < 150 ? 1 : 0);
    Start();
    Passes(0, 400, 64);
    Stop();
    ASSERT_EQ(Files().size(), 1u);
    const auto scans = Scans(Files()[0]);
    ASSERT_EQ(scans.size(), 60u);
    EXPECT_EQ(scans.front(), 90);
    EXPECT_EQ(scans.back(), 149);
    std::vector<std::string> trigger;
    for (const auto& e : status.Events())
        if (e.Code == 8011 || e.Code == 8014) trigger.push_back(e.Text);
    EXPECT_EQ(trigger,
              (std::vector<std::string>{" Triggered recording active", " Triggered recording prepared"}));
}

TEST_F(Recording, StartOnRisingEdgeOpensAFilePerLimitedBlock) {
    GConfiguration.Storage.RecordingMode = 2;
    GConfiguration.Storage.TriggerMode = 0;
    GConfiguration.Storage.SyncChannel = 2;
    GConfiguration.Storage.LimitedRecording = true;
    GConfiguration.Storage.LimitedRecordingTime = 30;
    for (int64_t s = 0; s < 400; ++s)
        Put(2, s, (s >= 100 && s < 110) || (s >= 300 && s < 310) ? 1 : 0);
    Start();
    Passes(0, 400, 64);
    EXPECT_TRUE(GRecordRequested);
    Stop();
    ASSERT_EQ(Files(), (std::vector<std::string>{"Data-0.csv", "Data-1.csv"}));
    EXPECT_EQ(Scans("Data-0.csv").front(), 100);
    EXPECT_EQ(Scans("Data-0.csv").size(), 30u);
    EXPECT_EQ(Scans("Data-1.csv").front(), 300);
}

TEST_F(Recording, ExtendedNamesAndOverwrittenFiles) {
    GConfiguration.Storage.ExtendFilename = true;
    GConfiguration.Storage.UseDefaultFileExt = false;
    GConfiguration.Storage.MaximumFilesize = 1;
    GConfiguration.Storage.MaximumLines = 10;
    Start();
    Passes(0, 15, 15);
    Stop();
    EXPECT_EQ(Files(), (std::vector<std::string>{"Data-2024-05-01-0.dat", "Data-2024-05-01-1.dat"}));
    for (const auto& f : Files())
        std::filesystem::remove(dir / f);

    GConfiguration.Storage.ExtendFilename = false;
    GConfiguration.Storage.OverwriteFiles = true;
    GConfiguration.Storage.OverwriteFilesCount = 3;
    Start();
    Passes(0, 65, 65);
    Stop();
    EXPECT_EQ(Files(), (std::vector<std::string>{"Data-4.dat", "Data-5.dat", "Data-6.dat"}));
}

// A name that is only an extension, or none at all, gets the counter in front
// of the extension, as the recording form's preview shows: no hidden file.
TEST_F(Recording, ANameWithoutAStemGetsTheCounterBeforeItsExtension) {
    const struct {
        const char* name;
        bool defaultExt, dated;
        const char* file;
    } cases[] = {{"", true, false, "-0.csv"},
                 {"", true, true, "-2024-05-01-0.csv"},
                 {".dat", false, false, "-0.dat"},
                 {".dat", true, false, "-0.csv"},
                 {"Data.dat", true, false, "Data-0.csv"},
                 {"Data", false, false, "Data-0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GConfiguration.Storage.Filename = c.name;
        GConfiguration.Storage.UseDefaultFileExt = c.defaultExt;
        GConfiguration.Storage.ExtendFilename = c.dated;
        Start();
        Passes(0, 10, 10);
        Stop();
        EXPECT_EQ(Files(), std::vector<std::string>{c.file});
        for (const auto& f : Files())
            std::filesystem::remove(dir / f);
    }
}

// The ring takes back only its own recordings: a device, a pipe or a
// folder that came to stand at the oldest's name stays, and says so.
TEST_F(Recording, TheRingOfRecordingsRemovesOnlyItsOwnFiles) {
    using namespace port::testing;
    GConfiguration.Storage.UseDefaultFileExt = false;
    GConfiguration.Storage.MaximumFilesize = 1;
    GConfiguration.Storage.MaximumLines = 10;
    GConfiguration.Storage.OverwriteFiles = true;
    GConfiguration.Storage.OverwriteFilesCount = 2;
    size_t toldBefore = 0;
    for (const Foreign kind : ForeignKinds()) {
        SCOPED_TRACE(ForeignName(kind));
        for (const auto& f : Files())
            std::filesystem::remove_all(dir / f);
        Start();
        Passes(0, 25, 25); // Data-0 .. Data-2: Data-0 has gone
        ASSERT_TRUE(MakeForeign(kind, dir / "Data-1.dat"));
        Passes(25, 45, 20);
        Stop();
        EXPECT_TRUE(ForeignStands(kind, dir / "Data-1.dat"));
        size_t told = 0;
        for (const auto& e : status.Events())
            told += e.Message == kStatusError && e.Text.find("Data-1.dat: it is ") != std::string::npos;
        EXPECT_EQ(told, kind == Foreign::LinkToDevice ? toldBefore : toldBefore + 1);
        toldBefore = told;
        std::filesystem::remove_all(dir / "Data-1.dat");
    }
}

TEST_F(Recording, AnUnwritableDirectoryWritesNothing) {
    if (geteuid() == 0) {
        // root writes anywhere: a file where the folder should be cannot be entered either way
        std::FILE* f = std::fopen((dir / "blocked").c_str(), "wb");
        std::fclose(f);
        GConfiguration.Storage.Directory = (dir / "blocked" / "sub").string();
    } else {
        chmod(dir.c_str(), 0500);
        GConfiguration.Storage.Directory = (dir / "sub").string();
    }
    Start();
    Passes(0, 100, 100);
    chmod(dir.c_str(), 0700);
    EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{6025, 6022}));
    EXPECT_FALSE(GRecordRequested);
    EXPECT_FALSE(std::filesystem::exists(dir / "sub"));
}

// The size panel counts bytes up to 1 KiB, kB up to 1 MiB and MB only above.
TEST_F(Recording, TheSizePanelChangesItsUnitOnlyAboveAWholeUnit) {
    Channels({"Scan", "Trig", "Level"}, 4000); // binary records of 16 bytes
    GConfiguration.Storage.Format = "Binary";
    Start();
    int64_t scans = 0;
    for (const auto& [upTo, text] : {std::pair{64, " Filesize: 1024 B"},
                                     {65, " Filesize: 1.02 kB"},
                                     {65536, " Filesize: 1024.00 kB"},
                                     {65537, " Filesize: 1.00 MB"}}) {
        Passes(scans, upTo, 4000);
        scans = upTo;
        // A pass without scans a while later shows the size.
        clock.now += 200;
        RecordExecute(scans, scans, clock.now);
        EXPECT_EQ(GetRecordTexts().FileSize, text) << scans;
    }
    Stop();
    EXPECT_EQ(std::filesystem::file_size(dir / "Data-0.bin"), 16u * 65537);
}
// A disk that takes no more: the first 16 KiB reach the file (a file size
// limit stands in for the full disk), then one message says at once why
// and what the file holds, the size panel shows that size after the
// recording's end has reset it, and the recording stops.
TEST_F(Recording, AFullDiskStopsTheRecordingWithOneMessageThatSaysWhy) {
    // ASCII lines also formatted in blocks on helper threads.
    for (const auto& [format, threads] : {std::pair{"ASCII", 1u}, {"Binary", 1u}, {"ASCII", 3u}}) {
        SetRecordThreads(threads, threads > 1 ? 64 : 0);
        const std::string folder = format + std::to_string(threads);
        GConfiguration.Storage.Format = format;
        GConfiguration.Storage.Directory = (dir / folder).string();
        status.Take();
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit limit = before;
        limit.rlim_cur = 16384;
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        Start();
        int64_t scan = 0, handedOver = -1;
        for (int pass = 0; pass < 200 && GRecordRequested; ++pass, scan += 1000) {
            clock.now += 20;
            RecordExecute(scan, scan + 1000, clock.now);
            // The first buffer goes to the disk once it holds 512 KiB.
            if (handedOver < 0 && ShownSize().find("MB") != std::string::npos) handedOver = pass;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const int64_t passes = scan / 1000;
        Stop();
        Stop();
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(GRecordRequested) << format;
        // Within a few passes of the failed write, not at the next buffer 40 passes on.
        EXPECT_LE(passes, (handedOver < 0 ? 44 : handedOver) + 10) << format;
        std::vector<std::string> errors;
        int64_t lastReset = -1, lastSize = -1, k = 0;
        std::string sizeText;
        for (const StatusEvent& e : status.Events()) {
            if (e.Message == kStatusError && e.Code == 6029) errors.push_back(e.Text);
            if (e.Message == kStatusError && e.Code == 6022) lastReset = k;
            if (e.Message == kStatusText && e.Code == 8007) lastSize = k, sizeText = e.Text;
            ++k;
        }
        ASSERT_EQ(errors.size(), 1u) << format;
        EXPECT_NE(errors[0].find(std::strerror(EFBIG)), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("16384 bytes"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(folder + "/Data-0"), std::string::npos) << errors[0];
        EXPECT_GT(lastSize, lastReset) << format;
        EXPECT_EQ(sizeText, " Filesize: 16.00 kB") << format;
        const std::string extension = std::string(format) == "ASCII" ? ".csv" : ".bin";
        EXPECT_EQ(std::filesystem::file_size(dir / folder / ("Data-0" + extension)), 16384u) << format;
    }
    SetRecordThreads(0);
}

// Without a ring (BufferSamples 0) no transfer starts; a recorder set up
// so anyway has no scan to read and writes none, in no pass.
TEST_F(Recording, AnEmptyRingRecordsNoScan) {
    for (const char* format : {"ASCII", "Binary"}) {
        GConfiguration.Storage.Format = format;
        GConfiguration.Process.BufferSamples = 0;
        Start();
        Passes(0, 10, 5);
        Stop();
        const auto files = Files();
        ASSERT_EQ(files.size(), 1u) << format;
        EXPECT_EQ(Read(files[0]), "") << format;
        std::filesystem::remove(dir / files[0]);
    }
}

// Every scan a recording takes is in its files once and in order, with the
// values the channels held for it, whatever the user set: the ring's length,
// ASCII or binary, a line limit per file, a limited block, a trigger, a
// pause, helpers, and passes that do not divide the helpers' blocks.
TEST_F(Recording, HoldsEveryScanOnceInOrder) {
    struct Case {
        const char* name;
        const char* format;
        int32_t ring, mode, triggerMode, maximumLines, limitMs;
        unsigned threads;
        int64_t blockScans;
        std::vector<int64_t> passes;
        std::pair<int64_t, int64_t> paused; // passes [first, last) of the pause
    };
    const std::vector<int64_t> odd = {7, 333, 1, 650, 64, 65, 129, 2, 500, 17, 600, 3};
    const Case cases[] = {
        {"ascii", "ASCII", 4000, 1, 0, 0, 0, 1, 0, odd, {0, 0}},
        {"ascii helpers", "ASCII", 4000, 1, 0, 0, 0, 3, 50, odd, {0, 0}},
        {"ascii short ring", "ASCII", 700, 1, 0, 0, 0, 4, 7, odd, {0, 0}},
        {"binary short ring", "Binary", 700, 1, 0, 0, 0, 1, 0, odd, {0, 0}},
        {"lines per file", "ASCII", 700, 1, 0, 97, 0, 3, 64, odd, {0, 0}},
        {"binary lines per file", "Binary", 700, 0, 0, 97, 0, 1, 0, odd, {0, 0}},
        {"limited", "ASCII", 700, 1, 0, 0, 1234, 3, 50, odd, {0, 0}},
        {"binary limited", "Binary", 4000, 1, 0, 41, 1234, 1, 0, odd, {0, 0}},
        {"paused", "ASCII", 700, 1, 0, 0, 0, 3, 50, odd, {4, 6}},
        {"binary paused", "Binary", 700, 0, 0, 0, 0, 1, 0, odd, {9, 10}},
        {"while triggered", "ASCII", 700, 2, 1, 0, 0, 3, 50, odd, {0, 0}},
        {"while triggered paused", "ASCII", 700, 2, 1, 0, 0, 1, 0, odd, {4, 6}},
        {"rising edge", "Binary", 700, 2, 0, 0, 55, 1, 0, odd, {0, 0}},
        {"rising edge paused", "ASCII", 700, 2, 0, 31, 55, 3, 50, odd, {4, 6}},
    };
    // The trigger: on for a third of every 111 scans.
    auto trig = [](int64_t s) { return int32_t(s % 111 >= 74); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        Channels({"Scan", "Trig"}, c.ring);
        GConfiguration.Channels[0].ValType = 1;
        GConfiguration.Channels[1].ValType = 1;
        Storage& s = GConfiguration.Storage;
        s.Format = c.format;
        s.RecordingMode = c.mode;
        s.TriggerMode = c.triggerMode;
        s.SyncChannel = 2;
        s.MaximumFilesize = c.maximumLines > 0 ? 1 : 0;
        s.MaximumLines = c.maximumLines;
        s.LimitedRecording = c.limitMs > 0;
        s.LimitedRecordingTime = c.limitMs;
        SetRecordThreads(c.threads, c.blockScans);
        Start();
        // What the device produced, and the scans the recording must hold.
        std::vector<int64_t> expected;
        bool open = false;
        int64_t inBlock = 0, from = 0;
        for (size_t p = 0; p < c.passes.size(); ++p) {
            const int64_t to = from + c.passes[p];
            RecordBeforeScans(to);
            for (int64_t scan = from; scan < to; ++scan) {
                Put(1, scan, double(scan));
                Put(2, scan, trig(scan));
            }
            const bool paused = p >= size_t(c.paused.first) && p < size_t(c.paused.second);
            GRecordPaused = paused;
            if (paused && c.mode == 2) open = false;
            for (int64_t scan = from; scan < to && !paused; ++scan) {
                if (c.mode == 2 && c.triggerMode == 1) {
                    if (trig(scan)) expected.push_back(scan);
                    continue;
                }
                if (c.mode == 2 && !open && !trig(scan)) continue;
                if (c.mode != 2 && c.limitMs > 0 && inBlock == c.limitMs) continue; // 1000 scans a second
                if (!open) open = true, inBlock = 0;
                expected.push_back(scan);
                if (++inBlock == c.limitMs && c.mode == 2) open = false;
            }
            clock.now += 20;
            RecordExecute(from, to, clock.now);
            from = to;
        }
        GRecordPaused = false;
        Stop();
        // The files in the order they were opened.
        std::vector<int64_t> scans;
        int64_t counter = -1;
        for (int k = 0; std::filesystem::exists(
                 dir / ("Data-" + std::to_string(k) + (c.format[0] == 'A' ? ".csv" : ".bin")));
             ++k) {
            const std::string name = "Data-" + std::to_string(k) + (c.format[0] == 'A' ? ".csv" : ".bin");
            std::vector<std::array<int64_t, 3>> rows; // X counter, scan, trigger
            if (c.format[0] == 'A') {
                for (const std::string& line : Lines(name)) {
                    long long v[3];
                    ASSERT_EQ(std::sscanf(line.c_str(), "%lld;%lld;%lld", v, v + 1, v + 2), 3)
                        << name << ": " << line;
                    rows.push_back({v[0], v[1], v[2]});
                }
            } else {
                const std::string bytes = Read(name);
                ASSERT_EQ(bytes.size() % 12, 0u) << name;
                for (size_t at = 0; at < bytes.size(); at += 12) {
                    int32_t w[3];
                    std::memcpy(w, bytes.data() + at, 12);
                    rows.push_back({w[0], w[1], w[2]});
                }
            }
            EXPECT_TRUE(c.maximumLines == 0 || rows.size() <= size_t(c.maximumLines)) << name;
            for (const auto& row : rows) {
                ASSERT_EQ(row[2], trig(row[1])) << name << ", scan " << row[1];
                ASSERT_EQ(row[0], counter < 0 ? row[0] : counter + 1) << name << ", scan " << row[1];
                counter = row[0];
                scans.push_back(row[1]);
            }
        }
        ASSERT_FALSE(expected.empty());
        const auto [got, want] = std::mismatch(scans.begin(), scans.end(), expected.begin(), expected.end());
        EXPECT_TRUE(got == scans.end() && want == expected.end())
            << "line " << (got - scans.begin()) << " holds scan " << (got == scans.end() ? -1 : *got)
            << " instead of " << (want == expected.end() ? -1 : *want) << "; " << scans.size() << " of "
            << expected.size() << " scans";
    }
    SetRecordThreads(0);
}
