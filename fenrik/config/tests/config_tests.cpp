/*
 * Tests loading and saving of configurations against real files, mostly through a fixture that
 * gives each test its own program folder and records the message boxes. A test writes INI text,
 * loads it into a TConfiguration and checks the fields, the returned file name and the messages;
 * queued answers play the user's part. The save tests then compare the bytes on disk, because a
 * refused, failed or declined save must leave them alone. Two tests at the end need no folder: one
 * runs the fuzz seeds, the other works on INI text in memory.
 */
#include "common.h"
#include "config_fuzz.h"
#include "configuration.h"
#include "ini_file.h"
#include "message_service.h"
#include "port.h"
#include "program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace fenrik {
namespace {

namespace fs = std::filesystem;

class ConfigFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's files; what an earlier run left under the same name is removed first.
        folder =
            fs::temp_directory_path() / ("fenrik_config_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "Config");
        // The fallback fenrik.ads and the Config folder are looked for beside the program, so this
        // has to point at the test's folder before a configuration is loaded.
        SetProgramFolder(folder.string());
        // Fixes the language, so that the HelpLanguage expected in saved text doesn't depend on
        // the machine's locale.
        SetSystemLanguageId(1033);
    }
    void TearDown() override {
        fs::remove_all(folder);
        SetSystemLanguageId(-1);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        EXPECT_TRUE(port::WriteFileBytes(path, text));
        return path;
    }
    static std::string Read(const std::string& path) {
        std::string bytes;
        port::ReadFileBytes(path, bytes);
        return bytes;
    }
    // The program's version is written into each saved file and changes between releases; masking
    // it lets the rest be compared as exact text.
    static std::string MaskVersion(const std::string& text) {
        return std::regex_replace(text, std::regex("Fenrik=[0-9.]+\r\n"), "Fenrik=...\r\n");
    }
    // Loads a file of the given lines (LF ends, as a hand-edited file may have).
    TConfiguration Load(const std::string& lines, char separator = '.') {
        // A new configuration for each call, so no value, guard or remembered bytes of an earlier
        // load can affect the result, although the calls share one file name.
        TConfiguration c;
        c.FormatSettings.DecimalSeparator = separator;
        // A variable and not a temporary, because LoadFromFile takes the name by reference and may
        // replace it.
        std::string name = Write("test.ads", lines);
        c.LoadFromFile(name);
        return c;
    }
    fs::path folder;
    // Declared before the scope that points to it, so it is built first and destroyed last.
    MessageRecorder messages;
    ScopedMessageService scope{&messages};
};

TEST_F(ConfigFiles, DefaultsSaveOnlyTheAlwaysWrittenKeys) {
    TConfiguration c;
    c.SetDefaults();
    const std::string path = (folder / "defaults.ads").string();
    ASSERT_TRUE(c.SaveToFile(path, false));
    // A value equal to its default is left out, so what remains are the keys written in any case:
    // the version, the counts, the help language and the entries' names and sources. Sections
    // without such a key, like Storage and Process, don't appear.
    EXPECT_EQ(MaskVersion(Read(path)),
              "[Version]\r\nVersion=1.2\r\nFenrik=...\r\n"
              "[Datalogger]\r\nChannels=1\r\nDisplayWindows=1\r\nHelpLanguage=1033\r\n"
              "[Channel1]\r\nName=Channel 1\r\nIndex=1\r\n"
              "[DisplayWindow0]\r\nGraphsSize=1\r\nDigitalDisplaySize=1\r\nYAxisNewSize=1\r\n"
              "[0Graph0]\r\nSource=1\r\n[0DigitalDisplay0]\r\nSource=1\r\n");
    EXPECT_FALSE(fs::exists(path + ".tmp~"));

    // A default configuration names itself and never stores window places.
    c.ConfigName = "Lab";
    c.ConfigGroup = "Sorel";
    c.DisplayWindows[0].WindowX = 10;
    c.DisplayWindows[0].WindowShow = true;
    const std::string text = c.SaveText(true);
    EXPECT_NE(text.find("Fenrik="), std::string::npos);
    EXPECT_NE(text.find("\r\nConfigName=Lab\r\nConfigGroup=Sorel\r\n[Datalogger]"), std::string::npos);
    EXPECT_EQ(text.find("WindowX"), std::string::npos);
    EXPECT_EQ(text.find("WindowShow"), std::string::npos);
    // The same window place is written for a user configuration, which shows that the flag and not
    // the value kept it out above.
    EXPECT_NE(c.SaveText(false).find("WindowX=10\r\n"), std::string::npos);
}

