/*
 * Drives the real Qt dialogs the way a user would and checks what they show, store and send to the
 * device. Controls are found by number through their object name, "c" followed by the number. A
 * hook takes the place of message boxes: it records each text in g_boxes and returns g_answer.
 * Device calls go to a simulated library whose state a test sets and whose calls it counts through
 * Sim. A typical test loads a record, shows the dialog, changes controls, calls accept() and then
 * reads the result and the dialog's members.
 */
#include "dialogs.h"

#include "gui_texts.h"
#include "ide_globals.h"
#include "tarvo32_client.h"
#include "tarvo32_sim.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The message texts in the order they were raised. Tests that expect an exact list clear it first,
// since it otherwise grows through the whole test.
QStringList g_boxes;
// What the hook answers to a question: true confirms, false declines.
bool g_answer = true;

// Gives each test the same starting globals and a message hook, so a test may change them without
// affecting the next one.
class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // must be static and not locals of this function.
        static int argc = 1;
        static char name[] = "ide_dialogs_tests";
        static char* argv[] = {name, nullptr};
        // A process can have only one QApplication, so an existing one is used as it is.
        if (!qApp) s_app = new QApplication(argc, argv);
    }
    void SetUp() override {
        g_boxes.clear();
        g_answer = true;
        // Tests switch these globals and some leave them changed; setting them here makes each
        // test independent of the one before.
        g_LanguageEnglish = 1;
        g_InterfaceT9Enabled = 0;
        g_DeviceNumber = 336;
        // A real message box would wait for a click and stop the run, so the hook answers at once.
        SetMessageHook([](const QString& text, MessageKind, bool) {
            g_boxes << text;
            return g_answer;
        });
    }
    void TearDown() override { SetMessageHook({}); }

    // Searches the whole tree below the dialog for a child of type W with the number's name. A
    // missing control is recorded as a failure, but the null pointer is still returned, so a
    // caller that uses the result at once would crash. Pass mustExist as false to test that a
    // control is absent.
    template <class W = QWidget> static W* Control(QWidget* dialog, int id, bool mustExist = true) {
        W* w = dialog->findChild<W*>(QStringLiteral("c%1").arg(id));
        if (mustExist) {
            EXPECT_NE(w, nullptr) << "control " << id;
        }
        return w;
    }
    // Works for radio buttons only, because the search also filters by type; check boxes are read
    // through Control<QCheckBox>.
    static bool Checked(QWidget* dialog, int id) { return Control<QRadioButton>(dialog, id)->isChecked(); }
    static bool Enabled(QWidget* dialog, int id) { return Control(dialog, id)->isEnabled(); }
    static QStringList Items(QComboBox* c) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        return items;
    }
    static QApplication* s_app;
};
QApplication* DialogTest::s_app = nullptr;

// The simulated device through the library the dialogs call.
struct Sim {
    Sim() {
        // The same path goes to the client the dialogs use and to this object's own handle, so the
        // state set here is the one the dialogs meet.
        tarvo32::SetLibraryPath(TARVO32_LIBRARY);
        ok = lib.Open(TARVO32_LIBRARY);
        // decltype only takes the type of the declared function and does not call or link it; the
        // address comes from the loaded library.
        reset = reinterpret_cast<decltype(&TarvoSim_Reset)>(lib.Symbol("TarvoSim_Reset"));
        addDevice = reinterpret_cast<decltype(&TarvoSim_AddDevice)>(lib.Symbol("TarvoSim_AddDevice"));
        setBooted = reinterpret_cast<decltype(&TarvoSim_SetBooted)>(lib.Symbol("TarvoSim_SetBooted"));
        setAnswering =
            reinterpret_cast<decltype(&TarvoSim_SetAnswering)>(lib.Symbol("TarvoSim_SetAnswering"));
        callCount = reinterpret_cast<decltype(&TarvoSim_CallCount)>(lib.Symbol("TarvoSim_CallCount"));
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so the outcome is
        // kept in ok and each test asserts it before using the pointers. The simulator is reset
        // only once every symbol was found.
        ok = ok && reset && addDevice && setBooted && setAnswering && callCount;
        if (ok) reset();
    }
    // The function pointers below point into this library and are valid only while it stays
    // loaded.
    tarvo32::Library lib;
    bool ok = false;
    decltype(&TarvoSim_Reset) reset = nullptr;
    decltype(&TarvoSim_AddDevice) addDevice = nullptr;
    decltype(&TarvoSim_SetBooted) setBooted = nullptr;
    decltype(&TarvoSim_SetAnswering) setAnswering = nullptr;
    decltype(&TarvoSim_CallCount) callCount = nullptr;
};

} // namespace

