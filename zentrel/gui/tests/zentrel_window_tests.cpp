// The shared window read with Zentrel's variant: caption, untitled source,
// the popups Zentrel has and has not, the register window, the Tools menu,
// the option dialogs, and the device commands against the simulated co-processor.
#include "child_frame.h"
#include "compile_error.h"
#include "dialog_answers.h"
#include "frame_bars.h"
#include "frame_globals.h"
#include "gui_texts.h"
#include "gui_variant.h"
#include "ide_globals.h"
#include "main_frame_window.h"
#include "mibo/target.h"
#include "mibo_channel.h"
#include "orvel_doc.h"
#include "orvel_view.h"
#include "output_pane.h"
#include "parameter_pane.h"
#include "port.h"
#include "register_bar.h"
#include "replace_dialog.h"
#include "settings.h"
#include "source_document.h"
#include "target.h"
#include "tarvo32_client.h"
#include "tarvo32_sim.h"
#include "zentrel_device.h"
#include "zentrel_frame.h"
#include "zentrel_startup.h"
#include "zentrel_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ZentrelWindow : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zentrel_window_XXXXXX";
        dir = mkdtemp(tmpl);
        // One lock file for the whole run: the channel opens it once.
        const fs::path machine = dir / "etc" / "Brenholt Me\xc3\x9ftechnik GmbH";
        fs::create_directories(machine);
        std::ofstream(machine / "Tarvo.conf") << "[Zentrel]\nLockFile=" << LockFile().string() << "\n";
        setenv("XDG_CONFIG_HOME", (dir / "home").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (dir / "etc").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char arg0[] = "zentrel_window_tests";
        static char* argv[] = {arg0, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        SetMessageHook([this](const QString& text, MessageKind, bool) {
            boxes.push_back(text);
            return answer;
        });
        std::string usage;
        ASSERT_TRUE(InitializeZentrel(ParseZentrelCommandLine({}), usage));
        InstallZentrelWindow();
        static const bool registered = (RegisterMiboCompiler(), true);
        (void)registered;
        g_DeviceNumber = 0;
        g_CyclicUpdate = 0;
        tarvo32::SetLibraryPath(TARVO32_LIBRARY);
        TarvoSim_Reset();
    }
    void TearDown() override {
        frame.reset();
        SetMiboChannelCalls(BindTarvo32MiboChannelCalls());
        TarvoSim_Reset();
        g_CyclicUpdate = 0;
        ZentrelProcessCalls() = saved;
        SetGuiVariant({});
        SetMessageHook({});
        app.reset();
        SetIdeVariant(IdeVariant{});
        fs::remove_all(dir);
    }
    // The visible top-level popups, without access-key marks.
    static QStringList Popups(QMainWindow& w) {
        QStringList names;
        for (QAction* a : w.menuBar()->actions())
            if (a->isVisible()) names << a->text().remove('&');
        return names;
    }
    // Shown in a popup of the menu bar that is shown itself.
    static bool InVisibleMenu(QAction* a) {
        if (!a->isVisible()) return false;
        for (QObject* o : a->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o); m && m->menuAction()->isVisible()) return true;
        return false;
    }
    static QAction* Find(QMainWindow& w, const QString& text) {
        for (QAction* a : w.findChildren<QAction*>())
            if (a->text().remove('&') == text) return a;
        return nullptr;
    }
    static fs::path LockFile() {
        return fs::temp_directory_path() / ("zentrel_window_" + std::to_string(getpid()) + ".lock");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove(LockFile(), ec);
    }
    CZentrelFrame& Zentrel() {
        EXPECT_NE(TheZentrelFrame(), nullptr);
        return *TheZentrelFrame();
    }
    void Open() {
        frame = std::make_unique<COrvelMainFrame>();
        frame->resize(1000, 700);
        frame->show();
        frame->NewDocument();
        QApplication::processEvents();
    }
    // Runs the event loop until `done` holds, at most two seconds.
    template <class F> bool Within(F done, int ms = 2000) {
        for (int i = 0; i < ms / 10 && !done(); ++i)
            QTest::qWait(10);
        return done();
    }
    // Focus on the field, its text replaced by `text`, then Enter.
    static void TypeAndEnter(QLineEdit* field, const char* text) {
        field->setFocus();
        QApplication::processEvents();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // A table block the simulated co-processor takes for a program or a boot loader.
    static std::vector<int32_t> MarkedTable() {
        std::vector<int32_t> table(152, 0);
        for (auto [at, mark] :
             {std::pair{0, 5}, {1, 5}, {2, 22}, {3, 151}, {4, -1}, {5, 16}, {22, 128}, {151, 4}})
            table[size_t(at)] = mark;
        return table;
    }
    QAction* Action(const QString& text) {
        QAction* a = Find(*frame, text);
        EXPECT_NE(a, nullptr) << text.toStdString();
        return a;
    }
    void ShowMenus() {
        for (QAction* menu : frame->menuBar()->actions())
            if (menu->menu()) emit menu->menu()->aboutToShow();
    }
    static std::string Bytes(const fs::path& p) {
        std::string bytes;
        port::ReadFileBytes(p, bytes);
        return bytes;
    }
    CChildFrame* OpenFile(const fs::path& p) {
        CChildFrame* f = frame->OpenDocumentFile(QString::fromStdString(p.string()));
        QApplication::processEvents();
        return f;
    }
    // Closes the active source window without a question.
    void CloseActive() {
        CChildFrame::SetSkipSaveQuestion(true);
        frame->ActiveFrame()->close();
        QApplication::processEvents();
        CChildFrame::SetSkipSaveQuestion(false);
    }
    void BuildAndWait(void (COrvelMainFrame::*command)()) {
        (frame.get()->*command)();
        ASSERT_TRUE(Within([this] { return !frame->IsBuildRunning(); }, 20000));
    }
    MiboProcessCalls saved = ZentrelProcessCalls();
    fs::path dir;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<COrvelMainFrame> frame;
    std::vector<QString> boxes;
    bool answer = true; // to the questions
};

TEST_F(ZentrelWindow, CaptionAndMenus) {
    EXPECT_EQ(g_ProcessorCode, kMiboProcessorCode);
    Open();
    EXPECT_TRUE(frame->windowTitle().startsWith("Zentrel")) << frame->windowTitle().toStdString();
    ASSERT_NE(frame->GetActiveSourceView(), nullptr);

    const QStringList popups = Popups(*frame);
    EXPECT_FALSE(popups.contains("Debug")) << popups.join(',').toStdString();
    EXPECT_FALSE(popups.contains("Device")) << popups.join(',').toStdString();
    EXPECT_TRUE(popups.contains("Build"));
    for (const char* gone :
         {"Show Resources", "Trace Setup...", "Connect...", "Clear Data...", "Clear Process..."}) {
        QAction* a = Find(*frame, gone);
        ASSERT_NE(a, nullptr) << gone;
        EXPECT_FALSE(InVisibleMenu(a)) << gone;
    }
    QAction* about = Find(*frame, "About Zentrel...");
    EXPECT_NE(about, nullptr);
    // Make Lib File stays grey; Boot, Start and Stop remain on the toolbar and keys.
    for (QAction* menu : frame->menuBar()->actions())
        if (menu->menu()) emit menu->menu()->aboutToShow();
    QAction* makeLib = Find(*frame, "Make Lib File");
    ASSERT_NE(makeLib, nullptr);
    EXPECT_FALSE(makeLib->isEnabled());
    EXPECT_TRUE(Find(*frame, "Make Bin File")->isEnabled());
    QAction* boot = Find(*frame, "Boot");
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
    EXPECT_FALSE(boot->associatedObjects().isEmpty());

    EXPECT_TRUE(boxes.empty());
}

TEST_F(ZentrelWindow, ToolsHelpAndTheProcessorPane) {
    Open();
    const QStringList popups = Popups(*frame);
    EXPECT_EQ(popups.indexOf("Tools") + 1, popups.indexOf("Window")) << popups.join(',').toStdString();
    for (const char* item : {"Load Bootloader", "Enable Bootloader", "Show Register Window"})
        EXPECT_TRUE(InVisibleMenu(Action(item))) << item;
    QAction* topics = Action("Help Topics");
    ASSERT_NE(topics, nullptr);
    EXPECT_EQ(topics->shortcut(), QKeySequence(Qt::Key_F1));
    topics->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains("Zentrel_eng.chm")) << boxes[0].toStdString();
    g_LanguageEnglish = 0;
    topics->trigger();
    g_LanguageEnglish = 1;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].contains("Zentrel_ger.chm")) << boxes[1].toStdString();
    bool named = false;
    for (QLabel* l : frame->statusBar()->findChildren<QLabel*>())
        named = named || l->text() == " MIBO50 ";
    EXPECT_TRUE(named);
    // With the co-processor silent the item keeps its text.
    ShowMenus();
    EXPECT_EQ(Action("Enable Bootloader")->text().remove('&'), "Enable Bootloader");
}

