/*
 * Runs the timing window, the local variable bar, the parameter window and the parameter table
 * against a simulated device. The windows reach it through the client library, while Sim calls the
 * control functions of the same library to plant values, inject failures and count calls. The
 * fixture resets and boots device 336 before each test. Tests either call OnTimer directly, for an
 * exact number of polls, or let the event loop run so that a window's own timer has to do the
 * work.
 */
#include "timing_window.h"

#include "gui_texts.h"
#include "image_builder.h"
#include "local_bar.h"
#include "parameter_rows.h"
#include "parameter_window.h"

#include "ide_globals.h"
#include "tarvo32_client.h"
#include "tarvo32_sim.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// The simulated device through the library the windows call.
struct Sim {
    // The client and this object must name the same library file, because the values planted
    // through one are read through the other.
    Sim() {
        tarvo32::SetLibraryPath(TARVO32_LIBRARY);
        ok = lib.Open(TARVO32_LIBRARY);
        // The chain stops at the first symbol that cannot be found and leaves ok false. SetUp
        // checks ok before it uses the function pointers, which may then be null.
        ok = ok && Bind(reset, "TarvoSim_Reset") && Bind(setBooted, "TarvoSim_SetBooted") &&
             Bind(setTiming, "TarvoSim_SetTiming") && Bind(failCall, "TarvoSim_FailCall") &&
             Bind(callCount, "TarvoSim_CallCount") && Bind(writeLocal, "TarvoSim_WriteLocal") &&
             Bind(readLocal, "TarvoSim_ReadLocal") && Bind(setProcessor, "TarvoSim_SetProcessor") &&
             Bind(setValue, "TarvoSim_SetValue") && Bind(getValue, "TarvoSim_GetValue");
        if (ok) reset();
    }
    // F is deduced from the member, whose type comes from the declared function, so a changed
    // signature carries over to the calls made here.
    template <class F> bool Bind(F& f, const char* name) {
        f = reinterpret_cast<F>(lib.Symbol(name));
        return f != nullptr;
    }
    tarvo32::Library lib;
    bool ok = false;
    decltype(&TarvoSim_Reset) reset = nullptr;
    decltype(&TarvoSim_SetBooted) setBooted = nullptr;
    decltype(&TarvoSim_SetTiming) setTiming = nullptr;
    decltype(&TarvoSim_FailCall) failCall = nullptr;
    decltype(&TarvoSim_CallCount) callCount = nullptr;
    decltype(&TarvoSim_WriteLocal) writeLocal = nullptr;
    decltype(&TarvoSim_ReadLocal) readLocal = nullptr;
    decltype(&TarvoSim_SetProcessor) setProcessor = nullptr;
    decltype(&TarvoSim_SetValue) setValue = nullptr;
    decltype(&TarvoSim_GetValue) getValue = nullptr;
};

// Loads a small SHARC process into its slot of device 336.
std::string LoadProcess(int process, int dmLocal) {
    // Returns the path of the image, which the caller removes. The process id in the name keeps
    // parallel runs apart, and process 1 gets the extension ".T91".
    SharcImageSpec spec;
    spec.process = uint8_t(process);
    spec.dmLocal = dmLocal;
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("online_p" + std::to_string(::getpid()) + "_" + std::to_string(process) +
                               ".T9" + std::to_string(process % 10)))
                                 .string();
    // The unnamed stream is destroyed at the end of this statement, so the file is complete before
    // the load below opens it.
    std::ofstream(file, std::ios::binary) << BuildSharcImage(spec);
    EXPECT_EQ(tarvo32::Ord61_LoadProcess(file.c_str(), 336, 0), 1);
    return file;
}

class OnlineWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps referring to argc and argv, so they must live as long as it does. It
        // is created once, since a program may have only one, and stays for the suites that
        // follow.
        static int argc = 1;
        static char name[] = "ide_online_tests";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }
    void SetUp() override {
        ASSERT_TRUE(sim.ok);
        sim.reset();
        // The windows start their timers only with a device number other than 0, and the tests
        // compare English texts, so both globals are set afresh for each test.
        g_DeviceNumber = 336;
        g_LanguageEnglish = 1;
        sim.setBooted(336, 1);
    }
    Sim sim;
};

