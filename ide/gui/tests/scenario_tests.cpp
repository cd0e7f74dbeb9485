// The window's main loop as a new user meets it, with the SHARC compiler (and
// the TigerSHARC's) and the simulated device: no settings file, Boot, F5 (compile, load, start),
// F5 again while the process runs (the wait for its stop, ended by Stop or
// given up with Cancel), the processes window following the device, Stop;
// the local-variable bar after a Compile; the processes window with its
// delays, the languages, the menus' keys, the scratch copy and the
// transputers' start.
#include "child_frame.h"
#include "dialog_answers.h"
#include "dialogs.h"
#include "frame_bars.h"
#include "gui_texts.h"
#include "ide_globals.h"
#include "local_bar.h"
#include "main_frame_window.h"
#include "orvel_doc.h"
#include "orvel_view.h"
#include "output_pane.h"
#include "parameter_rows.h"
#include "port.h"
#include "settings.h"
#include "startup.h"
#include "tarvo32_client.h"
#include "tarvo32_sim.h"
#include "trace_window.h"

#include "sharc/target.h"
#ifdef TARVO_HAVE_TIGER
#include "tiger/target.h"
#endif
#ifdef TARVO_HAVE_TRANSPUTER
#include "transputer/target.h"
#endif
#include "build_commands.h"
#include "build_settings.h"
#include "frame_globals.h"
#include "port.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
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

// The program after its 13 header lines: editor line j is source line j + 14.
const char* const kProgram = "DIM K AS INTEGER\n"     // 14
                             "DIM X AS FLOAT\n"       // 15
                             "INIT:\n"                // 16
                             "?  K = 0\n"             // 17
                             "EVENT:\n"               // 18
                             "?  K = K + 1\n"         // 19
                             "?  X = K * 0.5\n"       // 20
                             "?  BUMP K\n"            // 21
                             "FINISH:\n"              // 22
                             "  K = 0\n"              // 23
                             "SUB BUMP(V)\n"          // 24
                             "?  PAR_1 = PAR_1 + V\n" // 25
                             "ENDSUB\n";              // 26

// What the program's trace code writes, played into the trace DATA array on
// the device's clock: per tick one event, word by word while the free count
// in element 1 stays above 0 at the address element 2 names; New Values
// (element 2 back at the start) begins again with event 1.
struct TracePlayer {
    tarvo32::Library* lib = nullptr;
    int16_t number = 239;
    int event = 0;
    template <class F> F Get(const char* name) { return reinterpret_cast<F>(lib->Symbol(name)); }
    int32_t Base(uint16_t device) {
        int32_t word = 0;
        tarvo32::Ord699_ReadMemory(0x30130 + number, 1, &word, device);
        return word;
    }
    void Write(uint16_t device, std::initializer_list<int32_t> words) {
        auto read = Get<decltype(&TarvoSim_ReadData)>("TarvoSim_ReadData");
        auto write = Get<decltype(&TarvoSim_WriteData)>("TarvoSim_WriteData");
        int32_t head[2] = {0, 0};
        if (read(device, number, 1, 2, head) != 1) return;
        for (int32_t w : words) {
            if (--head[0] <= 0) {
                head[0] = 0;
                break;
            }
            write(device, number, head[1] - Base(device), 1, &w);
            ++head[1];
        }
        write(device, number, 1, 2, head);
    }
    static void Start(void* user, uint16_t device, int16_t) {
        auto* p = static_cast<TracePlayer*>(user);
        const int32_t length = p->Get<decltype(&Get_Data_Length)>("Get_Data_Length")(p->number, device);
        const int32_t head[2] = {length - 1, p->Base(device) + 3};
        p->Get<decltype(&TarvoSim_WriteData)>("TarvoSim_WriteData")(device, p->number, 1, 2, head);
        p->event = 0;
        p->Write(device, {0, 17});
    }
    static void Tick(void* user, uint16_t device, int16_t, int64_t) {
        auto* p = static_cast<TracePlayer*>(user);
        int32_t head[2] = {0, 0};
        p->Get<decltype(&TarvoSim_ReadData)>("TarvoSim_ReadData")(device, p->number, 1, 2, head);
        if (head[1] == p->Base(device) + 3) p->event = 0; // re-armed
        const int n = ++p->event;
        float x = n * 0.5f;
        int32_t xBits;
        std::memcpy(&xBits, &x, sizeof xBits);
        p->Write(device, {n, 18, n, 19, xBits, 20, 21, 24, n, 25});
    }
};

