/*
 * Drives the recorder through its global configuration and channel rings and checks the files it
 * leaves, down to single bytes, besides two tests of the text formatting and path mapping it can
 * be checked against alone. A file test sets GConfiguration, fills the rings with scans, then sets
 * up, arms, requests and executes passes, and reads the result from a temporary folder. Where
 * several threads format the lines, the reference is a run on one thread, a stored digest or text
 * built value by value. Thread count and digit width are set through free functions, so the tests
 * that change them set them again at their end.
 */
#include "engine_fixture.h"
#include "number_format.h"
#include "record.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>
#include <utility>

using namespace fenrik;
using namespace fenrik::test;

TEST(NumberFormat, PatternsRoundHalfAwayFromZero) {
    struct Case {
        double value;
        const char* pattern;
        char sep;
        const char* text;
    };
    // Ties go away from zero: 2.5 becomes 3 and -2.5 becomes -3. A value that rounds to nothing
    // loses its sign, so -0.00001 with three decimals reads 0.000. Rounding may carry into a new
    // digit, as 9.96 does on its way to 10.0. Text behind the digits, such as " ms", is copied as
    // it stands, and in an exponent pattern the mantissa is rounded: 0.000125 is 1.25E-4 and reads
    // 1.3E-4.
    const Case cases[] = {
        {2.5, "0", '.', "3"},
        {-2.5, "0", '.', "-3"},
        {0.00005, "0.0000", '.', "0.0001"},
        {1.23456, "0.0000", ',', "1,2346"},
        {-0.00001, "0.000", '.', "0.000"},
        {1000, "0.000 ms", '.', "1000.000 ms"},
        {1234.5, "0.0E+", '.', "1.2E+3"},
        {0.000125, "0.0E+", '.', "1.3E-4"},
        {0, "0.0E+", '.', "0.0E+0"},
        {9.96, "0.0", '.', "10.0"},
        {-7.25, "0.000000", '.', "-7.250000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloatPattern(c.value, c.pattern, c.sep), c.text) << c.value;
}

TEST(NumberFormat, DriveFoldersMapToHome) {
    // The expected paths hang on HOME, so the test sets its own value, overwriting an existing
    // one. Both drive letters lead to that same folder, backslashes turn into slashes, and a path
    // without a drive comes back unchanged.
    setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(MapStoragePath("C:\\"), "/home/tester/");
    EXPECT_EQ(MapStoragePath("D:\\Runs\\May"), "/home/tester/Runs/May");
    EXPECT_EQ(MapStoragePath("/tmp/x"), "/tmp/x");
}

namespace {

// Gives each test two stored channels and one plain starting point: ASCII with a header, the X
// axis counted from the start of the recording, and a single file without a limit. A test then
// changes only the settings it is about. MaximumFilesize selects the kind of limit: 0 none, 1 a
// number of lines, 2 a size in KB.
class FileFormats : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Channels({"U1", "I1"});
        Storage& s = GConfiguration.Storage;
        s.ExtendFilename = false;
        s.MaximumFilesize = 0;
        s.Format = "ASCII";
        s.ResetXAxis = true;
        s.ASCIIHeader = true;
    }
    // Records scans from .. to - 1 in one pass and finishes.
    void Record(int64_t from, int64_t to) {
        // Set-up has to see the final configuration, so a test changes channels and storage
        // settings before it calls this. The ring length is passed along because scan numbers run
        // on without end while the buffers hold only the latest scans.
        RecordSetup(GConfiguration.Process.BufferSamples);
        RecordArm();
        GRecordRequested = true;
        RecordExecute(from, to, clock.now);
        GRecordRequested = false;
        // The range is empty, so this pass carries no scans. It shows the recorder that the
        // request has been withdrawn, which ends the recording; the tests read the files only
        // after it.
        RecordExecute(to, to, clock.now);
    }
    // Records the passes one after another from scan 0, 20 ms apart, and
    // finishes; `beforePass` runs first for each, with its scans.
    void RecordPasses(std::span<const int64_t> passes,
                      const std::function<void(int64_t from, int64_t to)>& beforePass = {}) {
        RecordSetup(GConfiguration.Process.BufferSamples);
        RecordArm();
        GRecordRequested = true;
        int64_t from = 0;
        // Each pass takes up where the last one ended, with the end exclusive: sizes 1, 700 and 13
        // give the scans 0 to 0, 1 to 700 and 701 to 713.
        for (int64_t p : passes) {
            // The callback fills the ring, so it has to run before RecordExecute is told that
            // these scans exist.
            if (beforePass) beforePass(from, from + p);
            clock.now += 20;
            RecordExecute(from, from + p, clock.now);
            from += p;
        }
        GRecordRequested = false;
        RecordExecute(from, from, clock.now);
    }
};

} // namespace