// Collects the texts of one process in TimingField order, so that a whole column can be compared
// at once.
QStringList Column(const CTimingInfo& w, int process) {
    QStringList texts;
    for (int f = 0; f < kTimingFieldCount; ++f)
        texts << w.Field(process, TimingField(f))->text();
    return texts;
}

TEST_F(OnlineWindowTest, TimingWindowShowsTheMeasuredProcessesAndBlanksOnAFailedRead) {
    // The order of the record differs from that of the window: 400 stands second here but fourth
    // in the column. The fractional value shows the rounding to one decimal, 123.46 becoming
    // "123.5" and 7.04 becoming "7".
    const TarvoSimTiming one{40, 400, 123.46f, 5, 30, 2, 420, 1};
    const TarvoSimTiming three{8, 9, 7.04f, 1, 2, 0, 11, 0};
    ASSERT_EQ(sim.setTiming(336, 1, &one), 1);
    ASSERT_EQ(sim.setTiming(336, 3, &three), 1);
    CTimingInfo w;
    w.CreateWithToolTips();
    EXPECT_TRUE(w.TimerRunning());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Timing Information"));
    EXPECT_EQ(w.Field(1, kMaxLength)->toolTip(), QStringLiteral("in 25 ns"));
    EXPECT_FALSE(w.findChild<QLineEdit*>(QStringLiteral("c1090"))->isVisible());

    // The window's own timer fills it within a tick.
    QTRY_COMPARE_WITH_TIMEOUT(w.Field(1, kMinLength)->text(), QStringLiteral("40"), 2000);
    EXPECT_EQ(Column(w, 1), (QStringList{"40", "5", "30", "400", "2", "420", "1", "123.5"}));
    EXPECT_EQ(Column(w, 3), (QStringList{"8", "1", "2", "9", "0", "11", "0", "7"}));
    // Processes without a timing record stay blank instead of showing zeros.
    for (int p : {2, 4, 10})
        EXPECT_EQ(Column(w, p), QStringList(kTimingFieldCount, QString())) << p;

    // The failure is used up by the first poll, which blanks the column; the second poll fills the
    // fields again without reopening the window.
    sim.failCall("TarvoOrd24_GetData", 1, 255, 0, 0);
    w.OnTimer();
    EXPECT_EQ(Column(w, 1), QStringList(kTimingFieldCount, QString()));
    w.OnTimer();
    EXPECT_EQ(w.Field(3, kMaxLength)->text(), QStringLiteral("9"));

    // Cleared by the device, the process shows nothing.
    sim.setTiming(336, 3, nullptr);
    w.OnTimer();
    EXPECT_EQ(w.Field(3, kMaxLength)->text(), QString());

    w.close();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(w.TimerRunning());
}

TEST_F(OnlineWindowTest, TimingWindowOpenedWithoutADeviceStaysEmptyUntilReopened) {
    const TarvoSimTiming one{40, 400, 1, 5, 30, 2, 420, 1};
    sim.setTiming(336, 1, &one);
    g_DeviceNumber = 0;
    CTimingInfo w;
    w.CreateWithToolTips();
    EXPECT_FALSE(w.TimerRunning());
    // The count is taken before a direct poll and a wait of 600 ms. It must not move, which shows
    // that neither route reads without a device.
    const auto calls = sim.callCount("TarvoOrd24_GetData");
    w.OnTimer();
    QTest::qWait(600);
    EXPECT_EQ(sim.callCount("TarvoOrd24_GetData"), calls);
    EXPECT_EQ(w.Field(1, kMinLength)->text(), QString());

    // A device number that appears while the window is open changes nothing, because the timer is
    // started on opening. Closing and opening again picks it up.
    g_DeviceNumber = 336;
    QTest::qWait(600);
    EXPECT_EQ(w.Field(1, kMinLength)->text(), QString());
    w.Close();
    w.CreateWithToolTips();
    QTRY_COMPARE_WITH_TIMEOUT(w.Field(1, kMinLength)->text(), QStringLiteral("40"), 2000);
}

