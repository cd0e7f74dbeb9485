// The program's windows on the simulated device: the user's first run end
// to end, the status events, and the arithmetic of the display windows.
#include "buffers.h"
#include "common.h"
#include "common_methods.h"
#include "configuration.h"
#include "cursor_form.h"
#include "display_logic.h"
#include "main_window.h"
#include "message_service.h"
#include "process_config_form.h"
#include "program_folder.h"
#include "record.h"
#include "recording_config_form.h"
#include "settings.h"
#include "tarvo32_sim.h"
#include "transfer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <tuple>
#include <unistd.h>

using namespace fenrik;

namespace {

namespace fs = std::filesystem;

// Makes the application on the first call and returns the same one afterwards. QApplication keeps
// references to argc and argv, so these are static too and stay valid as long as it lives. It is
// not deleted at the end.
QApplication* App() {
    static int argc = 1;
    static char name[] = "fenrik_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// Waits until `done`; `ms` is what the user waits on a quiet machine, and
// ten times it ends the wait: a sanitizer on a loaded machine is that slow,
// and a limit that only ends a failing wait costs a passing test nothing.
template <typename F> bool WaitFor(F done, int ms) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds returns at once, even
    // with a limit of 0.
    while (!done()) {
        // For ms = 2000 the wait gives up after 20000 ms. The cast makes the product 64 bits wide.
        if (t.elapsed() > 10 * qint64(ms)) return false;
        // The test runs on the window's own thread, so timers, repaints and posted status events
        // make progress only while events are processed here. A plain sleep would wait for changes
        // that cannot happen.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

// Gives each test a folder named after the process and the test, so that runs side by side do not
// share files. Tests work through a configuration file and a real main window; the globals they
// touch are put back in TearDown.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        dir = fs::temp_directory_path() / ("fenrik-window-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process number would bring old settings
        // and recordings into this one.
        fs::remove_all(dir);
        fs::create_directories(dir / "config");
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (dir / "config").c_str(), 1);
        SetProgramFolder(dir.string());
        TTarvo::SetLibraryFile(TARVO32_LIBRARY);
        TarvoSim_Reset();
        TarvoSim_SetWallClock(1);
    }
    void TearDown() override {
        // The record request, the buffers and the simulated device outlive a single test in this
        // process. They are reset here so that a test that stops half way does not affect the
        // next.
        GRecordRequested = false;
        ReleaseAllBuffers();
        TarvoSim_Reset();
        fs::remove_all(dir);
    }
    // The configuration of a first run: boot, load the sample process,
    // start; two left axes of 50 % with a graph in each.
    std::string Demo(bool start = true, const std::function<void(TConfiguration&)>& edit = {}) {
        TConfiguration c;
        c.SetDefaults();
        c.SetChannelCount(4);
        for (int k = 0; k < 4; ++k) {
            Channel& ch = c.Channels[size_t(k)];
            ch = DefaultChannel(k + 1);
            ch.Index = k + 1;
            ch.ValType = 1;
            ch.Gain = 1;
            ch.DigitOffset = 0;
        }
        Process& p = c.Process;
        // 336 is 150h, the form in which the start-up questions show the device number.
        p.DeviceNo = 336;
        p.CPU = "ADSP";
        p.Initialize = p.LoadProcess = true;
        p.StartMeasurement = start;
        p.ProcessFile = FENRIK_MEASURE_IMAGE;
        // A delay of 4000 gives 10000 samples per second on this processor, which the first-run
        // test reads back from the window's panel.
        p.ProcessDelay = 4000;
        p.ProcessNumber = 9;
        p.DataNumber = 180;
        p.BufferSamples = 100000;
        c.Storage.Directory = (dir / "data").string();
        c.Storage.Format = "Binary";
        c.Storage.ExtendFilename = false;
        DisplayWindow& w = c.DisplayWindows[0];
        // Two axes with fixed scaling, so the curves are drawn against the configured ends and not
        // against the incoming data.
        w.YAxes = {DefaultYAxis(), DefaultYAxis()};
        w.YAxes[0].Percent = w.YAxes[1].Percent = 50;
        w.YAxes[0].AutoScale = w.YAxes[1].AutoScale = 0;
        // The stored counts go with the lists beside them; a test that changes the number of axes
        // or graphs through edit sets both.
        w.YAxisNewSize = 2;
        w.Graphs = {DefaultGraph(0), DefaultGraph(1)};
        w.Graphs[0].Source = 2, w.Graphs[0].YAxis = 0, w.Graphs[0].Active = true;
        w.Graphs[1].Source = 3, w.Graphs[1].YAxis = 1, w.Graphs[1].Active = true;
        w.GraphsSize = 2;
        if (edit) edit(c);
        const std::string file = (dir / "demo.ads").string();
        EXPECT_TRUE(c.SaveToFile(file, false));
        return file;
    }
    fs::path dir;
    MessageRecorder boxes;
    ScopedMessageService scope{&boxes};
};