TEST_F(DialogTest, ProgressWindowHoldsItsOwnerAndShowsPercent) {
    QWidget frame;
    frame.show();
    {
        CProgressDlgWindow progress;
        progress.Create(&frame);
        // Create() disables the owner so that nothing can be started in it during a build; the end
        // of the block destroys the window and must enable it again.
        EXPECT_FALSE(frame.isEnabled());
        EXPECT_EQ(progress.windowTitle(), QStringLiteral("Compile"));
        progress.SelectCaption(1);
        EXPECT_EQ(progress.windowTitle(), QStringLiteral("Make Bin File"));
        const std::pair<int, const char*> steps[] = {{0, "0%"}, {35, "35%"}, {100, "100%"}, {150, "50%"}};
        int previous = 0;
        for (const auto& [pos, text] : steps) {
            // SetPos returns the position that was set before, which is 0 for a fresh window.
            EXPECT_EQ(progress.SetPos(pos), previous);
            previous = pos;
            EXPECT_EQ(progress.PercentLabel()->text(), QString::fromLatin1(text));
        }
        // Escape only sets the flag: the build goes on and the window stays.
        progress.reject();
        EXPECT_EQ(progress.m_bCancel, 1);
        EXPECT_TRUE(progress.isVisible());
        EXPECT_FALSE(progress.findChild<QPushButton*>()->isVisible());
    }
    EXPECT_TRUE(frame.isEnabled());
    // An owner disabled before stays disabled after.
    frame.setEnabled(false);
    {
        CProgressDlgWindow progress;
        progress.Create(&frame);
    }
    EXPECT_FALSE(frame.isEnabled());
}

TEST_F(DialogTest, ProgressFromAnotherThreadGoesThroughThePoster) {
    std::mutex mutex;
    std::vector<std::function<void()>> inbox;
    // The second argument takes the work that must run on the window's thread. Here it only queues
    // it, so the test decides when it runs.
    CProgressDlgWindow progress(0, [&](std::function<void()> w) {
        std::lock_guard lock(mutex);
        inbox.push_back(std::move(w));
    });
    progress.Create(nullptr);
    // Qt widgets may be touched only from the thread of the application, so SetPos called here
    // must hand its work to the poster.
    std::thread build([&] {
        for (int pos : {15, 83, 90})
            progress.SetPos(pos);
    });
    // After the join no other thread uses the inbox, so the loop below can read it without the
    // lock.
    build.join();
    // " 0 %" with its blanks is the text the window starts with; a SetPos(0) would have written
    // "0%".
    EXPECT_EQ(progress.PercentLabel()->text(), QStringLiteral(" 0 %")); // nothing touched from there
    for (auto& w : inbox)
        w();
    // The queued steps run in the order they were posted, so the last one, 90, remains.
    EXPECT_EQ(progress.PercentLabel()->text(), QStringLiteral("90%"));
    EXPECT_EQ(progress.Bar()->value(), 90);
}