std::string Column(CTraceWindow* w, int line) {
    return w->DisplayEdit()->document()->findBlockByNumber(line).text().left(13).trimmed().toStdString();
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
        fs::create_directory(m_dir / "run");
        setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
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
    template <class F> F Sim(const char* name) { return reinterpret_cast<F>(m_lib.Symbol(name)); }
    // Moves the device's clock on and lets the window's poll timer run.
    void Advance(int ms) {
        for (int t = 0; t < ms; t += 10) // one event per 10 ms
            Sim<decltype(&TarvoSim_AdvanceClock)>("TarvoSim_AdvanceClock")(10);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 260)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Advance, then waits on for the poll that brings what `done` asks for:
    // on a loaded machine the timer can come later than one interval.
    template <class Done> void AdvanceUntil(int ms, Done done) {
        Advance(ms);
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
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
    EXPECT_EQ(bar->StateText(1), QStringLiteral(" Run "));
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
    // loaded, and the build says so; a cancelled wait is no error.
    g_boxes.clear();
    m_frame->OnCompile();
    ASSERT_TRUE(ProcessUntil([&] { return m_frame->WaitDialog()->isVisible(); }, 20000));
    QPushButton* cancel = m_frame->WaitDialog()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(ProcessUntil([&] { return !m_frame->IsBuildRunning(); }, 5000));
    EXPECT_TRUE(Output().contains(QStringLiteral("nothing was loaded."))) << Output().toStdString();
    EXPECT_FALSE(Output().contains(QStringLiteral("compilation cancelled!"))) << Output().toStdString();
    EXPECT_TRUE(Output().contains(QStringLiteral(" 0 error(s), 0 warning(s)"))) << Output().toStdString();
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().toStdString();
    EXPECT_EQ(Status(), QStringLiteral("Ready"));
    EXPECT_EQ(Running(1), 1); // the old process runs on
    // The keys go to the source again, not to a field of the bars.
    EXPECT_EQ(FocusOnceActive(*m_frame), f->View());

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
    EXPECT_EQ(bar->StateText(1), QStringLiteral("Stop"));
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
            if (a->text().remove('&') == QStringLiteral("Show local varialbes")) show = a;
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
    // A denormal keeps its seven significant digits.
    for (const auto& [word, text] :
         {std::pair{int32_t(1), "1.401298e-045"}, std::pair{int32_t(0x12345), "1.044878e-040"},
          std::pair{int32_t(0x807FFFFF), "-1.175494e-038"}}) {
        ASSERT_EQ(writeLocal(336, 1, b, 1, &word), 1);
        bar->OnTimer();
        EXPECT_EQ(value->text(), QString::fromLatin1(text));
    }
    ASSERT_EQ(writeLocal(336, 1, b, 1, &bits), 1);
    bar->OnTimer();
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
    EXPECT_EQ(bar->StateText(3), QStringLiteral("Stop"));
    ASSERT_EQ(setRunning(336, 3, 1), 1);
    EXPECT_TRUE(ProcessUntil([&] { return bar->StateText(3) == QStringLiteral(" Run "); }, 5000));
    setRunning(336, 3, 0);
    EXPECT_TRUE(ProcessUntil([&] { return bar->StateText(3) == QStringLiteral("Stop"); }, 5000));

    ASSERT_EQ(setValue(336, 951, 1), 1);
    ASSERT_TRUE(ProcessUntil(
        [&] { return m_frame->HasDebugMessages() && m_frame->DebugMessages()->IsOpen(); }, 5000));
    // Two more polls of the pane: the same error is not added again.
    QElapsedTimer t;
    t.start();
    ProcessUntil([&] { return t.elapsed() > 1200; }, 2000);
    EXPECT_EQ(m_frame->DebugMessages()->History(), "Process 1:Division by zero");

    // The parameter pane shows the device's values, and none once the device
    // is set to NONE: old values there would pass for live ones.
    CParameterRows* rows = m_frame->LeftPane()->ParameterPane()->Rows();
    ASSERT_EQ(setValue(336, 1001, 42), 1);
    EXPECT_TRUE(ProcessUntil([&] { return rows->item(0, 0)->text() == QStringLiteral("42"); }, 5000));
    g_DeviceNumber = 0;
    EXPECT_TRUE(ProcessUntil([&] { return rows->item(0, 0)->text().isEmpty(); }, 5000))
        << rows->item(0, 0)->text().toStdString();
    EXPECT_TRUE(rows->item(0, 1)->text().isEmpty());
    g_DeviceNumber = 336;
}

// The trace as a user meets it: Trace Setup, a Compile of a traced program,
// Show Trace, the window filling on the device's clock, New Values, and a
// second Compile that closes the window and opens it again in place.
TEST_F(ScenarioTest, TraceSetupCompileShowTraceFillsAndCompileReopensInPlace) {
    std::string sample;
    port::ReadFileBytes(m_dir / "blink.bas", sample);
    size_t header = 0;
    for (int i = 0; i < 13; ++i)
        header = sample.find('\n', header) + 1;
    port::WriteFileBytes(m_dir / "traced.bas", sample.substr(0, header) + kProgram);
    TracePlayer player;
    player.lib = &m_lib;
    TarvoSimScript script{};
    script.user = &player;
    script.onStart = &TracePlayer::Start;
    script.onTick = &TracePlayer::Tick;
    // Compile loads from memory: the script goes with the process slot.
    auto registerScript = Sim<decltype(&TarvoSim_RegisterProcessScript)>("TarvoSim_RegisterProcessScript");
    ASSERT_EQ(registerScript(336, 1, &script), 1);
    // The player lives on this test's stack: the device forgets it at the end.
    struct Forget {
        decltype(&TarvoSim_Reset) reset;
        ~Forget() { reset(); }
    } forget{m_reset};
    g_boxes.clear();
    CChildFrame* f = m_frame->OpenDocumentFile(QString::fromStdString((m_dir / "traced.bas").string()));
    ASSERT_NE(f, nullptr);
    COrvel2View* view = f->View();
    m_frame->OnBoot();
    QAction* option = nullptr;
    for (QAction* a : m_frame->findChildren<QAction*>())
        if (a->text().remove('&') == QStringLiteral("Trace Option")) option = a;
    ASSERT_NE(option, nullptr);
    EXPECT_FALSE(option->isEnabled()); // only while tracing is on
    // Trace Setup: tracing on, a buffer of 60 words (six events and the start).
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit*>(QStringLiteral("c1171"))->setText(QStringLiteral("60"));
        d->findChild<QCheckBox*>(QStringLiteral("c1172"))->setChecked(true);
        d->accept();
    });
    m_frame->OnTraceSetup();
    ASSERT_EQ(view->Trace().enabled, 1);
    ASSERT_EQ(view->Trace().bufferLength, 60);
    // The second trace option: a check mark, kept by the view for the drivers.
    ASSERT_TRUE(option->isEnabled());
    option->trigger();
    EXPECT_TRUE(option->isChecked());
    EXPECT_EQ(view->Trace().optionWord, 1);
    option->trigger();
    EXPECT_EQ(view->Trace().optionWord, 0);
    EXPECT_FALSE(option->isChecked());
    CompileAndWait();
    ASSERT_TRUE(Output().contains(QStringLiteral("Process compiled."))) << Output().toStdString();
    EXPECT_EQ(view->Trace().initLine, 16);
    EXPECT_EQ(view->Trace().eventLine, 18);
    EXPECT_EQ(view->Trace().finishLine, 22);
    EXPECT_EQ(view->m_variableSymbols.count("X"), 1u);
    // The program's DATA array holds the whole buffer from element 1 on.
    EXPECT_EQ(Sim<decltype(&Get_Data_Length)>("Get_Data_Length")(239, 336), 60);

    m_frame->OnShowTrace();
    CTraceWindow* w = view->m_traceWindow;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsPolling());
    EXPECT_EQ(w->Steps().EventCount(), 0);
    AdvanceUntil(30, [w] { return w->Steps().EventCount() >= 2; }); // three events on the device's clock
    ASSERT_GE(w->Steps().EventCount(), 2);
    EXPECT_EQ(w->m_eventNumber->text(), "1");
    EXPECT_EQ(Column(w, 3), "0");   // INIT: K = 0
    EXPECT_EQ(Column(w, 5), "1");   // K = K + 1
    EXPECT_EQ(Column(w, 6), "0.5"); // X = K * 0.5
    w->m_lastEvent->click();
    EXPECT_EQ(Column(w, 6), QString::number(w->Steps().EventCount() * 0.5).toStdString());
    w->m_firstEvent->click();
    // The routine called on line 21 shows its line once expanded.
    w->resize(700, 500);
    QTextCursor at(w->DisplayEdit()->document()->findBlockByNumber(7));
    at.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 16);
    QTest::mouseClick(w->DisplayEdit()->viewport(), Qt::RightButton, {},
                      w->DisplayEdit()->cursorRect(at).center());
    EXPECT_EQ(w->DisplayEdit()->document()->findBlockByNumber(7).text().trimmed(),
              QStringLiteral("SUB BUMP(V)"));
    EXPECT_EQ(Column(w, 8), "1");
    if (const char* dir = std::getenv("TARVO_GUI_SCREENSHOT_DIR"))
        w->grab().toImage().save(QString::fromLocal8Bit(dir) + "/trace-filling.png");

    for (int i = 0; i < 20 && w->IsPolling(); ++i)
        Advance(10);
    EXPECT_FALSE(w->IsPolling()); // full
    const int full = w->Steps().EventCount();
    EXPECT_EQ(full, 6); // five whole events and the start of a sixth
    Advance(50);
    EXPECT_EQ(w->Steps().EventCount(), full);

    // New Values re-arms the device's buffer and the poll starts again.
    w->m_newValues->click();
    EXPECT_TRUE(w->IsPolling());
    AdvanceUntil(10, [w] { return w->Steps().EventCount() >= 1; });
    EXPECT_GE(w->Steps().EventCount(), 1);
    EXPECT_EQ(w->m_eventNumber->text(), "1");

    // Compile closes the window and opens a new one in the same place.
    w->move(120, 90);
    const QRect place = w->geometry();
    QPointer<CTraceWindow> old = w;
    m_frame->OnStop(); // else the Compile waits for the process to stop
    CompileAndWait();
    ASSERT_TRUE(Output().contains(QStringLiteral("Process compiled."))) << Output().toStdString();
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(view->m_traceWindow, nullptr);
    EXPECT_EQ(view->m_traceWindow->geometry(), place);
    EXPECT_TRUE(view->m_traceWindow->isVisible());
    EXPECT_EQ(view->Trace().traceWindow, 1);
    AdvanceUntil(20, [view] { return view->m_traceWindow->Steps().EventCount() >= 1; });
    EXPECT_GE(view->m_traceWindow->Steps().EventCount(), 1);
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().toStdString();
}