TEST_F(ZentrelWindow, TheRegisterWindowSitsBetweenProcessesAndParameters) {
    Open();
    frame->resize(1000, 1200); // room for every pane
    QApplication::processEvents();
    CMDILeftToolBar* pane = frame->LeftPane();
    QWidget* parameters = pane->ParameterPane();
    frame->OnShowProcessesWindow();
    QApplication::processEvents();
    const int tall = parameters->height();
    QAction* show = Action("Show Register Window");
    show->trigger();
    QApplication::processEvents();
    CRegisterBar* bar = Zentrel().RegisterWindow();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(show->isChecked());
    EXPECT_EQ(bar->height(), CRegisterBar::GetPaneHeight());
    const QWidget* processes = pane->ProcessesWindow();
    ASSERT_NE(processes, nullptr);
    const auto top = [pane](const QWidget* w) { return w->mapTo(pane, QPoint(0, 0)).y(); };
    EXPECT_LT(top(processes), top(bar));
    EXPECT_LT(top(bar), top(parameters));
    EXPECT_GE(tall - parameters->height(), CRegisterBar::GetPaneHeight());
    EXPECT_LE(tall - parameters->height(), CRegisterBar::GetPaneHeight() + 12);

    // Fields follow cyclic update; headings do not.
    QLineEdit* d = bar->Field(1219);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->isEnabled());
    frame->OnCyclicUpdate();
    EXPECT_TRUE(d->isEnabled());
    frame->OnCyclicUpdate();
    EXPECT_FALSE(bar->Field(1231)->isEnabled());

    const struct {
        int32_t word;
        const char* text;
    } cases[] = {{-1, "-1"}, {0, "0"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        int32_t words[14] = {0, 1, 2, 3, c.word, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        bar->ShowRegisters(words);
        EXPECT_EQ(bar->Field(1220)->text(), c.text); // register C
        EXPECT_EQ(bar->Field(1224)->text(), "0");    // the timer
        EXPECT_EQ(bar->Field(1231)->text(), "11");
    }

    // The close box closes it and gives the height back.
    QToolButton* close = bar->findChild<QToolButton*>("RegisterWindowClose");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(Within([this] { return Zentrel().RegisterWindow() == nullptr; }));
    QApplication::processEvents();
    EXPECT_EQ(parameters->height(), tall);
    EXPECT_FALSE(show->isChecked());
    // Twice in a row leaves the pane as it was.
    show->trigger();
    show->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Zentrel().RegisterWindow(), nullptr);
    EXPECT_EQ(parameters->height(), tall);

    // Restore Default Layout closes the three optional windows.
    show->trigger();
    QDockWidget* output = frame->findChild<QDockWidget*>("OutputDock");
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(output->isVisible());
    Action("Restore Default Layout")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Zentrel().RegisterWindow(), nullptr);
    EXPECT_EQ(pane->ProcessesWindow(), nullptr);
    EXPECT_FALSE(output->isVisible());
    EXPECT_FALSE(show->isChecked());
    EXPECT_EQ(pane->ProjectPane()->height(), 100);
    EXPECT_TRUE(boxes.empty());
}

