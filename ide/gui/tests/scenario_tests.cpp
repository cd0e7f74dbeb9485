// The window's main loop as a new user meets it, with the SHARC compiler and
// the simulated device: no settings file, Boot, F5 (compile, load, start),
// F5 again while the process runs (the wait for its stop, ended by Stop or
// given up with Cancel), the processes window following the device, Stop;
// the local-variable bar after a Compile.
#include "child_frame.h"
#include "dialogs.h"
#include "frame_bars.h"
#include "gui_texts.h"
#include "ide_globals.h"
#include "local_bar.h"
#include "main_frame_window.h"
#include "orvel_doc.h"
#include "orvel_view.h"
#include "output_pane.h"
#include "port.h"
#include "settings.h"
#include "startup.h"
#include "tarvo32_client.h"
#include "tarvo32_sim.h"

#include "compiler/sharc/image/sharc_build.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<QString> g_boxes;

// Runs the event loop until `done` holds or `ms` have passed.
bool ProcessUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class ScenarioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "ide_gui_scenario_tests";
        static char* argv[] = {arg0, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        s_app = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete s_app;
        s_app = nullptr;
    }

    void SetUp() override {
        char tmpl[] = "/tmp/gui_scenario_XXXXXX";
        m_dir = mkdtemp(tmpl);
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir);
        // A fresh user: no settings file anywhere.
        setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (m_dir / "machine").c_str(), 1);
        fs::copy_file(fs::path(TARVO_EXAMPLES_DIR) / "blink.bas", m_dir / "blink.bas");
        LoadSettingsIntoGlobals(settings::Profile(), false);
        g_ReservedWords = {"INIT", "EVENT", "FINISH", "PAR_1", "FPAR_1"};
        RegisterSharcCompiler();
        SetMessageHook([](const QString& text, MessageKind, bool) {
            g_boxes.push_back(text);
            return true;
        });
        tarvo32::SetLibraryPath(TARVO32_LIBRARY);
        ASSERT_TRUE(m_lib.Open(TARVO32_LIBRARY));
        m_reset = reinterpret_cast<decltype(&TarvoSim_Reset)>(m_lib.Symbol("TarvoSim_Reset"));
        m_info =
            reinterpret_cast<decltype(&TarvoSim_GetProcessInfo)>(m_lib.Symbol("TarvoSim_GetProcessInfo"));
        ASSERT_TRUE(m_reset && m_info);
        m_reset();
        m_frame = std::make_unique<COrvelMainFrame>();
        m_frame->resize(1000, 700);
        m_frame->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        if (m_frame) m_frame->WaitForBuild();
        CChildFrame::SetSkipSaveQuestion(true);
        m_frame.reset();
        CChildFrame::SetSkipSaveQuestion(false);
        SetMessageHook({});
        fs::current_path(m_oldCwd);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    int Running(int process) {
        TarvoSimProcessInfo pi{};
        return m_info(static_cast<uint16_t>(g_DeviceNumber), static_cast<int16_t>(process), &pi) == 1
                   ? pi.running
                   : -1;
    }
    QString Output() const { return m_frame->OutputPane()->toPlainText(); }
    QString Status() const { return m_frame->statusBar()->currentMessage(); }
    void Shot(const char* name) {
        if (const char* dir = std::getenv("TARVO_GUI_SCREENSHOT_DIR"))
            m_frame->grab().toImage().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    }
    // F5, and the wait for the build to come to its end.
    void CompileAndWait() {
        m_frame->OnCompile();
        ASSERT_TRUE(ProcessUntil([&] { return !m_frame->IsBuildRunning(); }, 20000))
            << Output().toStdString();
    }

    static QApplication* s_app;
    fs::path m_dir, m_oldCwd;
    tarvo32::Library m_lib;
    decltype(&TarvoSim_Reset) m_reset = nullptr;
    decltype(&TarvoSim_GetProcessInfo) m_info = nullptr;
    std::unique_ptr<COrvelMainFrame> m_frame;
};
QApplication* ScenarioTest::s_app = nullptr;

} // namespace