// Pixels of a curve colour (not white, grey or the frame) inside a rectangle.
int CurvePixels(const QImage& image, QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int spread =
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            if (spread > 80) ++n;
        }
    return n;
}

} // namespace

// One window goes through the whole session, and each stage needs the state left by the one
// before: curves need the running transfer, recording needs it too, and the saved file is checked
// after closing.
TEST_F(Window, FirstRunBootsLoadsShowsCurvesRecordsStopsAndSaves) {
    const std::string ads = Demo();
    // Setting this variable keeps the demo file and, further down, a picture of the window. The
    // checks are the same without it.
    if (const char* shots = std::getenv("TARVO_GUI_SCREENSHOT_DIR"))
        fs::copy_file(ads, fs::path(shots) / "fenrik-demo.ads", fs::copy_options::overwrite_existing);
    auto w = std::make_unique<TMainForm>(true);
    w->resize(908, 651);
    w->show();
    w->Startup({QString::fromStdString(ads)});
    // A failed start usually explains itself in a box, so the first box text is printed with the
    // failure.
    ASSERT_TRUE(w->Transferring()) << (boxes.Texts().empty() ? "" : boxes.Texts().front());
    EXPECT_EQ(w->Panels[1]->text().toStdString(), " 10000 Samples/s");
    // 10000 samples/s times 4 channels times 4 bytes is 160000 bytes/s, shown with 1000 bytes to
    // the kB.
    EXPECT_EQ(w->Panels[2]->text().toStdString(), " 160.00 kB/s");
    EXPECT_EQ(w->windowTitle().toStdString(), "Fenrik (" + ads + ")");

    // Live curves in each band within 2 s.
    TDataForm* d = w->DataForm;
    ASSERT_EQ(d->Bands().size(), 2u);
    QImage image;
    // Both graphs must hold 100 points before anything is drawn, and then each band must show at
    // least 50 coloured pixels. Data alone would not prove that a curve lies inside its own band.
    // image is declared outside so that the failure text can report the counts of the last
    // attempt.
    const bool drawn = WaitFor(
        [&] {
            if (d->Graphs()[0]->dataCount() < 100 || d->Graphs()[1]->dataCount() < 100) return false;
            // Draws the current points before the grab, so the picture matches the counts tested
            // above.
            d->Chart()->replot();
            image = d->Chart()->grab().toImage();
            for (QCPAxisRect* band : d->Bands())
                if (CurvePixels(image, band->rect()) < 50) return false;
            return true;
        },
        2000);
    ASSERT_TRUE(drawn) << d->Graphs()[0]->dataCount() << " " << d->Graphs()[1]->dataCount() << " "
                       << CurvePixels(image, d->Bands()[0]->rect()) << " "
                       << CurvePixels(image, d->Bands()[1]->rect()) << " " << d->Bands()[0]->rect().height()
                       << " " << d->Chart()->xAxis->range().lower << " " << d->Chart()->xAxis->range().upper;
    if (const char* shots = std::getenv("TARVO_GUI_SCREENSHOT_DIR"))
        w->grab().save(QString(shots) + "/fenrik.png");

    // Record: the file grows and the caption names it.
    w->ActRecordStartExecute();
    EXPECT_EQ(w->TBPanel1->text().toStdString(), " File recording active");
    // Neither SetUp nor Demo makes the data folder, so the recording has to create it as well as
    // the file.
    const fs::path data = dir / "data" / "Data-0.bin";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(data) && fs::file_size(data) > 0; }, 3000));
    // A file that is not empty could come from a single write. Growing past this size shows that
    // recording goes on.
    const auto first = fs::file_size(data);
    ASSERT_TRUE(WaitFor([&] { return fs::file_size(data) > first; }, 3000));
    {
        // The recording dialog's preview names the very file written.
        TConfigForm4 form;
        form.FormShow();
        EXPECT_EQ(form.Label2->text().toStdString(), data.string());
    }
    ASSERT_TRUE(WaitFor(
        [&] { return w->windowTitle().endsWith(" (Record: " + QString::fromStdString(data.string()) + ")"); },
        2000))
        << w->windowTitle().toStdString();

    // Stop: the threads end in their order; the record controls go idle.
    w->ActTransferStopExecute();
    EXPECT_FALSE(w->Transferring());
    // The display thread of window 0 ends before the transfer thread. The recording was still
    // active when the stop was given, so this also covers stopping in the middle of one.
    EXPECT_EQ(w->StopLog, (std::vector<std::string>{"0", "transfer"}));
    EXPECT_TRUE(w->ActTransferStart->isEnabled());
    EXPECT_FALSE(w->ActTransferStop->isEnabled());
    // The panel is reset by an event that may still be queued when the stop returns, hence the
    // wait.
    EXPECT_TRUE(WaitFor([&] { return w->Panels[5]->text() == " Datarate: "; }, 1000));
    // Record start after the transfer has ended does nothing.
    w->ActRecordStartExecute();
    // The request flag must stay down, or the next transfer would find a recording already asked
    // for.
    EXPECT_FALSE(GRecordRequested.load());

    // Exit: the file is saved and remembered.
    fs::remove(ads);
    // The file was deleted just before, so finding it again proves that closing wrote it.
    w->close();
    EXPECT_TRUE(fs::exists(ads));
    // Reads the settings from disk with an object of its own, independent of what the window holds
    // in memory.
    settings::Settings last(LastConfigurationSettingsFile());
    ASSERT_TRUE(last.Load());
    EXPECT_EQ(last.GetString(kLastConfigSection, "Last configuration", ""), ads);
    // The whole session must pass without a message; any box fails the test and is printed with
    // its text.
    for (const std::string& t : boxes.Texts())
        ADD_FAILURE() << "box: " << t;
}