TEST_F(FileFormats, AsciiHeaderAndXColumns) {
    PutRamp(1, 0, 10, 0.5, 1);
    PutRamp(2, 0, 10, -1, 0);
    struct Case {
        bool header;
        int32_t xFormat;
        int32_t separator;
        int line; // index into the file's lines
        const char* text;
    };
    const Case cases[] = {
        {true, 0, 2, 0, "Number;U1;I1"},        {true, 0, 2, 1, "1;0.5000;-1.0000"},
        {false, 0, 2, 0, "0;0.5000;-1.0000"},   {false, 1, 2, 2, "1.000 ms;2.5000;-1.0000"},
        {false, 0, 0, 1, "1\t1.5000\t-1.0000"},
    };
    for (const Case& c : cases) {
        GConfiguration.Storage.ASCIIHeader = c.header;
        GConfiguration.Storage.XFormat = c.xFormat;
        GConfiguration.Storage.Separator = c.separator;
        GSampleRate = c.xFormat == 1 ? 2000 : 1000;
        Record(0, 5);
        ASSERT_EQ(Files().size(), 1u);
        const auto lines = Lines(Files()[0]);
        ASSERT_GT(lines.size(), size_t(c.line));
        EXPECT_EQ(lines[c.line], c.text);
        EXPECT_EQ(Read(Files()[0]).substr(Read(Files()[0]).size() - 2), "\r\n");
        // The next row again expects exactly one file in the folder, so this one has to go first.
        std::filesystem::remove(dir / Files()[0]);
    }
}

TEST_F(FileFormats, TimeColumnAndCommaSeparator) {
    // With the axis not reset, the time comes from the absolute scan number instead of from the
    // start of the recording: 3723004.5 ms is 1 h 2 min 3 s, 4 ms and 500 microseconds. The
    // decimal comma appears in the values only; the time column keeps its points.
    GConfiguration.Storage.ResetXAxis = false;
    GConfiguration.Storage.ASCIIHeader = false;
    GConfiguration.Storage.XFormat = 2;
    GConfiguration.FormatSettings.DecimalSeparator = ',';
    GSampleRate = 2000;
    const int64_t scan = 7446009; // 3723004.5 ms at 2000 Hz
    Put(1, scan, 1.25);
    Put(2, scan, 2);
    Record(scan, scan + 1);
    EXPECT_EQ(Lines(Files()[0])[0], "01:02:03.004.500;1,2500;2,0000");
}

TEST_F(FileFormats, MaximumLinesCountsTheHeader) {
    GConfiguration.Storage.MaximumFilesize = 1;
    GConfiguration.Storage.MaximumLines = 10;
    PutRamp(1, 0, 30);
    // Ten lines with the header leave nine for data, so 27 scans fill three files exactly.
    Record(0, 27);
    // The file changes at its limit: the fourth holds only its header.
    const auto files = Files();
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(Lines(files[3]), std::vector<std::string>{"Number;U1;I1"});
    for (int k = 0; k < 3; ++k) {
        const auto lines = Lines(files[k]);
        ASSERT_EQ(lines.size(), 10u) << files[k];
        // The line numbers run on through all files and count each header. The first file ends
        // with number 9, holding scan 8; the second file's header takes 10 and its data 11 to 19;
        // the third ends at 29.
        EXPECT_EQ(lines[9].substr(0, 3), k == 0 ? "9;8" : k == 1 ? "19;" : "29;");
        EXPECT_EQ(lines[0], "Number;U1;I1");
    }
}

// A limit that the header alone reaches: each file takes one data line,
// instead of new files without end.
TEST_F(FileFormats, AFileThatItsHeaderFillsTakesOneLine) {
    struct Case {
        int32_t maximumFilesize, maximumLines, maximumKB;
    };
    // The first case limits a file to one line, which the header already is; the second limits it
    // to 0 KB, which the header's bytes already exceed.
    for (const Case c : {Case{1, 1, 0}, Case{2, 0, 0}}) {
        GConfiguration.Storage.MaximumFilesize = c.maximumFilesize;
        GConfiguration.Storage.MaximumLines = c.maximumLines;
        GConfiguration.Storage.MaximumKB = c.maximumKB;
        PutRamp(1, 0, 3);
        PutRamp(2, 0, 3, 0, 0);
        Record(0, 3);
        const auto files = Files();
        ASSERT_EQ(files.size(), 4u) << c.maximumFilesize;
        // Each file uses two line numbers, one for its header and one for its data line, so the
        // data lines carry 1, 3 and 5 while the values run 0, 1, 2.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Lines(files[size_t(k)]),
                      (std::vector<std::string>{"Number;U1;I1", std::to_string(2 * k + 1) + ";" +
                                                                    std::to_string(k) + ".0000;0.0000"}))
                << files[size_t(k)];
        EXPECT_EQ(Lines(files[3]), std::vector<std::string>{"Number;U1;I1"});
        for (const auto& f : files)
            std::filesystem::remove(dir / f);
    }
}