// The Boot, the register window, the process commands and the Tools menu
// against the simulated co-processor.
TEST_F(ZentrelWindow, ScenarioWithTheSimulatedCoProcessor) {
    constexpr uint16_t kDev = 336;
    g_DeviceNumber = kDev;
    g_MiboDeviceNumber = kDev;
    g_BootLoaderDirectory = TARVO_BTL_DIR;
    g_DriverDirectory = TARVO_BTL_DIR;
    Open();
    frame->resize(1000, 1000); // the parameter pane below the register window has room
    Action("Boot")->trigger();
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Mibo communication is loaded");
    TarvoSimMiboState s{};
    TarvoSim_GetMiboState(kDev, &s);
    EXPECT_STREQ(s.driver, "ZentrelDrv");
    EXPECT_EQ(s.running, 1);

    // Cyclic update on, the register window open: the poll fills it.
    const int32_t registers[14] = {100, 101, -102, 103, 104,     INT_MIN, 106,
                                   107, 108, 109,  110, INT_MAX, 112,     113};
    TarvoSim_SetMiboRegisters(kDev, registers);
    frame->OnShowProcessesWindow();
    Action("Show Register Window")->trigger();
    QAction* cyclic = Action("Cyclic Update");
    ASSERT_TRUE(cyclic->isEnabled());
    cyclic->trigger();
    ASSERT_EQ(g_CyclicUpdate, 1);
    CRegisterBar* bar = Zentrel().RegisterWindow();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(Within([bar] { return bar->Field(1219)->text() == "-2147483648"; }));
    for (size_t i = 0; i < kRegisterFields.size(); ++i)
        EXPECT_EQ(bar->Field(kRegisterFields[i].controlId)->text().toLongLong(),
                  registers[kRegisterFields[i].word]);

    // The parameter pane shows the co-processor's Par values; 77 and Enter in Par 2 puts 77 there.
    CZentrelParameterPane* pane = ZentrelParameterPane();
    ASSERT_NE(pane, nullptr);
    TarvoSim_SetMiboValueWord(kDev, 0, 4242);
    EXPECT_TRUE(Within([pane] { return pane->Field(0)->text() == "4242"; }));
    QLineEdit* par2 = pane->Field(1);
    TypeAndEnter(par2, "77");
    TarvoSim_GetMiboState(kDev, &s);
    EXPECT_EQ(std::vector<int32_t>(s.lastRecord, s.lastRecord + 5), (std::vector<int32_t>{1, 1, 3, 1, 77}));
    EXPECT_EQ(s.valueBlock[1], 77);

    // Compile of the example loads it: command 1 with the counts of the image that Make Bin
    // File then leaves beside the source.
    const fs::path source = dir / "blink.bas";
    fs::copy_file(fs::path(TARVO_SOURCE_DIR) / "examples/mibo/blink.bas", source);
    ASSERT_NE(frame->OpenDocumentFile(QString::fromStdString(source.string())), nullptr);
    const int loads = s.commandCounts[1];
    frame->OnCompile();
    ASSERT_TRUE(Within([this] { return !frame->IsBuildRunning(); }, 20000));
    TarvoSim_GetMiboState(kDev, &s);
    EXPECT_EQ(s.commandCounts[1], loads + 1);
    EXPECT_EQ(s.programLoaded, 1);
    frame->OnMakeBinFile();
    ASSERT_TRUE(Within([this] { return !frame->IsBuildRunning(); }, 20000));
    const fs::path tti = dir / "blink.TTI";
    ASSERT_TRUE(fs::exists(tti));
    EXPECT_FALSE(fs::exists(dir / "blink.BIN"));
    std::ifstream in(tti, std::ios::binary);
    std::array<int32_t, 4> head{};
    in.read(reinterpret_cast<char*>(head.data()), sizeof head);
    EXPECT_EQ(head[1], kBootloaderMarker);
    EXPECT_EQ(s.loadedCode, head[2]);
    EXPECT_EQ(s.loadedTable, head[3]);

    // Process 1's start button: record 1, 1, 6, 1, and the row runs within a second.
    CProcesseBar* processes = frame->LeftPane()->ProcessesWindow();
    ASSERT_NE(processes, nullptr);
    emit processes->startRequested(1);
    TarvoSim_GetMiboState(kDev, &s);
    EXPECT_EQ(std::vector<int32_t>(s.lastRecord, s.lastRecord + 4), (std::vector<int32_t>{1, 1, 6, 1}));
    EXPECT_TRUE(Within([processes] { return processes->StateText(1) == " Run "; }, 1000));

    // Start and Stop of the view's process go through the channel; only 1 to 4 do.
    COrvel2View* view = frame->GetActiveSourceView();
    ASSERT_NE(view, nullptr);
    view->Settings().processNumber = 1;
    Action("Stop")->trigger();
    TarvoSim_GetMiboState(kDev, &s);
    EXPECT_EQ(s.lastRecord[2], 7);
    // The poll hands the states on every fifth 200 ms tick: a busy machine may need more than a second.
    EXPECT_TRUE(Within([processes] { return processes->StateText(1) != " Run "; }));
    Action("Start")->trigger();
    TarvoSim_GetMiboState(kDev, &s);
    EXPECT_EQ(std::vector<int32_t>(s.lastRecord, s.lastRecord + 4), (std::vector<int32_t>{1, 1, 6, 1}));
    // The main dialog bar's delay: the first Enter after start already sends it.
    QLineEdit* delay = frame->DialogBar()->DelayEdit();
    ASSERT_TRUE(delay->isEnabled());
    TypeAndEnter(delay, "250");
    TarvoSim_GetMiboState(kDev, &s);
    EXPECT_EQ(std::vector<int32_t>(s.lastRecord, s.lastRecord + 5),
              (std::vector<int32_t>{1, 1, 3, 129, 250}));
    EXPECT_EQ(s.valueBlock[128], 250);
    // The same delay again is not sent; after a failed send nothing goes out until the
    // bar is filled again.
    int tries = 0;
    bool answers = false;
    ZentrelProcessCalls().setDelay = [&](int, int32_t) { return ++tries, answers; };
    for (auto [text, answer, sent, refill] : {std::tuple{"250", false, 0, false},
                                              {"300", false, 1, false},
                                              {"400", true, 1, false},
                                              {"500", true, 2, true},
                                              {"600", true, 3, false}}) {
        answers = answer;
        if (refill) emit view->processSettingsChanged();
        TypeAndEnter(delay, text);
        EXPECT_EQ(tries, sent) << text;
    }
    ZentrelProcessCalls() = saved;
    const int sent = s.commandCounts[6] + s.commandCounts[7];
    view->Settings().processNumber = 5;
    Action("Start")->trigger();
    Action("Stop")->trigger();
    TarvoSim_GetMiboState(kDev, &s);
    EXPECT_EQ(s.commandCounts[6] + s.commandCounts[7], sent);

    // Load Bootloader of that image, then the switch.
    boxes.clear();
    Zentrel().LoadBootloader(QString::fromStdString(tti.string()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Bootloader is loaded.");
    QAction* item = Action("Enable Bootloader");
    ShowMenus();
    EXPECT_EQ(item->text(), "Enable bootloader");
    item->trigger();
    ShowMenus();
    EXPECT_EQ(item->text(), "Disable bootloader");

    if (const char* shots = std::getenv("TARVO_GUI_SCREENSHOT_DIR"))
        frame->grab().toImage().save(QString::fromLocal8Bit(shots) + "/zentrel.png");

    // A silent co-processor (in virtual time) ends the polling and greys the fields.
    int64_t clock = 0;
    MiboChannelCalls calls = BindTarvo32MiboChannelCalls();
    calls.tickMs = [&clock] { return clock += 500; };
    SetMiboChannelCalls(calls);
    TarvoSim_SetMiboAckRead(kDev, -1);
    EXPECT_TRUE(Within([] { return g_CyclicUpdate == 0; }));
    EXPECT_FALSE(bar->Field(1219)->isEnabled());
    EXPECT_FALSE(cyclic->isChecked());
    EXPECT_EQ(boxes.size(), 1u);
}

// Top of each pane in the left pane's column, and the parameter pane's height.
struct PaneRects {
    int processesY, registerY, parameterY, parameterHeight;
};

PaneRects Rects(CMDILeftToolBar* left) {
    QApplication::processEvents();
    QWidget* column = left->widget();
    const auto top = [column](QWidget* w) { return w ? w->mapTo(column, QPoint(0, 0)).y() : -1; };
    CParaDialogBar* par = left->ParameterPane();
    return {top(left->ProcessesWindow()), top(left->RegisterWindow()), top(par), par->height()};
}

TEST_F(ZentrelWindow, LeftPaneStacksFixedHeights) {
    auto frame = std::make_unique<COrvelMainFrame>();
    frame->resize(1000, 800);
    frame->show();
    CMDILeftToolBar* left = frame->LeftPane();
    const int full = left->widget()->height();
    EXPECT_EQ(left->ProjectPane()->height(), 100);
    PaneRects r = Rects(left);
    EXPECT_EQ(r.parameterY, 100);
    EXPECT_EQ(r.parameterHeight, full - 100);

    frame->OnShowProcessesWindow();
    r = Rects(left);
    EXPECT_EQ(left->ProcessesWindow()->height(), 130);
    EXPECT_EQ(r.processesY, 100);
    EXPECT_EQ(r.parameterY, 230);

    // The register window goes 130 below the project pane and takes 228 from the parameters.
    left->SetRegisterWindow(new QWidget, 228);
    r = Rects(left);
    EXPECT_EQ(r.registerY, 230);
    EXPECT_EQ(r.parameterY, 458);
    EXPECT_EQ(r.parameterHeight, full - 458);
    left->SetRegisterWindow(nullptr, 0);
    left->SetRegisterWindow(new QWidget, 228);
    EXPECT_EQ(Rects(left).parameterY, 458);

    frame->OnShowProcessesWindow();
    r = Rects(left);
    EXPECT_EQ(left->ProcessesWindow(), nullptr);
    EXPECT_EQ(r.registerY, 100);
    EXPECT_EQ(r.parameterY, 328);
    left->SetRegisterWindow(nullptr, 0);
    EXPECT_EQ(Rects(left).parameterHeight, full - 100);
}

// A co-processor behind the pane's reads and the process calls.
struct FakeMibo {
    std::array<int32_t, 164> block{};
    bool answers = true;
    int registerReads = 0;
    std::vector<std::pair<int, int>> parameters, delays;
    std::vector<int> starts, stops;
    void Attach(CZentrelParameterPane* pane) {
        pane->calls.readValueBlock = [this](int32_t* w) {
            std::copy(block.begin(), block.end(), w);
            return answers;
        };
        pane->calls.readRegisters = [this](int32_t*) { return ++registerReads > 0; };
        pane->calls.readStatus = [this](int32_t* s) {
            *s = 17;
            return answers;
        };
        pane->sendParameter = [this](int n, int v) {
            parameters.emplace_back(n, v);
            block[size_t(n - 1)] = v;
            return true;
        };
        ZentrelProcessCalls() = {[this](int p) {
                                     starts.push_back(p);
                                     block[size_t(135 + p)] = 1;
                                     return true;
                                 },
                                 [this](int p) {
                                     stops.push_back(p);
                                     block[size_t(135 + p)] = 0;
                                     return true;
                                 },
                                 [this](int p, int d) {
                                     delays.emplace_back(p, d);
                                     return true;
                                 }};
    }
};

// A shown frame whose parameter pane reads `mibo` for device 336.
std::unique_ptr<COrvelMainFrame> FrameReading(FakeMibo& mibo) {
    auto frame = std::make_unique<COrvelMainFrame>();
    frame->resize(1000, 800);
    frame->show();
    mibo.Attach(ZentrelParameterPane());
    g_DeviceNumber = 336;
    return frame;
}

TEST_F(ZentrelWindow, ParameterPaneShowsAndSendsTheCoProcessorsValues) {
    FakeMibo mibo; // outlives the pane that reads it
    auto frame = std::make_unique<COrvelMainFrame>();
    frame->resize(1000, 800);
    frame->show();
    frame->NewDocument();
    CZentrelParameterPane* pane = ZentrelParameterPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(frame->LeftPane()->ParameterPane()->Content(), pane);
    mibo.Attach(pane);
    for (int k = 0; k < 80; ++k)
        mibo.block[size_t(k)] = 1000 + k;
    EXPECT_FALSE(pane->Field(0)->isEnabled());
    g_DeviceNumber = 336;
    frame->OnCyclicUpdate();
    ASSERT_EQ(g_CyclicUpdate, 1);
    EXPECT_TRUE(pane->Field(0)->isEnabled());
    pane->OnTimer();
    EXPECT_EQ(pane->Field(0)->text(), "1000");
    EXPECT_EQ(pane->Field(1)->text(), "1001");
    EXPECT_EQ(pane->RowLabel(0)->text(), " 1:");
    EXPECT_EQ(g_DeviceWorkload, 17);
    EXPECT_EQ(mibo.registerReads, 0); // no register window

    // 77 and Enter in Par 2: sent once; the poll leaves the field alone until it loses the focus.
    QLineEdit* par2 = pane->Field(1);
    TypeAndEnter(par2, "77");
    mibo.block[1] = 5;
    pane->OnTimer();
    EXPECT_EQ(par2->text(), "77");
    pane->Field(2)->setFocus();
    QApplication::processEvents();
    const std::vector<std::pair<int, int>> once = {{2, 77}};
    EXPECT_EQ(mibo.parameters, once);
    pane->OnTimer();
    EXPECT_EQ(par2->text(), "5");

    // Digits and a letter: the old text comes back, nothing goes out.
    QLineEdit* par3 = pane->Field(2);
    par3->selectAll();
    QTest::keyClicks(par3, "12a");
    pane->Field(3)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(par3->text(), "1002");
    EXPECT_EQ(mibo.parameters, once);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Please enter an integer.");
    boxes.clear();
    // It is no longer being edited: the poll shows the device's value in it
    // again, and its yellow does not stay.
    mibo.block[2] = 999;
    pane->OnTimer();
    EXPECT_EQ(par3->text(), "999");
    EXPECT_NE(par3->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_FALSE(pane->Logic().editing[2]);

    // Up in Par 1 goes to the end, Down in Par 80 back to Par 1.
    const auto focused = [pane] {
        for (int j = 0; j < 80; ++j)
            if (pane->Field(j)->hasFocus()) return j;
        return -1;
    };
    pane->Field(0)->setFocus();
    QApplication::processEvents();
    QTest::keyClick(pane->Field(0), Qt::Key_Up);
    ASSERT_GE(focused(), 0);
    EXPECT_GE(pane->Logic().Parameter(focused()), 79);
    const int par80 = 80 - pane->Logic().pos;
    pane->Field(par80)->setFocus();
    QApplication::processEvents();
    QTest::keyClick(pane->Field(par80), Qt::Key_Down);
    EXPECT_EQ(focused(), 0);
    EXPECT_EQ(pane->Logic().pos, 1);
    EXPECT_EQ(pane->RowLabel(0)->text(), " 1:");
    EXPECT_TRUE(mibo.parameters == once);

    // Down in Par 79 of the last rows, with no row below to go to: the
    // field keeps the focus and what was typed in it is sent.
    pane->resize(pane->width(), 236); // ten rows and room for Par 79 and 80
    pane->Field(0)->setFocus();
    QApplication::processEvents();
    QTest::keyClick(pane->Field(0), Qt::Key_Up);
    const int par79 = 79 - pane->Logic().pos;
    ASSERT_EQ(focused(), par79);
    pane->Field(par79)->selectAll();
    QTest::keyClicks(pane->Field(par79), "55");
    QTest::keyClick(pane->Field(par79), Qt::Key_Down);
    EXPECT_EQ(focused(), par79);
    EXPECT_EQ(mibo.parameters.back(), std::make_pair(79, 55));

    // A silent co-processor: cyclic update off, the fields and the process controls disabled.
    frame->OnShowProcessesWindow();
    CProcesseBar* bar = frame->LeftPane()->ProcessesWindow();
    ASSERT_NE(bar, nullptr);
    mibo.answers = false;
    pane->OnTimer();
    EXPECT_EQ(g_CyclicUpdate, 0);
    EXPECT_FALSE(pane->Field(0)->isEnabled());
    EXPECT_FALSE(bar->DelayEdit(1)->isEnabled());
    EXPECT_FALSE(frame->DialogBar()->DelayEdit()->isEnabled());
    EXPECT_TRUE(boxes.empty());
}

// A call of Start or Stop the co-processor does not answer (its
// communication not booted) is an error box for a start as for a stop,
// never silence; one it answers leaves the status bar as it was.
TEST_F(ZentrelWindow, StartAndStopOfTheSourcesProcessSayAFailure) {
    Open();
    g_DeviceNumber = 336;
    bool answers = true;
    std::vector<std::pair<bool, int>> calls;
    ZentrelProcessCalls() = {[&](int p) { return calls.emplace_back(true, p), answers; },
                             [&](int p) { return calls.emplace_back(false, p), answers; },
                             [](int, int) { return true; }};
    struct Case {
        bool start;
        bool answers;
        const char* box; // empty: none
    };
    const Case cases[] = {{true, true, ""},
                          {false, true, ""},
                          {true, false, "The Tarvo-system does not respond,"},
                          {false, false, "The Tarvo-system does not respond,"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.start ? "start" : "stop") << (c.answers ? "" : ", no answer"));
        answers = c.answers;
        calls.clear();
        boxes.clear();
        frame->ShowStatusText(QStringLiteral("before"));
        c.start ? frame->OnStart() : frame->OnStop();
        EXPECT_EQ(calls, (std::vector<std::pair<bool, int>>{{c.start, 1}}));
        EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("before"));
        EXPECT_EQ(boxes, *c.box ? std::vector<QString>{c.box} : std::vector<QString>{});
    }
}

TEST_F(ZentrelWindow, ProcessesWindowRunsFourProcessesOnTheChannel) {
    FakeMibo mibo; // outlives the pane that reads it
    auto frame = std::make_unique<COrvelMainFrame>();
    frame->resize(1000, 800);
    frame->show();
    CZentrelParameterPane* pane = ZentrelParameterPane();
    mibo.Attach(pane);
    mibo.block[128] = 1000;
    mibo.block[129] = 1000;
    mibo.block[131] = 40;
    g_DeviceNumber = 336;
    frame->OnCyclicUpdate();
    frame->OnShowProcessesWindow();
    CProcesseBar* bar = frame->LeftPane()->ProcessesWindow();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->ProcessCount(), 4);
    EXPECT_EQ(bar->DelayEdit(5), nullptr);
    EXPECT_EQ(bar->StateText(1), "");

    pane->OnTimer(); // the first tick brings the states
    EXPECT_EQ(bar->StateText(1), "Stop");
    EXPECT_EQ(bar->DelayEdit(1)->text(), "1000");
    EXPECT_EQ(bar->DelayEdit(4)->text(), "40");
    emit bar->startRequested(1);
    const std::vector<int> one = {1};
    EXPECT_EQ(mibo.starts, one);
    for (int t = 0; t < 5; ++t)
        pane->OnTimer();
    EXPECT_EQ(bar->StateText(1), " Run ");
    emit bar->stopRequested(1);
    EXPECT_EQ(mibo.stops, one);
    emit bar->startRequested(9); // no such process on the co-processor
    EXPECT_EQ(mibo.starts, one);

    // A delay is the number the leading digits form; a text without digits
    // is not sent, and the field shows the delay it had again.
    struct Case {
        const char* text;
        bool sent;
        int delay;
    } cases[] = {{"250", true, 250}, {" -3 ", true, -3}, {"77xyz", true, 77}, {"12x", true, 12},
                 {"abc", false, 0},  {"", false, 0},     {"-", false, 0}};
    for (const Case& c : cases) {
        mibo.delays.clear();
        QLineEdit* field = bar->DelayEdit(2);
        field->setFocus();
        QApplication::processEvents();
        field->setText(c.text);
        bar->SetProcessDelay(2);
        ASSERT_EQ(mibo.delays.size(), c.sent ? 1u : 0u) << c.text;
        if (c.sent) {
            EXPECT_EQ(mibo.delays[0], std::make_pair(2, c.delay)) << c.text;
        } else {
            EXPECT_EQ(field->text(), "1000") << c.text;
        }
    }
}