TEST_F(DialogTest, CompilerOptionsListsTheDevicesAndFollowsSystemAndProcessor) {
    Sim sim;
    ASSERT_TRUE(sim.ok);
    sim.addDevice(0x2, 0, 21062, 0);
    CompilerOptionsRecord r;
    r.processor = "T8";
    r.deviceNumber = 0;
    // 123 is no size of the memory table, so the dialog must fall back to the first entry, "64
    // KB".
    r.memory = 123;
    r.systemModel = 4000;
    r.rememberDevice = 1;
    CCompilerOptions d;
    d.LoadSettings(r);
    d.show();
    auto* devices = Control<QComboBox>(&d, 1045);
    // The devices stand in ascending order of their numbers, with "NONE" after them.
    EXPECT_EQ(Items(devices), (QStringList{"2 Hex", "150 Hex", "NONE"}));
    EXPECT_EQ(devices->currentText(), QStringLiteral("NONE"));
    EXPECT_EQ(d.m_deviceText, "NONE");
    // T8 on the Dorka: memory chosen by the user, standard processes "Yes" and locked.
    auto* memory = Control<QComboBox>(&d, 1043);
    EXPECT_TRUE(memory->isEnabled());
    EXPECT_EQ(memory->currentText(), QStringLiteral("64 KB"));
    // 1059 is the "Yes" and 1186 the "No" of the standard processes. Both are disabled, so the
    // user sees the setting but cannot change it.
    EXPECT_TRUE(Checked(&d, 1059));
    EXPECT_FALSE(Enabled(&d, 1059) || Enabled(&d, 1186));
    EXPECT_EQ(Items(Control<QComboBox>(&d, 1086)), (QStringList{"T9", "T8", "T5", "T4", "T2"}));
    // The system list is sorted.
    EXPECT_EQ(Items(Control<QComboBox>(&d, 1185)),
              (QStringList{"Tarvo-Dorka", "Tarvo-Nilo16", "Tarvo-Sorel", "Tarvo-Vedra"}));
    // The stored 123 is not in the table: OK still works and takes the index.
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(g_boxes.isEmpty()) << g_boxes.join('|').toStdString();
    EXPECT_EQ(d.m_memoryChoice, 0);
    EXPECT_EQ(d.m_processorName, "T8");
    // Choices are button indexes, not flags: the stored rememberDevice of 1 comes back as choice
    // 0.
    EXPECT_EQ(d.m_rememberChoice, 0);

    // Sorel with a T11 offers the T9 only and stores it.
    r.processor = "T11";
    r.systemModel = 2000;
    r.deviceNumber = 336;
    CCompilerOptions sorel;
    sorel.LoadSettings(r);
    sorel.show();
    EXPECT_EQ(Items(Control<QComboBox>(&sorel, 1086)), QStringList{"T9"});
    EXPECT_EQ(Control<QComboBox>(&sorel, 1045)->currentText(), QStringLiteral("150 Hex"));
    sorel.accept();
    EXPECT_EQ(sorel.m_processorName, "T9");
    EXPECT_EQ(sorel.m_deviceText, "150 Hex");

    // An optimised source: the controls are loaded again from the record when
    // shown, and Debug Mode is "No" and locked.
    r.processor = "T8";
    r.systemModel = 4000;
    r.bootMode = 1;
    r.debugMode = 1;
    r.optimisation = 1;
    CCompilerOptions optimised;
    optimised.LoadSettings(r);
    optimised.show();
    // The same T8 on the Dorka had "Yes" checked above; with optimisation set, the bootMode of 1
    // in the record decides and "No" is checked.
    EXPECT_TRUE(Checked(&optimised, 1186));
    EXPECT_TRUE(Checked(&optimised, 1066));
    EXPECT_FALSE(Enabled(&optimised, 1065) || Enabled(&optimised, 1066));
    // These fields are put back because the cases below reuse the record.
    r.optimisation = r.bootMode = r.debugMode = 0;

    // Only the transputers have a memory choice: the T11 of an optimised
    // source shows none, and the Dorka's T2 brings the stored one back.
    r.processor = "T11";
    r.systemModel = 1000;
    r.memory = 400000;
    r.optimisation = 1;
    CCompilerOptions tiger;
    tiger.LoadSettings(r);
    tiger.show();
    auto* tigerMemory = Control<QComboBox>(&tiger, 1043);
    EXPECT_FALSE(tigerMemory->isEnabled());
    // Index -1 means that nothing is selected, so the disabled box appears empty instead of
    // showing a size that does not apply.
    EXPECT_EQ(tigerMemory->currentIndex(), -1) << tigerMemory->currentText().toStdString();
    auto* systems = Control<QComboBox>(&tiger, 1185);
    systems->setCurrentIndex(systems->findText(QStringLiteral("Tarvo-Dorka")));
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the user,
    // so the test emits it to make the dialog react.
    emit systems->activated(systems->currentIndex());
    auto* processors = Control<QComboBox>(&tiger, 1086);
    processors->setCurrentIndex(processors->findText(QStringLiteral("T2")));
    emit processors->activated(processors->currentIndex());
    EXPECT_TRUE(tigerMemory->isEnabled());
    EXPECT_EQ(tigerMemory->currentText(), QStringLiteral("4 MB"));
    r.optimisation = 0;
    r.memory = 123;

    // T9 on the Vedra: no memory, "No" locked; the interface T9 only while enabled.
    for (int interfaceT9 : {0, 1}) {
        // Set before the dialog is built and loaded, so that its processor list already follows
        // the flag.
        g_InterfaceT9Enabled = interfaceT9;
        r.processor = "T9";
        r.systemModel = 1000;
        CCompilerOptions vedra;
        vedra.LoadSettings(r);
        vedra.show();
        EXPECT_FALSE(Control(&vedra, 1043)->isEnabled());
        EXPECT_EQ(Control<QComboBox>(&vedra, 1043)->currentIndex(), -1);
        EXPECT_TRUE(Checked(&vedra, 1186));
        EXPECT_FALSE(Enabled(&vedra, 1186) || Enabled(&vedra, 1059));
        EXPECT_EQ(Items(Control<QComboBox>(&vedra, 1086)).contains(QStringLiteral("Interface T9")),
                  interfaceT9 == 1);
    }
}