TEST_F(FileFormats, BinaryRecordsCarryTheXCounterAndRawWords) {
    GConfiguration.Storage.Format = "Binary";
    // The configuration counts channels from 0 and Put from 1, so this is channel 2. ValType 1
    // makes it an integer channel, whose word is an int32; with ValType 0 the word holds the bits
    // of a 32-bit float.
    GConfiguration.Channels[1].ValType = 1;
    Put(1, 0, 1.5), Put(2, 0, -5);
    Put(1, 1, 2.5), Put(2, 1, 7);
    Record(0, 2);
    ASSERT_EQ(Files(), std::vector<std::string>{"Data-0.bin"});
    const std::string bytes = Read("Data-0.bin");
    // A record is the X counter and one 32-bit word for each of the two channels, 12 bytes, and
    // there are two records. In the array of six words the counters therefore stand at 0 and 3.
    ASSERT_EQ(bytes.size(), 24u);
    int32_t words[6];
    std::memcpy(words, bytes.data(), 24);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[3], 1);
    float f;
    std::memcpy(&f, &words[1], 4);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(words[2], -5);
}

TEST_F(FileFormats, DiademDataAndHeaderFiles) {
    GConfiguration.Storage.Format = "Diadem";
    GConfiguration.Storage.XFormat = 1;
    GConfiguration.Storage.MaximumFilesize = 1;
    GConfiguration.Storage.MaximumLines = 64000;
    GConfiguration.Channels[1].ValType = 1;
    GConfiguration.Channels[1].Unit = "A";
    // The ring is longer than the 64010 scans, which go to the recorder in one pass; with fewer
    // samples the first scans would be overwritten before they are written.
    Channels({"U1", "I1"}, 70000);
    GConfiguration.Channels[1].ValType = 1;
    GConfiguration.Channels[1].Unit = "A";
    Put(2, 0, -5);
    Record(0, 64010);
    ASSERT_EQ(Files(), (std::vector<std::string>{"Data-0.dat", "Data-0.r32", "Data-1.dat", "Data-1.r32"}));
    const std::string data = Read("Data-0.r32");
    // A DIAdem record has no X counter, as the header describes the axis by a start and a step.
    // Two channels of 4 bytes make 8 bytes a scan. All channels are written as REAL32, so the
    // integer -5 of channel 2 is found at byte 4 as the float -5.
    ASSERT_EQ(data.size(), 64000u * 8);
    float minusFive;
    std::memcpy(&minusFive, data.data() + 4, 4);
    EXPECT_EQ(minusFive, -5.0f);
    auto header = Lines("Data-1.dat");
    ASSERT_GT(header.size(), 20u);
    EXPECT_EQ(header[6].substr(0, 4), "104,");
    EXPECT_EQ(header[7].substr(0, 4), "105,");
    // Only the codes 104 and 105 are checked on these two lines; what follows them is cut off so
    // that the rest can be compared whole. The size check above keeps both indexes valid. This is
    // the second file's header: 10 scans remain of 64010, and the axis starts at 64000.0 ms with a
    // step of 1.0.
    header[6] = "104,", header[7] = "105,";
    const std::vector<std::string> expected = {"DIAEXTENDED  {@:ENGLISH",
                                               "",
                                               "#BEGINGLOBALHEADER",
                                               "  1,WINDOWS",
                                               "  2,{@R:800 {@V:8.1.1262 {@F:4.00",
                                               "101,file written with Fenrik",
                                               "104,",
                                               "105,",
                                               "#ENDGLOBALHEADER",
                                               "",
                                               "#BEGINCHANNELHEADER",
                                               "200,Zeitachse",
                                               "201,t (ms)",
                                               "202,ms",
                                               "210,IMPLICIT",
                                               "220,10",
                                               "240,64000.0",
                                               "241,1.0",
                                               "252,No",
                                               "253,increasing",
                                               "260,Numeric",
                                               "#ENDCHANNELHEADER",
                                               "",
                                               "#BEGINCHANNELHEADER",
                                               "200,U1",
                                               "202,V",
                                               "210,EXPLICIT",
                                               "211,Data-1.r32",
                                               "213,BLOCK",
                                               "214,REAL32",
                                               "220,10",
                                               "221,1",
                                               "222,2",
                                               "252,No",
                                               "253,not monotone",
                                               "260,Numeric",
                                               "#ENDCHANNELHEADER",
                                               "",
                                               "#BEGINCHANNELHEADER",
                                               "200,I1",
                                               "202,A",
                                               "210,EXPLICIT",
                                               "211,Data-1.r32",
                                               "213,BLOCK",
                                               "214,REAL32",
                                               "220,10",
                                               "221,2",
                                               "222,2",
                                               "252,No",
                                               "253,not monotone",
                                               "260,Numeric",
                                               "#ENDCHANNELHEADER"};
    EXPECT_EQ(header, expected);
}