// Closing the window while the cursor is in one of its fields sends nothing:
// the field loses the focus only as the windows go.
TEST_F(ZentrelWindow, ClosingWithTheCursorInAFieldSendsNothing) {
    for (int which = 0; which < 3; ++which) {
        FakeMibo mibo; // outlives the frame
        auto frame = FrameReading(mibo);
        CZentrelParameterPane* pane = ZentrelParameterPane();
        mibo.block[128] = 1000;
        frame->OnCyclicUpdate();
        frame->OnShowProcessesWindow();
        frame->NewDocument(); // the toolbar's delay field is open for a source
        pane->OnTimer();
        QLineEdit* fields[] = {frame->LeftPane()->ProcessesWindow()->DelayEdit(1), pane->Field(0),
                               frame->DialogBar()->DelayEdit()};
        QLineEdit* field = fields[which];
        ASSERT_NE(field, nullptr);
        frame->activateWindow();
        field->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), field) << which;
        QTest::keyClicks(field, "55");
        frame.reset();
        EXPECT_TRUE(mibo.delays.empty()) << which;
        EXPECT_TRUE(mibo.parameters.empty()) << which;
        g_CyclicUpdate = 0;
        g_DeviceNumber = 0;
    }
}

QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Make Bin File's error box quotes the faulty source line, and the editor marks it.
TEST_F(ZentrelWindow, MakeBinFileMarksTheLineItsErrorBoxQuotes) {
    // A compiler that raises its error at file line 20: the sixth line after the header.
    CompilerTarget raising = *FindTargetByProcessor(0x9001);
    raising.build = [](const BuildContext& context) -> BuildResult {
        const BuildRequest& r = context.request;
        CCompilerexception e(8);
        e.m_LineNumber = 20;
        e.m_FileName = r.sourcePath;
        throw e;
    };
    RegisterTarget(raising);
    struct Restore {
        ~Restore() { RegisterMiboCompiler(); }
    } restore;
    Open();
    const fs::path source = dir / "blink.bas";
    fs::copy_file(fs::path(TARVO_SOURCE_DIR) / "examples/mibo/blink.bas", source);
    ASSERT_NE(frame->OpenDocumentFile(QString::fromStdString(source.string())), nullptr);
    COrvel2View* view = frame->GetActiveSourceView();
    view->moveCursor(QTextCursor::End);
    boxes.clear();
    frame->OnMakeBinFile();
    ASSERT_TRUE(Within([this] { return !frame->IsBuildRunning(); }, 20000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].toStdString().rfind(" An Error is found  Error : \r\n         OUT 100, 1 \r\n", 0), 0u)
        << boxes[0].toStdString();
    EXPECT_EQ(view->textCursor().selectedText(), "  OUT 100, 1");
    EXPECT_EQ(view->textCursor().blockNumber(), 6);
}

// After OK or Cancel, with a device and cyclic update on, the device is asked once
// whether it answers; nothing is shown either way.
TEST_F(ZentrelWindow, CompilerOptionsCheckTheDeviceWhilePolling) {
    Open();
    // No co-processor is booted here: a poll tick during the dialog would
    // fail, switch cyclic update off and so take the check away.
    ASSERT_NE(ZentrelParameterPane(), nullptr);
    ZentrelParameterPane()->Logic().busy = true;
    const auto queries = [] { return TarvoSim_CallCount("TarvoOrd407_QueryDevice"); };
    g_DeviceNumber = 336;
    int64_t before = queries();
    frame->OnCyclicUpdate();
    ASSERT_EQ(g_CyclicUpdate, 1);
    EXPECT_EQ(queries(), before + 1); // Cyclic Update checks it too
    struct Case {
        int device, cyclic;
        bool ok;
        int64_t asked;
    };
    for (const Case& c : {Case{336, 1, true, 1}, Case{336, 1, false, 1}, Case{336, 0, false, 0},
                          Case{336, 0, true, 0}, Case{0, 1, false, 0}}) {
        g_DeviceNumber = c.device;
        g_CyclicUpdate = c.cyclic;
        boxes.clear();
        before = queries();
        AnswerDialog([ok = c.ok](QDialog* d) { ok ? d->accept() : d->reject(); });
        frame->OnCompilerOptions();
        EXPECT_EQ(g_DeviceNumber, c.device);
        EXPECT_EQ(queries(), before + c.asked) << c.device << ' ' << c.cyclic << ' ' << c.ok;
        EXPECT_TRUE(boxes.empty());
    }
    g_CyclicUpdate = 0;
    for (auto [device, answer] : {std::pair{336, 1}, {5, 0}, {0, 1}}) {
        g_DeviceNumber = device;
        EXPECT_EQ(CheckMiboDevice(), answer) << device;
    }
}