TEST(DisplayLogic, YAxisBandsStackEachSideByItsPercentages) {
    TYAxisArray two(2, DefaultYAxis());
    // Two axes of 50 % share the height less a gap between them: the bands are 0 to 46.30 and
    // 53.70 to 100, equal in height with 7.40 left free. A single axis has no neighbour and takes
    // the full 100.
    two[0].Percent = two[1].Percent = 50;
    two[0].Side = two[1].Side = 0;
    const auto bands = YAxisBands(two);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_NEAR(bands[0].start, 0, 1e-9);
    EXPECT_NEAR(bands[0].end, 46.30, 0.005);
    EXPECT_NEAR(bands[1].start, 53.70, 0.005);
    EXPECT_NEAR(bands[1].end, 100, 1e-9);
    TYAxisArray one(1, DefaultYAxis());
    one[0].Percent = 100;
    EXPECT_NEAR(YAxisBands(one)[0].end, 100, 1e-9);
    // A right axis does not move the left stack.
    two[1].Side = 1;
    // Each side is stacked on its own, so as the first axis on the right this one starts at 0
    // again and not at 53.70.
    EXPECT_NEAR(YAxisBands(two)[1].start, 0, 1e-9);
}

// The range widens at once but shrinks late, which keeps an axis from jumping with small changes.
// With a minimum of -10 the data may retreat to -5.1 without effect; at -5, exactly half, the new
// minimum is taken. A following -12 is taken immediately.
TEST(DisplayLogic, AutoMinimumHoldsUntilTheDataComesBackToHalf) {
    AutoRange r;
    r.Update(-10, 10);
    EXPECT_EQ(r.min, -10);
    for (double lo : {-9.0, -7.0, -5.1}) {
        r.Update(lo, 10);
        EXPECT_EQ(r.min, -10) << lo;
    }
    r.Update(-5, 10);
    EXPECT_EQ(r.min, -5);
    r.Update(-12, 10);
    EXPECT_EQ(r.min, -12);
    // The maximum the same way.
    for (double hi : {9.0, 7.0, 5.1}) {
        r.Update(-12, hi);
        EXPECT_EQ(r.max, 10) << hi;
    }
    // Half of 10 is 5 and the limit itself counts, so the maximum drops here although 5.1 still
    // held it.
    r.Update(-12, 5);
    EXPECT_EQ(r.max, 5);
    r.Update(-12, 12);
    EXPECT_EQ(r.max, 12);
}

