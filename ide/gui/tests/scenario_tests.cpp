// The window's main loop as a new user meets it, with the SHARC compiler and
// the simulated device: no settings file, Boot, F5 (compile, load, start),
// F5 again while the process runs (the wait for its stop, ended by Stop or
// given up with Cancel), the processes window following the device, Stop.
#include "child_frame.h"
#include "frame_bars.h"
#include "gui_texts.h"
#include "ide_globals.h"
#include "main_frame_window.h"
#include "orvel_doc.h"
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
#include <QPushButton>
#include <QStatusBar>
#include <cstdlib>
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