TEST_F(ZentrelWindow, CompilerOptionsAddressTheCoProcessor) {
    auto frame = std::make_unique<COrvelMainFrame>();
    frame->show();
    frame->NewDocument();
    g_DeviceNumber = 336;
    frame->OnCyclicUpdate();
    const std::string startHost = g_MiboHostSystem;
    AnswerDialog([](QDialog* d) {
        auto* processor = Control<QComboBox>(d, 1086);
        EXPECT_EQ(Items(processor), QStringList{"MIBO50"});
        EXPECT_FALSE(Control<QComboBox>(d, 1043)->isEnabled());
        EXPECT_EQ(Control<QComboBox>(d, 1043)->currentText(), "");
        EXPECT_FALSE(Control<QComboBox>(d, 1185)->isVisible());
        auto* card = Control<QComboBox>(d, 1217);
        auto* proc = Control<QComboBox>(d, 1218);
        auto* host = Control<QComboBox>(d, 1238);
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->count(), 15);
        EXPECT_EQ(Items(proc), (QStringList{"1", "2", "3", "4"}));
        EXPECT_EQ(Items(host), (QStringList{"Tarvo-Sorel T11", "Tarvo-Vedra T11"}));
        EXPECT_EQ(card->currentText(), "1");
        EXPECT_EQ(host->currentText(), "Tarvo-Vedra T11");
        card->setEditText("21"); // any integer, not only the listed ones
        proc->setEditText("3");
        host->setEditText("Tarvo-Sorel T11");
        auto* device = Control<QComboBox>(d, 1045);
        device->setCurrentIndex(device->findText("NONE"));
        d->accept();
    });
    frame->OnCompilerOptions();
    EXPECT_EQ(g_ProcessorCode, 0x9001);
    EXPECT_EQ(g_MiboCardId.load(), 21);
    EXPECT_EQ(g_MiboProcessorId.load(), 3);
    EXPECT_EQ(g_MiboHostSystem, "Tarvo-Sorel T11"); // Boot takes the new host's driver
    EXPECT_NE(g_MiboHostSystem, startHost);
    EXPECT_EQ(g_DeviceNumber, 0);
    EXPECT_EQ(g_MiboDeviceNumber.load(), 0);
    EXPECT_EQ(g_CyclicUpdate, 0); // no device, no polling
    settings::Settings& p = settings::Profile();
    EXPECT_EQ(p.GetInt("Addressen", "CardId", 0), 21);
    EXPECT_EQ(p.GetInt("Addressen", "prozessor_id", 0), 3);
    EXPECT_EQ(p.GetString("Prozessor", "HOST", ""), "Tarvo-Sorel T11");
    EXPECT_EQ(p.GetInt("Prozessor", "Prozessor", 0), 8);

    // A device of the resource's list; a card id that is no number keeps the dialog open.
    AnswerDialog([](QDialog* d) {
        auto* device = Control<QComboBox>(d, 1045);
        const int fallback = device->findText("0x150");
        if (fallback >= 0)
            device->setCurrentIndex(fallback);
        else
            device->setCurrentIndex(device->findText("150 Hex"));
        Control<QComboBox>(d, 1217)->setEditText("x1");
        QTimer::singleShot(0, [d] {
            EXPECT_TRUE(d->isVisible());
            Control<QComboBox>(d, 1217)->setEditText("2");
            d->accept();
        });
        d->accept();
    });
    frame->OnCompilerOptions();
    EXPECT_EQ(g_DeviceNumber, 336);
    EXPECT_EQ(g_MiboDeviceNumber.load(), 336);
    EXPECT_EQ(g_MiboCardId.load(), 2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Please enter an integer.");
}

TEST_F(ZentrelWindow, ProcessOptionsOfACoProcessorProcess) {
    auto frame = std::make_unique<COrvelMainFrame>();
    frame->show();
    frame->NewDocument();
    COrvel2View* view = frame->GetActiveSourceView();
    ASSERT_NE(view, nullptr);
    view->Settings().eventSource = 0;
    AnswerDialog([](QDialog* d) {
        for (int id : {1051, 1052, 1053, 1054, 1055, 1056})
            EXPECT_FALSE(Control<QRadioButton>(d, id)->isVisible()) << id;
        EXPECT_TRUE(Control<QRadioButton>(d, 1025)->isVisible()); // process 4
        EXPECT_TRUE(Control<QRadioButton>(d, 1032)->isVisible()); // "None"
        auto* source = Control<QLineEdit>(d, 1233);
        EXPECT_EQ(source->text(), "256");
        EXPECT_FALSE(source->isEnabled()); // timer event
        Control<QRadioButton>(d, 1029)->click();
        EXPECT_TRUE(source->isEnabled());
        Control<QLineEdit>(d, 1234)->setText("7x");
        QTimer::singleShot(0, [d] {
            EXPECT_TRUE(d->isVisible()); // the mask is no integer
            Control<QLineEdit>(d, 1234)->setText("7");
            Control<QLineEdit>(d, 1236)->setText("2");
            Control<QRadioButton>(d, 1032)->click();
            EXPECT_FALSE(Control<QLineEdit>(d, 1233)->isEnabled());
            d->accept();
        });
        d->accept();
    });
    frame->OnProcessOptions();
    const ProcessSettings& s = view->Settings();
    EXPECT_EQ(s.eventSource, 2);
    EXPECT_EQ(s.noEvent, 1);
    EXPECT_EQ(s.extEventSource, 256);
    EXPECT_EQ(s.extEventMask, 7);
    EXPECT_EQ(s.extEventOption, 2);
    EXPECT_EQ(s.loops, 0);
    EXPECT_TRUE(frame->ActiveFrame()->Document()->IsModified());
}

TEST_F(ZentrelWindow, SettingsWriteFourDirectoriesOnEveryOk) {
    auto frame = std::make_unique<COrvelMainFrame>();
    frame->show();
    g_DriverDirectory = "/opt/drv/";
    AnswerDialog([](QDialog* d) {
        auto* drv = Control<QLineEdit>(d, 1237);
        EXPECT_FALSE(drv->isHidden());
        EXPECT_EQ(drv->text(), "/opt/drv/");
        drv->setText("/home/me/drivers  ");
        d->accept();
    });
    frame->OnSettings();
    EXPECT_EQ(g_DriverDirectory, "/home/me/drivers/");
    settings::Settings& p = settings::Profile();
    EXPECT_EQ(p.GetString("Directory", "DRV", ""), "/home/me/drivers/");
    // An unchanged OK writes all four again.
    for (const char* key : {"BTL", "INCLUDE", "LIB", "DRV"})
        p.WriteString("Directory", key, "gone");
    AnswerDialog([](QDialog* d) { d->accept(); });
    frame->OnSettings();
    EXPECT_EQ(p.GetString("Directory", "DRV", ""), "/home/me/drivers/");
    for (const char* key : {"BTL", "INCLUDE", "LIB"})
        EXPECT_NE(p.GetString("Directory", key, ""), "gone") << key;
}