TEST_F(OnlineWindowTest, BootResetsTheTimingRecord) {
    const TarvoSimTiming one{40, 400, 1, 5, 30, 2, 420, 1};
    sim.setTiming(336, 1, &one);
    // Booting a second time after the timing was set must discard it, so the poll below finds no
    // valid record for process 1.
    sim.setBooted(336, 1);
    CTimingInfo w;
    w.CreateWithToolTips();
    w.OnTimer();
    EXPECT_FALSE(w.Record().Process(1).valid);
    // Process 11 is refused by the simulator, which answers 0 instead of 1.
    EXPECT_EQ(sim.setTiming(336, 11, &one), 0);
}

TEST_F(OnlineWindowTest, LocalBarShowsTheTypedLocalOfTheRunningProcess) {
    // The image is built here rather than by LoadProcess. It gives process 2 two local words, one
    // for the integer and one for the float.
    SharcImageSpec spec;
    spec.process = 2;
    spec.dmLocal = 2;
    const std::string file =
        (std::filesystem::temp_directory_path() / ("online_locals" + std::to_string(::getpid()) + ".T92"))
            .string();
    { std::ofstream(file, std::ios::binary) << BuildSharcImage(spec); }
    ASSERT_EQ(tarvo32::Ord61_LoadProcess(file.c_str(), 336, 0), 1);
    const float b = 1.5f;
    int32_t words[2] = {-3, 0};
    // Copies the bit pattern of 1.5 into the word; an assignment would convert it to the integer
    // 1.
    std::memcpy(&words[1], &b, 4);
    ASSERT_EQ(sim.writeLocal(336, 2, 0, 2, words), 1);
    // Two words from offset 1 would end at word 3, beyond the two that exist, so the write is
    // refused.
    EXPECT_EQ(sim.writeLocal(336, 2, 1, 2, words), 0);
    int32_t back[2] = {};
    ASSERT_EQ(sim.readLocal(336, 2, 0, 2, back), 1);
    EXPECT_EQ(back[0], -3);

    const std::map<std::string, std::string> symbols{{"@ILN@LDA", "0"}, {"@KLN@LDB", "1"}};
    LocalVariableSource view{2, 21062, &symbols, 2};
    CDebugLovalVars bar;
    bar.show();
    bar.SetView(&view);
    auto* name = bar.findChild<QLineEdit*>(QStringLiteral("c1167"));
    auto* type = bar.findChild<QLabel*>(QStringLiteral("c1168"));
    auto* value = bar.findChild<QLabel*>(QStringLiteral("c1169"));
    ASSERT_TRUE(name && type && value);
    // Typing settles the type at once from the symbols, while the value has to wait for a poll.
    QTest::keyClicks(name, "a");
    EXPECT_EQ(type->text(), QStringLiteral("Integer"));
    QTRY_COMPARE_WITH_TIMEOUT(value->text(), QStringLiteral("-3"), 2000);
    name->setText(QStringLiteral("b"));
    bar.OnTimer();
    EXPECT_EQ(value->text(), QStringLiteral("1.5"));
    // An unknown name changes the type, but the last value stays on display.
    name->setText(QStringLiteral("nothing"));
    bar.OnTimer();
    EXPECT_EQ(type->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(value->text(), QStringLiteral("1.5"));

    // Other processors: the bar never reads the device.
    const auto calls = sim.callCount(nullptr);
    for (int code : {21065, 800, 0x6000}) {
        view.processorCode = code;
        bar.OnTimer();
    }
    bar.ReleaseView(&view);
    EXPECT_EQ(bar.View(), nullptr);
    EXPECT_EQ(sim.callCount(nullptr), calls);
    std::filesystem::remove(file);
}

TEST_F(OnlineWindowTest, ParameterWindowFollowsTheDeviceAndSendsWhatWasEdited) {
    QStringList boxes;
    // The hook replaces the message box and records its text. It refers to a local variable, so it
    // is taken out again before the test ends.
    SetMessageHook([&](const QString& text, MessageKind, bool) {
        boxes << text;
        return true;
    });
    const std::string file = LoadProcess(1, 2);
    // Value 1000 + k is Par k, so this sets Par 3. Value 911 turns up as the delay of process 1.
    sim.setValue(336, 1003, 9);
    sim.setValue(336, 911, 4000);
    CParameter w;
    int32_t viewDelay = 1234;
    // Set by hand, because ShowForProcess leaves this flag alone; OnCancel is what clears it.
    g_ParameterWindowOpen = 1;
    w.ShowForProcess(1, &viewDelay, 21062, 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Parameter Pr.:1"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("c1046"))->text(), QStringLiteral("in 25 ns"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("StatusLabel"))->text(), QStringLiteral("Sta:"));
    EXPECT_TRUE(w.TimerRunning());
    QTRY_COMPARE_WITH_TIMEOUT(w.ParField(3)->text(), QStringLiteral("9"), 1000);
    // The window's own timer may have polled during the wait above. Starting from 0 makes the
    // count exact: four polls leave the PM field at "0" and the fifth fills it.
    w.Logic().tick = 0;
    for (int tick = 1; tick <= 4; ++tick)
        w.OnTimer();
    EXPECT_EQ(w.Field(1043)->text(), QStringLiteral("0"));
    w.OnTimer();
    EXPECT_NE(w.Field(1043)->text(), QStringLiteral("0"));
    EXPECT_EQ(w.Field(1035)->text(), QStringLiteral("4000"));

    // A field with the focus keeps its text and stays yellow until a Send.
    w.activateWindow();
    // The mark comes from a real focus event, which Qt delivers only to an active window, hence
    // the activation before and the event processing after.
    w.ParField(2)->setFocus();
    QApplication::processEvents();
    w.ParField(2)->setText(QStringLiteral("ffh"));
    w.Logic().hex[1] = 1;
    // The device now holds 5 for Par 2, so a poll that ignored the mark would replace "ffh".
    sim.setValue(336, 1002, 5);
    w.OnTimer();
    EXPECT_EQ(w.ParField(2)->text(), QStringLiteral("ffh"));
    EXPECT_EQ(w.ParField(2)->palette().color(QPalette::Base), QColor(255, 255, 0));
    // With Par 2 as the only marked field, Send must make one integer write and no float write.
    const auto sets = sim.callCount("TarvoOrd402_SetValue");
    const auto floats = sim.callCount("TarvoOrd403_SetFloatValue");
    w.OnSend();
    int32_t value = 0;
    sim.getValue(336, 1002, &value);
    EXPECT_EQ(value, 255);
    EXPECT_EQ(sim.callCount("TarvoOrd402_SetValue"), sets + 1);
    EXPECT_EQ(sim.callCount("TarvoOrd403_SetFloatValue"), floats);
    // "ffh" was taken as 255. Send has dropped the mark, so the field turns white and shows the
    // device's value in hexadecimal with eight digits.
    w.OnTimer();
    EXPECT_EQ(w.ParField(2)->text(), QStringLiteral("000000FFH"));
    EXPECT_EQ(w.ParField(2)->palette().color(QPalette::Base), QColor(255, 255, 255));

    // A marked delay keeps following the device, so Send writes back the delay shown.
    w.Logic().edited[kDelayMark] = 1;
    sim.setValue(336, 911, 5000);
    w.OnTimer();
    EXPECT_EQ(w.Field(1035)->text(), QStringLiteral("5000"));

    // A running build freezes the values.
    w.Logic().m_PollingEnabled = 0;
    sim.setValue(336, 1003, 10);
    w.OnTimer();
    EXPECT_EQ(w.ParField(3)->text(), QStringLiteral("9"));
    w.Logic().m_PollingEnabled = 1;

    // SHARC: closing leaves the view's delay alone.
    w.OnCancel();
    // The device reports a delay of 5000 by now, yet the view keeps its 1234.
    EXPECT_EQ(viewDelay, 1234);
    EXPECT_EQ(g_ParameterWindowOpen, 0);

    // A device that stops answering closes the window with a message.
    w.ShowForProcess(1, &viewDelay, 21062, 0);
    sim.failCall("TarvoOrd404_GetValue", 1, 255, 0, 0);
    w.OnTimer();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("The Tarvo-system does not respond,")});
    EXPECT_FALSE(w.IsCreated());
    EXPECT_FALSE(w.isVisible());
    SetMessageHook({});
    std::filesystem::remove(file);
}