#ifdef TARVO_HAVE_TIGER
// The TigerSHARC as a user meets it: T11 chosen in the compiler options,
// Boot (Tarvo11.BTL), F5 loads and starts the process, a warning names the
// editor's line, and a load that fails names no source line.
TEST_F(ScenarioTest, TigerSharcBootCompileLoadsAndStartsTheProcess) {
    RegisterTigerCompiler();
    struct Restore {
        ~Restore() {
            g_ProcessorCode = 21062;
            settings::SetProfileName(settings::kProfileName); // forget what the dialog stored
        }
    } restore;
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        for (const auto& [id, text] : {std::pair{1185, "Tarvo-Vedra"}, std::pair{1086, "T11"}}) {
            auto* combo = d->findChild<QComboBox*>(QStringLiteral("c%1").arg(id));
            ASSERT_NE(combo, nullptr) << id;
            const int i = combo->findText(QString::fromLatin1(text));
            ASSERT_GE(i, 0) << text;
            combo->setCurrentIndex(i);
            emit combo->activated(i);
        }
        d->accept();
    });
    m_frame->OnCompilerOptions();
    ASSERT_EQ(g_ProcessorCode, 0x6000);
    ASSERT_EQ(g_DeviceNumber, 336);

    fs::copy_file(fs::path(TARVO_TIGER_SOURCES_DIR) / "tiger_builtins.bas", m_dir / "tiger_builtins.bas");
    CChildFrame* f = m_frame->OpenDocumentFile(QString::fromStdString((m_dir / "blink.bas").string()));
    ASSERT_NE(f, nullptr);
    m_frame->OnBoot();
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().toStdString();
    EXPECT_TRUE(Status().startsWith(QStringLiteral("Tarvo-system booted."))) << Status().toStdString();

    auto expectLoadedAndRunning = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(Output().contains(QStringLiteral("Process compiled."))) << Output().toStdString();
        EXPECT_EQ(Status(), QStringLiteral("Ready"));
        TarvoSimProcessInfo pi{};
        ASSERT_EQ(m_info(336, 1, &pi), 1);
        EXPECT_EQ(pi.loaded, 1);
        EXPECT_EQ(pi.running, 1);
        EXPECT_GT(pi.codeWords, 0);
        // The scratch copy's image, read as a TigerSHARC image.
        EXPECT_TRUE(
            QString::fromLatin1(pi.fileName).endsWith(QStringLiteral("ORVEL.TBT"), Qt::CaseInsensitive))
            << pi.fileName;
        EXPECT_FALSE(fs::exists(m_dir / "ORVEL.TBT")); // Compile leaves no image behind
    };
    CompileAndWait();
    expectLoadedAndRunning("blink");
    Shot("tiger-1-blink-running");
    m_frame->OnStop();
    ASSERT_EQ(Running(1), 0);

    // Every built-in: loaded too, and its warning names the line the editor shows.
    CChildFrame* builtins =
        m_frame->OpenDocumentFile(QString::fromStdString((m_dir / "tiger_builtins.bas").string()));
    ASSERT_NE(builtins, nullptr);
    CompileAndWait();
    expectLoadedAndRunning("built-ins");
    EXPECT_TRUE(
        Output().contains(QStringLiteral("tiger_builtins.bas:27: warning: A FIFO with such a number")))
        << Output().toStdString();
    EXPECT_TRUE(builtins->View()->document()->findBlockByNumber(26).text().startsWith("FIFO_CLEAR 12"));
    Shot("tiger-2-builtins-running");
    m_frame->OnStop();

    // Without a booted device the load fails: the error names the document,
    // not line 1 of it, and nothing counts as built.
    m_reset();
    g_boxes.clear();
    CompileAndWait();
    EXPECT_EQ(Status(), QStringLiteral("Build failed"));
    EXPECT_TRUE(Output().contains(QStringLiteral("tiger_builtins.bas: error 18:"))) << Output().toStdString();
    EXPECT_FALSE(Output().contains(QStringLiteral("tiger_builtins.bas:1:"))) << Output().toStdString();
    EXPECT_FALSE(Output().contains(QStringLiteral("Process compiled."))) << Output().toStdString();
    TarvoSimProcessInfo pi{};
    m_info(336, 1, &pi);
    EXPECT_EQ(pi.loaded, 0);
}
#endif