// Lines formatted on several threads in blocks of scans are the bytes the
// recorder's thread writes alone, wherever a file change or a header falls
// against the blocks, for every X column and number pattern.
TEST_F(FileFormats, LinesFormattedOnSeveralThreadsAreTheBytesOfOne) {
    constexpr int64_t kScans = 3000;
    Channels({"Scan", "F0", "F3", "FE", "I", "Fmix", "Trig", "Unit", "Wide"}, 8192);
    const int32_t valTypes[] = {1, 0, 0, 0, 1, 0, 1, 0, 0};
    const char* formats[] = {"", "0", "0.000", "0.0E+00", "", "00.00", "", "0.0 V", "0.000000000000"};
    GConfiguration.RecordFormat = true;
    for (size_t k = 0; k < 9; ++k) {
        GConfiguration.Channels[k].ValType = valTypes[k];
        GConfiguration.Channels[k].RecordFormat = formats[k];
    }
    // A fixed seed and unsigned arithmetic, which wraps modulo 2^32, give the same values on every
    // run. The order of the calls to next is part of the data, so an added call changes all values
    // after it.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    // Values that leave the common path of number formatting: 1e20 does not fit a 64-bit integer,
    // 1e-30 vanishes under a pattern with fixed decimals, and NaN and the infinities have no
    // digits. 99999.99999 becomes 100000 once it is held as a 32-bit float.
    const double specials[] = {0.0,   -0.0,        0.5, -2.5,     1e20,     -3.4e38,
                               1e-30, 99999.99999, NAN, INFINITY, -INFINITY};
    for (int64_t s = 0; s < kScans; ++s) {
        Put(1, s, double(s));
        Put(2, s, double(int32_t(next())) / 1000.0);
        Put(3, s, double(next() % 20001) / 7.0 - 1000.0);
        Put(4, s, specials[next() % std::size(specials)]);
        Put(5, s, double(int32_t(next())));
        Put(6, s, s % 3 == 0 ? specials[next() % std::size(specials)] : double(next() % 1000) * 0.01);
        // A square wave, 0 for scans 0 to 249, 1 for 250 to 499 and so on. This is channel 7,
        // which the recordings below name as their SyncChannel.
        Put(7, s, (s / 250) % 2);
        Put(8, s, -double(next() % 100000) / 3.0);
        Put(9, s, double(next() % 1000) / 1e6);
    }
    struct Case {
        int32_t xFormat;
        bool resetX, realDate, header;
        int32_t maximumFilesize, maximumLines, maximumKB;
        int32_t separator;
        char decimal;
        int32_t recordingMode;
    };
    const Case cases[] = {
        {0, false, false, true, 0, 0, 0, 2, '.', 0}, {1, true, false, true, 1, 97, 0, 0, ',', 0},
        {2, false, false, true, 2, 0, 3, 1, '.', 0}, {3, true, false, false, 1, 1000, 0, 3, ',', 0},
        {3, false, true, true, 2, 0, 17, 2, '.', 0}, {1, false, false, true, 0, 0, 0, 2, '.', 2},
        {0, true, false, true, 1, 1, 0, 5, '.', 0},
    };
    // The passes add up to kScans. 700 is a whole number of 7-scan blocks, while 1, 13, 1500 and
    // 786 are not, and none is a multiple of 64, so blocks cut short by the end of a pass occur as
    // well as full ones.
    const int64_t passes[] = {1, 700, 13, 1500, 786};
    auto record = [&](const Case& c, const std::string& folder) {
        Storage& st = GConfiguration.Storage;
        st.Directory = (dir / folder).string();
        st.XFormat = c.xFormat, st.ResetXAxis = c.resetX, st.RealDate = c.realDate, st.ASCIIHeader = c.header;
        st.MaximumFilesize = c.maximumFilesize, st.MaximumLines = c.maximumLines, st.MaximumKB = c.maximumKB;
        st.Separator = c.separator;
        st.RecordingMode = c.recordingMode, st.TriggerMode = 1, st.SyncChannel = 7;
        GConfiguration.FormatSettings.DecimalSeparator = c.decimal;
        RecordPasses(passes);
    };
    auto files = [&](const std::string& folder) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : std::filesystem::directory_iterator(dir / folder))
            out.emplace_back(e.path().filename().string(), Read(folder + "/" + e.path().filename().string()));
        // A directory is listed in no particular order, so the files are sorted by name before two
        // runs are compared index by index. Data-10 then comes before Data-2, but in both runs
        // alike.
        std::sort(out.begin(), out.end());
        return out;
    };
    // The status events of a recording, its folder's name taken out: the
    // lines of a pass reach the file after it returns, but its events stay
    // in the order one thread posts them.
    auto events = [&](const std::string& folder) {
        std::vector<std::string> out;
        for (StatusEvent& e : status.Take()) {
            // Every occurrence is replaced, and the loop ends because the star does not contain
            // the folder's name. Without this, texts that name one-1 and many-1-4 would differ
            // although the events are the same.
            for (size_t at; (at = e.Text.find(folder)) != std::string::npos;)
                e.Text.replace(at, folder.size(), "*");
            out.push_back(std::to_string(e.Code) + " " + e.Text);
        }
        return out;
    };
    int row = 0;
    for (const Case& c : cases) {
        ++row;
        SetRecordThreads(1);
        // Drops what set-up or an earlier row left in the sink, so that the events taken after the
        // recording belong to it alone.
        status.Take();
        record(c, "one-" + std::to_string(row));
        const auto expectedEvents = events("one-" + std::to_string(row));
        const auto expected = files("one-" + std::to_string(row));
        ASSERT_FALSE(expected.empty()) << row;
        for (auto [threads, blockScans] : {std::pair{4u, 7}, {3u, 64}, {2u, 0}}) {
            SetRecordThreads(threads, blockScans);
            const std::string folder = "many-" + std::to_string(row) + "-" + std::to_string(threads);
            record(c, folder);
            EXPECT_EQ(events(folder), expectedEvents) << "row " << row << ", " << threads << " threads";
            const auto got = files(folder);
            ASSERT_EQ(got.size(), expected.size()) << row << " " << threads;
            for (size_t f = 0; f < got.size(); ++f) {
                EXPECT_EQ(got[f].first, expected[f].first) << row;
                // Compared as a truth value, so that a mismatch reports the row and file name
                // instead of printing both files in full.
                EXPECT_TRUE(got[f].second == expected[f].second)
                    << "row " << row << ", " << threads << " threads, " << got[f].first;
            }
        }
    }
    SetRecordThreads(0);
}