TEST(DisplayLogic, ZoomSnapsToTheStepTable) {
    // Samples: fewer than 10 give exactly 10 from a rounded start.
    auto [a, b] = SnapZoom(103.4, 108.9, 0, false, 10000);
    // The selection spans 5.5 samples. Its start is rounded to 103 and the end is set 10 further,
    // not rounded from 108.9.
    EXPECT_EQ(a, 103);
    EXPECT_EQ(b, 113);
    // Time: 3300 us become 4000 from a multiple of 1000 us (10 kHz: 100 us a sample).
    std::tie(a, b) = SnapZoom(12.3, 12.3 + 33, 1, false, 10000);
    // Positions stay in samples in time mode too: 4000 us at 100 us a sample are 40 samples. The
    // start is multiplied by 100 below to check it in microseconds.
    EXPECT_NEAR(b - a, 40, 1e-9);
    EXPECT_NEAR(std::fmod(a * 100, 1000), 0, 1e-6);
}

TEST(DisplayLogic, LabelStepsWidenTheDesiredIncrementUntilTheLabelsFit) {
    // room is the number of steps that fit. The step climbs through 1, 2, 5 and their powers of
    // ten from the desired increment until range / step is no more than room. For range 10 and
    // room 4, a step of 1 gives 10 and 2 gives 5, both too many, so 5 is taken; with room 10 the
    // step of 1 just fits. An empty range, an increment of 0 or less, or a NaN gives 0.
    struct Case {
        double range, increment;
        int room;
        double step;
    } cases[] = {
        {10, 1, 20, 1},     {10, 1, 10, 1},      {10, 1, 4, 5},      {100, 1, 5, 20},
        {100, 1, 4, 50},    {0.5, 0.01, 5, 0.1}, {1e6, 1e5, 0, 1e6}, // no room still gives one step
        {0, 1, 5, 0},       {10, 0, 5, 0},       {10, -1, 5, 0},     {std::nan(""), 1, 5, 0},
        {1, 1e-300, 5, 0.2} // a tiny increment ends too
    };
    // The tolerance is relative to the expected step, so steps of 0.1 and 1e6 are held to the same
    // precision and an expected 0 must be met exactly.
    for (const Case& c : cases)
        EXPECT_NEAR(TickStep(c.range, c.increment, c.room), c.step, c.step * 1e-9)
            << c.range << " " << c.increment << " " << c.room;
}

TEST(DisplayLogic, AFollowingAxisScalesByItsConfiguredEnds) {
    YAxis main = DefaultYAxis(), own = DefaultYAxis();
    main.Min = -10, main.Max = 10, own.Min = -5, own.Max = 40;
    // Each end is divided by the main axis's end: -5 / -10 is 0.5 and 40 / 10 is 4.
    EXPECT_EQ(MainAxisFactors(own, main), std::make_pair(0.5, 4.0));
    // Dividing by this end would give no usable factor. The other end keeps its own factor of 4.
    main.Min = 0; // a main end of 0 scales by 1
    EXPECT_EQ(MainAxisFactors(own, main), std::make_pair(1.0, 4.0));
}

TEST(DisplayLogic, TimeLabelsCarryMicrosecondsOnlyWhenThereAreSome) {
    XAxis x = DefaultXAxis();
    x.Format = 2;
    x.SyncChannel = 0, x.RelativeXValues = false;
    std::string t;
    ASSERT_TRUE(AxisLabel(15000, x, false, 10000, 0, t)); // 1.5 s at 10 kHz
    EXPECT_EQ(t, "00:00:01.500");
    // 1500250 samples at 1 MHz are 1.500250 s. The 250 us left after the milliseconds become a
    // further group, which the 1.5 s label above leaves out.
    ASSERT_TRUE(AxisLabel(1500250, x, false, 1000000, 0, t));
    EXPECT_EQ(t, "00:00:01.500.250");
    x.Format = 0;
    // Format 0 yields no time text, which the caller learns from the return value.
    EXPECT_FALSE(AxisLabel(5, x, false, 1000, 0, t));
}

