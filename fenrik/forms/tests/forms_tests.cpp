// The dialogs' decisions without a window: checks and their messages, the
// maths rows, reference renumbering, axis sorting and the path preview.
#include "common.h"
#include "config_forms.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fenrik {
namespace {

// The dialogs' functions read the global GConfiguration and a global decimal separator, so each
// test starts by putting both into a known state. A test may then change a switch, as the function
// list test does, without the next one seeing it.
class Forms : public ::testing::Test {
protected:
    void SetUp() override {
        SetDecimalSeparator('.');
        GConfiguration.SetDefaults();
        // Set after SetDefaults, so the two extra functions are off whatever the defaults say.
        GConfiguration.AdditionalMath = false;
    }
};

// Turns a function name into the catalogue index that ChangeFunction and FIndex take. The names
// come in list order, so the position found has to pass through PopupToIndex first. A name that is
// not in the current list gives -1; "Test I", for example, is found only while AdditionalMath is
// on.
int32_t IndexOf(const std::string& name) {
    const std::vector<std::string> names = MathFunctionNames();
    for (size_t p = 0; p < names.size(); ++p)
        if (names[p] == name) return PopupToIndex(static_cast<int32_t>(p));
    return -1;
}

TEST_F(Forms, MathFunctionListFollowsTheOption) {
    const std::vector<std::string> plain{"none",
                                         "Trigger",
                                         "Moving Average Filter",
                                         "Low-pass Filter (Butterworth 2. order)",
                                         "Low-pass Filter (Butterworth 4. order)",
                                         "Minimum",
                                         "Maximum",
                                         "Integration",
                                         "Differentiation",
                                         "Frequency",
                                         "Logic AND",
                                         "Addition",
                                         "Subtraction",
                                         "Multiplication",
                                         "Division"};
    EXPECT_EQ(MathFunctionNames(), plain);
    // MathFunctionNames looks at the switch on every call, and the extra names go at the end, so
    // the positions of the plain functions stay the same.
    GConfiguration.AdditionalMath = true;
    std::vector<std::string> more = plain;
    more.push_back("Test I");
    more.push_back("Test II (Fixwert)");
    EXPECT_EQ(MathFunctionNames(), more);
}

TEST_F(Forms, MathDefaultsOnlyForAChannelWithoutFunction) {
    MathDialogModel m;
    // An empty record has function 0, "none", which hides the first row. With no earlier function
    // to carry values over from, the trigger chosen next shows its own defaults, 0.0 and -1.0.
    m.Open(1, MathRecord{});
    EXPECT_EQ(m.Row(0).Kind, 0);
    m.ChangeFunction(IndexOf("Trigger"));
    EXPECT_EQ(m.Row(0).Label, "Triggerlevel (on)");
    EXPECT_EQ(m.Row(0).Text, "0.0");
    EXPECT_EQ(m.Row(1).Label, "Triggerlevel (off)");
    EXPECT_EQ(m.Row(1).Text, "-1.0");
    EXPECT_EQ(m.Row(2).Label, "Triggeredge");
    // ASSERT rather than EXPECT, because the next line indexes Items and must not run on an empty
    // list.
    ASSERT_EQ(m.Row(2).Items.size(), 2u);
    EXPECT_EQ(m.Row(2).Items[m.Row(2).Selection], "rising");

    // A 200 Hz filter carries its value into the moving average, which
    // refuses it at OK.
    MathRecord filter;
    filter.FIndex = IndexOf("Low-pass Filter (Butterworth 2. order)");
    filter.FValue[0] = 200;
    m.Open(2, filter);
    m.ChangeFunction(IndexOf("Moving Average Filter"));
    // The carried 200 now reads "200" and not "200.0", since the moving average takes an integer.
    // ChangeFunction does not clamp it to 1..100; the limit applies only when the text is checked.
    EXPECT_EQ(m.Row(0).Text, "200");
    EXPECT_EQ(m.CheckValue(0, "300"), "Please enter an Integer value between 1 and 100.");
    EXPECT_EQ(m.CheckValue(0, "ab"), "Please enter a valid Integer number.");
    std::string texts[4] = {m.Row(0).Text, "", "", ""};
    int32_t sel[4] = {};
    bool checks[4] = {};
    EXPECT_EQ(m.Accept(0, 0, texts, sel, checks), "Please enter an Integer value between 1 and 100.");
    texts[0] = "50";
    // A CheckResult converts to true when it holds an error, so EXPECT_FALSE means the entry
    // passed. With 50 inside 1..100, Accept now stores the value and the source channel in the
    // record.
    EXPECT_FALSE(m.Accept(1, 0, texts, sel, checks));
    EXPECT_EQ(m.Record().FValue[0], 50);
    EXPECT_EQ(m.Record().FChannel1, 1);
}

TEST_F(Forms, MathFloatChecksAndSources) {
    MathDialogModel m;
    MathRecord r;
    r.FIndex = IndexOf("Trigger");
    // The record belongs to channel 3. Source 5 lies above it and source 3 is the channel's own
    // number; Open sets both to 0.
    r.FChannel1 = 5;
    r.FChannel2 = 3;
    m.Open(3, r);
    EXPECT_EQ(m.Record().FChannel1, 0);
    EXPECT_EQ(m.Record().FChannel2, 0);
    EXPECT_EQ(m.CheckValue(0, "abc"), "Please enter a valid Float number.");
    EXPECT_FALSE(m.CheckValue(0, "1e3"));
    m.ChangeFunction(IndexOf("Addition"));
    EXPECT_TRUE(m.Info().SecondChannel);
    for (const char* name :
         {"Frequency", "Low-pass Filter (Butterworth 2. order)", "Low-pass Filter (Butterworth 4. order)",
          "Moving Average Filter", "Differentiation"}) {
        m.ChangeFunction(IndexOf(name));
        EXPECT_TRUE(m.Info().IndexModeOnly) << name;
    }
}

TEST_F(Forms, ChannelCellChecks) {
    // One edited cell: the text typed, the error expected (nullopt for a pass) and the text the
    // cell shows afterwards. The last field counts only for entries that pass.
    struct Case {
        ChannelColumn column;
        std::string in;
        std::optional<std::string> error;
        std::string shown;
    };
    const Case cases[] = {
        {ChannelColumn::Index, "300", "Please enter an index value between 1 and 256.", ""},
        {ChannelColumn::Index, "x", "Please enter a valid index value.", ""},
        {ChannelColumn::Index, "0", "Please enter an index value between 1 and 256.", ""},
        {ChannelColumn::Index, "256", std::nullopt, "256"},
        {ChannelColumn::DigitGain, "1e-6", std::nullopt, "1E-6"},
        {ChannelColumn::DigitGain, "word", "Please enter a valid gain value.", ""},
        {ChannelColumn::DigitOffset, "1.5", "Please enter a valid digit offset value.", ""},
        {ChannelColumn::AnalogOffset, "-", "Please enter a valid offset value.", ""},
        {ChannelColumn::AnalogGain, "2", std::nullopt, "2.0"},
        {ChannelColumn::AnalogGain, "", "Please enter a valid analog gain value.", ""},
        {ChannelColumn::Name, "", "Please enter a name for channel 4.", ""},
    };
    for (const Case& c : cases) {
        // A copy, because CheckChannelCell rewrites its argument on success: "2" as an analog gain
        // comes back as "2.0", and "1e-6" as "1E-6".
        std::string text = c.in;
        EXPECT_EQ(CheckChannelCell(c.column, 4, text), c.error) << c.in;
        if (!c.error) {
            EXPECT_EQ(text, c.shown);
        }
    }
    Channel ch;
    // Reading a cell back does not validate it: an index of 0 survives the round trip although
    // CheckChannelCell refuses it. An edited text therefore has to be checked before it is read
    // into the channel.
    ReadChannelCell(ChannelColumn::Index, ChannelCellText(ChannelColumn::Index, ch), ch);
    EXPECT_EQ(ch.Index, 0);
    // With every switch on, all 16 values of ChannelColumn appear. Each of the five switches hides
    // one column, which leaves 11.
    EXPECT_EQ(ChannelColumns(true, true, true, true, true).size(), 16u);
    EXPECT_EQ(ChannelColumns(false, false, false, false, false).size(), 11u);
}

// Two windows' lines, displays and triggers, the X channel, the recording
// trigger and the maths sources all follow a deletion and a move.
TEST_F(Forms, ChannelReferencesFollowDeleteAndMove) {
    std::vector<DisplayWindow> windows(2);
    windows[0].Graphs = {Graph{1, "", 1, 0, 0, true}, Graph{2, "", 1, 0, 0, true},
                         Graph{3, "", 1, 0, 0, true}};
    windows[1].DigitalDisplays = {DigitalDisplay{2, "", "", "", true}, DigitalDisplay{3, "", "", "", true}};
    windows[1].XAxis.SyncChannel = 3;
    // One record per channel row, so maths[k] belongs to channel k + 1.
    std::vector<MathRecord> maths(3);
    maths[2].FIndex = 11;
    maths[2].FChannel1 = 1;
    maths[2].FChannel2 = 2;
    maths[1].FIndex = 1;
    maths[1].FChannel1 = 1;
    int32_t x = 3, sync = 2;
    // The references are pointers to these locals, so both calls below change them in place and
    // the second one works on the result of the first.
    const ChannelReferences refs{&windows, &maths, &x, &sync};

    // A swap touches the maths list twice: the records of rows 1 and 2 trade places, and the
    // sources inside them are renumbered. Channel 2's function with source 1 thus ends up in row 1
    // with source 2.
    SwapChannelReference(refs, 1, 2);
    EXPECT_EQ(windows[0].Graphs[0].Source, 2);
    EXPECT_EQ(windows[0].Graphs[1].Source, 1);
    EXPECT_EQ(windows[1].DigitalDisplays[0].Source, 1);
    EXPECT_EQ(sync, 1);
    EXPECT_EQ(maths[0].FIndex, 1); // the record moved with its row
    EXPECT_EQ(maths[0].FChannel1, 2);
    EXPECT_EQ(maths[2].FChannel1, 2);
    EXPECT_EQ(maths[2].FChannel2, 1);

    maths[1].FIndex = 5;
    maths[1].FChannel1 = 2;
    // After the swap the lines read channels 2, 1 and 3. Removing channel 1 turns 2 into 1 and 3
    // into 2, and the first maths record goes with its row. The record for function 5 moves up to
    // row 1, and its source 2 becomes 1.
    DeleteChannelReference(refs, 1, 3);
    ASSERT_EQ(maths.size(), 2u);
    EXPECT_EQ(maths[0].FIndex, 5);
    EXPECT_EQ(maths[0].FChannel1, 1);
    EXPECT_EQ(maths[1].FIndex, 0); // its second source is gone
    EXPECT_EQ(maths[1].FChannel1, 1);
    EXPECT_EQ(windows[0].Graphs[0].Source, 1);
    EXPECT_EQ(windows[0].Graphs[1].Source, 0);
    EXPECT_FALSE(windows[0].Graphs[1].Active);
    EXPECT_EQ(windows[0].Graphs[2].Source, 2);
    EXPECT_EQ(windows[1].XAxis.SyncChannel, 2);
    EXPECT_EQ(sync, 0);
    EXPECT_EQ(x, 2);
}

TEST_F(Forms, YAxesSortLeftFirstAndLinesFollow) {
    // The sort keys are 101, 99, 5 and 5, so the old rows come out in the order 2, 3, 1, 0. The
    // titles tell the two equal rows apart.
    TYAxisArray axes(4);
    axes[0].Side = 1, axes[0].Position = 1; // key 101
    axes[1].Side = 0, axes[1].Position = 99;
    axes[2].Side = 0, axes[2].Position = 5;
    axes[3].Side = 0, axes[3].Position = 5; // equal to row 2: stays behind it
    axes[2].Title = "a";
    axes[3].Title = "b";
    // Each line starts on the axis of its own number, so after the sort graphs[k].YAxis gives the
    // new place of old axis k.
    TGraphArray graphs(4);
    for (int k = 0; k < 4; ++k)
        graphs[k].YAxis = k;
    SortYAxes(axes, graphs);
    EXPECT_EQ(axes[0].Title, "a");
    EXPECT_EQ(axes[1].Title, "b");
    EXPECT_EQ(axes[2].Position, 99);
    EXPECT_EQ(axes[3].Side, 1);
    EXPECT_EQ(graphs[0].YAxis, 3);
    EXPECT_EQ(graphs[1].YAxis, 2);
    EXPECT_EQ(graphs[2].YAxis, 0);
    EXPECT_EQ(graphs[3].YAxis, 1);
    DeleteYAxis(axes, graphs, 2);
    EXPECT_EQ(axes.size(), 3u);
    EXPECT_EQ(graphs[1].YAxis, 0);
    EXPECT_EQ(graphs[0].YAxis, 2);
}

TEST_F(Forms, WidthAndPretriggerChecks) {
    bool warn = false;
    // Both limits belong to the range: 0.1 and 100000 pass, 0.09 and 100001 do not.
    EXPECT_FALSE(CheckWidthTime("0.1", "0", warn));
    EXPECT_FALSE(CheckWidthTime("100000", "0", warn));
    EXPECT_EQ(CheckWidthTime("0.09", "0", warn), "Please enter a width value between 0.1 and 100000 ms.");
    EXPECT_EQ(CheckWidthTime("100001", "0", warn), "Please enter a width value between 0.1 and 100000 ms.");
    // A width below the pretrigger is accepted and only raises the warning flag, while
    // CheckPretriggerTime refuses a pretrigger above the width. The two functions take their
    // arguments in opposite order, and since both are strings the compiler will not notice a
    // mix-up.
    EXPECT_FALSE(CheckWidthTime("50", "60", warn));
    EXPECT_TRUE(warn);
    EXPECT_FALSE(CheckPretriggerTime("100", "100"));
    EXPECT_EQ(CheckPretriggerTime("101", "100"), "Please enter a pretrigger value between 0 and 100.0.");
    // A named string is needed because the check takes its text by reference and may rewrite it.
    std::string pos = "x";
    EXPECT_EQ(CheckYAxisCell(2, pos), "Please enter a valid position value.");
}

TEST_F(Forms, RecordingPathAndChecks) {
    // The preview is the file the recorder writes: a stored drive folder is
    // the home folder, and a folder of this system is joined with '/'.
    setenv("HOME", "/home/tester", 1);
    struct Case {
        const char *directory, *filename;
        bool timestamp, defaultExt;
        int format;
        const char* shown;
    };
    // The name is built from the stem, the date if wanted, a file number and the extension.
    // "Run.csv" with a timestamp gives "Run-2026-12-17-0.csv"; without the default extension the
    // typed one stays, and a name without any gets none. An empty name still yields "-0".
    const Case cases[] = {
        {"C:\\", "Data.dat", false, true, 2, "/home/tester/Data-0.bin"},
        {"C:\\", "Data.dat", false, true, 1, "/home/tester/Data-0.dat"},
        {"/data", "Data.dat", true, true, 0, "/data/Data-2026-12-17-0.txt"},
        {"/data", "", false, false, 0, "/data/-0"},
        {"/data/", "Data.dat", false, false, 2, "/data/Data-0.dat"},
        {"D:\\Runs\\May", "Run.csv", true, false, 0, "/home/tester/Runs/May/Run-2026-12-17-0.csv"},
        {"C:", "Data", false, false, 2, "/home/tester/Data-0"},
        // Diadem writes a header beside the data, by the header's extension.
        {"/data", "Run.xyz", false, true, 1, "/data/Run-0.dat"},
    };
    for (const Case& c : cases) {
        // Filled by position, so the order must match the members of FilePathInput. The date is
        // passed in, which keeps the expected paths independent of the clock.
        const FilePathInput in{c.directory, c.filename, c.timestamp, c.defaultExt,
                               c.format,    "bin",      "txt",       "2026-12-17"};
        EXPECT_EQ(FilePathPreview(in), c.shown) << c.directory << " " << c.filename << " " << c.format;
    }
    const std::string bad = "The filename may not contain the chars: \\ / : * ? \" < > |";
    for (const char* name : {"a:b", "a?", "a\"b"})
        EXPECT_EQ(CheckFilenameField(name), bad);
    // An empty name passes this check, in line with the preview that shows "-0" for it.
    EXPECT_FALSE(CheckFilenameField(""));
    EXPECT_EQ(CheckLines("0"), "Please enter a valid lines value.");
    EXPECT_EQ(CheckKB("-1"), "Please enter a valid kB value.");
    EXPECT_FALSE(CheckKB("1"));
    EXPECT_EQ(CheckOverwriteCount("0"), "Please enter a number of files value > 0.");
    EXPECT_EQ(CheckOverwriteCount("z"), "Please enter a valid number of files value.");
    // A pretrigger time may be 0, but the time after the trigger must be above 0; fractions such
    // as 0.5 are fine.
    EXPECT_FALSE(CheckPretriggerRecording("0"));
    EXPECT_EQ(CheckPretriggerRecording("-1"), "Please enter a pretrigger time value >= 0.");
    EXPECT_EQ(CheckPosttriggerRecording("0"), "Please enter a limited time value > 0.");
    EXPECT_FALSE(CheckPosttriggerRecording("0.5"));
}

TEST_F(Forms, DigitalDisplaysFromLinesAndLimits) {
    DisplayWindow w;
    w.Graphs = {Graph{2, "255", 1, 0, 0, true}, Graph{1, "65280", 1, 0, 0, false},
                Graph{3, "7", 1, 0, 0, true}};
    // The line count is a field of its own beside the vector, so the test sets it to match.
    w.GraphsSize = 3;
    const TDigitalArray d = DisplaysFromGraphs(w);
    ASSERT_EQ(d.size(), 3u);
    // The displays keep the order of the lines, and an inactive line is not skipped: it gives an
    // inactive display with the same source and colour. The number format is a fixed start value
    // and the name stays empty.
    EXPECT_EQ(d[1].Source, 1);
    EXPECT_EQ(d[1].Color, "65280");
    EXPECT_FALSE(d[1].Active);
    EXPECT_EQ(d[2].NumberFormat, "0.0000");
    EXPECT_TRUE(d[2].Name.empty());
    EXPECT_TRUE(DisplaysFromGraphs(DisplayWindow{}).empty());
    EXPECT_EQ(CheckDigits("3"), "Please enter a digit value between 4 and 20.");
    EXPECT_EQ(CheckDigits("21"), "Please enter a digit value between 4 and 20.");
    EXPECT_FALSE(CheckDigits("4"));
    EXPECT_FALSE(CheckDigits("20"));
    EXPECT_EQ(CheckColumns("0"), "Please enter a column value between 1 and 10.");
    EXPECT_EQ(CheckColumns("11"), "Please enter a column value between 1 and 10.");
    EXPECT_EQ(CheckColumns("x"), "Please enter a valid number.");
    EXPECT_EQ(FontOfChoice(false, false), 0);
}

} // namespace
} // namespace fenrik