TEST_F(DialogTest, ProcessOptionsRaiseThePriorityAndRefuseBadNumbers) {
    ProcessSettings s;
    s.eventSource = 1;
    s.priority = 1;
    s.level = 3;
    s.optLevel = 0;
    bool raised = false;
    ProcessOptionValues v = LoadProcessOptions(s, 21062, 0, raised);
    CProzessoption d(106);
    for (int english : {1, 0}) {
        g_LanguageEnglish = english;
        g_boxes.clear();
        // Loading reports the raised priority once per call, in the language set at that moment.
        d.LoadSettings(v, raised);
        ASSERT_EQ(g_boxes.size(), 1);
        EXPECT_EQ(g_boxes[0], QString::fromStdString(PriorityRaisedText(english)));
    }
    EXPECT_TRUE(g_boxes[0].startsWith(QStringLiteral("Priorität wurde auf Hoch gesetzt.")));
    d.show();
    EXPECT_TRUE(Checked(&d, 1026));
    EXPECT_FALSE(Enabled(&d, 1027));
    // The level is disabled along with "Low" but still shows the stored 3.
    EXPECT_FALSE(Enabled(&d, 1161));
    EXPECT_EQ(Control<QComboBox>(&d, 1161)->currentText(), QStringLiteral("3"));
    EXPECT_TRUE(Checked(&d, 1068));
    EXPECT_EQ(Control<QComboBox>(&d, 1050)->currentText(), QStringLiteral("0"));
    // This dialog has no control 1057; false keeps the search itself from reporting a failure.
    EXPECT_EQ(Control(&d, 1057, false), nullptr);

    g_boxes.clear();
    Control<QLineEdit>(&d, 1005)->setText(QStringLiteral("abc"));
    d.accept();
    // A refused number leaves the dialog open with its result unset, so the field can be corrected
    // and accept() called again. The language is still 0 from the loop above, yet this message is
    // in English.
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(g_boxes, QStringList{QStringLiteral("Please enter an integer.")});
    Control<QLineEdit>(&d, 1005)->setText(QStringLiteral("2500"));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.m_values.delay, 2500);
    EXPECT_EQ(d.m_values.priorityChoice, 0);

    // A level the list has not: nothing selected, empty text.
    s = ProcessSettings{};
    s.level = 12;
    s.processNumber = 13;
    CProzessoption fifteen(143);
    fifteen.LoadSettings(LoadProcessOptions(s, 21062, 0, raised), false);
    fifteen.show();
    // Level 12 is stored but not offered. It must not select a neighbouring entry, and OK then
    // returns an empty text.
    EXPECT_EQ(Control<QComboBox>(&fifteen, 1161)->currentIndex(), -1);
    EXPECT_TRUE(Checked(&fifteen, 1060)); // process 13
    fifteen.accept();
    EXPECT_EQ(fifteen.m_values.levelText, "");

    // T2: only processes 1 to 4.
    CProcessOptionsT8 t8;
    t8.LoadSettings(LoadProcessOptions(ProcessSettings{}, 200, 0, raised));
    t8.show();
    EXPECT_TRUE(Enabled(&t8, 1025));
    for (int id : {1051, 1052, 1053, 1054, 1055, 1056})
        EXPECT_FALSE(Enabled(&t8, id)) << id;
}

// An external event needs the high priority, and a low priority takes a level and no external event:
// each click greys or frees its partner at once, without waiting for the next load.
TEST_F(DialogTest, ProcessOptionClicksGreyTheChoicesThatCannotGoWithThem) {
    bool raised = false;
    CProzessoption d(106);
    d.LoadSettings(LoadProcessOptions(ProcessSettings{}, 21062, 0, raised), false);
    d.show();
    struct Step {
        int click;
        bool lowEnabled, externalEnabled, levelEnabled;
    };
    // 1028 Timer, 1029 External, 1032 None; 1026 High, 1027 Low; 1161 the level.
    const Step steps[] = {{1029, false, true, false}, {1028, true, true, false}, {1029, false, true, false},
                          {1032, false, true, false}, {1028, true, true, false}, {1027, true, false, true},
                          {1026, true, true, false}};
    for (const Step& step : steps) {
        // click() does nothing on a disabled button, so a row may only click a control that the
        // rows before it have left enabled.
        Control<QRadioButton>(&d, step.click)->click();
        EXPECT_EQ(Enabled(&d, 1027), step.lowEnabled) << step.click;
        EXPECT_EQ(Enabled(&d, 1029), step.externalEnabled) << step.click;
        EXPECT_EQ(Enabled(&d, 1161), step.levelEnabled) << step.click;
    }
}