TEST_F(ScenarioTest, BootCompileReloadWhileRunningAndStop) {
    ASSERT_EQ(g_DeviceNumber, 336);
    CChildFrame* f = m_frame->OpenDocumentFile(QString::fromStdString((m_dir / "blink.bas").string()));
    ASSERT_NE(f, nullptr);

    // Boot without any settings: the boot files beside the program.
    m_frame->OnBoot();
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().toStdString();
    EXPECT_TRUE(Status().startsWith(QStringLiteral("Tarvo-system booted."))) << Status().toStdString();

    // F5: compiled, loaded and started.
    CompileAndWait();
    EXPECT_TRUE(Output().contains(QStringLiteral("Process compiled."))) << Output().toStdString();
    EXPECT_EQ(Status(), QStringLiteral("Ready"));
    EXPECT_EQ(Running(1), 1);
    // The processes window shows what the device says.
    m_frame->OnShowProcessesWindow();
    CProcesseBar* bar = m_frame->LeftPane()->ProcessesWindow();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->StateText(1), QStringLiteral("running"));
    Shot("1-running");

    // F5 again while it runs: the wait for its stop shows, Stop ends it and
    // the new image is loaded and started at once.
    m_frame->OnCompile();
    ASSERT_TRUE(
        ProcessUntil([&] { return m_frame->WaitDialog() && m_frame->WaitDialog()->isVisible(); }, 20000))
        << Output().toStdString();
    EXPECT_TRUE(m_frame->IsBuildRunning());
    Shot("2-wait-for-stop");
    QElapsedTimer reload;
    reload.start();
    m_frame->OnStop();
    ASSERT_TRUE(ProcessUntil([&] { return !m_frame->IsBuildRunning(); }, 5000));
    EXPECT_LT(reload.elapsed(), 1000);
    EXPECT_FALSE(m_frame->WaitDialog()->isVisible());
    EXPECT_TRUE(Output().contains(QStringLiteral("Process compiled."))) << Output().toStdString();
    EXPECT_EQ(Status(), QStringLiteral("Ready"));
    EXPECT_EQ(Running(1), 1);

    // Once more, and this time the user gives up waiting: nothing is
    // loaded, and the build says so instead of reporting success.
    m_frame->OnCompile();
    ASSERT_TRUE(ProcessUntil([&] { return m_frame->WaitDialog()->isVisible(); }, 20000));
    QPushButton* cancel = m_frame->WaitDialog()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(ProcessUntil([&] { return !m_frame->IsBuildRunning(); }, 5000));
    EXPECT_TRUE(Output().contains(QStringLiteral("nothing was loaded."))) << Output().toStdString();
    EXPECT_TRUE(Output().contains(QStringLiteral("compilation cancelled!"))) << Output().toStdString();
    EXPECT_FALSE(Output().contains(QStringLiteral("Process compiled."))) << Output().toStdString();
    EXPECT_EQ(Status(), QStringLiteral("Build failed"));
    EXPECT_EQ(Running(1), 1); // the old process runs on

    // A later compile of the running process waits again (the wait is not
    // used up), and Stop through the processes window ends it too.
    m_frame->OnCompile();
    ASSERT_TRUE(ProcessUntil([&] { return m_frame->WaitDialog()->isVisible(); }, 20000));
    emit bar->stopRequested(1);
    ASSERT_TRUE(ProcessUntil([&] { return !m_frame->IsBuildRunning(); }, 5000));
    EXPECT_EQ(Status(), QStringLiteral("Ready"));
    EXPECT_EQ(Running(1), 1);

    // Stop: the process stops and the processes window follows the device.
    g_boxes.clear();
    m_frame->OnStop();
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(Running(1), 0);
    m_frame->PollProcesses();
    EXPECT_EQ(bar->StateText(1), QStringLiteral("stopped"));
    Shot("3-stopped");
    // The window stays untouched by the builds: the document is the user's.
    EXPECT_EQ(f->Document()->GetPathName(), (m_dir / "blink.bas").string());
    EXPECT_FALSE(f->Document()->IsModified());

    // A window that goes while its build waits for a stop ends the wait.
    m_frame->OnStart();
    ASSERT_EQ(Running(1), 1);
    m_frame->OnCompile();
    ASSERT_TRUE(ProcessUntil([&] { return m_frame->IsWaitingForStop(); }, 20000));
    QElapsedTimer gone;
    gone.start();
    CChildFrame::SetSkipSaveQuestion(true);
    m_frame.reset();
    CChildFrame::SetSkipSaveQuestion(false);
    EXPECT_LT(gone.elapsed(), 1000);
}

TEST_F(ScenarioTest, DeviceErrorsShowTheLibraryText) {
    CChildFrame* f = m_frame->OpenDocumentFile(QString::fromStdString((m_dir / "blink.bas").string()));
    ASSERT_NE(f, nullptr);
    // A boot directory without the boot file: the number and the library's words.
    g_BootLoaderDirectory = (m_dir / "nowhere").string() + "/";
    m_frame->OnBoot();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_TRUE(g_boxes[0].contains(QStringLiteral("Tarvo9.BTL (21: "))) << g_boxes[0].toStdString();
    EXPECT_FALSE(g_boxes[0].endsWith(QStringLiteral("(21)"))) << g_boxes[0].toStdString();
    // Starting a process the device does not hold.
    g_boxes.clear();
    m_frame->OnStart();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_TRUE(g_boxes[0].contains(QStringLiteral("Process 1 cannot be started (")))
        << g_boxes[0].toStdString();
    EXPECT_TRUE(g_boxes[0].contains(QStringLiteral(": "))) << g_boxes[0].toStdString();
}