TEST(DisplayLogic, DataRateIsComputedIn64Bits) {
    // A delay of 1 means 1.2e9 samples/s on this processor; times 16 bytes that is 1.92e10
    // bytes/s, far beyond the 32-bit limit of about 4.29e9.
    EXPECT_EQ(DataRateText(ProcessDelayToSampleRate(1, "ADSP_T11"), 16, '.'), " 19200000.00 kB/s");
    EXPECT_EQ(SampleRateText(10000), " 10000 Samples/s");
}

namespace {

// Answers Yes/No questions from a list and keeps a 6005 box open a while.
class SlowBoxes : public MessageRecorder {
public:
    // -1 means that no such box has been shown yet. A written total is never negative, so a test
    // can wait for after >= 0.
    int64_t before = -1, after = -1;
    MessageAnswer Show(MessageIcon icon, MessageButtons buttons, const std::string& text) override {
        // The bracket after the exclamation mark picks out the 6005 text; the 6004 text goes on
        // with "Recording stopped" at that point and passes straight through.
        if (text.find("at that datarate! (") != std::string::npos) {
            // Takes the written total before and after 400 ms in which events keep running, as
            // they do under an open modal box. The difference shows whether data was still written
            // meanwhile.
            before = GTotalWritten.load();
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 400)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            after = GTotalWritten.load();
        }
        return MessageRecorder::Show(icon, buttons, text);
    }
};

} // namespace

// Covers the record panel in triggered and plain recording, then the stop with all optional
// threads running. The first stop is needed because the recording mode may not change during a
// transfer.
TEST_F(Window, RecordingModesPauseAndTheStopOrderOfAllThreads) {
    const std::string ads = Demo(true, [](TConfiguration& c) {
        c.Storage.RecordingMode = 2;
        c.CalcRecordThread = true;
        c.Extra = true;
        // Window 1 keeps its defaults and is not opened; window 2 gets a graph, an axis and the
        // matching counts so that it can run a display thread later.
        c.SetDisplayWindowCount(3);
        DisplayWindow& d = c.DisplayWindows[2];
        d.Graphs = {DefaultGraph(0)};
        d.Graphs[0].Source = 2, d.Graphs[0].Active = true;
        d.GraphsSize = 1;
        d.YAxes = {DefaultYAxis()};
        d.YAxisNewSize = 1;
        d.XAxis = DefaultXAxis();
    });
    TMainForm w(true);
    w.show();
    w.Startup({QString::fromStdString(ads)});
    ASSERT_TRUE(w.Transferring());
    EXPECT_EQ(w.TBPanel1->text().toStdString(), " Triggered recording prepared");
    // Colour and text change together: blue for prepared, dark blue for paused, red for an active
    // recording. Paused looks the same in both modes.
    EXPECT_EQ(w.RecordPanelColor(), QColor(0, 0, 255));
    w.ActRecordPauseExecute();
    EXPECT_EQ(w.TBPanel1->text().toStdString(), " Triggered recording paused");
    EXPECT_EQ(w.RecordPanelColor(), QColor(0, 0, 128));
    // The settings change only while stopped. The calc/record thread is a
    // service option that a load switches off.
    w.ActTransferStopExecute();
    GConfiguration.Storage.RecordingMode = 0;
    GConfiguration.CalcRecordThread = true;
    w.ActTransferStartExecute();
    ASSERT_TRUE(w.Transferring());
    w.ActRecordStartExecute();
    EXPECT_EQ(w.TBPanel1->text().toStdString(), " File recording active");
    EXPECT_EQ(w.RecordPanelColor(), QColor(255, 0, 0));
    w.ActRecordPauseExecute();
    EXPECT_EQ(w.TBPanel1->text().toStdString(), " File recording paused");
    EXPECT_EQ(w.RecordPanelColor(), QColor(0, 0, 128));
    // Pause is a toggle, so the second call resumes the recording.
    w.ActRecordPauseExecute();
    EXPECT_EQ(w.TBPanel1->text().toStdString(), " File recording active");
    // Window 2 opened while running gets its thread at once; "Extra..." starts no second one.
    w.OpenDisplayWindow(2);
    EXPECT_TRUE(w.ExistingDisplayWindow(2)->DisplayRunning());
    // The extra thread already runs because the file asked for it. A second one would appear as
    // another "extra" entry in the stop log compared below.
    w.ActExtraExecute();
    // A recording's end gives record start back while the transfer runs;
    // after Stop communication it stays disabled, whatever ends then.
    w.ActRecordStopExecute();
    // The end of the recording is reported by hand, so the check does not depend on when the
    // record thread gets there.
    w.HandleStatus(StatusEvent{kStatusError, 6022, 0, {}});
    EXPECT_TRUE(w.TBRecordStart->isEnabled());
    w.ActTransferStopExecute();
    // Display window 2 ends before the main one, and the transfer thread ends last. The exact
    // comparison also shows that the log starts anew with each stop, since the earlier stop in
    // this test left no entries.
    EXPECT_EQ(w.StopLog, (std::vector<std::string>{"2", "0", "extra", "calc/record", "transfer"}));
    EXPECT_FALSE(w.TBRecordStart->isEnabled());
    // A late report of the same kind must not enable the button now, because no transfer runs that
    // could be recorded.
    w.HandleStatus(StatusEvent{kStatusError, 6022, 0, {}});
    EXPECT_FALSE(w.TBRecordStart->isEnabled());
}