TEST_F(ConfigFiles, GermanSystemsGetGermanHelp) {
    // A Windows language id holds the primary language in its low ten bits, and 7 is German: 1031
    // is 0x407, 2055 is 0x807, 5127 is 0x1407. English, 0x409, and French, 0x40C, both end up with
    // 1033.
    for (auto [id, expected] : {std::pair{1031, 1031},
                                {2055, 1031},
                                {3079, 1031},
                                {4103, 1031},
                                {5127, 1031},
                                {1033, 1033},
                                {1036, 1033}}) {
        SetSystemLanguageId(id);
        // An id of 0 stands for the system's language, so both calls must agree.
        EXPECT_EQ(TConfiguration::LanguageFromId(0), expected) << id;
        EXPECT_EQ(TConfiguration::LanguageFromId(id), expected) << id;
    }
    EXPECT_EQ(LanguageIdOfLocaleName("de_CH.UTF-8"), 2055);
    EXPECT_EQ(LanguageIdOfLocaleName("de_LU"), 4103);
    EXPECT_EQ(LanguageIdOfLocaleName("en_GB"), 1033);
    EXPECT_EQ(LanguageIdOfLocaleName("C"), 1033);
}

TEST_F(ConfigFiles, LoadTable) {
    // Digit offsets by version.
    EXPECT_EQ(Load("[Version]\nVersion=1.0\n[Datalogger]\nChannels=2\n").Channels[1].DigitOffset, 0);
    // From 1.1 on the default offset is -32768, while a 1.0 file without the key gets 0.
    EXPECT_EQ(Load("[Version]\nVersion=1.1\n[Datalogger]\nChannels=2\n").Channels[1].DigitOffset, -32768);
    // The version text may have a comma too, and counts as 1.1. The file names no channel count,
    // so the one default channel is checked.
    EXPECT_EQ(Load("[Version]\nVersion=1,1\n").Channels[0].DigitOffset, -32768);
    // The old key name counts below 1.2 only.
    EXPECT_TRUE(
        Load("[Version]\nVersion=1.1\n[DisplayWindow0]\nYSeperators=1\n").DisplayWindows[0].YSeparators);
    EXPECT_FALSE(
        Load("[Version]\nVersion=1.2\n[DisplayWindow0]\nYSeperators=1\n").DisplayWindows[0].YSeparators);
    EXPECT_EQ(Load("[Version]\nVersion=1.1\n[Storage]\nSeperator=3\n").Storage.Separator, 3);
    // In a 1.2 file the old spelling is passed over and the default, 2, stays.
    EXPECT_EQ(Load("[Version]\nVersion=1.2\n[Storage]\nSeperator=3\n").Storage.Separator, 2);

    TConfiguration c = Load("[Version]\nVersion=1.2\n[Process]\nCPU=T10\n[Storage]\nASCIIFormat=0.00\n"
                            "[0YAxisNew0]\nAutoScale=5\n[Datalogger]\nCalcRecordThread=1\nchannels=1\n");
    // The short names of older files are turned into the full ones: T10 into ADSP_T10, T11 into
    // ADSP_T11, and T9 into plain ADSP.
    EXPECT_EQ(c.Process.CPU, "ADSP_T10");
    // 0.00 is replaced by the longer format, while the exponent format further down is kept as it
    // stands.
    EXPECT_EQ(c.Storage.ASCIIFormat, "0.0000");
    // An AutoScale of 5 is out of range and reads as 0.
    EXPECT_EQ(c.DisplayWindows[0].YAxes[0].AutoScale, 0);
    // The key is in the file with 1, yet the field stays false: loading doesn't turn this setting
    // on.
    EXPECT_FALSE(c.CalcRecordThread);
    EXPECT_EQ(Load("[Process]\nCPU=T9\n").Process.CPU, "ADSP");
    EXPECT_EQ(Load("[Process]\nCPU=T11\n").Process.CPU, "ADSP_T11");
    EXPECT_EQ(Load("[Storage]\nASCIIFormat=0.0E+\n").Storage.ASCIIFormat, "0.0E+");

    // A number is read with either separator, whichever one is set, so a file can move between
    // German and English systems. Text that is no number, and an empty value, give the default
    // gain.
    for (char separator : {'.', ','}) {
        EXPECT_EQ(Load("[Channel1]\nGain=0,5\n", separator).Channels[0].Gain, 0.5);
        EXPECT_EQ(Load("[Channel1]\nGain=0.5\n", separator).Channels[0].Gain, 0.5);
        EXPECT_EQ(Load("[Channel1]\nGain=abc\n", separator).Channels[0].Gain, 0.00030517578125);
        EXPECT_EQ(Load("[Channel1]\nGain=\n", separator).Channels[0].Gain, 0.00030517578125);
    }
    // A bad integer reads as the default; names match in any case.
    c = Load("[process]\ndatanumber=12x\nPROCESSNUMBER=4\r\n");
    // "12x" isn't read as 12: the whole text has to be a number, else the default, 180, stays.
    EXPECT_EQ(c.Process.DataNumber, 180);
    EXPECT_EQ(c.Process.ProcessNumber, 4);
    // None of the files above brought up a message, so the versions 1.0, 1.1 and 1.2 and a file
    // without a version load without a question.
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(ConfigFiles, OldFilesKeepDisplayKeysWhereTheyWereWritten) {
    // Version 1.0: the digital display keys come from the last line's section,
    // the Y axis count from the X axis section.
    TConfiguration c = Load("[Version]\nVersion=1.0\n[DisplayWindow0]\nGraphsSize=2\nDigitalDisplaySize=5\n"
                            "[0Graph1]\nDigitalDisplaySize=2\nDigitalDisplayWidth=9\n"
                            "[0XAxis]\nYAxisNewSize=3\n[DisplayWindow0]\nYAxisNewSize=7\n");
    // GraphsSize is 2, so the last graph section read is [0Graph1], and its 2 wins over the 5 in
    // [DisplayWindow0].
    EXPECT_EQ(c.DisplayWindows[0].DigitalDisplaySize, 2);
    EXPECT_EQ(c.DisplayWindows[0].DigitalDisplays.size(), 2u);
    EXPECT_EQ(c.DisplayWindows[0].DigitalDisplayWidth, 9);
    // [DisplayWindow0] appears twice and both parts are one section, but its 7 doesn't count
    // against the 3 under [0XAxis].
    EXPECT_EQ(c.DisplayWindows[0].YAxisNewSize, 3);
    // Without graphs there is no later section to take the keys from, so the window's own section
    // counts.
    c = Load("[Version]\nVersion=1.0\n[DisplayWindow0]\nGraphsSize=0\nDigitalDisplaySize=4\n");
    EXPECT_EQ(c.DisplayWindows[0].DigitalDisplaySize, 4);
    // A damaged count does not allocate without end.
    c = Load("[Datalogger]\nChannels=2000000000\n");
    // The count is held to an upper limit of 256 channels before the array is made.
    EXPECT_EQ(c.ChannelCount, 256);
}

TEST_F(ConfigFiles, VersionMismatchReadsOnOnlyWithOk) {
    const std::string text = "[Version]\nVersion=2.0\n[Process]\nDataNumber=7\n";
    TConfiguration c = Load(text);
    ASSERT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Configuration version mismatch. Found: '2.0', expected: '1.2'. Proceed anyway?"});
    EXPECT_EQ(messages.boxes[0].buttons, MessageButtons::OkCancel);
    // No answer was queued, and the recorder's reply let the load go on.
    EXPECT_EQ(c.Process.DataNumber, 7);

    // Cancel refuses the file: nothing of it is read, and it is never saved over.
    messages.answers = {MessageAnswer::Cancel};
    const std::string path = Write("test.ads", text);
    // The load changes name to the fallback file, so path keeps the one that was refused for the
    // checks below.
    std::string name = path;
    TConfiguration refused;
    EXPECT_TRUE(refused.LoadFromFile(name));
    EXPECT_EQ(name, (folder / "fenrik.ads").string());
    // 180 is the default; the 7 in the refused file wasn't taken over.
    EXPECT_EQ(refused.Process.DataNumber, 180);
    // The boxes add up over the test: the question of the first load, the question of the second,
    // and then the refusal.
    ASSERT_EQ(messages.Texts().size(), 3u);
    EXPECT_EQ(messages.Texts()[2],
              "File " + path +
                  " is not loaded: its version '2.0' was refused.\r\n\r\nIt is left as it "
                  "is; Fenrik goes on with the default configuration, saved as " +
                  name + ".");
    // The refusal is remembered for this file by the same configuration object, so the save has to
    // go through it and not through a new one.
    EXPECT_FALSE(refused.SaveToFile(path, false));
    EXPECT_TRUE(refused.SaveDeclined());
    EXPECT_EQ(Read(path), text);
    // The guard is tied to the refused path: the fallback file can be saved as usual.
    EXPECT_TRUE(refused.SaveToFile(name, false));
}

// A file that still parses but was not read whole loads what it holds; its
// first save asks, and only Yes replaces it.
TEST_F(ConfigFiles, APartlyReadFileIsReplacedOnlyWhenTheUserAgrees) {
    // The first text ends without a line end after ProcessNumber=3, so its last line may be
    // incomplete. The second ends properly, but its name of 5000 characters is over the INI limit.
    const struct {
        std::string text, why;
    } cases[] = {
        {"[Version]\r\nVersion=1.2\r\n[Process]\r\nDataNumber=7\r\nProcessNumber=3",
         "its last line is cut off"},
        {"[Process]\r\nDataNumber=7\r\n[Channel1]\r\nName=" + std::string(5000, 'n') + "\r\n",
         "the value of [Channel1] Name is longer than 2047 characters and was cut to that length"},
    };
    for (const auto& k : cases) {
        // Emptied for each case, because the exact list of messages is compared.
        messages.boxes.clear();
        const std::string path = Write("part.ads", k.text);
        std::string name = path;
        TConfiguration c;
        // False, as the file itself was loaded and no fallback was needed; the name stays too.
        EXPECT_FALSE(c.LoadFromFile(name)) << k.why;
        EXPECT_EQ(name, path);
        EXPECT_EQ(c.Process.DataNumber, 7);
        EXPECT_LE(c.Channels[0].Name.size(), IniFile::kMaxValueLength);
        ASSERT_EQ(messages.Texts(),
                  std::vector<std::string>{"File " + path + " was not read whole: " + k.why +
                                           ".\r\n\r\nWhat it holds is loaded; the first save asks before "
                                           "replacing the file."});
        messages.answers = {MessageAnswer::No};
        EXPECT_FALSE(c.SaveToFile(path, false));
        EXPECT_TRUE(c.SaveDeclined());
        EXPECT_EQ(messages.boxes.back().buttons, MessageButtons::YesNoDefaultNo);
        EXPECT_EQ(Read(path), k.text);
        messages.answers = {MessageAnswer::Yes};
        EXPECT_TRUE(c.SaveToFile(path, false));
        // The file now holds the full saved form, with the version and the counts that the short
        // input didn't have.
        EXPECT_NE(Read(path), k.text);
        // Agreed once, the next save asks no more.
        const size_t asked = messages.boxes.size();
        // The agreed save has replaced the file with the configuration's own text, so neither the
        // partial read nor a change on disk is left to ask about.
        EXPECT_TRUE(c.SaveToFile(path, false));
        EXPECT_EQ(messages.boxes.size(), asked);
    }
}

TEST_F(ConfigFiles, MissingFileFallsBackToTheProgramsOwn) {
    std::string name = (folder / "none.ads").string();
    TConfiguration c;
    EXPECT_TRUE(c.LoadFromFile(name));
    EXPECT_EQ(name, (folder / "fenrik.ads").string());
    // fenrik.ads isn't there yet, so the defaults remain.
    EXPECT_EQ(c.Process.ProcessDelay, 10000);
    Write("fenrik.ads", "[Process]\r\nProcessDelay=77\r\n");
    // Set again, because the load before has put the fallback's name into it.
    name = (folder / "none.ads").string();
    // Still true although a file was read: the result tells that the requested one was missing.
    EXPECT_TRUE(c.LoadFromFile(name));
    EXPECT_EQ(c.Process.ProcessDelay, 77);
    name = (folder / "fenrik.ads").string();
    EXPECT_FALSE(c.LoadFromFile(name));
}

// Fills a configuration with values that mostly differ from the defaults, since a default value is
// left out of the file and its key would go untested. When a setting is added, give it such a
// value here, so that the round trip below covers it.
TConfiguration FullConfiguration(char separator) {
    TConfiguration c;
    c.FormatSettings.DecimalSeparator = separator;
    c.SetDefaults();
    c.SetChannelCount(2);
    // The new entry is zero-filled by SetChannelCount, so the defaults have to be put in before
    // single fields are changed.
    c.Channels[1] = DefaultChannel(2);
    Channel& ch = c.Channels[1];
    ch.Source = 1;
    ch.Active = false;
    ch.DigitOffset = 0;
    ch.Gain = 1.5;
    ch.Offset = -0.25;
    ch.AnalogGain = 1.19209289550781E-6;
    ch.Unit = "mV";
    ch.Store = false;
    ch.ValType = 1;
    ch.TransType = 0;
    ch.RecordFormat = "0.00";
    ch.Pack = 2;
    ch.FIndex = 3;
    // 1e20 is written with an exponent and 0.0001 without one, so both notations go through the
    // file.
    ch.FValue1 = 1e20;
    ch.FValue2 = 0.0001;
    ch.FValue3 = 123456.75;
    ch.FValue4 = -7;
    ch.FChannel1 = 1;
    ch.FChannel2 = 2;
    c.XChannel = 2;
    c.XChannelReset = c.ObsoleteProcessors = c.AutoConfig = c.AdditionalMath = c.AnalogGain = true;
    // CalcRecordThread is left out of these flags, because a load doesn't bring it back and the
    // saved texts could then differ.
    c.Extra = c.Table = c.OPC = c.PrecCalcSelection = c.PrecTransferSelection = c.RecordFormat = true;
    c.StartStopSignal = true;
    c.MaxGraphPoints = 5000;
    c.DebugMode = 3;
    c.SetDisplayWindowCount(2);
    // Taken after the count is set, as a resize may move the windows and leave an earlier
    // reference dangling.
    DisplayWindow& w = c.DisplayWindows[1];
    w = c.DisplayWindows[0];
    w.TitleText = "Second";
    w.Comment = true;
    w.CommentText = "note";
    w.Legend = true;
    w.YSeparators = true;
    w.Graphs.push_back(DefaultGraph(1));
    w.Graphs[1].Color = "42";
    w.Graphs[1].Width = 3;
    w.Graphs[1].DrawOffset = 2.5;
    w.Graphs[1].YAxis = 1;
    w.Graphs[1].Active = false;
    // The count is a field of its own and doesn't follow the vector; it has to be raised with each
    // entry added, as for the Y axes below.
    w.GraphsSize = 2;
    w.DigitalDisplays[0].Name = "Volts";
    w.DigitalDisplays[0].Color = "7";
    w.DigitalDisplays[0].NumberFormat = "0.0";
    w.DigitalDisplays[0].Active = false;
    w.DigitalDisplayState = true;
    w.DigitalDisplayWidth = 8;
    w.DigitalDisplayColumns = 2;
    w.DigitalDisplayFont = 1;
    // The values go by member order: title, format 2 (time), scale 3, width 250.5, pretrigger 10,
    // sync channel 1 and the three flags. A member inserted in XAxis shifts them.
    w.XAxis = {"t", 2, 3, 250.5, 10, 1, true, true, true};
    // The last 0 is ChartAxisIndex, which belongs to the run time and isn't meant for the file.
    w.YAxes.push_back({1, 2, 50, "y", -1, 1, 0.5, 0, 0});
    w.YAxisNewSize = 2;
    w.WindowX = 1;
    w.WindowY = 2;
    w.WindowW = 300;
    w.WindowH = 200;
    w.WindowShow = true;
    w.BackColor = 255;
    // Member order again: 0x151 is the device number and must appear in the file as 337.
    c.Process = {0x151, "ADSP_T10", true, true, true, 12, 3, true, "proc/x.TA3", 4000, 200000};
    Storage& s = c.Storage;
    s.Directory = "/data/";
    s.Filename = "Run.dat";
    s.ExtendFilename = false;
    s.MaximumFilesize = 2;
    s.MaximumLines = 100;
    s.MaximumKB = 10;
    s.OverwriteFiles = true;
    s.OverwriteFilesCount = 3;
    s.RecordingMode = 1;
    s.SyncChannel = 2;
    s.TriggerMode = 1;
    s.Format = "Binary";
    s.XFormat = 1;
    s.ASCIIFormat = "0.000";
    s.Separator = 1;
    s.ASCIIHeader = s.ResetXAxis = s.RealDate = true;
    s.UseDefaultFileExt = false;
    s.ASCIIDefaultExt = "txt";
    s.BinaryDefaultExt = "raw";
    s.PretriggerRecording = true;
    s.PretriggerRecordingTime = 0.5;
    s.LimitedRecording = true;
    s.LimitedRecordingTime = 60;
    return c;
}

// Saves the full configuration, loads it into a second one and saves that: a key that is written
// but not read, or read differently, shows up as a changed byte.
TEST_F(ConfigFiles, FullFileSavesBackToTheSameBytes) {
    for (char separator : {'.', ','}) {
        TConfiguration c = FullConfiguration(separator);
        const std::string path = (folder / "full.ads").string();
        ASSERT_TRUE(c.SaveToFile(path, false));
        const std::string first = Read(path);
        // The separator set in FormatSettings is used in the file, and the small value keeps its
        // fifteen digits and its exponent.
        EXPECT_NE(first.find(std::string("AnalogGain=1") + separator + "19209289550781E-6\r\n"),
                  std::string::npos);
        EXPECT_NE(first.find("FValue1=1E20\r\n"), std::string::npos);
        EXPECT_NE(first.find(std::string("FValue2=0") + separator + "0001\r\n"), std::string::npos);
        EXPECT_NE(first.find("[Process]\r\nDeviceNo=337\r\nCPU=ADSP_T10\r\n"), std::string::npos);
        TConfiguration back;
        // Must match the first one's separator, else the same numbers would be written as
        // different text.
        back.FormatSettings.DecimalSeparator = separator;
        std::string name = path;
        EXPECT_FALSE(back.LoadFromFile(name));
        EXPECT_EQ(back.SaveText(false), first) << separator;
        // 123456.75 has an exact binary form and few digits, so it can be compared for equality
        // after its way through text.
        EXPECT_EQ(back.Channels[1].FValue3, 123456.75);
    }
}

TEST_F(ConfigFiles, FileNames) {
    TConfiguration c;
    c.SetDefaults();
    std::string name;
    // For a default configuration the folder in the name is dropped and the file goes to Config.
    // An ending .add in any case is written as .add; .ADDX is another ending, so .add is appended
    // to it.
    c.BuildFileName("Test.add", true, name);
    EXPECT_EQ(name, (folder / "Config/Test.add").string());
    c.BuildFileName("Test.ADDX", true, name);
    EXPECT_EQ(name, (folder / "Config/Test.ADDX.add").string());
    c.BuildFileName("some/where/Lab.ADD", true, name);
    EXPECT_EQ(name, (folder / "Config/Lab.add").string());
    // An empty name stands for the program's own file, and a user configuration with a full path
    // keeps it.
    c.BuildFileName("", false, name);
    EXPECT_EQ(name, (folder / "fenrik.ads").string());
    c.BuildFileName("/x/y.ads", false, name);
    EXPECT_EQ(name, "/x/y.ads");
    // A default configuration keeps its process relative to the program.
    c.Process.ProcessFile = (folder / "proc/a.T91").string();
    // The call also changes the configuration: with the default flag it cuts the program folder
    // off Process.ProcessFile.
    c.BuildFileName("x", true, name);
    EXPECT_EQ(c.Process.ProcessFile, "proc/a.T91");
}

TEST_F(ConfigFiles, FailedSaveKeepsTheOldFile) {
    TConfiguration c;
    c.SetDefaults();
    const std::string path = Write("kept.ads", "[Version]\r\nVersion=1.1\r\n");
    // A user's file of the old temporary's name is no temporary of the save.
    const std::string user = Write("kept.ads.tmp~", "the user's");
    {
        // The block ends the fault before the later checks, so the last save fails for its missing
        // folder and not for the full disk.
        port::ScopedWriteFault full({0, false}); // a full disk
        EXPECT_FALSE(c.SaveToFile(path, false));
    }
    EXPECT_EQ(Read(path), "[Version]\r\nVersion=1.1\r\n");
    EXPECT_EQ(Read(user), "the user's");
    // One message and no question: c never read kept.ads, so it has no earlier bytes to compare
    // with the file.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"File " + path + " can not be written: No space left on device."});
    EXPECT_FALSE(c.SaveToFile((folder / "no/such/folder/x.ads").string(), false));
}

// Two instances on one file, or an edit from outside: a save asks before it
// replaces bytes that this instance has not read or written itself, and
// keeps them when the user says No.
TEST_F(ConfigFiles, AFileChangedOnDiskIsReplacedOnlyWhenTheUserAgrees) {
    const std::string path = Write("shared.ads", "[Version]\r\nVersion=1.2\r\n[Process]\r\nDataNumber=7\r\n");
    const std::string asked =
        "File " + path +
        " was changed on disk since Fenrik read or saved it, by another program or another "
        "Fenrik.\r\n\r\nReplace it with the configuration in use?";
    std::string name = path;
    TConfiguration first, second;
    first.LoadFromFile(name);
    second.LoadFromFile(name);
    // The second instance's Exit saves its change; the first's then asks.
    second.Process.DataNumber = 9;
    EXPECT_TRUE(second.SaveToFile(path, false));
    const std::string saved = Read(path);
    messages.boxes.clear();
    messages.answers = {MessageAnswer::No};
    // The first instance read the file with 7, but the second has since written 9; the bytes
    // differ and the question comes.
    EXPECT_FALSE(first.SaveToFile(path, false));
    EXPECT_TRUE(first.SaveDeclined());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{asked});
    EXPECT_EQ(messages.boxes.back().buttons, MessageButtons::YesNoDefaultNo);
    EXPECT_EQ(Read(path), saved);
    messages.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(first.SaveToFile(path, false));
    // After Yes the first instance's value is on disk again and the second's 9 is gone.
    EXPECT_NE(Read(path).find("DataNumber=7"), std::string::npos);
    // Its own file again: no question; the other instance now asks in turn.
    messages.boxes.clear();
    EXPECT_TRUE(first.SaveToFile(path, false));
    EXPECT_TRUE(messages.boxes.empty());
    messages.answers = {MessageAnswer::No};
    // The second instance last wrote the text with 9, so the roles are now reversed.
    EXPECT_FALSE(second.SaveToFile(path, false));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{asked});

    // A line appended from a shell, and a file another instance created
    // after this one started without it.
    messages.boxes.clear();
    port::WriteFileBytes(path, Read(path) + "[Extra]\r\nNote=outside\r\n");
    messages.answers = {MessageAnswer::No};
    EXPECT_FALSE(first.SaveToFile(path, false));
    EXPECT_NE(Read(path).find("Note=outside"), std::string::npos);
    // The load puts fenrik.ads into missing and notes that this file wasn't there, so its
    // appearance afterwards counts as a change.
    std::string missing = (folder / "none.ads").string();
    TConfiguration fresh;
    fresh.LoadFromFile(missing);
    Write("fenrik.ads", "[Version]\r\nVersion=1.2\r\n");
    messages.answers = {MessageAnswer::No};
    EXPECT_FALSE(fresh.SaveToFile(missing, false));
    EXPECT_EQ(Read(missing), "[Version]\r\nVersion=1.2\r\n");
    // One question for each of the two saves; the load of the missing file brought up none.
    EXPECT_EQ(messages.boxes.size(), 2u);
}