// A field that does not parse warns while the window keeps polling: the
// values taken from the other fields are still the ones sent.
// Each PAR and FPAR field has a cell of its own, its number on its left
// (the memory rows share cells: one of them shows for each processor).
TEST_F(OnlineWindowTest, ParameterWindowGivesEachFieldItsCellAndNumber) {
    CParameter w;
    auto* grid = w.findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    // Counts how many items cover each cell, spans included: the status field, for example, adds
    // one to columns 1 to 5 of its row.
    std::map<std::pair<int, int>, int> held;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        for (int r = row; r < row + rows; ++r)
            for (int c = column; c < column + columns; ++c)
                ++held[{r, c}];
    }
    for (int k = 1; k <= kParCount; ++k) {
        // There are only kFParCount FPar fields, so for larger k the second entry is null and is
        // skipped.
        for (QLineEdit* field : {w.ParField(k), k <= kFParCount ? w.FParField(k) : nullptr}) {
            if (!field) continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(field), &row, &column, &rows, &columns);
            // Must hold before the cell on the left is looked up, since column - 1 would otherwise
            // be negative.
            ASSERT_GT(column, 0) << k;
            EXPECT_EQ((held[{row, column}]), 1) << k;
            EXPECT_EQ((held[{row, column - 1}]), 1) << k;
            // The cast gives null if something other than a label sits there, for instance the
            // edit of a neighbouring column.
            auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, column - 1)->widget());
            ASSERT_NE(label, nullptr) << k;
            EXPECT_EQ(label->text(), QStringLiteral("%1:").arg(k));
        }
    }
}