TEST_F(ZentrelWindow, ParameterScanColoursTheUsedParameters) {
    auto frame = std::make_unique<COrvelMainFrame>();
    frame->show();
    ASSERT_TRUE(port::WriteFileBytes(dir / "scan.bas", "INIT:\r\n  PAR_3 = PAR_5 + 1\r\nEVENT:\r\n"));
    ASSERT_TRUE(port::WriteFileBytes(dir / "other.bas", "INIT:\r\n  PAR_7 = 0\r\n"));
    ASSERT_NE(frame->OpenDocumentFile(QString::fromStdString((dir / "scan.bas").string())), nullptr);
    CZentrelParameterPane* pane = ZentrelParameterPane();
    pane->ScanParameters();
    for (int k : {2, 4})
        EXPECT_EQ(pane->BrushIndex(k), 1) << k; // used by this source alone
    for (int k : {0, 3, 6})
        EXPECT_EQ(pane->BrushIndex(k), 0) << k;
    EXPECT_EQ(pane->Field(2)->palette().color(QPalette::Base), QColor(200, 255, 200));
    // Another source loaded: the colours of the last scan go.
    ASSERT_NE(frame->OpenDocumentFile(QString::fromStdString((dir / "other.bas").string())), nullptr);
    EXPECT_EQ(pane->BrushIndex(2), 0);
    EXPECT_EQ(pane->Field(2)->palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST_F(ZentrelWindow, ParameterShownAndSentInHexadecimal) {
    FakeMibo mibo;
    auto frame = FrameReading(mibo);
    CZentrelParameterPane* pane = ZentrelParameterPane();
    mibo.block[0] = 1000;
    frame->OnCyclicUpdate();
    pane->OnTimer();
    // The row's label opens the menu; its one item switches Par 1 to hexadecimal.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), "Hexadezimal");
        EXPECT_FALSE(menu->actions()[0]->isChecked());
        menu->actions()[0]->trigger();
        menu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2),
                            pane->RowLabel(0)->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(pane->RowLabel(0), &click);
    EXPECT_EQ(pane->Field(0)->text(), "000003E8H");
    EXPECT_EQ(pane->Field(1)->text(), "0"); // Par 2 stays decimal
    QLineEdit* par1 = pane->Field(0);
    frame->activateWindow(); // the menu had it
    par1->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(par1->hasFocus());
    par1->selectAll();
    QTest::keyClicks(par1, "FFH");
    QTest::keyClick(par1, Qt::Key_Return);
    const std::vector<std::pair<int, int>> sent = {{1, 255}};
    EXPECT_EQ(mibo.parameters, sent);
}

// The settings a Zentrel header carries, as the view holds them.
std::vector<int> HeaderValues(const ProcessSettings& s) {
    return {s.processNumber, s.delay,          s.eventSource, s.extEventSource, s.extEventMask,
            s.extEventValue, s.extEventOption, s.loops,       s.priority,       s.level,
            s.version,       s.fastStop,       s.atsram,      s.optLevel,       s.saveCompil};
}

// The line `n` (1-based) of a file, with its line end.
std::string LineOf(const std::string& bytes, int n) {
    size_t begin = 0;
    for (int i = 1; i < n; ++i) {
        begin = bytes.find('\n', begin);
        if (begin == std::string::npos) return {};
        ++begin;
    }
    const size_t end = bytes.find('\n', begin);
    return bytes.substr(begin, end == std::string::npos ? end : end + 1 - begin);
}

// Open, edit, save and open again through the window: the Mibo header with
// every event source, and its values, come back as they were.
TEST_F(ZentrelWindow, SavedSourcesKeepTheMiboHeaderAndEverySetting) {
    Open();
    const std::string blink = Bytes(fs::path(TARVO_SOURCE_DIR) / "examples/mibo/blink.bas");
    const std::string timerLine = "*\t Eventsource = 0\r\n";
    ASSERT_NE(blink.find(timerLine), std::string::npos);
    struct Row {
        const char* line;
        std::vector<int> values; // HeaderValues
    } rows[] = {
        {"*\t Eventsource = 0\r\n", {3, 1000, 0, 256, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0}},
        {"*\t Eventsource = 1\tSource=512\tMask=3\tValue=1\tOption=2\r\n",
         {3, 1000, 1, 512, 3, 1, 2, 0, 0, 1, 1, 0, 0, 0, 0}},
        {"*\t Eventsource = 2\r\n", {3, 1000, 2, 256, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0}},
    };
    const std::string processLine = "*\t Proze\xDFnummer = 3 Mibo\r\n";
    int n = 0;
    for (const Row& row : rows) {
        const fs::path file = dir / ("event" + std::to_string(n++) + ".bas");
        std::string bytes = blink;
        bytes.replace(bytes.find(timerLine), timerLine.size(), row.line);
        bytes.replace(bytes.find("= 1 Mibo"), 8, "= 3 Mibo");
        port::WriteFileBytes(file, bytes);
        ASSERT_NE(OpenFile(file), nullptr) << row.line;
        COrvel2View* view = frame->GetActiveSourceView();
        EXPECT_EQ(HeaderValues(view->Settings()), row.values) << row.line;
        QTextCursor c(view->document());
        c.insertText("' edited\n");
        ASSERT_TRUE(Action("Save")->isEnabled());
        Action("Save")->trigger();
        const std::string saved = Bytes(file);
        EXPECT_EQ(LineOf(saved, 2), processLine) << row.line;
        EXPECT_EQ(LineOf(saved, 4), row.line);
        EXPECT_EQ(LineOf(saved, 14), "' edited\r\n");
        std::string expected = bytes;
        expected.insert(expected.find("' Blinks"), "' edited\r\n");
        EXPECT_EQ(saved, expected) << row.line;
        CloseActive();
        ASSERT_NE(OpenFile(file), nullptr);
        view = frame->GetActiveSourceView();
        EXPECT_EQ(HeaderValues(view->Settings()), row.values) << row.line;
        EXPECT_TRUE(view->toPlainText().startsWith("' edited\n' Blinks"));
        CloseActive();
    }

    // File > New and Options > Process: process 3 on the external event 512, 3, 1, 2.
    Action("New")->trigger();
    ASSERT_NE(frame->GetActiveSourceView(), nullptr);
    frame->GetActiveSourceView()->setPlainText("INIT:\n");
    AnswerDialog([](QDialog* d) {
        Control<QRadioButton>(d, 1024)->click(); // process 3
        Control<QRadioButton>(d, 1029)->click(); // external
        for (auto [id, text] : {std::pair{1233, "512"}, {1234, "3"}, {1235, "1"}, {1236, "2"}})
            Control<QLineEdit>(d, id)->setText(text);
        d->accept();
    });
    Action("Process...")->trigger();
    const fs::path made = dir / "made.bas";
    ChooseFile(made.string());
    Action("Save")->trigger();
    const std::string saved = Bytes(made);
    EXPECT_EQ(LineOf(saved, 2), processLine);
    EXPECT_EQ(LineOf(saved, 4), "*\t Eventsource = 1\tSource=512\tMask=3\tValue=1\tOption=2\r\n");
    CloseActive();
    ASSERT_NE(OpenFile(made), nullptr);
    const ProcessSettings& s = frame->GetActiveSourceView()->Settings();
    EXPECT_EQ(std::vector<int>({s.processNumber, s.eventSource, s.extEventSource, s.extEventMask,
                                s.extEventValue, s.extEventOption}),
              std::vector<int>({3, 1, 512, 3, 1, 2}));
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
}

// Make Bin File of an unchanged source builds it as it is on disk, also when
// the build then fails: the file keeps its bytes and stays Zentrel's.
TEST_F(ZentrelWindow, MakeBinFileOfAnUnchangedSourceLeavesItsBytes) {
    Open();
    const fs::path sample = fs::path(TARVO_SOURCE_DIR) / "examples/mibo/select.bas";
    const std::string original = Bytes(sample);
    for (bool imageBlocked : {false, true}) {
        const fs::path folder = dir / (imageBlocked ? "blocked" : "plain");
        fs::create_directories(folder);
        const fs::path source = folder / "select.bas";
        fs::copy_file(sample, source);
        // A folder in the image's place: the image cannot be created.
        if (imageBlocked) fs::create_directories(folder / "select.TTI" / "inside");
        ASSERT_NE(OpenFile(source), nullptr);
        boxes.clear();
        BuildAndWait(&COrvelMainFrame::OnMakeBinFile);
        const QString out = frame->OutputPane()->toPlainText();
        EXPECT_EQ(out.contains("The binary file cannot be created!"), imageBlocked) << out.toStdString();
        EXPECT_EQ(fs::is_regular_file(folder / "select.TTI"), !imageBlocked);
        EXPECT_EQ(Bytes(source), original) << imageBlocked;
        EXPECT_TRUE(IsCoprocessorSource(source.string()));
        EXPECT_FALSE(frame->ActiveFrame()->Document()->IsModified());
        CloseActive();
    }
}

// After every build command the keys go to the source, at the first
// message's line, never to the delay field that sends them to the device.
TEST_F(ZentrelWindow, BuildsGiveTheFocusBackToTheSource) {
    Open();
    const fs::path good = dir / "blink.bas", bad = dir / "bad.bas";
    fs::copy_file(fs::path(TARVO_SOURCE_DIR) / "examples/mibo/blink.bas", good);
    std::string bytes = Bytes(good);
    bytes.insert(bytes.find("EVENT:") + 8, "  NO SUCH STATEMENT\r\n"); // editor line 7
    port::WriteFileBytes(bad, bytes);
    g_CyclicUpdate = 1;
    const struct {
        const fs::path& file;
        void (COrvelMainFrame::*command)();
        bool edited;     // Make Bin File of an edited source asks first; No refuses it
        int messageLine; // 0: no message
    } rows[] = {{good, &COrvelMainFrame::OnCompile, false, 0},
                {good, &COrvelMainFrame::OnMakeBinFile, false, 0},
                {bad, &COrvelMainFrame::OnCompile, false, 7},
                {bad, &COrvelMainFrame::OnMakeBinFile, false, 7},
                {good, &COrvelMainFrame::OnMakeBinFile, true, 0}};
    for (const auto& row : rows) {
        ASSERT_NE(OpenFile(row.file), nullptr);
        COrvel2View* view = frame->GetActiveSourceView();
        ASSERT_TRUE(frame->DialogBar()->DelayEdit()->isEnabled());
        ASSERT_EQ(FocusOnceActive(*frame), view);
        view->GoToLine(1, false);
        if (row.edited) view->textCursor().insertText(" ");
        answer = !row.edited;
        BuildAndWait(row.command);
        answer = true;
        const std::string what = row.file.filename().string() + (row.edited ? " edited" : "");
        EXPECT_EQ(FocusOnceActive(*frame), view) << what;
        EXPECT_EQ(frame->focusWidget(), view) << what;
        EXPECT_EQ(view->CurrentLine(), row.messageLine ? row.messageLine : 1) << what;
        if (row.edited) view->undo();
    }
    g_CyclicUpdate = 0;
}

// The boxes and the source dialogs say "Zentrel", never "Orvel".
TEST_F(ZentrelWindow, BoxesAndFileDialogsNameZentrel) {
    Open();
    SetMessageHook({}); // the real box this time
    QString caption;
    QTimer::singleShot(0, [&caption] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        box->close();
    });
    Action("Help Topics")->trigger(); // the help file is missing
    EXPECT_EQ(caption.toStdString(), "Zentrel");
    for (const char* command : {"Open...", "Save"}) {
        std::string shown;
        AnswerDialog([&shown](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(files, nullptr);
            shown = files->nameFilters().join(";;").toStdString();
            d->reject();
        });
        Action(command)->trigger();
        EXPECT_EQ(shown, "Zentrel Files(*.bas *.BAS);;Include Files(*.INC *.inc);;All Files (*)") << command;
    }
}