TEST_F(DialogTest, SettingsSheetChecksTheTabSizeAndTracksColourChanges) {
    EditorSettingsRecord r;
    r.tabSize = 4;
    // Each entry gets its own colour, 0x10 to 0xA0, and a pattern of bold and italic, so that
    // mixed-up or lost entries show in the comparison below.
    for (int i = 0; i < 10; ++i) {
        r.colors[i] = 0x10 * (i + 1);
        r.bold[i] = i % 2;
        r.italic[i] = i >= 5;
    }
    COptionsOrvel d;
    d.LoadSettings(r);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Settings"));
    QStringList tabs;
    for (int i = 0; i < d.Sheet()->count(); ++i)
        tabs << d.Sheet()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Editor", "Syntax Color", "Language", "Directory"}));
    // The two values just outside the range 1 to 32. Both must be refused with the dialog still
    // open; 32 itself is accepted below.
    for (const char* bad : {"0", "33"}) {
        g_boxes.clear();
        Control<QLineEdit>(&d, 1031)->setText(QString::fromLatin1(bad));
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(g_boxes, QStringList{QStringLiteral("Please enter an integer between 1 and 32.")});
    }
    Control<QLineEdit>(&d, 1031)->setText(QStringLiteral("32"));
    // The same colour again changes nothing; bold on and off does.
    d.m_chooseColor = [](int&) { return true; };
    d.ChangeColor(2);
    EXPECT_EQ(d.m_changed, 0);
    Control<QCheckBox>(&d, 1067)->click();
    Control<QCheckBox>(&d, 1067)->click();
    // Two clicks restore the check box, but the flag records that something was clicked and does
    // not go back to 0.
    EXPECT_EQ(d.m_changed, 1);
    d.m_chooseColor = [](int& c) {
        c = 0xFF;
        return true;
    };
    d.ChangeColor(1);
    Control<QLineEdit>(&d, 1013)->setText(QStringLiteral("/opt/inc  "));
    d.accept();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.m_values.tabSize, 32);
    EXPECT_EQ(d.m_values.colors[1], 0xFF);
    EXPECT_EQ(d.m_values.bold[0], 0);
    // Entries 5 to 9 are not edited in this test and must come through load and accept exactly as
    // they were.
    for (int i = 5; i < 10; ++i) {
        EXPECT_EQ(d.m_values.colors[i], r.colors[i]);
        EXPECT_EQ(d.m_values.bold[i], r.bold[i]);
        EXPECT_EQ(d.m_values.italic[i], r.italic[i]);
    }
    EXPECT_EQ(DirectoryForProfile(d.m_values.includeDirectory), "/opt/inc/");
}