TEST_F(OnlineWindowTest, ParameterWindowSendsTheGoodFieldsPastAWarningAboutABadOne) {
    struct Case {
        bool goodIsFloat;
        int good;
        const char* text;
        bool badIsFloat;
        int bad;
    };
    // Covers the four pairings of a good and a bad field. In the first, Par 3 is already taken
    // when Par 4 warns, so a poll during the warning could overwrite the 42. In the third, Par 1
    // warns before FPar 1 is parsed. Both floats are exact in binary, which allows a comparison
    // for equality.
    const Case cases[] = {{false, 3, "42", false, 4},
                          {false, 14, "-7", true, 2},
                          {true, 1, "2.5", false, 1},
                          {true, 2, "-0.25", true, 7}};
    const std::string file = LoadProcess(1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.goodIsFloat ? "FPar " : "Par ") << c.good);
        // The reset gives each case fresh device values, so an earlier case cannot make a later
        // one pass. Boot and load have to be repeated after it.
        sim.reset();
        sim.setBooted(336, 1);
        ASSERT_EQ(tarvo32::Ord61_LoadProcess(file.c_str(), 336, 0), 1);
        CParameter w;
        int32_t viewDelay = 1000;
        w.ShowForProcess(1, &viewDelay, 21062, 0);
        w.OnTimer();
        auto field = [&](bool isFloat, int k) { return isFloat ? w.FParField(k) : w.ParField(k); };
        auto mark = [&](bool isFloat, int k) { return isFloat ? kFParMark + k : k; };
        for (const auto& [isFloat, k, text] :
             {std::tuple{c.goodIsFloat, c.good, c.text}, std::tuple{c.badIsFloat, c.bad, "abc"}}) {
            // The mark is set directly, without moving the focus, and stops polls from replacing
            // the text that follows.
            w.Logic().edited[size_t(mark(isFloat, k))] = 1;
            field(isFloat, k)->setText(QString::fromLatin1(text));
        }
        int warnings = 0;
        SetMessageHook([&](const QString& text, MessageKind, bool) {
            EXPECT_EQ(text, QStringLiteral("Please enter a number."));
            ++warnings;
            w.OnTimer(); // the window's timer runs while the box is up
            return true;
        });
        w.OnSend();
        SetMessageHook({});
        // One bad field gives one warning, even though a poll is attempted while it is up.
        EXPECT_EQ(warnings, 1);
        if (c.goodIsFloat) {
            std::array<float, kFParCount> fpar{};
            // This call reports success with 0, whereas loading a process reports it with 1.
            ASSERT_EQ(tarvo32::Ord411_GetFParBlock(1, kFParCount, fpar.data(), 336), 0);
            EXPECT_EQ(fpar[size_t(c.good - 1)], std::stof(c.text));
        } else {
            int32_t value = 0;
            sim.getValue(336, 1000 + c.good, &value);
            EXPECT_EQ(value, std::stoi(c.text));
        }
        w.OnCancel();
    }
    std::filesystem::remove(file);
}