// The visible items of a popup of the menu bar, with their keys.
QStringList MenuItems(QMainWindow& w, const QString& popup) {
    QStringList items;
    for (QAction* menu : w.menuBar()->actions()) {
        if (!menu->menu() || menu->text().remove('&') != popup) continue;
        for (QAction* a : menu->menu()->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            QString item = a->text().remove('&');
            if (!a->shortcut().isEmpty()) item += "\t" + a->shortcut().toString(QKeySequence::PortableText);
            items << item;
        }
    }
    return items;
}

TEST_F(ZentrelWindow, MenusOfTheSourceWindow) {
    Open();
    const struct {
        const char* popup;
        QStringList items;
    } menus[] = {
        {"File",
         {"New\tCtrl+N", "Open...\tCtrl+O", "Open All Includes", "Close\tCtrl+F4", "Save\tCtrl+S",
          "Save As...", "Add to Project", "New Project", "Open Project...", "Close Project", "Save Project",
          "Save Project As...", "Save All Files of Project", "Print...\tCtrl+P", "Print Preview...",
          "Print Setup...", "Recent Files", "Recent Projects", "Exit"}},
        {"Edit",
         {"Undo\tCtrl+Z", "Redo\tCtrl+Y", "Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V",
          "Select All\tCtrl+A", "Find...\tCtrl+F", "Find Next\tF3", "Replace...\tCtrl+H"}},
        {"View",
         {"Show Processes Window", "Show Register Window", "Toolbar", "Workspace", "Output",
          "Restore Default Layout"}},
    };
    for (const auto& m : menus)
        EXPECT_EQ(MenuItems(*frame, m.popup).join(" | ").toStdString(), m.items.join(" | ").toStdString());

    // Every pane comes back through the View menu after Restore Default Layout.
    QDockWidget* output = frame->findChild<QDockWidget*>("OutputDock");
    QDockWidget* workspace = frame->LeftPane();
    workspace->close();
    Action("Restore Default Layout")->trigger();
    ASSERT_FALSE(output->isVisible());
    Action("Output")->trigger();
    Action("Workspace")->trigger();
    EXPECT_TRUE(output->isVisible());
    EXPECT_TRUE(workspace->isVisible());

    // Redo is Ctrl+Y.
    COrvel2View* view = frame->GetActiveSourceView();
    ASSERT_EQ(FocusOnceActive(*frame), view);
    QTest::keyClicks(view, "x");
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(view->toPlainText(), "");
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(view->toPlainText(), "x");
    // Print Setup asks for the page.
    bool pageAsked = false;
    AnswerDialog([&pageAsked](QDialog* d) {
        pageAsked = qobject_cast<QPageSetupDialog*>(d) != nullptr;
        d->reject();
    });
    Action("Print Setup...")->trigger();
    EXPECT_TRUE(pageAsked);
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
}

TEST_F(ZentrelWindow, ReplaceAndOpenAllIncludes) {
    Open();
    const fs::path source = dir / "main.bas";
    fs::create_directories(dir / "Sub");
    port::WriteFileBytes(dir / "part.inc", "  OUT 100, 0\r\n");
    port::WriteFileBytes(dir / "Sub" / "Other.INC", "  OUT 100, 1\r\n");
    port::WriteFileBytes(source, "#INCLUDE \"part.inc\"\r\n#include sub\\other.inc\r\n#INCLUDE gone.inc\r\n"
                                 "INIT:\r\n  OUT 100, 0\r\nEVENT:\r\n  out 100, 1\r\n");
    ASSERT_NE(OpenFile(source), nullptr);
    COrvel2View* view = frame->GetActiveSourceView();

    // Replace All of "out 100" in any case, one step for Undo; then one by one.
    Action("Replace...")->trigger();
    CReplaceDialog* replace = frame->ReplaceDialog();
    ASSERT_NE(replace, nullptr);
    EXPECT_TRUE(replace->isVisible());
    replace->FindEdit()->setText("out 100");
    replace->ReplaceEdit()->setText("OUT 100, 9 'out 100");
    EXPECT_EQ(replace->ReplaceAll(), 2);
    EXPECT_TRUE(
        view->toPlainText().endsWith("INIT:\n  OUT 100, 9 'out 100, 0\nEVENT:\n  OUT 100, 9 'out 100, 1\n"))
        << view->toPlainText().toStdString();
    view->undo();
    EXPECT_TRUE(view->toPlainText().endsWith("INIT:\n  OUT 100, 0\nEVENT:\n  out 100, 1\n"));
    // With the case: only the last line's; the first step finds it, the second replaces it.
    replace->MatchCase()->setChecked(true);
    replace->ReplaceEdit()->setText("OUT 200");
    view->moveCursor(QTextCursor::Start);
    EXPECT_TRUE(replace->ReplaceOne());
    EXPECT_EQ(view->textCursor().blockNumber(), 6);
    EXPECT_FALSE(replace->ReplaceOne()); // no match after it
    EXPECT_TRUE(view->toPlainText().endsWith("INIT:\n  OUT 100, 0\nEVENT:\n  OUT 200, 1\n"));
    EXPECT_TRUE(replace->Status().contains("out 100")) << replace->Status().toStdString();

    // Open All Includes: both includes open, the missing one is named.
    Action("Open All Includes")->trigger();
    EXPECT_NE(frame->FindFrame((dir / "part.inc").string()), nullptr);
    EXPECT_NE(frame->FindFrame((dir / "Sub" / "Other.INC").string()), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains("gone.inc")) << boxes[0].toStdString();
}

TEST_F(ZentrelWindow, ProjectCommandsAndRecentProjects) {
    Open();
    const fs::path source = dir / "blink.bas", project = dir / "work.RUV";
    fs::copy_file(fs::path(TARVO_SOURCE_DIR) / "examples/mibo/blink.bas", source);
    ASSERT_NE(OpenFile(source), nullptr);
    Action("New Project")->trigger();
    ASSERT_NE(frame->Project(), nullptr);
    Action("Add to Project")->trigger();
    ChooseFile(project.string());
    Action("Save Project As...")->trigger();
    ASSERT_TRUE(fs::exists(project));
    EXPECT_EQ(settings::Profile().GetString("Recent Project List", "File1", ""), project.string());
    ASSERT_EQ(frame->RecentProjects().Entries().size(), 1u);

    // Save All Files of Project writes the edited source.
    frame->GetActiveSourceView()->textCursor().insertText("' edited\n");
    Action("Save All Files of Project")->trigger();
    EXPECT_FALSE(frame->ActiveFrame()->Document()->IsModified());
    EXPECT_NE(Bytes(source).find("' edited\r\n"), std::string::npos);

    // The Recent Projects list opens it again.
    Action("Close Project")->trigger();
    CloseActive();
    ASSERT_EQ(frame->Project(), nullptr);
    QMenu* recent = nullptr;
    for (QMenu* m : frame->findChildren<QMenu*>())
        if (m->title() == "Recent Projects") recent = m;
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 1);
    recent->actions()[0]->trigger();
    ASSERT_NE(frame->Project(), nullptr);
    EXPECT_EQ(frame->Project()->Path(), project.string());
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
}

// Ctrl+S on an image opened by mistake asks first; No writes nothing, Yes
// writes it back as it was with the edit alone, no header in front.
TEST_F(ZentrelWindow, CtrlSOnABinaryFileAsksAndKeepsItsBytes) {
    Open();
    const fs::path image = dir / "blink.TTI";
    const std::string bytes("\x05\0\0\0\x01\0\0\0\rOUT\n\x90\xA0\r\n", 16);
    port::WriteFileBytes(image, bytes);
    ASSERT_NE(OpenFile(image), nullptr);
    COrvel2View* view = frame->GetActiveSourceView();
    ASSERT_EQ(FocusOnceActive(*frame), view);
    QTextCursor c(view->document()->findBlockByNumber(1));
    c.insertText("X");
    for (bool yes : {false, true}) {
        boxes.clear();
        answer = yes;
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].contains("binary bytes")) << boxes[0].toStdString();
        std::string expected = bytes;
        if (yes) expected.insert(9, "X");
        EXPECT_EQ(Bytes(image), expected) << yes;
        EXPECT_EQ(frame->ActiveFrame()->Document()->IsModified(), !yes);
    }
    answer = true;
}

} // namespace