TEST_F(Window, UndefinedChannelsOneWarningAndAnOpenOverloadBoxStopsNothing) {
    SlowBoxes slow;
    // Takes the messages over from the fixture's recorder. Both objects are declared before the
    // window and so outlive it.
    ScopedMessageService slowScope(&slow);
    const std::string ads = Demo(true, [](TConfiguration& c) {
        // Only four channels exist, so the graph's source 7 and the digital display's source 9 are
        // both undefined. Together they must lead to a single warning.
        c.DisplayWindows[0].Graphs[1].Source = 7;
        c.DisplayWindows[0].DigitalDisplays = {DefaultDigitalDisplay(0)};
        c.DisplayWindows[0].DigitalDisplays[0].Source = 9;
        c.DisplayWindows[0].DigitalDisplays[0].Active = true;
        c.DisplayWindows[0].DigitalDisplaySize = 1;
    });
    TMainForm w(true);
    w.show();
    w.Startup({QString::fromStdString(ads)});
    ASSERT_TRUE(w.Transferring());
    EXPECT_EQ(slow.Texts(), std::vector<std::string>{
                                "Please check that all graphs and digital displays use defined channels."});
    // The load switches the two offending items off and still lets the transfer start; the
    // remaining graph is unaffected.
    EXPECT_FALSE(GConfiguration.DisplayWindows[0].Graphs[1].Active);
    EXPECT_FALSE(GConfiguration.DisplayWindows[0].DigitalDisplays[0].Active);
    // Waits for the first written data, so that the overload report meets a transfer that is
    // really under way.
    ASSERT_TRUE(WaitFor([] { return GTotalWritten.load() > 0; }, 2000));
    // Posted and not handled directly, so the box opens from within event processing, as it does
    // for a report from a thread.
    PostStatus(kStatusError, 6005, 0);
    // The box runs inside the event processing of this wait. The condition is therefore looked at
    // again after Show has returned, and the text is already recorded then.
    ASSERT_TRUE(WaitFor([&] { return slow.after >= 0; }, 2000));
    EXPECT_GT(slow.after, slow.before);
    EXPECT_EQ(slow.Texts().back(),
              "The data cannot be transferred continuously from the Tarvo system at that datarate! (0)");
    w.close();
}