// The fuzzer's seeds: odd and old files read without harm, and what is saved
// reads back to the same text.
TEST(ConfigurationReader, SeedsSurviveALoadAndSave) {
    // TARVO_TEST_DATA has to name the test data folder, whose fuzz subfolder holds the seeds.
    const fs::path seeds = fs::path(std::getenv("TARVO_TEST_DATA")) / "fuzz";
    int count = 0;
    for (const auto& entry : fs::directory_iterator(seeds)) {
        std::string bytes;
        ASSERT_TRUE(port::ReadFileBytes(entry.path(), bytes));
        EXPECT_TRUE(FuzzConfigurationOnce(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            << entry.path();
        ++count;
    }
    // Keeps the test from passing on an empty folder, where the loop would check nothing.
    EXPECT_GE(count, 2);
    EXPECT_TRUE(FuzzConfigurationOnce(nullptr, 0));
}

TEST(IniFileText, KeepsOrderAndReplacesInPlace) {
    IniFile ini;
    ini.WriteString("B", "x", "1");
    ini.WriteString("A", "y", "2");
    ini.WriteString("b", "X", "3");
    // Writing b and X finds [B] and x: the value changes in place, and the first spelling stays.
    EXPECT_EQ(ini.Text(), "[B]\r\nx=3\r\n[A]\r\ny=2\r\n");
    // The line before the first section is dropped, the first k counts, [s] goes on with [S], and
    // "[broken" takes its name from the rest of the line. The last line is read without a line
    // end.
    ini.Parse("junk line\n[S]\n=novalue\n k = v \nk=second\n[s]\nother=1\n[broken\nz=9");
    EXPECT_EQ(ini.ReadString("S", "K", "-"), "v");
    EXPECT_EQ(ini.ReadInteger("s", "other", 0), 1);
    EXPECT_EQ(ini.ReadInteger("broken", "z", 0), 9);
    // Hexadecimal is taken with $ or 0x, so $10 is 16 and 0x1F is 31. 99999999999 doesn't fit in
    // 32 bits and gives the default, 4.
    ini.Parse("[n]\na=$10\nb=-5\nc=99999999999\nd=+7\ne=0x1F\n");
    EXPECT_EQ(ini.ReadInteger("n", "a", 0), 16);
    EXPECT_EQ(ini.ReadInteger("n", "b", 0), -5);
    EXPECT_EQ(ini.ReadInteger("n", "c", 4), 4);
    EXPECT_EQ(ini.ReadInteger("n", "d", 0), 7);
    EXPECT_EQ(ini.ReadInteger("n", "e", 0), 31);
}

} // namespace
} // namespace fenrik