// The lines of a pass are formatted after it returns, while the next scans
// go into the channel ring: before they overwrite scans still being
// formatted, the recorder takes those lines. Passes of most of the ring
// make every pass overwrite the one before.
TEST_F(FileFormats, ScansStillBeingFormattedAreNotOverwritten) {
    constexpr int32_t kRing = 1000;
    Channels({"Scan", "Half", "Count"}, kRing);
    GConfiguration.Channels[0].ValType = 1;
    GConfiguration.Channels[2].ValType = 1;
    Storage& st = GConfiguration.Storage;
    st.ASCIIHeader = false, st.ResetXAxis = false, st.XFormat = 1;
    // 5240 scans in a ring of 1000 samples. The second pass covers scans 600 to 1199 and so reuses
    // the slots of scans 0 to 199, which may still be waiting to be formatted; the pass of 1000
    // replaces the whole ring.
    const int64_t passes[] = {600, 600, 999, 1, 700, 1000, 350, 990};
    auto record = [&](const std::string& folder) {
        st.Directory = (dir / folder).string();
        RecordPasses(passes, [&](int64_t from, int64_t to) {
            // What the calculation does before it converts a pass.
            RecordBeforeScans(to);
            // The ring may be rewritten only after RecordBeforeScans has been given the end of the
            // coming pass. With an end of 1200 the scans below 200 are about to disappear, so
            // their lines must be finished by then.
            for (int64_t s = from; s < to; ++s) {
                Put(1, s, double(s));
                Put(2, s, double(s) / 2);
                Put(3, s, double(s % 7));
            }
        });
        return Read(folder + "/Data-0.csv");
    };
    SetRecordThreads(1);
    const std::string expected = record("one");
    // One line feed for each scan, as there is no header. It makes sure that the reference itself
    // is complete before the other runs are measured against it.
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 5240);
    for (auto [threads, blockScans] : {std::pair{4u, 16}, {2u, 100}, {3u, 0}}) {
        SetRecordThreads(threads, blockScans);
        const std::string folder = "many-" + std::to_string(threads);
        EXPECT_TRUE(record(folder) == expected) << threads << " threads, blocks of " << blockScans;
    }
    SetRecordThreads(0);
}