TEST_F(DialogTest, ClearDataAndProcessAskAndCallTheDevice) {
    Sim sim;
    ASSERT_TRUE(sim.ok);
    sim.setBooted(336, 1);
    // Enters a number, presses OK and tells whether the dialog closed with it. The boxes are
    // cleared first, so g_boxes holds only those of this run. A refused dialog is still visible
    // and is not shown again.
    auto run = [&](CClearDialog& d, const char* number) {
        g_boxes.clear();
        if (!d.isVisible()) d.show();
        Control<QLineEdit>(&d, 1031)->setText(QString::fromLatin1(number));
        d.accept();
        return d.result() == QDialog::Accepted;
    };
    {
        Clear_Array d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Clear Data"));
        for (const char* bad : {"0", "256"}) {
            EXPECT_FALSE(run(d, bad));
            EXPECT_EQ(g_boxes, QStringList{QStringLiteral("Please enter an integer between 1 and 255.")});
        }
        // Answering No still closes the dialog as accepted; only the call to the device must be
        // missing.
        g_answer = false;
        EXPECT_TRUE(run(d, "255"));
        EXPECT_EQ(g_boxes, QStringList{QStringLiteral(" Do You wand to delete Data No.: 255")});
        EXPECT_EQ(sim.callCount("TarvoOrd406_ClearData"), 0);
    }
    for (int english : {1, 0}) {
        g_LanguageEnglish = english;
        g_answer = true;
        sim.setAnswering(336, 0);
        Clear_Array d;
        EXPECT_TRUE(run(d, "7"));
        // The first box is the question; the second says that the device did not answer the clear.
        ASSERT_EQ(g_boxes.size(), 2);
        EXPECT_EQ(g_boxes[1], english ? QStringLiteral("The Tarvo-system does not respond,")
                                      : QStringLiteral("Das Tarvo-System meldet sich nicht"));
        // The simulator keeps its state between the rounds, so the device must answer again for
        // the tests that follow in this function.
        sim.setAnswering(336, 1);
    }
    {
        // Number 0 stands for no device: OK closes the dialog without a question and without a
        // call. The count is compared with its value just before, because the runs above may
        // already have called.
        g_DeviceNumber = 0;
        Clear_Array d;
        const auto calls = sim.callCount("TarvoOrd406_ClearData");
        EXPECT_TRUE(run(d, "3"));
        EXPECT_TRUE(g_boxes.isEmpty());
        EXPECT_EQ(sim.callCount("TarvoOrd406_ClearData"), calls);
        g_DeviceNumber = 336;
    }
    CClearProcess p;
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Clear Process"));
    EXPECT_FALSE(run(p, "16"));
    EXPECT_EQ(g_boxes, QStringList{QStringLiteral("Please enter an integer between 1 and 15.")});
    QElapsedTimer clock;
    // Started before OK is pressed, so the time measured below includes the whole delay between
    // stopping and clearing.
    clock.start();
    EXPECT_TRUE(run(p, "15"));
    EXPECT_EQ(g_boxes, QStringList{QStringLiteral(" Do You wand to delete Process No.: 15")});
    // Stopping and clearing are two steps: the stop is sent during accept(), while the clear must
    // not have been sent yet.
    EXPECT_EQ(sim.callCount("TarvoOrd68_StopProcess"), 1);
    EXPECT_EQ(sim.callCount("TarvoOrd602_ClearProcess"), 0);
    // The later clear needs the event loop, so events are processed here until the call arrives.
    // The limit of 5000 ms turns a missing call into a failure instead of an endless loop.
    while (sim.callCount("TarvoOrd602_ClearProcess") == 0 && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(clock.elapsed(), 500);
    EXPECT_EQ(sim.callCount("TarvoOrd602_ClearProcess"), 1);
    EXPECT_EQ(g_boxes.size(), 1); // the clear was answered
}

TEST_F(DialogTest, ConnectStartsWithItsDefaultsAndSaysARefusal) {
    Sim sim;
    ASSERT_TRUE(sim.ok);
    CConnect_Net d;
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Connect"));
    EXPECT_EQ(Control<QLineEdit>(&d, 1007)->text(), QStringLiteral("200"));
    EXPECT_EQ(Control<QComboBox>(&d, 1009)->currentText(), QStringLiteral("NetBios über NetBEUI"));
    EXPECT_TRUE(Control<QLineEdit>(&d, 1008)->text().isEmpty());
    EXPECT_TRUE(Control<QLineEdit>(&d, 1010)->text().isEmpty());
    EXPECT_EQ(Control<QLineEdit>(&d, 1010)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Control<QPlainTextEdit>(&d, 1031)->isReadOnly());
    // Index 3 is the TCP entry. Its text is kept with the padding blanks, and the protocol lookup
    // needs exactly this form.
    Control<QComboBox>(&d, 1009)->setCurrentIndex(3);
    Control<QPushButton>(&d, 1011)->click();
    EXPECT_EQ(d.m_protocol, "TCP       über IP");
    // The call reaches the library even though it is refused, and the refusal appears in exactly
    // one box.
    EXPECT_EQ(sim.callCount("TarvoOrd320_NetConnect"), 1);
    ASSERT_EQ(g_boxes.size(), 1);
    EXPECT_EQ(g_boxes[0], QStringLiteral("Remote device servers are not supported."));
    Control<QPushButton>(&d, 1012)->click();
    EXPECT_EQ(sim.callCount("TarvoOrd321_NetDisconnect"), 1);
}

TEST_F(DialogTest, ConnectSaysTheRefusalAsASentenceInGerman) {
    Sim sim;
    ASSERT_TRUE(sim.ok);
    g_LanguageEnglish = 0;
    // The library has a language setting of its own besides the IDE's global; both are switched so
    // that its error text comes back in German.
    tarvo32::Ord614_SetLanguage(2);
    CConnect_Net d;
    d.show();
    Control<QPushButton>(&d, 1011)->click();
    ASSERT_EQ(g_boxes.size(), 1);
    EXPECT_EQ(g_boxes[0], QString::fromUtf8("Entfernte Ger\u00e4teserver werden nicht unterst\u00fctzt."));
    // Another refusal of the library is made a sentence too.
    auto failCall = reinterpret_cast<decltype(&TarvoSim_FailCall)>(sim.lib.Symbol("TarvoSim_FailCall"));
    ASSERT_NE(failCall, nullptr);
    failCall("TarvoOrd320_NetConnect", 1, 1003, 1, 0);
    Control<QPushButton>(&d, 1011)->click();
    ASSERT_EQ(g_boxes.size(), 2);
    EXPECT_EQ(g_boxes[1], QStringLiteral("Netz passwort."));
    // SetUp does not touch the library's language, so it must be put back here or later tests
    // would get German texts.
    tarvo32::Ord614_SetLanguage(1);
    g_LanguageEnglish = 1;
}

TEST_F(DialogTest, HexFieldsParameterOptionsAndTraceSetup) {
    struct HexDialog : COrvelDialog {
        QLineEdit* edit = new QLineEdit(this);
        int32_t value = 0x1F;
        // One exchange line serves both directions: showing the dialog writes the value into the
        // field, and UpdateData(true) reads it back.
        void DoDataExchange(CDataExchange& dx) override { DDX_Hex(dx, edit, value); }
    } hex;
    hex.show();
    EXPECT_EQ(hex.edit->text(), QStringLiteral("0000001FH"));
    hex.edit->setText(QStringLiteral("   "));
    // A blank field is refused with one message, and the value keeps its old 0x1F.
    EXPECT_FALSE(hex.UpdateData(true));
    EXPECT_EQ(hex.value, 0x1F);
    EXPECT_EQ(g_boxes.size(), 1);
    hex.edit->setText(QStringLiteral("0010"));
    EXPECT_TRUE(hex.UpdateData(true));
    // Without the closing H the text is read as decimal, so "0010" is 10 and not 16.
    EXPECT_EQ(hex.value, 10);

    int32_t flags[14] = {};
    // Flags count from 0 and the boxes from 1, so flags 2 and 11 check boxes 3 and 12, which are
    // the controls 1018 and 1027.
    flags[2] = flags[11] = 1;
    CParaOptions para;
    para.SetHexFlags(flags);
    para.show();
    for (int k = 1; k <= 14; ++k)
        EXPECT_EQ(Control<QCheckBox>(&para, 1015 + k)->isChecked(), k == 3 || k == 12) << k;
    // The & that marks the access key is removed, so the test does not depend on which letter was
    // given the key.
    EXPECT_EQ(Control<QCheckBox>(&para, 1016)->text().remove('&'), QStringLiteral("Hex Par_1"));

    TraceSettings trace;
    TracingEnable t;
    t.LoadSettings(trace);
    t.show();
    EXPECT_EQ(Control<QLineEdit>(&t, 1170)->text(), QStringLiteral("239"));
    EXPECT_EQ(Control<QLineEdit>(&t, 1171)->text(), QStringLiteral("10000"));
    g_boxes.clear();
    Control<QLineEdit>(&t, 1171)->setText(QStringLiteral("x"));
    t.accept();
    EXPECT_NE(t.result(), QDialog::Accepted);
    EXPECT_EQ(g_boxes, QStringList{QStringLiteral("Please enter an integer.")});
    Control<QLineEdit>(&t, 1171)->setText(QStringLiteral("-5"));
    Control<QCheckBox>(&t, 1172)->setChecked(true);
    t.accept();
    ASSERT_EQ(t.result(), QDialog::Accepted);
    // The caller's settings are written only by this call, not by accept().
    t.StoreSettings(trace);
    EXPECT_EQ(trace.bufferLength, -5); // not range-checked
    EXPECT_EQ(trace.enabled, 1);
}

TEST_F(DialogTest, DebugErrorsKeepTheirHistoryOverClosing) {
    CDebugMeldungen d;
    EXPECT_FALSE(d.IsOpen());
    // The object outlives its window: Open() and Close() change the window, while the messages
    // stay in the object.
    d.Open();
    EXPECT_TRUE(d.IsOpen());
    EXPECT_EQ(d.Window()->windowTitle(), QStringLiteral("Debug Errors"));
    d.AddProcessMessage("Division by zero", 2);
    auto* edit = Control<QPlainTextEdit>(d.Window(), 1211);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Process 2:Division by zero"));
    d.AddProcessMessage("ignored", 25); // no slot
    EXPECT_EQ(d.History(), "Process 2:Division by zero");
    d.Close();
    EXPECT_FALSE(d.IsOpen());
    d.Open();
    // The edit field is looked up again, because the pointer taken above belonged to the window
    // that was closed.
    EXPECT_EQ(Control<QPlainTextEdit>(d.Window(), 1211)->toPlainText(),
              QStringLiteral("Process 2:Division by zero"));
    // The button clears both the history and the last message of each process.
    Control<QPushButton>(d.Window(), 1212)->click();
    EXPECT_EQ(d.History(), "");
    EXPECT_EQ(d.GetProcessMessage(2), "");
    d.Window()->reject(); // the close box
    EXPECT_FALSE(d.IsOpen());
}

TEST_F(DialogTest, ResourcePagesShowEightyGreyNumbers) {
    CPropPageProc page;
    page.SetCaptionAndTypePages(QStringLiteral("prog.bas"));
    ASSERT_EQ(page.InnerSheet()->count(), 2);
    EXPECT_EQ(page.InnerSheet()->tabText(0), QStringLiteral("Par"));
    EXPECT_EQ(page.InnerSheet()->tabText(1), QStringLiteral("FPar"));
    QWidget* par = page.InnerSheet()->widget(0);
    EXPECT_EQ(par->findChildren<QLabel*>().size(), 80);
    // Label k has the control number 1200 + k. Number 80 is the last of row 15, hence x 120 and y
    // 300.
    auto* last = Control<QLabel>(par, 1280);
    EXPECT_EQ(last->text(), QStringLiteral("80"));
    EXPECT_EQ(last->geometry(), QRect(120, 300, 20, 15));
    EXPECT_EQ(last->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    // A page of type 3 is created without number labels.
    CPropPageTyp other(3);
    EXPECT_TRUE(other.findChildren<QLabel*>().isEmpty());
}

// Every button and every label of a field has an access key, none twice on
// one page of a dialog, in both languages; no two controls share a number.
TEST_F(DialogTest, EveryDialogControlHasAnAccessKeyOfItsOwn) {
    // Functions rather than finished dialogs, because each dialog must be built anew after the
    // language was switched.
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QDialog>()>>> dialogs = {
        {"Compiler", [] { return std::make_unique<CCompilerOptions>(); }},
        {"Process", [] { return std::make_unique<CProzessoption>(); }},
        {"Process T8", [] { return std::make_unique<CProcessOptionsT8>(); }},
        {"Settings", [] { return std::make_unique<COptionsOrvel>(); }},
        {"Connect", [] { return std::make_unique<CConnect_Net>(); }},
        {"Clear Data", [] { return std::make_unique<Clear_Array>(); }},
        {"Clear Process", [] { return std::make_unique<CClearProcess>(); }},
        {"Parameter options", [] { return std::make_unique<CParaOptions>(); }},
        {"Trace Setup", [] { return std::make_unique<TracingEnable>(); }},
    };
    for (int english : {1, 0}) {
        g_LanguageEnglish = english;
        for (const auto& [name, make] : dialogs) {
            std::unique_ptr<QDialog> d = make();
            d->show();
            QApplication::processEvents();
            // A control is found by its number: no two of a page share one.
            std::map<std::pair<QWidget*, QString>, int> numbers;
            for (QWidget* w : d->findChildren<QWidget*>()) {
                const QString id = w->objectName();
                if (id.size() > 1 && id[0] == 'c' && id[1].isDigit()) {
                    QWidget* page = d.get();
                    // Climbs to the dialog and keeps the outermost ancestor that is a page of a
                    // stacked widget, which a tab widget uses inside. Controls outside such a page
                    // count under the dialog itself, so the same number may appear on two
                    // different pages.
                    for (QWidget* p = w->parentWidget(); p && p != d.get(); p = p->parentWidget())
                        if (qobject_cast<QStackedWidget*>(p->parentWidget())) page = p;
                    // The count is raised and compared in one step: the first control gives 1, and
                    // a second one with the same number on the page gives 2 and fails.
                    EXPECT_EQ((++numbers[{page, id}]), 1) << name << ": " << id.toStdString();
                }
            }
            std::map<QWidget*, std::map<QChar, QString>> pages;
            for (QWidget* w : d->findChildren<QWidget*>()) {
                const QString text = AccessKeyText(w);
                // An empty text marks a widget that needs no access key.
                if (text.isEmpty()) continue;
                // A doubled && displays a plain ampersand and is no access key, so it is removed
                // before the search for the single one.
                const QString plain = QString(text).replace(QStringLiteral("&&"), QString());
                const qsizetype at = plain.indexOf('&');
                // Must be ASSERT and not EXPECT: the character after the & is read below and has
                // to exist.
                ASSERT_TRUE(at >= 0 && at + 1 < plain.size()) << name << ": " << text.toStdString();
                QWidget* page = d.get();
                for (QWidget* p = w->parentWidget(); p && p != d.get(); p = p->parentWidget())
                    if (qobject_cast<QStackedWidget*>(p->parentWidget())) page = p;
                auto& keys = pages[page];
                // Access keys ignore case, so &Save and &stop would clash.
                const QChar key = plain[at + 1].toLower();
                EXPECT_FALSE(keys.count(key)) << name << " (" << english << "): " << keys[key].toStdString()
                                              << " and " << text.toStdString();
                keys[key] = text;
            }
        }
    }
    g_LanguageEnglish = 1;
}

// A control without a key of its own gets the first free first letter of one
// of its words, else its first free letter; a key given by the text stays.
TEST_F(DialogTest, AControlWithoutAKeyTakesAWordsFirstFreeLetter) {
    QDialog d;
    auto* quit = new QPushButton("&Quit", &d);
    auto* start = new QPushButton("Start", &d);
    auto* stop = new QPushButton("Stop", &d);
    auto* save = new QPushButton("Save all", &d);
    auto* edit = new QLineEdit(&d);
    auto* quota = new QLabel("Quota", &d);
    // The buddy makes this a field label that gets a key; the label without one below must keep
    // its text unchanged.
    quota->setBuddy(edit);
    auto* plain = new QLabel("No buddy", &d);
    // The given Q of Quit is taken first. Start gets S; Stop has no other word and takes its next
    // letter, t; "Save all" finds S used and takes the a of its second word; Quota finds Q used
    // and takes u.
    GiveAccessKeys(&d);
    EXPECT_EQ(quit->text(), QStringLiteral("&Quit"));
    EXPECT_EQ(start->text(), QStringLiteral("&Start"));
    EXPECT_EQ(stop->text(), QStringLiteral("S&top"));
    EXPECT_EQ(save->text(), QStringLiteral("Save &all"));
    EXPECT_EQ(quota->text(), QStringLiteral("Q&uota"));
    EXPECT_EQ(plain->text(), QStringLiteral("No buddy"));
}