// A Compile with an error tells it in the Output pane in the chosen language,
// and a library that cannot be found is named there.
TEST_F(ZentrelWindow, CompileWithAnErrorInBothLanguages) {
    Open();
    const fs::path bad = dir / "bad.bas", missing = dir / "import.bas";
    fs::copy_file(fs::path(TARVO_SOURCE_DIR) / "examples/mibo/blink.bas", bad);
    std::string bytes = Bytes(bad);
    const size_t event = bytes.find("EVENT:") + 8;
    port::WriteFileBytes(bad, std::string(bytes).insert(event, "  NO SUCH STATEMENT\r\n"));
    port::WriteFileBytes(missing, bytes.insert(bytes.find("INIT:"), "IMPORT nosuch.LIT\r\n"));
    auto* outputDock = frame->findChild<QDockWidget*>(QStringLiteral("OutputDock"));
    ASSERT_NE(outputDock, nullptr);
    CloseActive(); // the untitled source
    const struct {
        int english;
        const char* words; // of the error line
        const char* file;  // the word before the missing file's name
        const char* shot;
    } rows[] = {{1, "error 8: Syntax error.", "File: ", "zentrel-compile-error-english"},
                {0, "error 8: Syntax Fehler", "Datei: ", "zentrel-compile-error-german"}};
    for (const auto& row : rows) {
        g_LanguageEnglish = row.english;
        frame->ApplyLanguage();
        const std::string what = row.english ? "English" : "German";
        boxes.clear();
        ASSERT_NE(OpenFile(missing), nullptr);
        BuildAndWait(&COrvelMainFrame::OnCompile);
        QString output = frame->OutputPane()->toPlainText();
        EXPECT_TRUE(output.contains(QString::fromUtf8(row.file) + "nosuch.LIT") ||
                    output.contains(QString::fromUtf8(row.file) + QString::fromStdString(dir.string()) +
                                    "/nosuch.LIT"))
            << what << ": " << output.toStdString();
        EXPECT_EQ(boxes.size(), 1u) << what;
        CloseActive();

        boxes.clear();
        CChildFrame* child = OpenFile(bad);
        ASSERT_NE(child, nullptr);
        child->showMaximized();
        BuildAndWait(&COrvelMainFrame::OnCompile);
        output = frame->OutputPane()->toPlainText();
        EXPECT_TRUE(output.contains(QStringLiteral("bad.bas"))) << output.toStdString();
        EXPECT_TRUE(output.contains(QString::fromUtf8(row.words))) << what << ": " << output.toStdString();
        EXPECT_EQ(boxes.size(), 1u) << what;
        EXPECT_TRUE(outputDock->isVisible());
        EXPECT_EQ(outputDock->windowTitle(),
                  row.english ? QStringLiteral("Output") : QStringLiteral("Ausgabe"));
        EXPECT_EQ(frame->GetActiveSourceView()->CurrentLine(), 7) << what;
        QApplication::processEvents();
        if (const char* shots = std::getenv("TARVO_GUI_SCREENSHOT_DIR")) {
            EXPECT_TRUE(
                frame->grab().toImage().save(QString::fromLocal8Bit(shots) + "/" + row.shot + ".png"));
        }
        CloseActive();
    }
    g_LanguageEnglish = 1;
    frame->ApplyLanguage();
}

// Make Bin File on a full disk: the output names the system's reason in the
// window's language, and the source stays modified with its file unchanged.
TEST_F(ZentrelWindow, MakeBinFileOnAFullDiskKeepsTheMarkInBothLanguages) {
    Open();
    CloseActive(); // the untitled source
    const fs::path source = dir / "timer.bas";
    fs::copy_file(fs::path(TARVO_SOURCE_DIR) / "examples/mibo/timer.bas", source);
    const std::string original = Bytes(source);
    CChildFrame* child = OpenFile(source);
    ASSERT_NE(child, nullptr);
    QTextCursor(child->View()->document()).insertText(QStringLiteral("' typed\n"));
    const struct {
        int english;
        const char* says;
    } rows[] = {{1, std::strerror(ENOSPC)},
                {0, "kann nicht geschrieben werden: Auf dem Gerät ist kein "
                    "Speicherplatz mehr verfügbar"}};
    port::SetWriteFault({16, false});
    for (const auto& row : rows) {
        g_LanguageEnglish = row.english;
        frame->ApplyLanguage();
        answer = true; // "Save changes?"
        BuildAndWait(&COrvelMainFrame::OnMakeBinFile);
        const QString out = frame->OutputPane()->toPlainText();
        EXPECT_TRUE(out.contains(QString::fromUtf8(row.says))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("cannot write")) && !row.english) << out.toStdString();
        EXPECT_TRUE(child->Document()->IsModified()) << row.english;
        EXPECT_TRUE(child->windowTitle().endsWith(QStringLiteral(" *"))) << row.english;
        EXPECT_EQ(Bytes(source), original);
    }
    port::SetWriteFault({});
    g_LanguageEnglish = 1;
    frame->ApplyLanguage();
    CloseActive();
}

// Every item of Zentrel's menus has an access key, none twice in one menu,
// in both languages.
TEST_F(ZentrelWindow, MenusHaveAccessKeysInBothLanguages) {
    for (int english : {1, 0}) {
        g_LanguageEnglish = english;
        Open();
        frame->ApplyLanguage();
        ShowMenus();
        const QStringList faults = MenuAccessKeyFaults(*frame);
        EXPECT_TRUE(faults.isEmpty()) << english << ": " << faults.join(QStringLiteral("; ")).toStdString();
        CloseActive();
        frame.reset();
    }
    g_LanguageEnglish = 1;
    UseQtTranslations();
}

// At the first window's size the register and processes windows leave the
// Parameter pane its rows, and a window never starts larger than the screen.
TEST_F(ZentrelWindow, TheParameterPaneKeepsRowsAndTheWindowFitsTheScreen) {
    Open();
    CMDILeftToolBar* left = frame->LeftPane();
    frame->OnShowProcessesWindow();
    Zentrel().OnShowRegisterWindow();
    QApplication::processEvents();
    ASSERT_NE(left->ProcessesWindow(), nullptr);
    QWidget* parameters = frame->findChild<QWidget*>(QStringLiteral("ParameterPane"));
    ASSERT_NE(parameters, nullptr);
    const int row = QLineEdit().sizeHint().height();
    EXPECT_GE(parameters->height(), 4 * row) << parameters->height();
    EXPECT_LE(frame->height(), 700);

    const QRect room = frame->screen()->availableGeometry();
    frame->resize(room.size() * 3 / 2);
    frame->FitIntoScreen();
    EXPECT_TRUE(room.contains(frame->frameGeometry()))
        << frame->frameGeometry().width() << "x" << frame->frameGeometry().height();
}

// A new main window stands inside the screen's room as the program starts it:
// in the middle when nothing placed it (not in the corner, where a second one
// would cover the first), pushed back to the nearest edge when placed off it.
TEST_F(ZentrelWindow, ANewMainWindowStandsInsideTheScreen) {
    struct Case {
        const char* what;
        bool placed;
        int dx, dy; // from the room's bottom right corner
    };
    for (const Case& c : {Case{"not placed", false, 0, 0}, Case{"off right and below", true, 500, 400},
                          Case{"off left and above", true, -5000, -4000}}) {
        SCOPED_TRACE(c.what);
        frame = std::make_unique<COrvelMainFrame>();
        const QRect room = frame->screen()->availableGeometry();
        if (c.placed) frame->move(room.bottomRight() + QPoint(c.dx, c.dy));
        frame->FitIntoScreen();
        frame->show();
        QApplication::processEvents();
        const QRect at = frame->frameGeometry();
        EXPECT_TRUE(room.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        if (!c.placed) {
            // Within what the frame around it may take.
            EXPECT_LE((at.center() - room.center()).manhattanLength(), 40) << at.x() << "," << at.y();
        } else {
            EXPECT_LE(c.dx > 0 ? room.right() - at.right() : at.left() - room.left(), 32) << at.x();
            EXPECT_LE(c.dy > 0 ? room.bottom() - at.bottom() : at.top() - room.top(), 32) << at.y();
        }
        frame.reset();
    }
}

// As in Orvel: back in the window, a modified source whose file changed or
// went is told of it at once, and an emptied file is read anew only when asked.
TEST_F(ZentrelWindow, ASourcesFileChangingOrGoingIsToldWhenTheWindowIsActiveAgain) {
    Open();
    const fs::path source = dir / "blink.bas";
    fs::copy_file(fs::path(TARVO_SOURCE_DIR) / "examples/mibo/blink.bas", source);
    CChildFrame* f = OpenFile(source);
    ASSERT_NE(f, nullptr);
    QEvent activate(QEvent::WindowActivate);
    QTextCursor(f->View()->document()).insertText(QStringLiteral("' mine\n"));
    ASSERT_TRUE(port::WriteFileBytes(source, Bytes(source) + "' outside\r\n"));
    boxes.clear();
    QApplication::sendEvent(frame.get(), &activate);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("changed on disk"))) << boxes[0].toStdString();
    fs::remove(source);
    QApplication::sendEvent(frame.get(), &activate);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("is gone from disk"))) << boxes[1].toStdString();
    EXPECT_TRUE(f->View()->toPlainText().contains(QStringLiteral("' mine")));
    CloseActive();
}