// The bytes of the files as the recorder has always written them (a digest
// of each), on its thread alone and on several, from 1 to 64 channels.
TEST_F(FileFormats, FilesKeepTheirBytesAtEveryWidth) {
    struct Case {
        int channels;
        int32_t xFormat;
        const char* format;
        int32_t separator;
        char decimal;
        uint64_t digest;
    };
    const Case cases[] = {
        {1, 0, "0.0000", 2, '.', 7221788987753739207u},    {4, 1, "0.000", 0, ',', 13975531878770507189u},
        {4, 0, "0.0E+", 5, '.', 14581058038596453662u},    {16, 0, "0.0E+", 2, '.', 17236156743190403331u},
        {16, 3, "0.00000", 3, ',', 6745018500162745545u},  {64, 0, "0.0000", 2, '.', 15131124042638604845u},
        {64, 2, "0.000000", 1, '.', 1683585030708723024u},
    };
    const int64_t passes[] = {1, 700, 13, 1500, 786};
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (int k = 0; k < c.channels; ++k)
            names.push_back("C" + std::to_string(k + 1));
        Channels(names, 4096);
        // The digests hold for exactly this data: a change to the seed, the order of calls to next
        // or the formulas below changes the files and so every digest concerned. Each row has its
        // own seed, for example 3909 for 4 channels with X format 1 and 3908 with X format 0.
        uint64_t seed = uint64_t(c.channels) * 977 + uint64_t(c.xFormat);
        auto next = [&] {
            // The upper half of the state is used, because the low bits of a generator of this
            // kind repeat after short periods.
            return uint32_t((seed = seed * 6364136223846793005u + 1442695040888963407u) >> 32);
        };
        for (int k = 0; k < c.channels; ++k) {
            // The scan counter, then singles and integers in turn.
            const int32_t valType = k == 0 || k % 5 == 3 ? 1 : 0;
            GConfiguration.Channels[size_t(k)].ValType = valType;
            for (int64_t s = 0; s < 3000; ++s) {
                uint32_t word = uint32_t(s);
                if (k > 0 && valType != 0) {
                    word = next();
                } else if (k > 0) {
                    const uint32_t r = next();
                    // A whole number from -1000000 to 1000000 divided by a power of two from 2^0
                    // to 2^31, so large values and tiny fractions both occur.
                    const float usual = float(int32_t(r % 2000001) - 1000000) / float(1u << (r >> 27));
                    // Now and then the usual value gives way to an arbitrary bit pattern, which
                    // may be a NaN, an infinity or a denormal, or to exactly -0.5, 0 or 0.5, for r
                    // % 3 of 0, 1 and 2.
                    word = r % 97 == 0   ? next()
                           : r % 89 == 0 ? std::bit_cast<uint32_t>(float(r % 3) * 0.5f - 0.5f)
                                         : std::bit_cast<uint32_t>(usual);
                }
                // Written straight into the ring so that every bit pattern arrives unchanged. The
                // 3000 scans fit into 4096 samples, so the scan number serves as the index without
                // a wrap.
                GChannelBuffers[k + 1][s] = word;
            }
        }
        Storage& st = GConfiguration.Storage;
        st.XFormat = c.xFormat, st.ASCIIFormat = c.format, st.Separator = c.separator;
        st.ResetXAxis = false, st.RealDate = false, st.ASCIIHeader = true;
        GConfiguration.FormatSettings.DecimalSeparator = c.decimal;
        // One scan lasts a microsecond, so the time columns change in their last digits from line
        // to line.
        GSampleRate = 1000000;
        for (auto [threads, blockScans] : {std::pair{1u, 0}, {3u, 5}, {4u, 0}}) {
            SetRecordThreads(threads, blockScans);
            const std::string folder =
                std::to_string(c.channels) + "-" + std::to_string(c.xFormat) + "-" + std::to_string(threads);
            st.Directory = (dir / folder).string();
            RecordPasses(passes);
            const std::string text = Read(folder + "/Data-0.csv");
            uint64_t digest = 14695981039346656037u;
            // Each byte is mixed in by an exclusive or and a multiplication modulo 2^64, so the
            // order of the bytes counts as well as their values.
            for (unsigned char ch : text)
                digest = (digest ^ ch) * 1099511628211u;
            EXPECT_EQ(digest, c.digest) << c.channels << " channels, X format " << c.xFormat << ", "
                                        << threads << " threads, " << text.size() << " bytes";
        }
    }
    SetRecordThreads(0);
}