TEST_F(OnlineWindowTest, ParameterWindowOfATransputerHasNoFloatsAndWritesTheDelayBack) {
    // The processor type is chosen before the boot, and the fixture's earlier boot is repeated for
    // it.
    sim.setProcessor(336, 200);
    sim.setBooted(336, 1);
    CParameter w;
    int32_t viewDelay = 100;
    int barUpdates = 0;
    w.ShowForProcess(1, &viewDelay, 200, 1, [&] { ++barUpdates; });
    // The expected text spells the micro sign as its two UTF-8 bytes. The unit follows from
    // processor code 200 together with low priority 1.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("c1046"))->text(), QString::fromUtf8("in 64 \xC2\xB5s"));
    EXPECT_FALSE(w.FParField(1)->isEnabled());
    EXPECT_FALSE(w.Field(1043)->isVisible());
    EXPECT_TRUE(w.Field(1042)->isVisible());
    // Its label has a row of its own, below "Busy :".
    QRect busy, freeMemory;
    // These labels have no object names, so they are found by their text.
    for (const QLabel* l : w.findChildren<QLabel*>()) {
        if (l->text() == QStringLiteral("Busy :")) busy = l->geometry();
        if (l->text() == QStringLiteral("Free Memory :")) freeMemory = l->geometry();
    }
    EXPECT_GT(freeMemory.top(), busy.bottom());
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("StatusLabel"))->text(), QStringLiteral("Status:"));
    // With the FPar fields disabled, a poll must not ask the device for the float block either.
    const auto reads = sim.callCount("TarvoOrd411_GetFParBlock");
    w.OnTimer();
    EXPECT_EQ(sim.callCount("TarvoOrd411_GetFParBlock"), reads);
    // The held delay is changed directly, with no Send in between, so the 77 can reach the view
    // only through OnCancel.
    w.Logic().delay = 77;
    w.OnCancel();
    EXPECT_EQ(viewDelay, 77);
    EXPECT_EQ(barUpdates, 1); // the process bar shows the delay written back
}

TEST_F(OnlineWindowTest, ParameterPaneColoursUsedRowsAndReportsRuntimeErrors) {
    const std::string file = LoadProcess(1, 2);
    CParameterRows rows;
    rows.show();
    std::vector<std::pair<std::string, int>> reports;
    rows.report = [&](const std::string& message, int process) { reports.emplace_back(message, process); };
    const std::string source =
        (std::filesystem::temp_directory_path() / ("online_rows" + std::to_string(::getpid()) + ".bas"))
            .string();
    // The stream closes with this statement, so the scan below sees the whole file. PAR_81 lies
    // past the last of the 80 rows and must do no harm.
    std::ofstream(source) << "X = PAR_3 + FPAR_12\nY = PAR_80 + PAR_81\n";
    rows.ColourUsedRows(source, 0);
    // Rows count from 0, with Par in column 0 and FPar in column 1: PAR_3 is cell (2, 0) and
    // FPAR_12 is cell (11, 1).
    EXPECT_NE(rows.item(2, 0)->background(), QBrush());
    EXPECT_NE(rows.item(11, 1)->background(), QBrush());
    EXPECT_NE(rows.item(79, 0)->background(), QBrush());
    EXPECT_EQ(rows.item(3, 0)->background(), QBrush());
    // PAR_3 must not colour the FPar cell in the same row.
    EXPECT_EQ(rows.item(2, 1)->background(), QBrush());

    // 1080 is Par 80, the last row. Setting 951 to 1 plants a runtime error for process 1, which
    // one poll must report once and for no other process.
    sim.setValue(336, 1080, 17);
    sim.setValue(336, 951, 1);
    rows.OnTimer();
    EXPECT_EQ(rows.item(79, 0)->text(), QStringLiteral("17"));
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, int>>{{"Division by zero", 1}}));
    std::filesystem::remove(source);
    std::filesystem::remove(file);
}

} // namespace