TEST_F(ScenarioTest, TheWaitForStopFollowsTheDeviceWhileTheFrameIsHeld) {
    auto stayRunning =
        reinterpret_cast<decltype(&TarvoSim_StayRunning)>(m_lib.Symbol("TarvoSim_StayRunning"));
    ASSERT_NE(stayRunning, nullptr);
    CChildFrame* f = m_frame->OpenDocumentFile(QString::fromStdString((m_dir / "blink.bas").string()));
    ASSERT_NE(f, nullptr);
    m_frame->OnBoot();
    CompileAndWait();
    ASSERT_EQ(Running(1), 1);

    // A stopped process is loaded without any wait.
    m_frame->OnStop();
    ASSERT_EQ(Running(1), 0);
    bool waited = false;
    m_frame->OnCompile();
    EXPECT_FALSE(m_frame->isEnabled());
    ASSERT_TRUE(ProcessUntil(
        [&] {
            waited = waited || m_frame->IsWaitingForStop();
            return !m_frame->IsBuildRunning();
        },
        20000));
    EXPECT_FALSE(waited);
    EXPECT_TRUE(m_frame->WaitDialog() == nullptr || !m_frame->WaitDialog()->isVisible());
    EXPECT_TRUE(m_frame->isEnabled());
    EXPECT_EQ(Running(1), 1);

    // A process that stops by itself: the dialog comes, goes, and the load follows.
    stayRunning(336, 1, 40);
    m_frame->OnCompile();
    ASSERT_TRUE(
        ProcessUntil([&] { return m_frame->WaitDialog() && m_frame->WaitDialog()->isVisible(); }, 20000));
    QDialog* wait = m_frame->WaitDialog();
    EXPECT_EQ(wait->windowTitle(), QStringLiteral("Wait"));
    EXPECT_EQ(wait->parentWidget(), nullptr); // usable while the frame is disabled
    EXPECT_TRUE(wait->isEnabled());
    EXPECT_FALSE(m_frame->isEnabled());
    ASSERT_TRUE(ProcessUntil([&] { return !m_frame->IsBuildRunning(); }, 20000));
    EXPECT_FALSE(wait->isVisible());
    EXPECT_TRUE(m_frame->isEnabled());
    EXPECT_TRUE(Output().contains(QStringLiteral("Process compiled."))) << Output().toStdString();
    EXPECT_EQ(Status(), QStringLiteral("Ready"));
}