// Each column of a wide line is its own channel's pattern's text of its
// value, as the plain formatter writes it one value at a time, across the
// groups the line's digits are made in and the buffers staged together.
TEST_F(FileFormats, EveryColumnOfAWideLineIsItsPatternsText) {
    constexpr int kChannels = 43;
    constexpr int64_t kScans = 700;
    const char* formats[] = {"0.0000",         "",           "0",   "0.0E+", "00.00", "0.0 V",
                             "0.000000000000", "0.00000000", ".000"};
    std::vector<std::string> names;
    for (int k = 0; k < kChannels; ++k)
        names.push_back("C" + std::to_string(k));
    Channels(names, 1024);
    GConfiguration.RecordFormat = true;
    for (int k = 0; k < kChannels; ++k) {
        Channel& c = GConfiguration.Channels[size_t(k)];
        // Neighbouring columns get different patterns: k = 0, 1 and 2 take entries 0, 5 and 1, and
        // the k / 8 term moves the sequence on by one more at every eighth column. Entry 1 is the
        // empty pattern, which the next line turns into an integer channel, so k = 2 is one.
        c.RecordFormat = formats[size_t(k * 5 + k / 8) % std::size(formats)];
        c.ValType = c.RecordFormat.empty() ? 1 : 0;
    }
    const double specials[] = {0.0, -0.0, 0.5, -2.5, 1e20, -3.4e38, 1e-30, 99999.99999, 9e15, NAN, INFINITY};
    uint32_t seed = 777;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int64_t s = 0; s < kScans; ++s)
        for (int k = 0; k < kChannels; ++k) {
            // The lowest bit of this generator alternates from call to call. With 43 channels, an
            // odd number, a column therefore gets even and odd draws on successive scans, and so
            // both kinds of ordinary value.
            const uint32_t r = next();
            const double v = r % 11 == 0  ? specials[(r >> 8) % std::size(specials)]
                             : r % 2 == 0 ? double(int32_t(r)) / double(1u << (r % 29))
                                          : double(r % 100000) / 7.0 - 5000.0;
            Put(k + 1, s, v);
        }
    Storage& st = GConfiguration.Storage;
    st.XFormat = 0, st.Separator = 2, st.ASCIIHeader = false;
    const int64_t passes[] = {300, 1, 399};
    // Each vector width the processor has formats the digits.
    for (const auto width :
         {number_text::DigitWidth::Plain, number_text::DigitWidth::SSE2, number_text::DigitWidth::AVX2})
        for (unsigned threads : {1u, 3u}) {
            // The comparison relies on the widths being declared in ascending order. A width
            // beyond what the processor has is left out, since its instructions could not run.
            if (width > number_text::WidestDigitWidth()) continue;
            number_text::UseDigitWidth(width);
            SetRecordThreads(threads, 64);
            const std::string folder = "wide-" + std::to_string(threads) + "-" + std::to_string(int(width));
            st.Directory = (dir / folder).string();
            RecordPasses(passes);
            const std::vector<std::string> lines = Lines(folder + "/Data-0.csv");
            // There is no header, so line s belongs to scan s; the loop below indexes by scan and
            // needs every line to be there.
            ASSERT_EQ(lines.size(), size_t(kScans)) << threads << " threads";
            for (int64_t s = 0; s < kScans; s += 7) {
                std::string expected = std::to_string(s);
                for (int k = 0; k < kChannels; ++k) {
                    const Channel& c = GConfiguration.Channels[size_t(k)];
                    // The expected text starts from the word in the ring and not from the double
                    // given to Put, because the ring keeps only 32 bits and the recorder formats
                    // what is left after that rounding.
                    const uint32_t word = GChannelBuffers[k + 1][s];
                    expected += ';';
                    expected += c.ValType != 0
                                    ? std::to_string(int32_t(word))
                                    : FormatFloatPattern(std::bit_cast<float>(word), c.RecordFormat, '.');
                }
                EXPECT_EQ(lines[size_t(s)], expected)
                    << "scan " << s << ", " << threads << " threads, width " << int(width);
            }
        }
    // The width chosen in the loop would stay in force for later tests, so the widest one is
    // selected again.
    number_text::UseDigitWidth(number_text::WidestDigitWidth());
    SetRecordThreads(0);
}