// Parameter 1 carries the signal both ways: the program writes 1 at the start and 0 at the stop,
// and the device writes -1 to ask for a stop.
TEST_F(Window, TheStartStopSignalAndADeviceThatAsksToStop) {
    const std::string ads = Demo(true, [](TConfiguration& c) { c.StartStopSignal = true; });
    TMainForm w(true);
    w.show();
    w.Startup({QString::fromStdString(ads)});
    ASSERT_TRUE(w.Transferring());
    // Confirms that the option survives the load, unlike the calc/record thread option, which a
    // load clears.
    ASSERT_TRUE(GConfiguration.StartStopSignal);
    ASSERT_TRUE(WaitFor([&] { return w.Tarvo1.Get_Par(1) == 1; }, 1000)); // the transfer's start signal
    w.ActTransferStopExecute();
    // Read without waiting, so the stop signal has to be on the device by the time the stop call
    // returns.
    EXPECT_EQ(w.Tarvo1.Get_Par(1), 0);
    w.ActTransferStartExecute();
    ASSERT_TRUE(w.Transferring());
    ASSERT_TRUE(WaitFor([&] { return w.Tarvo1.Get_Par(1) == 1; }, 1000));
    w.Tarvo1.Set_Par(1, -1); // as the device process does
    // Nobody presses stop here: the running transfer must notice the -1 itself and end, and
    // transfer start must become available again.
    EXPECT_TRUE(WaitFor([&] { return !w.Transferring(); }, 3000));
    EXPECT_TRUE(w.ActTransferStart->isEnabled());
}

// The cursor window opens beside the main window, not over its edge.
TEST_F(Window, TheCursorWindowOpensBesideTheMainWindow) {
    // Window 1 is a copy of window 0 so that it has graphs to open with; no transfer is needed.
    const std::string ads = Demo(false, [](TConfiguration& c) {
        c.SetDisplayWindowCount(2);
        c.DisplayWindows[1] = c.DisplayWindows[0];
    });
    TMainForm w(true);
    w.show();
    w.Startup({QString::fromStdString(ads)});
    w.OpenDisplayWindow(1);
    QWidget* window = w.ExistingDisplayWindow(1);
    ASSERT_NE(window, nullptr);
    // A fixed place well inside the screen leaves room on the right for the cursor window.
    window->setGeometry(10, 10, 300, 200);
    w.OpenCursorExecute(1);
    ASSERT_TRUE(w.CursorForm->isVisible());
    // right() is the last column inside a QRect, so one more is the first free one: for a frame
    // from 10 with width 300, right() is 309 and the cursor window starts at 310. Frame rectangles
    // are compared because the borders would otherwise overlap.
    EXPECT_EQ(w.CursorForm->frameGeometry().left(), window->frameGeometry().right() + 1);
    w.CursorForm->close();
}

// Two windows in turn use the same simulated device, which is not reset in between. The first
// finds it unbooted and asks nothing; the second finds what the first has left running.
TEST_F(Window, StartUpAsksWhatTheDeviceAlreadyDoes) {
    const std::string ads = Demo(false);
    {
        TMainForm w(true);
        w.Startup({QString::fromStdString(ads)});
        EXPECT_TRUE(boxes.Texts().empty());
        // Changes the delay on the device alone. The file from Demo says 4000, so the 2000
        // expected later can be told apart as the device's value.
        ASSERT_TRUE(TarvoSetProcessDelay(0, 2000, 9, false));
        w.close();
    }
    // Booted and running: No and No keep both, and the running process's delay is taken.
    boxes.answers = {MessageAnswer::No, MessageAnswer::No};
    {
        TMainForm w(true);
        w.Startup({QString::fromStdString(ads)});
        // Stops the test on a different count, because the two texts are then read by index.
        ASSERT_EQ(boxes.Texts().size(), 2u);
        EXPECT_EQ(boxes.Texts()[0],
                  "Tarvo system with Device No. 150h already booted.\r\n\r\nReboot system?");
        EXPECT_EQ(boxes.Texts()[1], "Tarvo system Device No. 150h - process no. 9 already active.\r\n\r\n"
                                    "Load process no. 9?");
        EXPECT_EQ(GConfiguration.Process.ProcessDelay, 2000);
        w.close();
    }
}