// "Show local varialbes", then F5 of a source with an integer and a float
// local: the bar finds the names typed in any case among the locals of that
// compile and shows what the loaded process holds in its local area.
TEST_F(ScenarioTest, TheLocalBarShowsTheLocalsOfTheCompiledProcess) {
    std::string source;
    ASSERT_TRUE(port::ReadFileBytes(m_dir / "blink.bas", source));
    source.erase(source.find("' Sample"));
    source +=
        "DIM A AS INTEGER\r\nDIM B AS FLOAT\r\nINIT:\r\n  A = 0\r\n  B = 0.0\r\nEVENT:\r\n  PAR_1 = A\r\n";
    ASSERT_TRUE(port::WriteFileBytes((m_dir / "locals.bas").string(), source));
    CChildFrame* f = m_frame->OpenDocumentFile(QString::fromStdString((m_dir / "locals.bas").string()));
    ASSERT_NE(f, nullptr);
    m_frame->OnBoot();
    QAction* show = nullptr;
    for (QAction* menu : m_frame->menuBar()->actions())
        for (QAction* a : menu->menu()->actions())
            if (a->text() == QStringLiteral("Show local varialbes")) show = a;
    ASSERT_NE(show, nullptr);
    show->trigger();
    auto* bar = m_frame->findChild<CDebugLovalVars*>();
    ASSERT_NE(bar, nullptr);
    CompileAndWait();
    ASSERT_TRUE(Output().contains(QStringLiteral("Process compiled."))) << Output().toStdString();
    ASSERT_EQ(Running(1), 1);

    // What the process holds: its local area as the compile laid it out.
    const COrvel2View* v = f->View();
    ASSERT_TRUE(v->m_localVariablesValid);
    ASSERT_TRUE(v->m_symbolMap.count("@ILN@LDA") && v->m_symbolMap.count("@KLN@LDB"));
    const auto a = static_cast<int32_t>(port::StrToUL32(v->m_symbolMap.at("@ILN@LDA"), 16));
    const auto b = static_cast<int32_t>(port::StrToUL32(v->m_symbolMap.at("@KLN@LDB"), 16));
    ASSERT_LT(std::max(a, b), v->m_localAreaWords);
    auto writeLocal = reinterpret_cast<decltype(&TarvoSim_WriteLocal)>(m_lib.Symbol("TarvoSim_WriteLocal"));
    auto callCount = reinterpret_cast<decltype(&TarvoSim_CallCount)>(m_lib.Symbol("TarvoSim_CallCount"));
    ASSERT_TRUE(writeLocal && callCount);
    const int32_t minusThree = -3;
    const float oneAndAHalf = 1.5f;
    int32_t bits = 0;
    std::memcpy(&bits, &oneAndAHalf, 4);
    ASSERT_EQ(writeLocal(336, 1, a, 1, &minusThree), 1);
    ASSERT_EQ(writeLocal(336, 1, b, 1, &bits), 1);

    auto* name = bar->findChild<QLineEdit*>(QStringLiteral("c1167"));
    auto* type = bar->findChild<QLabel*>(QStringLiteral("c1168"));
    auto* value = bar->findChild<QLabel*>(QStringLiteral("c1169"));
    ASSERT_TRUE(name && type && value);
    QTest::keyClicks(name, "a");
    EXPECT_EQ(type->text(), QStringLiteral("Integer"));
    ASSERT_TRUE(ProcessUntil([&] { return value->text() == QStringLiteral("-3"); }, 2000))
        << value->text().toStdString();
    name->setText(QStringLiteral("b"));
    EXPECT_EQ(type->text(), QStringLiteral("Float"));
    bar->OnTimer();
    EXPECT_EQ(value->text(), QStringLiteral("1.5"));
    Shot("4-local-bar");
    name->setText(QStringLiteral("c"));
    bar->OnTimer();
    EXPECT_EQ(type->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(value->text(), QStringLiteral("1.5"));

    // The 21065, a transputer and the TigerSHARC: the bar reads nothing.
    name->setText(QStringLiteral("a"));
    const int64_t calls = callCount(nullptr);
    for (int code : {21065, 800, 0x6000}) {
        g_ProcessorCode = code;
        for (QAction* menu : m_frame->menuBar()->actions())
            emit menu->menu()->aboutToShow(); // the frame binds the bar again
        bar->OnTimer();
    }
    EXPECT_EQ(callCount(nullptr), calls);
    g_ProcessorCode = 21062;
}

// The frame's panes follow the device on their own timers: the processes
// window shows a process the device runs, and a runtime error of the
// parameter pane's polls reaches Debug Errors once.
TEST_F(ScenarioTest, ThePanesFollowTheDevice) {
    CChildFrame* f = m_frame->OpenDocumentFile(QString::fromStdString((m_dir / "blink.bas").string()));
    ASSERT_NE(f, nullptr);
    m_frame->OnBoot();
    f->View()->Settings().processNumber = 3;
    CompileAndWait(); // loaded and started
    m_frame->OnStop();
    auto setRunning = reinterpret_cast<decltype(&TarvoSim_SetRunning)>(m_lib.Symbol("TarvoSim_SetRunning"));
    auto setValue = reinterpret_cast<decltype(&TarvoSim_SetValue)>(m_lib.Symbol("TarvoSim_SetValue"));
    ASSERT_TRUE(setRunning && setValue);
    m_frame->OnShowProcessesWindow();
    CProcesseBar* bar = m_frame->LeftPane()->ProcessesWindow();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->StateText(3), QStringLiteral("stopped"));
    ASSERT_EQ(setRunning(336, 3, 1), 1);
    EXPECT_TRUE(ProcessUntil([&] { return bar->StateText(3) == QStringLiteral("running"); }, 5000));
    setRunning(336, 3, 0);
    EXPECT_TRUE(ProcessUntil([&] { return bar->StateText(3) == QStringLiteral("stopped"); }, 5000));

    ASSERT_EQ(setValue(336, 951, 1), 1);
    ASSERT_TRUE(ProcessUntil(
        [&] { return m_frame->HasDebugMessages() && m_frame->DebugMessages()->IsOpen(); }, 5000));
    // Two more polls of the pane: the same error is not added again.
    QElapsedTimer t;
    t.start();
    ProcessUntil([&] { return t.elapsed() > 1200; }, 2000);
    EXPECT_EQ(m_frame->DebugMessages()->History(), "Process 1:Division by zero");
}