// Binary and DIAdem records, written a run of scans at a time, are the
// records written one by one: each scan's X counter and words in turn, the
// files split after the same record, whatever the passes, the width, the
// channels left out and the ring's wrap.
TEST_F(FileFormats, RecordsWrittenInRunsAreTheRecordsOneByOne) {
    struct Case {
        const char* format;
        int channels;
        int32_t maximumFilesize, maximumLines, maximumKB;
        bool resetX;
    };
    const Case cases[] = {
        {"Binary", 1, 0, 0, 0, false},   {"Binary", 5, 1, 97, 0, true}, {"Binary", 64, 2, 0, 3, false},
        {"Binary", 64, 0, 0, 0, true},   {"Diadem", 5, 2, 0, 1, true},  {"Diadem", 64, 1, 1000, 0, false},
        {"Binary", 17, 2, 0, 600, true}, {"Diadem", 3, 0, 0, 0, false}, {"Binary", 9, 1, 1, 0, false},
    };
    constexpr int32_t kRing = 2000;
    // The sizes add up to the 4999 scans. Scan 2000 falls into slot 0 again, so the pass of 1500,
    // scans 714 to 2213, wraps in its middle, and the last pass replaces all but one sample of the
    // ring.
    const int64_t passes[] = {1, 700, 13, 1500, 786, 1999};
    const int64_t scans = 4999;
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (int k = 0; k < c.channels; ++k)
            names.push_back("C" + std::to_string(k + 1));
        Channels(names, kRing);
        uint64_t seed = uint64_t(c.channels) * 31 + uint64_t(c.maximumFilesize);
        auto next = [&] {
            return uint32_t((seed = seed * 6364136223846793005u + 1442695040888963407u) >> 33);
        };
        // Every word of every scan, known before the ring wraps over it.
        std::vector<std::vector<uint32_t>> words(size_t(c.channels), std::vector<uint32_t>(size_t(scans)));
        for (int k = 0; k < c.channels; ++k) {
            Channel& ch = GConfiguration.Channels[size_t(k)];
            ch.ValType = k % 3 == 1 ? 1 : 0;
            // Leaves out the channels with index 2, 6, 10 and so on, so that stored channels do
            // not lie side by side throughout. Of 5 channels 4 are stored, of 64 there are 48.
            ch.Store = k % 4 != 2 || c.channels == 1;
            for (auto& w : words[size_t(k)])
                w = next();
        }
        Storage& st = GConfiguration.Storage;
        st.Format = c.format, st.ResetXAxis = c.resetX;
        st.MaximumFilesize = c.maximumFilesize, st.MaximumLines = c.maximumLines, st.MaximumKB = c.maximumKB;
        const bool diadem = std::string(c.format) == "Diadem";
        const std::string folder = std::to_string(&c - cases) + c.format;
        st.Directory = (dir / folder).string();
        RecordPasses(passes, [&](int64_t from, int64_t to) {
            for (int k = 0; k < c.channels; ++k)
                for (int64_t s = from; s < to; ++s)
                    GChannelBuffers[k + 1][s % kRing] = words[size_t(k)][size_t(s)];
        });
        // The files as one record after the other makes them.
        std::vector<std::string> expected(1);
        int64_t lines = 0;
        for (int64_t s = 0; s < scans; ++s) {
            std::string& file = expected.back();
            const size_t before = file.size();
            auto put = [&](uint32_t w) { file.append(reinterpret_cast<const char*>(&w), 4); };
            if (!diadem) put(uint32_t(s)); // the X counter: the recording starts at scan 0
            for (int k = 0; k < c.channels; ++k) {
                const Channel& ch = GConfiguration.Channels[size_t(k)];
                if (!ch.Store) continue;
                const uint32_t w = words[size_t(k)][size_t(s)];
                // Only a DIAdem file converts integers to floats; a binary file takes the word as
                // it is. Float channels keep their exact bits in both, even where the random word
                // is a NaN.
                put(diadem && ch.ValType != 0 ? std::bit_cast<uint32_t>(float(int32_t(w))) : w);
            }
            ASSERT_GT(file.size(), before);
            ++lines;
            // The limit is tested after a whole record, so no record is split and a file may pass
            // its size by part of one. With 5 DIAdem channels, 4 of them stored, a record has 16
            // bytes: 64 records make exactly 1024, which is not yet above 1 KB, so the file
            // changes after the 65th.
            const bool full = (c.maximumFilesize == 1 && lines >= c.maximumLines) ||
                              (c.maximumFilesize == 2 && int64_t(file.size()) > int64_t(c.maximumKB) * 1024);
            if (full) expected.emplace_back(), lines = 0;
        }
        const std::string extension = diadem ? ".r32" : ".bin";
        size_t f = 0;
        for (; f < expected.size(); ++f) {
            const std::string name = folder + "/Data-" + std::to_string(f) + extension;
            // If the last scan fills a file, as with a limit of one line, the list ends in an
            // empty entry. The recorder may or may not have created that file: if it exists it
            // must be empty, otherwise the comparison ends here.
            if (expected[f].empty() && !std::filesystem::exists(dir / name)) break;
            EXPECT_TRUE(Read(name) == expected[f])
                << c.format << " " << c.channels << " channels, file " << f << ": " << Read(name).size()
                << " bytes, " << expected[f].size() << " expected";
        }
        EXPECT_FALSE(std::filesystem::exists(dir / (folder + "/Data-" + std::to_string(f + 1) + extension)))
            << c.format << " " << c.channels;
    }
}