// What a user meets in the window besides the main loop: the processes
// window with the device's delays, a delay typed into it and into nothing
// else, the menus' keys, German throughout, and a user's own ORVEL.BAS that
// Compile never touches while its includes and listings still work.
TEST_F(ScenarioTest, TheProcessesWindowTheLanguageTheMenusAndTheScratchCopy) {
    // Every menu of the bar has its own access key.
    std::map<QChar, QString> keys;
    for (QAction* menu : m_frame->menuBar()->actions()) {
        const QString text = menu->text();
        const qsizetype amp = text.indexOf('&');
        ASSERT_GE(amp, 0) << text.toStdString();
        const QChar key = text.at(amp + 1).toLower();
        EXPECT_FALSE(keys.count(key)) << text.toStdString() << " and " << keys[key].toStdString();
        keys[key] = text;
    }

    // The user's own ORVEL.BAS beside the source, and an include.
    ASSERT_TRUE(port::WriteFileBytes(m_dir / "ORVEL.BAS", "' mine\r\n"));
    ASSERT_TRUE(port::WriteFileBytes(m_dir / "count.inc", "  PAR_3 = PAR_3 + 1\r\n"));
    std::string source;
    ASSERT_TRUE(port::ReadFileBytes(m_dir / "blink.bas", source));
    const size_t event = source.find("EVENT:");
    ASSERT_NE(event, std::string::npos);
    source.insert(source.find('\n', event) + 1, "#INCLUDE \"count.inc\"\r\n");
    ASSERT_TRUE(port::WriteFileBytes(m_dir / "blink.bas", source));
    CChildFrame* f = m_frame->OpenDocumentFile(QString::fromStdString((m_dir / "blink.bas").string()));
    ASSERT_NE(f, nullptr);
    m_frame->OnBoot();
    const int extended = g_ExtendedOutput;
    g_ExtendedOutput = 1;
    CompileAndWait();
    g_ExtendedOutput = extended;
    EXPECT_TRUE(Output().contains(QStringLiteral("Process compiled."))) << Output().toStdString();
    std::string mine;
    ASSERT_TRUE(port::ReadFileBytes(m_dir / "ORVEL.BAS", mine));
    EXPECT_EQ(mine, "' mine\r\n");
    const fs::path scratch = CompileScratchFile();
    EXPECT_EQ(scratch.parent_path(), m_dir / "run" / "orvel" / std::to_string(getpid()));
    for (const char* listing : {"ORVEL.POR", "ORVEL.ASM"})
        EXPECT_TRUE(fs::exists(scratch.parent_path() / listing)) << listing;
    std::string listing;
    ASSERT_TRUE(port::ReadFileBytes(scratch.parent_path() / "ORVEL.POR", listing));
    EXPECT_NE(listing.find("PAR_3"), std::string::npos); // the include beside the document was read
    EXPECT_EQ(Running(1), 1);

    // The processes window: the device's delays in their fields, the
    // numbers blue, and a delay typed with Enter reaches the device.
    struct CyclicOff {
        ~CyclicOff() { g_CyclicUpdate = 0; }
    } cyclicOff;
    m_frame->OnCyclicUpdate();
    m_frame->OnShowProcessesWindow();
    CProcesseBar* bar = m_frame->LeftPane()->ProcessesWindow();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->ProcessCount(), 10);
    m_frame->PollProcesses();
    EXPECT_EQ(bar->StateText(1), QStringLiteral(" Run "));
    EXPECT_EQ(bar->DelayEdit(1)->text(), QStringLiteral("1000"));
    EXPECT_EQ(bar->NumberColour(1), QColor(0, 0, 255));
    // ...as drawn, not only as set.
    const QImage number = bar->findChild<QLabel*>(QStringLiteral("ProcessNumber1"))->grab().toImage();
    bool blue = false;
    for (int y = 0; y < number.height() && !blue; ++y)
        for (int x = 0; x < number.width() && !blue; ++x) {
            const QColor c = number.pixelColor(x, y);
            blue = c.blue() > 200 && c.red() < 100 && c.green() < 100;
        }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(bar->DelayEdit(1)->isEnabled());
    bar->DelayEdit(1)->setFocus();
    QApplication::processEvents();
    bar->DelayEdit(1)->selectAll();
    QTest::keyClicks(bar->DelayEdit(1), QStringLiteral("2500"));
    m_frame->PollProcesses(); // a field being typed into keeps its text
    EXPECT_EQ(bar->DelayEdit(1)->text(), QStringLiteral("2500"));
    QTest::keyClick(bar->DelayEdit(1), Qt::Key_Return);
    TarvoSimProcessInfo pi{};
    ASSERT_EQ(m_info(336, 1, &pi), 1);
    EXPECT_EQ(pi.delay, 2500);
    // The toolbar's delay follows the device, as the parameter window does.
    ASSERT_TRUE(tarvo32::Ord402_SetValue(336, 911, 4321));
    m_frame->PollProcesses();
    EXPECT_EQ(bar->DelayEdit(1)->text(), QStringLiteral("4321"));
    EXPECT_EQ(m_frame->DialogBar()->DelayEdit()->text(), QStringLiteral("4321"));
    if (const char* dir = std::getenv("TARVO_GUI_SCREENSHOT_DIR")) {
        m_frame->grab().toImage().save(QString::fromLocal8Bit(dir) + "/5-processes-window.png");
        bar->grab().toImage().save(QString::fromLocal8Bit(dir) + "/5-processes-window-delays.png");
    }

    // German, chosen in Settings...: every text follows at once.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        auto* german = d->findChild<QRadioButton*>(QStringLiteral("c1000"));
        ASSERT_NE(german, nullptr);
        german->click();
        d->accept();
    });
    m_frame->OnSettings();
    struct English {
        ~English() {
            g_LanguageEnglish = 1;
            settings::SetProfileName(settings::kProfileName); // forget what the dialog stored
        }
    } english;
    ASSERT_EQ(g_LanguageEnglish, 0);
    EXPECT_EQ(m_frame->LeftPane()->windowTitle(), QStringLiteral("Arbeitsbereich"));
    EXPECT_EQ(Status(), QStringLiteral("Bereit"));
    bool priority = false;
    for (QLabel* label : m_frame->DialogBar()->findChildren<QLabel*>())
        priority = priority || label->text() == QStringLiteral(" Priorität: hoch ");
    EXPECT_TRUE(priority);
    g_boxes.clear();
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit*>(QStringLiteral("c1008"))->setText(QStringLiteral("remotehost"));
        d->findChild<QPushButton*>(QStringLiteral("c1011"))->click();
        d->reject();
    });
    m_frame->OnConnect();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], QStringLiteral("Entfernte Geräteserver werden nicht unterstützt."));
    Shot("6-german");
}