// Process configuration... lists the devices there are and selects the
// configuration's, so that a device can be chosen at all.
TEST_F(Window, TheProcessConfigurationListsTheDevices) {
    const std::string ads = Demo(false);
    TMainForm w(true);
    w.Startup({QString::fromStdString(ads)});
    // Stays at -1 if the timer finds no such dialog, which then fails the check for at least one
    // item.
    int items = -1;
    int32_t selected = 0;
    // The menu action does not return while its modal dialog is open, so the look inside must be
    // arranged beforehand. The timer fires in the dialog's own event loop, reads the list and
    // closes the dialog, which lets the action return.
    QTimer::singleShot(0, [&] {
        if (auto* form = dynamic_cast<TConfigForm3*>(QApplication::activeModalWidget())) {
            items = form->CBDeviceNo->count();
            TDeviceNoList& list = form->CBDeviceNo->List();
            if (list.ItemIndex() >= 0)
                TDeviceNoList::ItemDeviceNo(list.Items()[size_t(list.ItemIndex())], selected);
            form->close();
        }
    });
    w.ActProcessConfig->trigger();
    EXPECT_GE(items, 1);
    EXPECT_EQ(selected, 336);
    w.close();
}

TEST_F(Window, ASecondInstanceAsksForItsFile) {
    // The file would start a transfer if it were opened; its path is dropped because a second
    // instance must not start anything by itself.
    Demo(true);
    TMainForm w(false);
    // A value the window would not pass, so a question that was never asked fails the comparison.
    QString preset = "none";
    w.AskOpenFile = [&](const QString& p) {
        preset = p;
        return QString();
    };
    w.Startup({});
    // The question proposes the program's own path with .ads, and the same name becomes the
    // current configuration name although no file was chosen.
    EXPECT_EQ(preset.toStdString(), ProgramPath() + ".ads");
    EXPECT_EQ(GConfigFileName, ProgramPath() + ".ads");
    EXPECT_FALSE(w.Transferring());
    EXPECT_TRUE(boxes.Texts().empty());
    TTarvo::QuietScope quiet;
    EXPECT_NE(w.Tarvo1.Test_Version(), 0); // nothing was booted
}

// Start and Exit leave the main window and a display window where they were,
// time after time: the layout keeps the rectangle it restores.
TEST_F(Window, WindowsComeBackWhereTheyWereLeft) {
    // The two rectangles differ in all four values, so a mix-up of the windows or of position and
    // size would show.
    const QRect main(137, 117, 600, 400), display(60, 50, 400, 300);
    const std::string ads = Demo(false, [&](TConfiguration& c) {
        c.SetDisplayWindowCount(2);
        DisplayWindow& d = c.DisplayWindows[1];
        d.Graphs = {DefaultGraph(0)};
        d.YAxes = {DefaultYAxis()};
        // Makes Startup open window 1 by itself, which is checked below before its geometry is
        // read.
        d.WindowShow = true;
        d.WindowX = display.x(), d.WindowY = display.y(), d.WindowW = display.width(),
        d.WindowH = display.height();
        DisplayWindow& d0 = c.DisplayWindows[0];
        d0.WindowX = main.x(), d0.WindowY = main.y(), d0.WindowW = main.width(), d0.WindowH = main.height();
    });
    // Reads a window's rectangle from the saved file into a configuration of its own, so the check
    // sees what was written and not what is still in memory.
    auto stored = [&](int n) {
        TConfiguration c;
        std::string file = ads;
        EXPECT_FALSE(c.LoadFromFile(file));
        const DisplayWindow& d = c.DisplayWindows.at(size_t(n));
        return QRect(d.WindowX, d.WindowY, d.WindowW, d.WindowH);
    };
    // Every run starts from the file the last one saved, so a small error adds up. A shift of 10
    // pixels on saving would already put the main window at 147 instead of 137 in the second run.
    for (int run = 1; run <= 3; ++run) {
        TMainForm w(true);
        w.setMinimumSize(0, 0); // the designed minimum is wider than the test screen
        w.show();
        w.Startup({QString::fromStdString(ads)});
        ASSERT_NE(w.ExistingDisplayWindow(1), nullptr);
        EXPECT_EQ(w.geometry(), main) << run;
        // Checked before closing as well as after saving, so a failure tells whether the restoring
        // or the storing moved the window.
        EXPECT_EQ(w.ExistingDisplayWindow(1)->geometry(), display) << run;
        w.close();
        EXPECT_EQ(stored(0), main) << run;
        EXPECT_EQ(stored(1), display) << run;
    }
}