#ifdef TARVO_HAVE_TRANSPUTER
// A transputer as a user meets it: Dorka and T8 in the compiler options,
// Boot, F5 on the T8 sample: loaded, started and nothing said against it.
TEST_F(ScenarioTest, TransputerCompileStartsTheProcessWithoutAWarning) {
    RegisterTransputerCompiler();
    struct Restore {
        ~Restore() {
            g_ProcessorCode = 21062;
            settings::SetProfileName(settings::kProfileName);
        }
    } restore;
    for (const char* processor : {"T8", "T2"}) {
        SCOPED_TRACE(processor);
        QTimer::singleShot(0, [processor] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            for (const auto& [id, text] : {std::pair{1185, "Tarvo-Dorka"}, std::pair{1086, processor}}) {
                auto* combo = d->findChild<QComboBox*>(QStringLiteral("c%1").arg(id));
                ASSERT_NE(combo, nullptr) << id;
                const int i = combo->findText(QString::fromLatin1(text));
                ASSERT_GE(i, 0) << text;
                combo->setCurrentIndex(i);
                emit combo->activated(i);
            }
            d->accept();
        });
        m_frame->OnCompilerOptions();
        const bool t8 = std::string(processor) == "T8";
        ASSERT_EQ(g_ProcessorCode, t8 ? 800 : 200);
        const char* sample = t8 ? "t8_control.bas" : "t2_counter.bas";
        const int process = t8 ? 1 : 2;
        fs::copy_file(fs::path(TARVO_EXAMPLES_DIR) / sample, m_dir / sample,
                      fs::copy_options::overwrite_existing);
        CChildFrame* f = m_frame->OpenDocumentFile(QString::fromStdString((m_dir / sample).string()));
        ASSERT_NE(f, nullptr);
        g_boxes.clear();
        m_frame->OnBoot();
        ASSERT_TRUE(g_boxes.empty()) << g_boxes.front().toStdString();
        CompileAndWait();
        EXPECT_TRUE(Output().contains(QStringLiteral("Process compiled."))) << Output().toStdString();
        EXPECT_FALSE(Output().contains(QStringLiteral("could not be started"))) << Output().toStdString();
        EXPECT_TRUE(Output().contains(QStringLiteral(" 0 error(s), 0 warning(s)"))) << Output().toStdString();
        EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().toStdString();
        EXPECT_EQ(Running(process), 1);
        Shot(t8 ? "7-t8-running" : "7-t2-running");
        m_frame->OnStop();
    }
}
#endif
