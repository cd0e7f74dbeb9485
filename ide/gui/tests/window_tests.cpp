// The Orvel window under the offscreen platform: documents with their
// options header, a build with errors and the jump to its lines, the device
// commands against the simulated device, and the window's picture.
#include "build_commands.h"
#include "build_output.h"
#include "child_frame.h"
#include "data_exchange.h"
#include "dialog_answers.h"
#include "dialogs.h"
#include "frame_bars.h"
#include "frame_globals.h"
#include "gui_texts.h"
#include "ide_globals.h"
#include "local_bar.h"
#include "main_frame_window.h"
#include "orvel_app.h"
#include "orvel_doc.h"
#include "orvel_view.h"
#include "output_pane.h"
#include "parameter_window.h"
#include "port.h"
#include "progress_dialog.h"
#include "replace_dialog.h"
#include "settings.h"
#include "source_document.h"
#include "startup.h"
#include "syntax_highlighter.h"
#include "tarvo32_client.h"
#include "tarvo32_sim.h"
#include "timing_window.h"
#include "trace_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextDocumentLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::string bytes;
    port::ReadFileBytes(p, bytes);
    return bytes;
}

fs::path DataDir() {
    const char* d = std::getenv("TARVO_TEST_DATA");
    return d ? fs::path(d) : fs::path(TARVO_GUI_TEST_DATA);
}

// The boxes the window would have shown, and the answer to its questions.
std::vector<QString> g_boxes;
bool g_answer = true;

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char tmpl[] = "/tmp/gui_config_XXXXXX";
        m_config = mkdtemp(tmpl);
        setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (m_config / "machine").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char arg0[] = "ide_gui_tests";
        static char* argv[] = {arg0, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
        g_ReservedWords = {"REM", "INIT", "EVENT", "FINISH", "PAR_1", "PAR_2", "#INCLUDE", "IF", "THEN"};
        g_LanguageEnglish = 1;
        g_BatchMode = 0;
        SetMessageHook([](const QString& text, MessageKind, bool) {
            g_boxes.push_back(text);
            return g_answer;
        });
    }
    void TearDown() override {
        SetMessageHook({});
        m_app.reset();
        std::error_code ec;
        fs::remove_all(m_config, ec);
    }

private:
    fs::path m_config;
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// A compiler for the test: every line holding "BAD" is error 12 at its line
// (header lines counted, as the preprocessor counts them); an #INCLUDE line
// brings in the include file's lines under its own name, found in the
// document's folder as the preprocessor finds it.
int g_compilerCalls = 0;

void ReportBadLines(CDiagnostics& sink, const std::string& file, const std::string& folder) {
    std::string bytes = ReadBytes(file);
    int line = 0;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string text = bytes.substr(start, end - start);
        start = end + 1;
        ++line;
        if (text.find("BAD") != std::string::npos)
            sink.ReportCompileError("unknown statement", text, file, line, 12);
        size_t inc = text.find("#INCLUDE \"");
        if (inc != std::string::npos) {
            std::string name = text.substr(inc + 10, text.find('"', inc + 10) - inc - 10);
            const fs::path dir = folder.empty() ? fs::path(file).parent_path() : fs::path(folder);
            ReportBadLines(sink, (dir / name).string(), folder);
        }
    }
}

// The local-variables flag of the last Compile's request; whether its
// locals hold A.
std::atomic<int> g_lastLocalVariables{-1};
std::atomic<bool> g_localA{true};

// A source holding "HOLD" reports 35% and waits until the test lets it go;
// one holding "THROW" ends its build with an exception.
std::atomic<bool> g_holdBuild{false};

BuildResult FakeBuild(const BuildContext& context) {
    const BuildRequest& request = context.request;
    ++g_compilerCalls;
    const std::string bytes = ReadBytes(request.sourcePath);
    if (bytes.find("HOLD") != std::string::npos) {
        SetBuildProgress(35);
        for (int i = 0; i < 500 && g_holdBuild; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (bytes.find("THROW") != std::string::npos) throw std::runtime_error("compiler broke");
    ReportBadLines(DiagnosticsOf(context), request.sourcePath, request.documentFolder);
    BuildResult r;
    r.ok = DiagnosticsOf(context).ErrorCount() == 0;
    if (request.kind == BuildKind::Compile) g_lastLocalVariables = request.localVariables;
    if (request.localVariables) {
        r.localSymbols = {{"@KLN@LDB", "00000003"}};
        if (g_localA) r.localSymbols["@ILN@LDA"] = "00000002";
    }
    r.codeSize = 120;
    r.workspaceSize = 4;
    r.stackSize = 8;
    if (r.ok && request.kind != BuildKind::Compile) port::WriteFileBytes(request.basePath + ".BIN", "image");
    return r;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gui_window_XXXXXX";
        m_dir = mkdtemp(tmpl);
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir);
        fs::copy_file(DataDir() / "prog.bas", m_dir / "prog.bas");
        fs::copy_file(DataDir() / "part.inc", m_dir / "part.inc");
        fs::create_directory(m_dir / "run");
        setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
        g_boxes.clear();
        g_answer = true;
        g_ProcessorCode = 21062;
        g_DeviceNumber = 0;
        g_DebugMode = 0;
        CompilerTarget fake;
        fake.name = "SHARC";
        fake.family = CompilerFamily::Sharc;
        fake.processorCodes = {21062, 21160};
        fake.build = FakeBuild;
        fake.buildLibrary = FakeBuild;
        RegisterTarget(fake);
        m_frame = std::make_unique<COrvelMainFrame>();
        m_frame->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        CChildFrame::SetSkipSaveQuestion(true);
        m_frame.reset();
        CChildFrame::SetSkipSaveQuestion(false);
        fs::current_path(m_oldCwd);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    CChildFrame* Open(const fs::path& p) {
        CChildFrame* f = m_frame->OpenDocumentFile(QString::fromStdString(p.string()));
        QApplication::processEvents();
        return f;
    }

    // Double-clicks the first output line that contains `part`.
    bool DoubleClickOutputLine(const QString& part) {
        COutputPane* pane = m_frame->OutputPane();
        for (QTextBlock b = pane->document()->firstBlock(); b.isValid(); b = b.next()) {
            if (!b.text().contains(part)) continue;
            QTextCursor c(b);
            pane->setTextCursor(c);
            pane->ensureCursorVisible();
            QApplication::processEvents();
            QPoint at = pane->cursorRect(c).center() + QPoint(4, 0);
            QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, at);
            QApplication::processEvents();
            return true;
        }
        return false;
    }

    fs::path m_dir, m_oldCwd;
    std::unique_ptr<COrvelMainFrame> m_frame;
};

} // namespace

TEST_F(WindowTest, OpenHidesHeaderSaveWritesItBackByteExact) {
    const std::string original = ReadBytes(m_dir / "prog.bas");
    CChildFrame* f = Open(m_dir / "prog.bas");
    ASSERT_NE(f, nullptr);
    COrvel2View* v = f->View();
    // The header is not in the text; its settings are in the view.
    QString text = v->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("' Counts its events; Größe in PAR_2\nINIT:\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("****")));
    EXPECT_EQ(v->Settings().processNumber, 3);
    EXPECT_EQ(v->Settings().delay, 2000);
    EXPECT_EQ(v->Settings().priority, 1);
    EXPECT_EQ(v->Settings().level, 2);
    EXPECT_EQ(v->Settings().optLevel, 2);
    EXPECT_EQ(m_frame->DialogBar()->ShownProcess(), 3);
    EXPECT_EQ(COrvel2App::GetActiveSourceView(), v);
    // A dialog that changes the settings refreshes the bars through the view.
    v->Settings().processNumber = 4;
    v->Settings().eventSource = 1;
    v->UpdateProcessBar();
    EXPECT_EQ(m_frame->DialogBar()->ShownProcess(), 4);
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("EventSourcePane"))->text(), QStringLiteral("External"));
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("DelayPane"))->text(), QStringLiteral(" "));
    v->Settings().processNumber = 3;
    v->Settings().eventSource = 0;
    v->UpdateProcessBar();
    EXPECT_FALSE(f->Document()->IsModified());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("prog.bas"));
    // The recent-file list has it first, in the profile too.
    EXPECT_EQ(m_frame->RecentFiles().Entries().front(), (m_dir / "prog.bas").string());
    EXPECT_EQ(settings::Profile().GetString("Recent File List", "File1", ""), (m_dir / "prog.bas").string());

    // Save without a change: the same bytes.
    ASSERT_TRUE(m_frame->OnFileSave());
    EXPECT_EQ(ReadBytes(m_dir / "prog.bas"), original);

    // An edit in line 3 comes back at its place, header and CRLF unchanged.
    QTextCursor c(v->document()->findBlockByNumber(2));
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(QStringLiteral(" ' zero"));
    EXPECT_TRUE(f->Document()->IsModified());
    ASSERT_TRUE(m_frame->OnFileSave());
    std::string expected = original;
    expected.insert(expected.find("PAR_1 = 0") + 9, " ' zero");
    EXPECT_EQ(ReadBytes(m_dir / "prog.bas"), expected);
    EXPECT_FALSE(f->Document()->IsModified());

    // A read-only file is refused and stays as it was.
    fs::permissions(m_dir / "prog.bas", fs::perms::owner_read | fs::perms::group_read);
    c.insertText(QStringLiteral("x"));
    EXPECT_FALSE(m_frame->OnFileSave());
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_TRUE(g_boxes.back().contains(QStringLiteral("read-only"))) << g_boxes.back().toStdString();
    EXPECT_EQ(ReadBytes(m_dir / "prog.bas"), expected);
    EXPECT_TRUE(f->Document()->IsModified());
}

TEST_F(WindowTest, NotesAfterHeaderValuesSurviveASaveFromTheWindow) {
    std::string original = ReadBytes(m_dir / "prog.bas");
    const std::string delayLine = "Delay = 2000";
    original.insert(original.find(delayLine) + delayLine.size(), "  ' ms, slow sensor");
    port::WriteFileBytes((m_dir / "notes.bas").string(), original);
    CChildFrame* f = Open(m_dir / "notes.bas");
    ASSERT_NE(f, nullptr);
    // A changed process number rewrites its own line only.
    f->View()->Settings().processNumber = 5;
    f->Document()->SetModifiedFlag(true);
    ASSERT_TRUE(m_frame->OnFileSave());
    const std::string saved = ReadBytes(m_dir / "notes.bas");
    EXPECT_NE(saved.find("Delay = 2000  ' ms, slow sensor\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find(" = 5\r\n"), std::string::npos) << saved;
}

TEST_F(WindowTest, DialogCommandsAreOffered) {
    QStringList texts;
    for (QAction* menu : m_frame->menuBar()->actions())
        for (QAction* a : menu->menu()->actions())
            texts << a->text().remove('&');
    for (const char* item : {"Compiler...", "Process...", "Settings...", "Connect...", "Clear Data...",
                             "Clear Process...", "Trace Setup...", "Show Resources", "Show Debug Window"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(item))) << item;
    auto action = [&](const char* text) {
        for (QAction* menu : m_frame->menuBar()->actions())
            for (QAction* a : menu->menu()->actions())
                if (a->text().remove('&') == QString::fromLatin1(text)) return a;
        return static_cast<QAction*>(nullptr);
    };
    // Clear Process only for the signal processors and the TigerSHARC.
    Open(m_dir / "prog.bas");
    EXPECT_TRUE(action("Clear Process...")->isEnabled());
    g_ProcessorCode = 800;
    for (QAction* menu : m_frame->menuBar()->actions())
        emit menu->menu()->aboutToShow();
    EXPECT_FALSE(action("Clear Process...")->isEnabled());
    g_ProcessorCode = 21062;
    // The debug window: in Debug Mode once the parameter pane has it, while it is closed.
    EXPECT_FALSE(action("Show Debug Window")->isEnabled());
    m_frame->OnDebugMode();
    m_frame->DebugMessages();
    m_frame->OnDebugMode();
    m_frame->OnDebugMode();
    EXPECT_TRUE(action("Show Debug Window")->isEnabled());
    action("Show Debug Window")->trigger();
    EXPECT_TRUE(m_frame->DebugMessages()->IsOpen());
    EXPECT_FALSE(action("Show Debug Window")->isEnabled());
    m_frame->DebugMessages()->Close();
    m_frame->OnDebugMode();
}

// Show Trace: while tracing is on, one window per view; a new device number
// or processor family closes it.
TEST_F(WindowTest, ShowTraceOpensOneWindowThatADeviceChangeCloses) {
    auto showTrace = [&] {
        for (QAction* menu : m_frame->menuBar()->actions()) {
            emit menu->menu()->aboutToShow();
            for (QAction* a : menu->menu()->actions())
                if (a->text().remove('&') == QStringLiteral("Show Trace")) return a;
        }
        return static_cast<QAction*>(nullptr);
    };
    COrvel2View* v = Open(m_dir / "prog.bas")->View();
    ASSERT_NE(showTrace(), nullptr);
    EXPECT_FALSE(showTrace()->isEnabled());
    v->Trace().enabled = 1;
    ASSERT_TRUE(showTrace()->isEnabled());
    showTrace()->trigger();
    ASSERT_TRUE(v->m_traceWindow);
    EXPECT_TRUE(v->m_traceWindow->isVisible());
    EXPECT_EQ(v->Trace().traceWindow, 1);
    EXPECT_FALSE(showTrace()->isEnabled());
    emit m_frame->deviceNumberChanged(336, 337);
    QApplication::processEvents();
    EXPECT_FALSE(v->m_traceWindow);
    EXPECT_EQ(v->Trace().traceWindow, 0);
    showTrace()->trigger();
    ASSERT_TRUE(v->m_traceWindow);
    emit m_frame->processorFamilyChanged(21062, 800);
    QApplication::processEvents();
    EXPECT_FALSE(v->m_traceWindow);
    // Closing the document closes its trace window too.
    showTrace()->trigger();
    QPointer<CTraceWindow> trace = v->m_traceWindow;
    ASSERT_TRUE(trace && trace->isVisible());
    ASSERT_TRUE(m_frame->ActiveFrame()->close());
    QApplication::processEvents();
    EXPECT_TRUE(!trace || !trace->isVisible());
}

// Exit leaves no window of the program behind: the trace, timing, parameter
// and debug-errors windows have no parent and would keep it running.
TEST_F(WindowTest, ExitLeavesNoWindowOpen) {
    COrvel2View* v = Open(m_dir / "prog.bas")->View();
    v->Trace().enabled = 1;
    m_frame->OnShowTrace();
    ASSERT_TRUE(v->m_traceWindow && v->m_traceWindow->isVisible());
    g_TimingAnalyser = 1;
    for (QAction* menu : m_frame->menuBar()->actions()) {
        emit menu->menu()->aboutToShow();
        for (QAction* a : menu->menu()->actions())
            if (a->text().remove('&') == QStringLiteral("Show Timing Information") ||
                a->text().remove('&') == QStringLiteral("Parameter"))
                a->trigger();
    }
    m_frame->LeftPane()->ParameterPane()->ReportProcessMessage("Division by zero", 2);
    ASSERT_TRUE(g_TimingInfoDialog && g_TimingInfoDialog->isVisible());
    ASSERT_TRUE(g_ParameterDialog && g_ParameterDialog->isVisible());
    ASSERT_TRUE(m_frame->DebugMessages()->IsOpen());
    g_TimingAnalyser = 0;

    EXPECT_TRUE(m_frame->close());
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " " << w->windowTitle().toStdString();
}

// The online windows' menu items: each opens its window, the items follow
// the windows, and "Compiler..." closes or renews what read the old device
// or family.
TEST_F(WindowTest, OnlineMenuItemsOpenTheirWindowsAndFollowTheSettings) {
    auto action = [&](const char* text) {
        for (QAction* menu : m_frame->menuBar()->actions()) {
            emit menu->menu()->aboutToShow();
            for (QAction* a : menu->menu()->actions())
                if (a->text().remove('&') == QString::fromUtf8(text)) return a;
        }
        ADD_FAILURE() << "no menu item " << text;
        return static_cast<QAction*>(nullptr);
    };
    std::string clean = ReadBytes(m_dir / "prog.bas");
    clean.erase(clean.find("  BAD"));
    port::WriteFileBytes((m_dir / "clean.bas").string(), clean);
    fs::copy_file(m_dir / "prog.bas", m_dir / "second.bas");
    CChildFrame* first = Open(m_dir / "clean.bas");
    CChildFrame* second = Open(m_dir / "second.bas");
    ASSERT_TRUE(first && second);
    second->View()->Settings().processNumber = 7;

    // The local-variable bar: shown, the next Compile asks for the local
    // symbols and the bar is bound to them; hidden, a Compile asks for none.
    m_frame->findChild<QMdiArea*>()->setActiveSubWindow(first);
    action("Show local varialbes")->trigger();
    auto* bar = m_frame->findChild<CDebugLovalVars*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->View(), nullptr);
    m_frame->OnCompile();
    m_frame->WaitForBuild();
    EXPECT_EQ(g_lastLocalVariables, 1);
    COrvel2View* v = first->View();
    EXPECT_TRUE(v->m_localVariablesValid);
    EXPECT_EQ(v->m_localAreaWords, 4);
    EXPECT_EQ(v->m_symbolMap.at("@KLN@LDB"), "00000003");
    ASSERT_NE(bar->View(), nullptr);
    EXPECT_EQ(bar->View()->localAreaWords, 4);
    // The typed name is looked up again in the next compile's locals.
    auto* type = bar->findChild<QLabel*>(QStringLiteral("c1168"));
    QTest::keyClicks(bar->findChild<QLineEdit*>(QStringLiteral("c1167")), "a");
    EXPECT_EQ(type->text(), QStringLiteral("Integer"));
    g_localA = false;
    m_frame->OnCompile();
    m_frame->WaitForBuild();
    g_localA = true;
    EXPECT_EQ(type->text(), QStringLiteral("Unknown"));
    bar->hide();
    m_frame->OnCompile();
    m_frame->WaitForBuild();
    EXPECT_EQ(g_lastLocalVariables, 0);
    EXPECT_FALSE(v->m_localVariablesValid);
    EXPECT_TRUE(v->m_symbolMap.empty());

    // Parameter: the window of the focused source's process, and it follows the focus.
    ASSERT_TRUE(g_ParameterDialog);
    m_frame->findChild<QMdiArea*>()->setActiveSubWindow(second);
    action("Parameter")->trigger();
    EXPECT_TRUE(g_ParameterDialog->isVisible());
    EXPECT_EQ(g_ParameterWindowOpen, 1);
    EXPECT_EQ(g_ParameterDialog->windowTitle(), QStringLiteral("Parameter Pr.:7"));
    m_frame->findChild<QMdiArea*>()->setActiveSubWindow(first);
    QApplication::processEvents();
    EXPECT_EQ(g_ParameterDialog->windowTitle(),
              QStringLiteral("Parameter Pr.:%1").arg(first->View()->Settings().processNumber));
    EXPECT_FALSE(g_ParameterDialog->Field(1043)->isHidden()); // PM of a SHARC

    // Timing information: only while the analyser is on and the window closed.
    g_TimingAnalyser = 0;
    EXPECT_FALSE(action("Show Timing Information")->isEnabled());
    action("Enable Timing Analyser")->trigger();
    EXPECT_EQ(g_TimingAnalyser, 1);
    EXPECT_TRUE(action("Enable Timing Analyser")->isChecked());
    ASSERT_TRUE(action("Show Timing Information")->isEnabled());
    action("Show Timing Information")->trigger();
    EXPECT_TRUE(g_TimingInfoDialog->IsOpen());
    EXPECT_FALSE(action("Show Timing Information")->isEnabled());

    // A new device closes the timing window; the parameter window stays.
    const int model = g_SystemModel, sorel = g_TarvoSorelFlag;
    std::string device;
    AnswerDialog([&device](QDialog* d) {
        auto* devices = Control<QComboBox>(d, 1045);
        for (int i = 0; i < devices->count() && device.empty(); ++i)
            if (devices->itemText(i) != QStringLiteral("NONE")) device = devices->itemText(i).toStdString();
        Pick(devices, QString::fromStdString(device));
        d->accept();
    });
    m_frame->OnCompilerOptions();
    ASSERT_FALSE(device.empty());
    EXPECT_EQ(g_DeviceNumber, DeviceNumberOfText(device));
    EXPECT_GT(g_DeviceNumber, 0);
    EXPECT_FALSE(g_TimingInfoDialog->IsOpen());
    EXPECT_TRUE(action("Show Timing Information")->isEnabled());
    EXPECT_TRUE(g_ParameterDialog->IsCreated());

    // A transputer: the parameter window opens again with the free-memory
    // field instead of PM/DM/DX, bound to the same view.
    AnswerDialog([](QDialog* d) {
        Pick(Control<QComboBox>(d, 1185), QStringLiteral("Tarvo-Dorka"));
        Pick(Control<QComboBox>(d, 1086), QStringLiteral("T8"));
        Pick(Control<QComboBox>(d, 1045), QStringLiteral("NONE"));
        d->accept();
    });
    m_frame->OnCompilerOptions();
    ASSERT_EQ(g_ProcessorCode, 800);
    EXPECT_TRUE(g_ParameterDialog->IsCreated());
    EXPECT_TRUE(g_ParameterDialog->isVisible());
    EXPECT_EQ(g_ParameterWindowOpen, 1);
    EXPECT_TRUE(g_ParameterDialog->Field(1043)->isHidden());
    EXPECT_FALSE(g_ParameterDialog->Field(1042)->isHidden());
    EXPECT_EQ(g_ParameterDialog->Logic().processorCode, 800);

    // Closed, it no longer follows the focus; open again, it follows it, and
    // the views that go are released (a transputer window writes its delay
    // back on Close: to no view then).
    g_ParameterDialog->OnCancel();
    m_frame->findChild<QMdiArea*>()->setActiveSubWindow(second);
    QApplication::processEvents();
    EXPECT_FALSE(g_ParameterDialog->isVisible());
    action("Parameter")->trigger();
    EXPECT_EQ(g_ParameterDialog->windowTitle(), QStringLiteral("Parameter Pr.:7"));
    CChildFrame::SetSkipSaveQuestion(true);
    second->close();
    QApplication::processEvents();
    EXPECT_EQ(g_ParameterDialog->windowTitle(),
              QStringLiteral("Parameter Pr.:%1").arg(first->View()->Settings().processNumber));
    first->close();
    QApplication::processEvents();
    CChildFrame::SetSkipSaveQuestion(false);
    g_ParameterDialog->OnCancel();
    g_ProcessorCode = 21062;
    g_SystemModel = model;
    g_TarvoSorelFlag = sorel;
    g_TimingAnalyser = 0;
}

TEST_F(WindowTest, TheParameterPaneFeedsTheDebugErrorsOnce) {
    CParaDialogBar* pane = m_frame->LeftPane()->ParameterPane();
    for (int poll = 0; poll < 3; ++poll)
        pane->ReportProcessMessage("Division by zero", 2);
    CDebugMeldungen* d = m_frame->DebugMessages();
    EXPECT_TRUE(d->IsOpen());
    EXPECT_EQ(d->History(), "Process 2:Division by zero");
    // Compiled or started again: a still-present error is reported again.
    pane->ClearDebugMessage(2);
    pane->ReportProcessMessage("Division by zero", 2);
    pane->ReportProcessMessage("Overflow", 3);
    EXPECT_EQ(d->History(), "Process 2:Division by zero\r\nProcess 2:Division by zero\r\nProcess 3:Overflow");
    d->Close();
    m_frame->OnBoot(); // no device: nothing booted, the messages are cleared all the same
    EXPECT_EQ(d->GetProcessMessage(3), "");
    pane->ReportProcessMessage("Overflow", 3);
    EXPECT_TRUE(d->IsOpen());
    pane->ReportProcessMessage("Out of range", 40); // no slot: nothing
    EXPECT_EQ(d->History().substr(d->History().rfind('\n') + 1), "Process 3:Overflow");
}

TEST_F(WindowTest, TheFrameIsDisabledWhileABuildRunsOnEveryRoad) {
    port::WriteFileBytes((m_dir / "hold.bas").string(), "INIT:\r\n  ' HOLD\r\n");
    CChildFrame* f = Open(m_dir / "hold.bas");
    ASSERT_NE(f, nullptr);
    g_holdBuild = true;
    m_frame->OnCompile();
    EXPECT_FALSE(m_frame->isEnabled());
    CProgressDlgWindow* progress = m_frame->ProgressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Compile"));
    QElapsedTimer t;
    t.start();
    while (progress->PercentLabel()->text() != QStringLiteral("35%") && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(progress->PercentLabel()->text(), QStringLiteral("35%"));
    EXPECT_FALSE(m_frame->isEnabled());
    g_holdBuild = false;
    m_frame->WaitForBuild();
    EXPECT_TRUE(m_frame->isEnabled());
    EXPECT_EQ(m_frame->ProgressDialog(), nullptr);
    EXPECT_EQ(g_ProgressDialog.load(), nullptr);

    // Make Bin File names itself; errors and exceptions give the frame back too.
    for (const char* text : {"INIT:\r\n  BAD\r\n", "INIT:\r\n  ' THROW\r\n"}) {
        f->View()->setPlainText(QString::fromLatin1(text));
        m_frame->OnMakeBinFile();
        ASSERT_NE(m_frame->ProgressDialog(), nullptr);
        EXPECT_FALSE(m_frame->isEnabled());
        m_frame->WaitForBuild();
        EXPECT_TRUE(m_frame->isEnabled()) << text;
        EXPECT_TRUE(m_frame->OutputPane()->toPlainText().contains(QStringLiteral("cancelled")));
    }
    // A frame disabled before stays disabled.
    m_frame->setEnabled(false);
    m_frame->OnCompile();
    m_frame->WaitForBuild();
    EXPECT_FALSE(m_frame->isEnabled());
    m_frame->setEnabled(true);
}

TEST_F(WindowTest, CompilerOptionsAreStoredAndShownAgainAfterARestart) {
    g_ProcessorCode = 21062;
    g_SystemModel = 1000;
    g_DeviceNumber = 336;
    g_BoardMemorySize = 1000000;
    g_Autostart = 0;
    g_BootMode = 1;
    g_RememberDeviceNumber = 1;
    AnswerDialog([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Compiler Options"));
        Pick(Control<QComboBox>(d, 1185), QStringLiteral("Tarvo-Dorka"));
        Pick(Control<QComboBox>(d, 1086), QStringLiteral("T8"));
        Control<QComboBox>(d, 1043)->setCurrentIndex(3); // 2 MB
        Control<QComboBox>(d, 1045)->setCurrentIndex(Control<QComboBox>(d, 1045)->findText("NONE"));
        Control<QRadioButton>(d, 1021)->setChecked(true); // autostart "No"
        d->accept();
    });
    std::vector<int> signalled;
    QObject::connect(m_frame.get(), &COrvelMainFrame::deviceNumberChanged, [&](int from, int to) {
        signalled.insert(signalled.end(), {from, to});
    });
    QObject::connect(m_frame.get(), &COrvelMainFrame::processorFamilyChanged, [&](int from, int to) {
        signalled.insert(signalled.end(), {from, to});
    });
    m_frame->DebugMessages()->Open();
    m_frame->OnCompilerOptions();
    EXPECT_EQ(signalled, (std::vector<int>{336, 0, 21062, 800}));
    EXPECT_FALSE(m_frame->DebugMessages()->IsOpen()); // it read the old device
    auto expectChoices = [] {
        EXPECT_EQ(g_ProcessorCode, 800);
        EXPECT_EQ(g_SystemModel, 4000);
        EXPECT_EQ(g_TarvoSorelFlag, 1);
        EXPECT_EQ(g_BoardMemorySize, 200000);
        EXPECT_EQ(g_DeviceNumber, 0);
        EXPECT_EQ(g_Autostart, 1);
        EXPECT_EQ(g_BootMode, 0); // a transputer loads the standard processes
        EXPECT_EQ(g_RememberDeviceNumber, 1);
    };
    expectChoices();
    settings::Settings& p = settings::Profile();
    EXPECT_EQ(p.GetString("Prozessor", "IBOARDSIZE", ""), "200000");

    // A restart reads the same choices.
    g_ProcessorCode = g_SystemModel = g_BoardMemorySize = g_Autostart = 0;
    g_DeviceNumber = 77;
    LoadSettingsIntoGlobals(p, false);
    g_LanguageEnglish = 1;
    expectChoices();
    AnswerDialog([](QDialog* d) {
        EXPECT_EQ(Control<QComboBox>(d, 1185)->currentText(), QStringLiteral("Tarvo-Dorka"));
        EXPECT_EQ(Control<QComboBox>(d, 1086)->currentText(), QStringLiteral("T8"));
        EXPECT_EQ(Control<QComboBox>(d, 1043)->currentText(), QStringLiteral("2 MB"));
        EXPECT_EQ(Control<QComboBox>(d, 1045)->currentText(), QStringLiteral("NONE"));
        EXPECT_TRUE(Control<QRadioButton>(d, 1021)->isChecked());
        d->reject();
    });
    m_frame->OnCompilerOptions();
    EXPECT_EQ(signalled.size(), 4u); // Cancel changes nothing
    g_ProcessorCode = 21062;
    g_DeviceNumber = 0;
}

TEST_F(WindowTest, ProcessOptionsReachTheHeaderOfTheSavedFile) {
    CChildFrame* f = Open(m_dir / "prog.bas");
    ASSERT_NE(f, nullptr);
    // Cancel changes nothing.
    AnswerDialog([](QDialog* d) { d->reject(); });
    m_frame->OnProcessOptions();
    EXPECT_FALSE(f->Document()->IsModified());
    AnswerDialog([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Process Options"));
        EXPECT_TRUE(Control<QRadioButton>(d, 1024)->isChecked()); // process 3
        EXPECT_EQ(Control<QComboBox>(d, 1161)->currentText(), QStringLiteral("2"));
        Control<QRadioButton>(d, 1051)->setChecked(true);
        Control<QLineEdit>(d, 1005)->setText(QStringLiteral("2500"));
        Control<QComboBox>(d, 1161)->setCurrentIndex(Control<QComboBox>(d, 1161)->findText("3"));
        Control<QRadioButton>(d, 1068)->setChecked(true); // no optimisation
        d->accept();
    });
    m_frame->OnProcessOptions();
    EXPECT_TRUE(f->Document()->IsModified());
    EXPECT_EQ(m_frame->DialogBar()->ShownProcess(), 5);
    ASSERT_TRUE(m_frame->OnFileSave());
    std::string bytes = ReadBytes(m_dir / "prog.bas");
    ProcessSettings s;
    ASSERT_TRUE(ReadOptionsHeader(bytes, s));
    EXPECT_EQ(s.processNumber, 5);
    EXPECT_EQ(s.delay, 2500);
    EXPECT_EQ(s.level, 3);
    EXPECT_EQ(s.optLevel, 0);
    EXPECT_EQ(s.priority, 1);
}

TEST_F(WindowTest, TraceSetupSettingsAndResources) {
    CChildFrame* f = Open(m_dir / "prog.bas");
    ASSERT_NE(f, nullptr);
    const TraceSettings before = f->View()->Trace();
    AnswerDialog([](QDialog* d) {
        Control<QLineEdit>(d, 1170)->setText(QStringLiteral("12"));
        d->reject();
    });
    m_frame->OnTraceSetup();
    EXPECT_EQ(f->View()->Trace().dataNumber, before.dataNumber);
    AnswerDialog([](QDialog* d) {
        Control<QLineEdit>(d, 1170)->setText(QStringLiteral("12"));
        Control<QCheckBox>(d, 1172)->setChecked(true);
        d->accept();
    });
    m_frame->OnTraceSetup();
    EXPECT_EQ(f->View()->Trace().dataNumber, 12);
    EXPECT_EQ(f->View()->Trace().enabled, 1);

    // Settings: the values reach the program and the profile.
    const std::string include = g_IncludeDirectory;
    AnswerDialog([this](QDialog* d) {
        Control<QLineEdit>(d, 1031)->setText(QStringLiteral("5"));
        Control<QLineEdit>(d, 1013)->setText(QString::fromStdString((m_dir / "inc").string() + "   "));
        d->accept();
    });
    m_frame->OnSettings();
    EXPECT_EQ(g_TabSize, 5);
    EXPECT_EQ(settings::Profile().GetInt("Option", "Tabesize", 0), 5);
    EXPECT_EQ(g_IncludeDirectory, (m_dir / "inc").string() + "/");
    EXPECT_EQ(settings::Profile().GetString("Directory", "INCLUDE", ""), g_IncludeDirectory);
    g_IncludeDirectory = include;
    g_TabSize = 2;

    // Resources: a page per source and "Shared"; a closed source loses its page.
    m_frame->OnShowResources();
    auto* sheet = m_frame->ResourceWindow()->findChild<QTabWidget*>(QStringLiteral("ResourceSheet"));
    ASSERT_NE(sheet, nullptr);
    auto tabs = [&] {
        QStringList t;
        for (int i = 0; i < sheet->count(); ++i)
            t << sheet->tabText(i);
        return t;
    };
    EXPECT_EQ(tabs(), (QStringList{"prog.bas", "Shared"}));
    CChildFrame* inc = Open(m_dir / "part.inc");
    EXPECT_EQ(tabs(), (QStringList{"prog.bas", "part.inc", "Shared"}));
    auto* page = static_cast<CPropPageProc*>(sheet->widget(0));
    EXPECT_EQ(page->InnerSheet()->tabText(0), QStringLiteral("Par"));
    EXPECT_EQ(page->InnerSheet()->widget(0)->findChildren<QLabel*>().size(), 80);
    inc->close();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(tabs(), (QStringList{"prog.bas", "Shared"}));
}

TEST_F(WindowTest, OpeningBadFilesLosesNothing) {
    // A missing file: a message, no window, and the recent list forgets it.
    m_frame->RecentFiles().Add((m_dir / "gone.bas").string());
    EXPECT_EQ(Open(m_dir / "gone.bas"), nullptr);
    EXPECT_TRUE(m_frame->Frames().isEmpty());
    EXPECT_FALSE(g_boxes.empty());
    for (const std::string& e : m_frame->RecentFiles().Entries())
        EXPECT_NE(e, (m_dir / "gone.bas").string());
    // A file without header keeps the new view's settings and its text whole.
    port::WriteFileBytes(m_dir / "plain.bas", "INIT:\n  PAR_1 = 5\n");
    CChildFrame* f = Open(m_dir / "plain.bas");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->View()->toPlainText(), QStringLiteral("INIT:\n  PAR_1 = 5\n"));
    EXPECT_EQ(f->View()->Settings().processNumber, 1);
    EXPECT_FALSE(f->Document()->HadHeader());
    // Opening it again activates the same window.
    EXPECT_EQ(Open(m_dir / "plain.bas"), f);
    EXPECT_EQ(m_frame->Frames().size(), 1);
    // Saving writes the header in front, keeping the file's "\n" line ends.
    ASSERT_TRUE(m_frame->OnFileSave());
    std::string saved = ReadBytes(m_dir / "plain.bas");
    EXPECT_EQ(saved.substr(saved.size() - 18), "INIT:\n  PAR_1 = 5\n");
    EXPECT_EQ(saved.rfind(std::string(40, '*') + "\r\n", 0), 0u);
}

TEST_F(WindowTest, BuildWithErrorsFillsOutputAndDoubleClickJumps) {
    CChildFrame* f = Open(m_dir / "prog.bas");
    ASSERT_NE(f, nullptr);
    const int calls = g_compilerCalls;
    m_frame->OnCompile();
    EXPECT_TRUE(m_frame->IsBuildRunning() || g_compilerCalls > calls);
    // A second build does not start while one runs.
    m_frame->OnCompile();
    m_frame->WaitForBuild();
    EXPECT_EQ(g_compilerCalls, calls + 1);
    EXPECT_FALSE(m_frame->IsBuildRunning());

    const QString out = m_frame->OutputPane()->toPlainText();
    EXPECT_TRUE(
        out.contains(QStringLiteral("Compile : ") + QString::fromStdString((m_dir / "prog.bas").string())))
        << out.toStdString();
    // "BAD" stands in editor line 6, which the compiler counts as line 19 of
    // the scratch copy: the pane names the document and the editor's line.
    const QString mainMessage = QString::fromStdString((m_dir / "prog.bas").string() + ":6:");
    EXPECT_TRUE(out.contains(mainMessage + QStringLiteral(" error 12: unknown statement")))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("ORVEL.BAS"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("part.inc:2: error 12: unknown statement"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(" 2 error(s), 0 warning(s)"))) << out.toStdString();
    // The box after the build, with the double-click hint for two messages.
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_TRUE(g_boxes.back().startsWith(QStringLiteral("compilation cancelled!\n\nDoubleclick")));

    // The first message is selected: the caret stands on editor line 6.
    COrvel2View* v = f->View();
    EXPECT_EQ(m_frame->GetActiveSourceView(), v);
    EXPECT_EQ(v->CurrentLine(), 6);
    EXPECT_EQ(v->MarkedErrorLine(), 6);
    EXPECT_TRUE(v->textCursor().block().text().contains(QStringLiteral("BAD statement")));
    // The document keeps its own path; the scratch copy holds the header.
    EXPECT_EQ(f->Document()->GetPathName(), (m_dir / "prog.bas").string());
    EXPECT_TRUE(fs::exists(CompileScratchFile()));
    EXPECT_FALSE(fs::exists(m_dir / "ORVEL.BAS"));

    // A double click on the include's message opens it at its own line 2.
    v->GoToLine(1, false);
    ASSERT_TRUE(DoubleClickOutputLine(QStringLiteral("part.inc:2:")));
    CChildFrame* inc = m_frame->ActiveFrame();
    ASSERT_NE(inc, nullptr);
    EXPECT_EQ(inc->Document()->GetPathName(), (m_dir / "part.inc").string());
    EXPECT_EQ(inc->View()->CurrentLine(), 2);
    EXPECT_TRUE(inc->View()->textCursor().block().text().contains(QStringLiteral("BAD in include")));

    // A message naming the include in another letter case and with "\\"
    // finds the same window.
    v->setFocus();
    EXPECT_TRUE(m_frame->GoToMessage(QByteArray(".\\PART.INC"), 1));
    EXPECT_EQ(m_frame->ActiveFrame(), inc);
    EXPECT_EQ(inc->View()->CurrentLine(), 1);

    // And back to the main file's message.
    ASSERT_TRUE(DoubleClickOutputLine(mainMessage));
    EXPECT_EQ(m_frame->ActiveFrame(), f);
    EXPECT_EQ(v->CurrentLine(), 6);

    // After the document was closed the message opens its file, never the scratch copy.
    f->close();
    QApplication::processEvents();
    ASSERT_EQ(m_frame->FindFrame((m_dir / "prog.bas").string()), nullptr);
    ASSERT_TRUE(DoubleClickOutputLine(mainMessage));
    CChildFrame* reopened = m_frame->ActiveFrame();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Document()->GetPathName(), (m_dir / "prog.bas").string());
    EXPECT_EQ(reopened->View()->CurrentLine(), 6);
    EXPECT_EQ(m_frame->FindFrame(CompileScratchFile()), nullptr);
}

// A new build's messages replace the old ones in every window: no include
// keeps the marker of an old message; a message at no line names its file
// alone and marks nothing.
TEST_F(WindowTest, ANewBuildLeavesNoOldMarkerAndLineZeroIsNoLine) {
    CChildFrame* f = Open(m_dir / "prog.bas");
    ASSERT_NE(f, nullptr);
    m_frame->OnCompile();
    m_frame->WaitForBuild();
    ASSERT_TRUE(DoubleClickOutputLine(QStringLiteral("part.inc:2:")));
    CChildFrame* inc = m_frame->ActiveFrame();
    ASSERT_EQ(inc->Document()->GetPathName(), (m_dir / "part.inc").string());
    ASSERT_EQ(inc->View()->MarkedErrorLine(), 2);

    CChildFrame* other = m_frame->NewDocument();
    other->View()->textCursor().insertText(QStringLiteral("INIT:\n  PAR_1 = 1\n"));
    m_frame->OnCompile();
    m_frame->WaitForBuild();
    EXPECT_LE(inc->View()->MarkedErrorLine(), 0);
    EXPECT_LE(f->View()->MarkedErrorLine(), 0);

    // An include's message at line 0, as the transputers give one.
    const std::string include = (m_dir / "part.inc").string();
    MainFrame().ReportCompileError("Insufficient memory for this process.", "", include, 0, 52);
    QApplication::processEvents();
    const QString out = m_frame->OutputPane()->toPlainText();
    EXPECT_TRUE(out.contains(QString::fromStdString(include + ": error 52: Insufficient memory")))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("part.inc:0"))) << out.toStdString();
    ASSERT_TRUE(DoubleClickOutputLine(QStringLiteral("part.inc: error 52")));
    EXPECT_EQ(m_frame->ActiveFrame(), inc);
    EXPECT_LE(inc->View()->MarkedErrorLine(), 0);
}

// The Parameter and Timing windows are tool windows of the frame, so that a
// click into the editor leaves them above it; the Window menu lists the
// source windows after Cascade, Tile and Arrange Icons.
TEST_F(WindowTest, ToolWindowsStayAboveAndTheWindowMenuListsTheSources) {
    for (QWidget* w : {static_cast<QWidget*>(g_ParameterDialog), static_cast<QWidget*>(g_TimingInfoDialog)}) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), m_frame.get());
        EXPECT_EQ(w->windowType(), Qt::Tool);
        EXPECT_TRUE(w->isWindow());
    }
    CChildFrame* prog = Open(m_dir / "prog.bas");
    CChildFrame* inc = Open(m_dir / "part.inc");
    ASSERT_TRUE(prog && inc);
    QMenu* window = nullptr;
    for (QAction* menu : m_frame->menuBar()->actions())
        if (menu->text() == QStringLiteral("&Window")) window = menu->menu();
    ASSERT_NE(window, nullptr);
    emit window->aboutToShow();
    QStringList texts;
    for (QAction* a : window->actions())
        if (!a->isSeparator()) texts << a->text();
    ASSERT_EQ(texts.size(), 5) << texts.join('|').toStdString();
    EXPECT_EQ(texts.mid(0, 3), (QStringList{"&Cascade", "&Tile", "&Arrange Icons"}));
    EXPECT_TRUE(texts[3].startsWith(QStringLiteral("&1 ")) && texts[3].contains(QStringLiteral("prog.bas")))
        << texts[3].toStdString();
    EXPECT_TRUE(texts[4].startsWith(QStringLiteral("&2 ")) && texts[4].contains(QStringLiteral("part.inc")))
        << texts[4].toStdString();
    // Choosing an entry brings its window back, a minimised one too.
    prog->showMinimized();
    QApplication::processEvents();
    QAction* first = nullptr;
    for (QAction* a : window->actions())
        if (a->text().startsWith(QStringLiteral("&1 "))) first = a;
    ASSERT_NE(first, nullptr);
    first->trigger();
    QApplication::processEvents();
    EXPECT_EQ(m_frame->ActiveFrame(), prog);
    EXPECT_FALSE(prog->isMinimized());
    // Arrange Icons lines the minimised windows up along the bottom.
    prog->showMinimized();
    inc->showMinimized();
    QApplication::processEvents();
    m_frame->ArrangeIcons();
    const int bottom = m_frame->MdiArea()->viewport()->height();
    for (CChildFrame* f : {prog, inc})
        EXPECT_EQ(f->geometry().bottom() + 1, bottom);
    EXPECT_NE(prog->geometry().left(), inc->geometry().left());
}

// The processes window: ten rows, the delay field sends what is typed as
// atol reads it, the close box closes the window.
TEST_F(WindowTest, TheProcessesWindowSendsTypedDelaysAndClosesByItsBox) {
    m_frame->OnShowProcessesWindow();
    CProcesseBar* bar = m_frame->LeftPane()->ProcessesWindow();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->ProcessCount(), 10);
    EXPECT_EQ(bar->GetReportedHeight(), 330);
    // Without cyclic update the controls wait.
    EXPECT_FALSE(bar->DelayEdit(1)->isEnabled());
    std::vector<std::pair<int, int>> sent;
    QObject::connect(bar, &CProcesseBar::delayEntered, [&](int p, int d) { sent.emplace_back(p, d); });
    const std::pair<const char*, int> cases[] = {{"  1234", 1234}, {"77ab", 77}, {"abc", 0}, {"-5", -5}};
    for (const auto& [text, value] : cases) {
        bar->DelayEdit(3)->setText(QString::fromLatin1(text));
        bar->SetProcessDelay(3);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), std::make_pair(3, value)) << text;
    }
    // No device state yet: the numbers are black; with an error red.
    EXPECT_EQ(bar->NumberColour(2), QColor(Qt::black));
    int16_t states[10] = {2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t delays[10] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    int32_t errors[10] = {0, 1};
    bar->UpdateProcesses(states, delays, errors);
    EXPECT_EQ(bar->NumberColour(1), QColor(0, 0, 255));
    EXPECT_EQ(bar->NumberColour(2), QColor(255, 0, 0));
    EXPECT_EQ(bar->NumberColour(3), QColor(Qt::black));
    EXPECT_EQ(bar->StateText(1), QStringLiteral(" Run "));
    EXPECT_EQ(bar->StateText(2), QStringLiteral("Stop"));
    EXPECT_EQ(bar->StateText(3), QStringLiteral(" --- "));
    EXPECT_EQ(bar->DelayEdit(10)->text(), QStringLiteral("100"));
    auto* close = bar->findChild<QToolButton*>(QStringLiteral("ProcessesWindowClose"));
    ASSERT_NE(close, nullptr);
    close->click();
    QApplication::processEvents();
    EXPECT_EQ(m_frame->LeftPane()->ProcessesWindow(), nullptr);
}

TEST_F(WindowTest, CompilingAnUntitledDocumentKeepsItUntitled) {
    CChildFrame* f = m_frame->NewDocument();
    const QString title = f->windowTitle(); // "Orvel1"
    f->View()->textCursor().insertText(QStringLiteral("INIT:\n  PAR_1 = 1\n  BAD here\n"));
    ASSERT_TRUE(f->Document()->IsModified());
    m_frame->OnCompile();
    m_frame->WaitForBuild();
    // The scratch copy was built; the document keeps no name and its changes.
    EXPECT_TRUE(fs::exists(CompileScratchFile()));
    EXPECT_TRUE(f->Document()->GetPathName().empty());
    EXPECT_TRUE(f->Document()->IsModified());
    EXPECT_EQ(f->windowTitle(), title + QStringLiteral(" *"));
    const QString out = m_frame->OutputPane()->toPlainText();
    const QString message =
        QString::fromStdString(f->Document()->GetTitle()) + QStringLiteral(":3: error 12");
    EXPECT_TRUE(out.contains(message)) << out.toStdString();
    f->View()->GoToLine(1, false);
    ASSERT_TRUE(DoubleClickOutputLine(message));
    EXPECT_EQ(m_frame->ActiveFrame(), f);
    EXPECT_EQ(f->View()->CurrentLine(), 3);

    // Compiling another document overwrites only the scratch copy.
    CChildFrame* g = Open(m_dir / "prog.bas");
    ASSERT_NE(g, nullptr);
    m_frame->OnCompile();
    m_frame->WaitForBuild();
    EXPECT_EQ(f->View()->toPlainText(), QStringLiteral("INIT:\n  PAR_1 = 1\n  BAD here\n"));
    EXPECT_TRUE(f->Document()->IsModified());

    // Exit asks about the modified document first: Cancel closes nothing.
    SetSaveAnswerHook([](const QString&) { return SaveAnswer::Cancel; });
    m_frame->close();
    SetSaveAnswerHook({});
    EXPECT_EQ(m_frame->Frames().size(), 2);
    EXPECT_TRUE(m_frame->isVisible());
}

// A print that wrote nothing is said, with where it went and why; one that
// was written says nothing.
TEST_F(WindowTest, APrintThatWroteNothingIsSaid) {
    ASSERT_NE(Open(m_dir / "prog.bas"), nullptr);
    const fs::path folder = m_dir / "none";
    struct Case {
        fs::path file;
        QString box;      // empty: none
        rlim_t limit = 0; // the largest file this process may write (a full disk); 0: none
    };
    const Case cases[] = {
        {m_dir / "prog.pdf", {}},
        {folder / "prog.pdf",
         QString::fromStdString("Nothing was printed to " + (folder / "prog.pdf").string() + ": the folder " +
                                folder.string() + " does not exist.")},
        {m_dir / "cut.pdf",
         QString::fromStdString("Nothing was printed to " + (m_dir / "cut.pdf").string() +
                                ": it could not be written whole."),
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        g_boxes.clear();
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(c.file.string()));
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        if (c.limit) {
            rlimit limit = before;
            limit.rlim_cur = c.limit;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        const bool printed = m_frame->PrintActiveTo(printer);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(printed, c.box.isEmpty());
        EXPECT_EQ(g_boxes, c.box.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.box});
        EXPECT_EQ(fs::exists(c.file), c.box.isEmpty());
    }

    // The Print of the preview is said the same; its pages on screen are no print.
    const fs::path cut = m_dir / "preview.pdf";
    QPrinter& printer = m_frame->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(cut.string()));
    ASSERT_TRUE(port::WriteFileBytes(cut, "an older file"));
    g_boxes.clear();
    QTimer::singleShot(0, [] {
        auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        preview->reject();
    });
    m_frame->OnFilePrintPreview();
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(ReadBytes(cut), "an older file");
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before;
    limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QTimer::singleShot(0, [] {
        QWidget* preview = QApplication::activeModalWidget();
        ASSERT_NE(preview, nullptr);
        QAction* print = nullptr;
        for (QAction* a : preview->findChildren<QAction*>())
            if (a->text().remove('&') == QStringLiteral("Print")) print = a;
        ASSERT_NE(print, nullptr);
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->accept();
        });
        print->trigger();
    });
    m_frame->OnFilePrintPreview();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(g_boxes, std::vector<QString>{QString::fromStdString("Nothing was printed to " + cut.string() +
                                                                   ": it could not be written whole.")});
    EXPECT_FALSE(fs::exists(cut));
}

TEST_F(WindowTest, MakeBinFileWritesTheProcessImage) {
    CChildFrame* f = Open(m_dir / "prog.bas");
    ASSERT_NE(f, nullptr);
    // Remove the faulty lines, so that the build succeeds.
    COrvel2View* v = f->View();
    QString text = v->toPlainText();
    text.replace(QStringLiteral("  BAD statement here\n"), QString());
    text.replace(QStringLiteral("\t#INCLUDE \"part.inc\"\n"), QString());
    v->setPlainText(text);
    f->Document()->SetModifiedFlag(true);
    const int calls = g_compilerCalls;
    // "Save changes?" answered No: no build.
    g_answer = false;
    m_frame->OnMakeBinFile();
    EXPECT_FALSE(m_frame->IsBuildRunning());
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[0], QStringLiteral("Save changes?"));
    EXPECT_EQ(g_boxes[1], QStringLiteral("Bin-File can not be created."));
    // A read-only source: no build either.
    g_answer = true;
    g_boxes.clear();
    fs::permissions(m_dir / "prog.bas", fs::perms::owner_read);
    m_frame->OnMakeBinFile();
    EXPECT_FALSE(m_frame->IsBuildRunning());
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[1], QStringLiteral("The file is readonly.Bin-File can not be created."));
    EXPECT_EQ(g_compilerCalls, calls);
    fs::permissions(m_dir / "prog.bas", fs::perms::owner_read | fs::perms::owner_write);
    g_boxes.clear();
    m_frame->OnMakeBinFile(); // "Save changes?" answered Yes
    m_frame->WaitForBuild();
    const QString out = m_frame->OutputPane()->toPlainText();
    EXPECT_TRUE(out.contains(QStringLiteral("Make Bin File : "))) << out.toStdString();
    EXPECT_TRUE(
        out.contains(QStringLiteral("Process compiled. Codesize: 120 Wkspcsize: 4 Stacksize: 8 Byte")))
        << out.toStdString();
    EXPECT_TRUE(fs::exists(m_dir / "prog.T93")); // processor letter 9, process 3
    EXPECT_FALSE(fs::exists(m_dir / "prog.BIN"));
    EXPECT_FALSE(f->Document()->IsModified());
    // The saved file still carries its header.
    EXPECT_EQ(ReadBytes(m_dir / "prog.bas").rfind(std::string(40, '*'), 0), 0u);

    // Make Lib File of the same source leaves the SHARC library beside it.
    m_frame->OnMakeLibFile();
    m_frame->WaitForBuild();
    EXPECT_TRUE(fs::exists(m_dir / "prog.LI9")) << m_frame->OutputPane()->toPlainText().toStdString();
    EXPECT_TRUE(m_frame->OutputPane()->toPlainText().contains(QStringLiteral("Make Lib File : ")));
}

TEST_F(WindowTest, DebugModeIsStoredAndLocksNothingWhileIdle) {
    g_DebugMode = 0;
    m_frame->OnDebugMode();
    EXPECT_EQ(g_DebugMode, 1);
    EXPECT_EQ(settings::Profile().GetInt("Option", "Save_Compil", -1), 1);
    m_frame->OnDebugMode();
    EXPECT_EQ(g_DebugMode, 0);
    EXPECT_EQ(settings::Profile().GetInt("Option", "Save_Compil", -1), 0);
    // The status panes follow the device figures.
    g_DeviceWorkload = 42;
    m_frame->RefreshDevicePanes();
    bool found = false;
    for (QLabel* l : m_frame->statusBar()->findChildren<QLabel*>())
        found |= l->text() == QStringLiteral(" 42%") && l->isEnabled();
    EXPECT_TRUE(found);
    g_DeviceWorkload = -1;
}

TEST_F(WindowTest, CodeLinesOfTheEditor) {
    CChildFrame* f = m_frame->NewDocument();
    f->View()->setPlainText(QStringLiteral("  par_1 = 1 ' set\n"
                                           "REM only a comment\n"
                                           "?\tx = y:REM rest\n"
                                           "'quote\n"
                                           "a = b REMARK\n"));
    const struct {
        int line;
        const char* code;
    } cases[] = {{0, "PAR_1 = 1"}, {1, ""}, {2, "X = Y:"}, {3, ""}, {4, "A = B REMARK"}, {9, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(f->View()->GetCodeLine(c.line), c.code) << c.line;
    // Search wraps round once and selects the match; case and whole words count.
    COrvel2View* v = f->View();
    v->GoToLine(4, false);
    ASSERT_TRUE(v->SearchText(QStringLiteral("PAR_1"), false, false));
    EXPECT_EQ(v->CurrentLine(), 1);
    EXPECT_EQ(v->textCursor().selectedText(), QStringLiteral("par_1"));
    EXPECT_FALSE(v->SearchText(QStringLiteral("PAR_1"), true, false));
    EXPECT_FALSE(v->SearchText(QStringLiteral("REMAR"), false, true));
    EXPECT_TRUE(v->SearchText(QStringLiteral("REMARK"), false, true));
    EXPECT_EQ(v->CurrentLine(), 5);
    EXPECT_EQ(f->windowTitle().left(5), QStringLiteral("Orvel"));
}

TEST_F(WindowTest, BootStartAndStopReachTheSimulatedDevice) {
    tarvo32::SetLibraryPath(TARVO32_LIBRARY);
    tarvo32::Library lib;
    ASSERT_TRUE(lib.Open(TARVO32_LIBRARY));
    auto reset = reinterpret_cast<decltype(&TarvoSim_Reset)>(lib.Symbol("TarvoSim_Reset"));
    auto info = reinterpret_cast<decltype(&TarvoSim_GetProcessInfo)>(lib.Symbol("TarvoSim_GetProcessInfo"));
    auto testVersion = reinterpret_cast<decltype(&TarvoTest_Version)>(lib.Symbol("TarvoTest_Version"));
    auto loadSharc = reinterpret_cast<decltype(&TarvoOrd409_LoadSharc)>(lib.Symbol("TarvoOrd409_LoadSharc"));
    ASSERT_TRUE(reset && info && testVersion && loadSharc);
    reset();
    g_DeviceNumber = 336;
    g_ProcessorCode = 21062;
    g_BoardMemorySize = 1000000;
    g_BootLoaderDirectory = TARVO_GUI_BOOT_DIR;

    EXPECT_NE(testVersion(336, 0), 0); // not booted yet
    m_frame->OnBoot();
    EXPECT_EQ(testVersion(336, 0), 0) << (g_boxes.empty() ? "" : g_boxes.back().toStdString());
    // Boot is chosen from a menu, which closes after the command and clears
    // its hover tip: the boot message must stay, and come back after a tip.
    const QString booted = m_frame->statusBar()->currentMessage();
    EXPECT_TRUE(booted.startsWith(QStringLiteral("Tarvo-system booted."))) << booted.toStdString();
    for (const QString& tip : {QStringLiteral("Boots the device"), QString()}) {
        QStatusTipEvent hover(tip);
        QApplication::sendEvent(m_frame.get(), &hover);
        EXPECT_EQ(m_frame->statusBar()->currentMessage().toStdString(),
                  (tip.isEmpty() ? booted : tip).toStdString());
    }

    // A process 3 in the device, as a download leaves it.
    const unsigned char code[6] = {};
    ASSERT_EQ(loadSharc(3, 0, 0, nullptr, 1, code, 0, nullptr, 336, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 1);
    CChildFrame* f = Open(m_dir / "prog.bas"); // process number 3
    ASSERT_NE(f, nullptr);
    m_frame->OnShowProcessesWindow();
    TarvoSimProcessInfo pi{};
    g_boxes.clear();
    m_frame->OnStart();
    ASSERT_EQ(info(336, 3, &pi), 1);
    EXPECT_EQ(pi.running, 1);
    EXPECT_EQ(m_frame->LeftPane()->ProcessesWindow()->StateText(3), QStringLiteral(" Run "));
    m_frame->OnStop();
    ASSERT_EQ(info(336, 3, &pi), 1);
    EXPECT_EQ(pi.running, 0);
    EXPECT_EQ(m_frame->LeftPane()->ProcessesWindow()->StateText(3), QStringLiteral("Stop"));
    EXPECT_EQ(m_frame->statusBar()->currentMessage().toStdString(), "Process 3 stopped");
    // The status line speaks the user's language.
    g_LanguageEnglish = 0;
    m_frame->OnStart();
    EXPECT_EQ(m_frame->statusBar()->currentMessage().toStdString(), "Prozess 3 gestartet");
    m_frame->OnStop();
    EXPECT_EQ(m_frame->statusBar()->currentMessage().toStdString(), "Prozess 3 gestoppt");
    g_LanguageEnglish = 1;
    EXPECT_TRUE(g_boxes.empty());

    // With cyclic update on, the delay field sets the running process's delay.
    m_frame->OnCyclicUpdate();
    ASSERT_EQ(g_CyclicUpdate, 1);
    QLineEdit* delay = m_frame->DialogBar()->DelayEdit();
    EXPECT_TRUE(delay->isEnabled());
    delay->setText(QStringLiteral("5000"));
    emit delay->editingFinished();
    ASSERT_EQ(info(336, 3, &pi), 1);
    EXPECT_EQ(pi.delay, 5000);
    m_frame->OnCyclicUpdate();
    EXPECT_EQ(g_CyclicUpdate, 0);

    // Starting a process that is not in the device says so.
    f->View()->Settings().processNumber = 7;
    m_frame->OnStart();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_TRUE(g_boxes.back().contains(QStringLiteral("Process 7 cannot be started")));

    // With no device configured nothing is called and nothing is said.
    g_DeviceNumber = 0;
    g_boxes.clear();
    m_frame->OnStart();
    m_frame->OnStop();
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(WindowTest, MainWindowRendersAndShowsTheCaret) {
    CChildFrame* f = Open(m_dir / "prog.bas");
    ASSERT_NE(f, nullptr);
    m_frame->resize(1000, 700);
    f->View()->GoToLine(5, false);
    QApplication::processEvents();
    EXPECT_EQ(m_frame->CaretPane()->text(), QStringLiteral(" Ln 5, Col 1 "));
    // Tab stops at the profile's tab size, in blanks of the editor font.
    const qreal blank = QFontMetricsF(f->View()->font()).horizontalAdvance(QLatin1Char(' '));
    EXPECT_DOUBLE_EQ(f->View()->tabStopDistance(), CurrentEditorProfile().tabSize * blank);
    // A tab size of 0 from the settings is taken as 2.
    EditorProfile none = CurrentEditorProfile();
    none.tabSize = 0;
    f->View()->ApplyProfile(none);
    EXPECT_DOUBLE_EQ(f->View()->tabStopDistance(), 2 * blank);
    f->View()->ApplyProfile(CurrentEditorProfile());
    QImage shot = m_frame->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 8u); // bars, text, colours of the keywords: not a blank picture
    EXPECT_TRUE(shot.save(QString::fromStdString((m_dir / "orvel.png").string())));
    if (const char* keep = std::getenv("TARVO_GUI_SCREENSHOT")) shot.save(QString::fromLocal8Bit(keep));
    // Keywords carry the profile's keyword colour (class 2, dark red, bold).
    QTextBlock init = f->View()->document()->findBlockByNumber(1);
    ASSERT_FALSE(init.layout()->formats().isEmpty());
    EXPECT_EQ(init.layout()->formats().front().format.foreground().color(), QColor(0x80, 0, 0));
}

TEST_F(WindowTest, LargeSourceOpensAndScrolls) {
    std::string big;
    big.reserve(100000 * 32);
    for (int i = 0; i < 100000; ++i)
        big += "  PAR_1 = PAR_1 + 1 ' line " + std::to_string(i) + "\r\n";
    port::WriteFileBytes(m_dir / "big.bas", big);
    QElapsedTimer t;
    t.start();
    CChildFrame* f = Open(m_dir / "big.bas");
    ASSERT_NE(f, nullptr);
    const qint64 opened = t.elapsed();
    QScrollBar* bar = f->View()->verticalScrollBar();
    bar->setValue(bar->maximum());
    f->View()->GoToLine(99999, false);
    QApplication::processEvents();
    const qint64 scrolled = t.elapsed() - opened;
    EXPECT_EQ(f->View()->CurrentLine(), 99999);
    // Lines far down were left for later and are coloured once they are shown.
    QTextBlock shown = f->View()->textCursor().block();
    EXPECT_FALSE(COrvelSyntaxHighlighter::IsPending(shown));
    ASSERT_FALSE(shown.layout()->formats().isEmpty());
    EXPECT_EQ(shown.layout()->formats().back().format.foreground().color(),
              QColor(0, 0x80, 0)); // the comment
    EXPECT_TRUE(COrvelSyntaxHighlighter::IsPending(f->View()->document()->findBlockByNumber(50000)));
    std::printf("100000 lines: open %lld ms, scroll %lld ms\n", static_cast<long long>(opened),
                static_cast<long long>(scrolled));
}

// Counts the lines the highlighter is given to colour.
class CountingHighlighter : public COrvelSyntaxHighlighter {
public:
    using COrvelSyntaxHighlighter::COrvelSyntaxHighlighter;
    int lines = 0;

protected:
    void highlightBlock(const QString& text) override {
        ++lines;
        COrvelSyntaxHighlighter::highlightBlock(text);
    }
};

TEST_F(WindowTest, BulkLoadColoursOnlyTheFirstLinesAndEditsAfterIt) {
    QTextDocument doc;
    doc.setDocumentLayout(new QPlainTextDocumentLayout(&doc));
    CountingHighlighter h(&doc);
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("IF PAR_1 THEN ' line %1\n").arg(i);
    h.BeginBulkLoad();
    doc.setPlainText(text);
    h.EndBulkLoad();
    // The load itself gives the highlighter no line: only the first screens.
    EXPECT_EQ(h.lines, 300);
    EXPECT_FALSE(COrvelSyntaxHighlighter::IsPending(doc.findBlockByNumber(299)));
    EXPECT_FALSE(doc.findBlockByNumber(299).layout()->formats().isEmpty());
    const QTextBlock far = doc.findBlockByNumber(4000);
    EXPECT_TRUE(COrvelSyntaxHighlighter::IsPending(far));
    // After the load an edit is coloured as it is typed.
    QTextCursor(far).insertText(QStringLiteral("THEN "));
    EXPECT_FALSE(COrvelSyntaxHighlighter::IsPending(far));
    ASSERT_FALSE(far.layout()->formats().isEmpty());
    EXPECT_EQ(far.layout()->formats().front().format.foreground().color(), QColor(0x80, 0, 0));
    h.HighlightAll();
    EXPECT_FALSE(COrvelSyntaxHighlighter::IsPending(doc.lastBlock()));
    EXPECT_EQ(h.lines, 5000 + 1);
}

TEST_F(WindowTest, ProjectKeepsItsFilesAndDroppedFilesOpen) {
    // Files dropped on the frame open, a project dropped opens as a project.
    m_frame->OpenDroppedFiles({QUrl::fromLocalFile(QString::fromStdString((m_dir / "prog.bas").string())),
                               QUrl::fromLocalFile(QString::fromStdString((m_dir / "part.inc").string()))});
    ASSERT_EQ(m_frame->Frames().size(), 2);

    for (CChildFrame* f : m_frame->Frames()) {
        m_frame->MdiArea()->setActiveSubWindow(f);
        m_frame->AddActiveToProject();
    }
    const QString project = QString::fromStdString((m_dir / "work.RUV").string());
    ASSERT_TRUE(m_frame->SaveProject(project));
    EXPECT_EQ(m_frame->LeftPane()->ProjectPane()->count(), 2);
    std::string text = ReadBytes(m_dir / "work.RUV");
    EXPECT_EQ(text.rfind("Orvel Project Version 1\nWindow Frame ", 0), 0u) << text;
    EXPECT_NE(text.find(" prog.bas\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" part.inc\n"), std::string::npos) << text;

    // A new frame opens the project with both windows.
    CChildFrame::SetSkipSaveQuestion(true);
    m_frame.reset();
    m_frame = std::make_unique<COrvelMainFrame>();
    m_frame->show();
    m_frame->OpenDroppedFiles({QUrl::fromLocalFile(project)});
    ASSERT_NE(m_frame->Project(), nullptr);
    EXPECT_EQ(m_frame->Frames().size(), 2);
    EXPECT_NE(m_frame->FindFrame((m_dir / "part.inc").string()), nullptr);
    EXPECT_EQ(m_frame->LeftPane()->ProjectPane()->count(), 2);

    // A project saved under a name without extension gets ".RUV"; opened
    // over maximised windows, the windows come back framed where they were.
    CChildFrame* first = m_frame->FindFrame((m_dir / "prog.bas").string());
    ASSERT_NE(first, nullptr);
    first->showNormal();
    first->setGeometry(10, 10, 300, 200);
    ASSERT_TRUE(m_frame->SaveProject(QString::fromStdString((m_dir / "myproj").string())));
    EXPECT_TRUE(fs::exists(m_dir / "myproj.RUV"));
    EXPECT_FALSE(fs::exists(m_dir / "myproj"));
    first->showMaximized();
    ASSERT_TRUE(m_frame->OpenProject(QString::fromStdString((m_dir / "myproj.RUV").string())));
    QApplication::processEvents();
    for (CChildFrame* f : m_frame->Frames())
        EXPECT_FALSE(f->isMaximized()) << f->windowTitle().toStdString();
    EXPECT_EQ(first->geometry(), QRect(10, 10, 300, 200));

    // A broken project file is refused with a message and changes nothing.
    port::WriteFileBytes(m_dir / "bad.RUV", "Orvel Project Version 1\nFile x\n");
    g_boxes.clear();
    EXPECT_FALSE(m_frame->OpenProject(QString::fromStdString((m_dir / "bad.RUV").string())));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_TRUE(g_boxes[0].contains(QStringLiteral("line 2"))) << g_boxes[0].toStdString();
    EXPECT_EQ(m_frame->LeftPane()->ProjectPane()->count(), 2);
}

// A project that names itself, or two that name each other, open their
// files once; whichever road opens them (the command line, Open Project).
TEST_F(WindowTest, AProjectNamedInAProjectIsNotFollowed) {
    port::WriteFileBytes(m_dir / "p.RUV",
                         "Orvel Project Version 1\nFile 1 0 0 0 0 0 p.RUV\nFile 1 0 0 0 0 0 prog.bas\n");
    port::WriteFileBytes(m_dir / "a.RUV", "Orvel Project Version 1\nFile 1 0 0 0 0 0 b.RUV\n");
    port::WriteFileBytes(m_dir / "b.RUV",
                         "Orvel Project Version 1\nFile 1 0 0 0 0 0 a.RUV\nFile 1 0 0 0 0 0 part.inc\n");
    struct Case {
        const char* project;
        bool asDocument;
        const char* opened;
    } cases[] = {{"p.RUV", true, "prog.bas"}, {"p.RUV", false, "prog.bas"}, {"b.RUV", false, "part.inc"}};
    for (const Case& c : cases) {
        CChildFrame::SetSkipSaveQuestion(true);
        m_frame.reset();
        CChildFrame::SetSkipSaveQuestion(false);
        m_frame = std::make_unique<COrvelMainFrame>();
        m_frame->show();
        const QString path = QString::fromStdString((m_dir / c.project).string());
        if (c.asDocument)
            EXPECT_NE(m_frame->OpenDocumentFile(path), nullptr);
        else
            EXPECT_TRUE(m_frame->OpenProject(path));
        QApplication::processEvents();
        ASSERT_EQ(m_frame->Frames().size(), 1) << c.project;
        EXPECT_NE(m_frame->FindFrame((m_dir / c.opened).string()), nullptr);
        EXPECT_TRUE(m_frame->OutputPane()->toPlainText().contains(QStringLiteral("is not opened")));
        EXPECT_TRUE(g_boxes.empty());
    }
    // a.RUV names only b.RUV: nothing opens, and it still is the project.
    EXPECT_TRUE(m_frame->OpenProject(QString::fromStdString((m_dir / "a.RUV").string())));
    EXPECT_EQ(m_frame->Frames().size(), 1);

    // A project saved under a link's name replaces the link, as every
    // written file does; the file the link named keeps its bytes.
    port::WriteFileBytes(m_dir / "kept.RUV", "Orvel Project Version 1\n");
    fs::create_symlink(m_dir / "kept.RUV", m_dir / "link.RUV");
    ASSERT_TRUE(m_frame->SaveProject(QString::fromStdString((m_dir / "link.RUV").string())));
    EXPECT_FALSE(fs::is_symlink(m_dir / "link.RUV"));
    EXPECT_EQ(ReadBytes(m_dir / "kept.RUV"), "Orvel Project Version 1\n");
}

// The profile written at close on a full disk: said once on stderr and in
// the Output pane, and the window closes.
TEST_F(WindowTest, AFailedProfileWriteAtCloseIsSaidOnce) {
    m_frame->RecentFiles().Add((m_dir / "prog.bas").string());
    m_frame->RecentFiles().Add((m_dir / "part.inc").string());
    testing::internal::CaptureStderr();
    {
        port::ScopedWriteFault full({0, false});
        EXPECT_TRUE(m_frame->close());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string said =
        "Warning: the settings could not be written to " + settings::Profile().File().string();
    EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_EQ(err.find(said), err.rfind(said)) << err;
    const QString pane = m_frame->OutputPane()->toPlainText();
    EXPECT_EQ(pane.count(QString::fromStdString(said)), 1) << pane.toStdString();
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(WindowTest, MessagesFollowTheLanguageAndBatchModeShowsNoBox) {
    CChildFrame* f = Open(m_dir / "prog.bas");
    ASSERT_NE(f, nullptr);
    f->Document()->SetModifiedFlag(true);
    g_LanguageEnglish = 0;
    g_answer = false;
    m_frame->OnMakeBinFile();
    g_LanguageEnglish = 1;
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[0], QStringLiteral("Änderungen speichern?"));
    EXPECT_EQ(g_boxes[1], QStringLiteral("Bin-File konnte nicht erstellt werden."));

    // In batch mode a message goes to stderr and a question takes its batch
    // answer: no box would ever wait for a user.
    SetMessageHook({});
    g_BatchMode = 1;
    testing::internal::CaptureStderr();
    ShowMessage(m_frame.get(), QStringLiteral("batch text"), MessageKind::Error);
    EXPECT_FALSE(AskYesNo(m_frame.get(), QStringLiteral("question"), false));
    std::string err = testing::internal::GetCapturedStderr();
    g_BatchMode = 0;
    SetMessageHook([](const QString& text, MessageKind, bool) {
        g_boxes.push_back(text);
        return g_answer;
    });
    EXPECT_NE(err.find("batch text"), std::string::npos);
}

// After a build the keys go to the source view, not to the first field of the
// bars: the delay field would send what the user types next to the device.
TEST_F(WindowTest, BuildsGiveTheFocusBackToTheSource) {
    port::WriteFileBytes((m_dir / "hold.bas").string(), "INIT:\r\n  ' HOLD\r\n");
    CChildFrame* f = Open(m_dir / "hold.bas");
    ASSERT_NE(f, nullptr);
    g_CyclicUpdate = 1;
    emit f->View()->processSettingsChanged();
    ASSERT_TRUE(m_frame->DialogBar()->DelayEdit()->isEnabled());
    for (void (COrvelMainFrame::*command)() :
         {&COrvelMainFrame::OnCompile, &COrvelMainFrame::OnMakeBinFile}) {
        ASSERT_EQ(FocusOnceActive(*m_frame), f->View());
        // The progress window is up while the build holds.
        g_holdBuild = true;
        QTimer::singleShot(200, [] { g_holdBuild = false; });
        (m_frame.get()->*command)();
        m_frame->WaitForBuild();
        EXPECT_EQ(FocusOnceActive(*m_frame), f->View());
    }
    g_CyclicUpdate = 0;
}

// A file opened with binary bytes is saved only when the user says so, and
// then holds what it held with the edit alone: no header in front, every
// line end and byte as it was. A text source keeps each line's own end.
TEST_F(WindowTest, SavingChangesNoByteTheUserDidNotEdit) {
    std::string bytes("BIN\0\x01 head\rsecond\r\n", 19);
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    bytes += "\r\r\nlast";
    const fs::path binary = m_dir / "image.dat";
    port::WriteFileBytes(binary, bytes);
    CChildFrame* f = Open(binary);
    ASSERT_NE(f, nullptr);
    // No: nothing is written.
    g_boxes.clear();
    g_answer = false;
    QTextCursor c(f->View()->document()->findBlockByNumber(1));
    c.insertText(QStringLiteral("X"));
    EXPECT_FALSE(m_frame->OnFileSave());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_TRUE(g_boxes[0].contains(QStringLiteral("binary bytes"))) << g_boxes[0].toStdString();
    EXPECT_EQ(ReadBytes(binary), bytes);
    EXPECT_TRUE(f->Document()->IsModified());
    // Yes: the edit, and nothing else, changes.
    g_answer = true;
    EXPECT_TRUE(m_frame->OnFileSave());
    std::string expected = bytes;
    expected.insert(expected.find("second"), "X");
    EXPECT_EQ(ReadBytes(binary), expected);
    EXPECT_FALSE(f->Document()->IsModified());

    // A source with a lone CR and a lone LF among CR LF lines: the edited
    // line gets nothing new, the others keep their ends. No question.
    const std::string prog = ReadBytes(DataDir() / "prog.bas");
    const std::string header = prog.substr(0, prog.find("' Counts"));
    const std::string text = "INIT:\r\n  PAR_1 = 0\r  PAR_2 = 0\nEVENT:\r\n  PAR_1 = 1\r\n";
    port::WriteFileBytes(m_dir / "mixed.bas", header + text);
    CChildFrame* m = Open(m_dir / "mixed.bas");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->View()->toPlainText(),
              QStringLiteral("INIT:\n  PAR_1 = 0\n  PAR_2 = 0\nEVENT:\n  PAR_1 = 1\n"));
    QTextCursor e(m->View()->document()->findBlockByNumber(2));
    e.movePosition(QTextCursor::EndOfBlock);
    e.insertText(QStringLiteral(" ' two"));
    g_boxes.clear();
    EXPECT_TRUE(m_frame->OnFileSave());
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(ReadBytes(m_dir / "mixed.bas"),
              header + "INIT:\r\n  PAR_1 = 0\r  PAR_2 = 0 ' two\nEVENT:\r\n  PAR_1 = 1\r\n");
    // An empty first line still tells the file's line end, which a new line gets.
    port::WriteFileBytes(m_dir / "blank.bas", header + "\r\nINIT:\r\n  PAR_1 = 0\r\n");
    CChildFrame* b = Open(m_dir / "blank.bas");
    ASSERT_NE(b, nullptr);
    QTextCursor n(b->View()->document()->findBlockByNumber(1));
    n.movePosition(QTextCursor::EndOfBlock);
    n.insertText(QStringLiteral("\n  PAR_2 = 0"));
    EXPECT_TRUE(m_frame->OnFileSave());
    EXPECT_EQ(ReadBytes(m_dir / "blank.bas"), header + "\r\nINIT:\r\n  PAR_2 = 0\r\n  PAR_1 = 0\r\n");
}

// On a full disk every command that saves leaves the document modified and
// the file as it was; only a save that succeeds clears the mark. The box
// names the system's reason and the way out.
TEST_F(WindowTest, AFailedSaveKeepsTheModifiedMarkOnEveryPathThatSaves) {
    const fs::path source = m_dir / "prog.bas";
    std::string bytes = ReadBytes(source);
    for (const char* faulty : {"  BAD statement here\r\n", "\t#INCLUDE \"part.inc\"\r\n"})
        if (size_t at = bytes.find(faulty); at != std::string::npos) bytes.erase(at, strlen(faulty));
    port::WriteFileBytes(source, bytes);
    CChildFrame* f = Open(source);
    ASSERT_NE(f, nullptr);
    m_frame->NewProject();
    m_frame->AddActiveToProject();
    QTextCursor c(f->View()->document());
    c.insertText(QStringLiteral("' typed\n"));
    ASSERT_TRUE(f->Document()->IsModified());
    SetSaveAnswerHook([](const QString&) { return SaveAnswer::Yes; });
    const struct {
        const char* what;
        std::function<void()> save;
    } paths[] = {
        {"Save", [&] { m_frame->OnFileSave(); }},
        {"Make Bin File", [&] { m_frame->OnMakeBinFile(), m_frame->WaitForBuild(); }},
        {"Make Lib File", [&] { m_frame->OnMakeLibFile(), m_frame->WaitForBuild(); }},
        {"Save All Files of Project", [&] { m_frame->SaveProjectFiles(); }},
        {"Close", [&] { f->close(), QApplication::processEvents(); }},
        {"Exit", [&] { m_frame->close(), QApplication::processEvents(); }},
    };
    port::SetWriteFault({16, false});
    for (const auto& path : paths) {
        g_boxes.clear();
        path.save();
        ASSERT_EQ(m_frame->Frames().size(), 1) << path.what;
        EXPECT_TRUE(f->Document()->IsModified()) << path.what;
        EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral(" *"))) << path.what;
        EXPECT_EQ(ReadBytes(source), bytes) << path.what;
    }
    // The box of a plain save says why and what to do.
    g_boxes.clear();
    EXPECT_FALSE(m_frame->OnFileSave());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_TRUE(g_boxes[0].contains(QString::fromUtf8(std::strerror(ENOSPC)))) << g_boxes[0].toStdString();
    EXPECT_TRUE(g_boxes[0].contains(QStringLiteral("Save As"))) << g_boxes[0].toStdString();
    port::SetWriteFault({});
    // A file without write permission: the box names that too.
    fs::permissions(source, fs::perms::owner_read);
    g_boxes.clear();
    EXPECT_FALSE(m_frame->OnFileSave());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_TRUE(g_boxes[0].contains(QStringLiteral("read-only"))) << g_boxes[0].toStdString();
    EXPECT_TRUE(g_boxes[0].contains(QStringLiteral("Reason: "))) << g_boxes[0].toStdString();
    EXPECT_TRUE(f->Document()->IsModified());
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write);
    m_frame->OnMakeBinFile();
    m_frame->WaitForBuild();
    EXPECT_FALSE(f->Document()->IsModified());
    EXPECT_NE(ReadBytes(source).find("' typed\r\n"), std::string::npos);
    SetSaveAnswerHook({});
}

// A co-processor source saved from this window keeps its header as Zentrel
// wrote it: the co-processor word and the external-event values.
TEST_F(WindowTest, AMiboSourceKeepsItsHeaderFlavour) {
    std::string header = "****************************************\r\n"
                         "*\t Proze\xDFnummer = 2 Mibo\r\n"
                         "*\t Delay = 1000\r\n"
                         "*\t Eventsource = 1\tSource=3\tMask=255\tValue=7\tOption=1\r\n"
                         "*\t Number of Loops = 0\r\n"
                         "*\t Priorit\xE4t = 0\r\n"
                         "*\t Version = 1\r\n"
                         "*\t FastStop = 0\r\n"
                         "*\t OrvelVersion = 4000001\r\n"
                         "*\t ATSRAM = 0\r\n"
                         "*\t OPT_LEVEL = 0\r\n"
                         "*\t SAVECOMPIL = 0\r\n"
                         "****************************************\r\n";
    const fs::path source = m_dir / "timer.bas";
    port::WriteFileBytes(source, header + "EVENT:\r\n  PAR_1 = PAR_1 + 1\r\n");
    CChildFrame* f = Open(source);
    ASSERT_NE(f, nullptr);
    QTextCursor(f->View()->document()).insertText(QStringLiteral("' a note\n"));
    f->View()->Settings().delay = 2000; // a changed value is written as Zentrel writes it
    ASSERT_TRUE(m_frame->OnFileSave());
    std::string expected = header + "' a note\r\nEVENT:\r\n  PAR_1 = PAR_1 + 1\r\n";
    expected.replace(expected.find("Delay = 1000"), 12, "Delay = 2000");
    EXPECT_EQ(ReadBytes(source), expected);
    EXPECT_TRUE(IsCoprocessorSource(source.string()));
}

// A file another program wrote since this window read or saved it: a save
// asks before it writes over it (Cancel keeps both, Reload takes the file's,
// Overwrite the window's), and an unmodified document follows its file when
// the window becomes active again.
TEST_F(WindowTest, AFileChangedOnDiskIsNeverOverwrittenUnasked) {
    const fs::path source = m_dir / "prog.bas";
    CChildFrame* f = Open(source);
    ASSERT_NE(f, nullptr);
    COrvel2View* v = f->View();
    std::vector<QString> asked;
    ChangedFileAnswer answer = ChangedFileAnswer::Cancel;
    SetChangedFileAnswerHook([&](const QString& text) {
        asked.push_back(text);
        return answer;
    });
    auto outside = [&](const std::string& line) { port::WriteFileBytes(source, ReadBytes(source) + line); };
    auto type = [&](const QString& text) {
        QTextCursor c(v->document());
        c.insertText(text);
    };
    // No change outside: no question.
    type(QStringLiteral("' first\n"));
    ASSERT_TRUE(m_frame->OnFileSave());
    EXPECT_TRUE(asked.empty());

    outside("' outside one\r\n");
    const std::string withOutside = ReadBytes(source);
    type(QStringLiteral("' typed\n"));
    // Cancel: nothing is written, the document stays modified.
    EXPECT_FALSE(m_frame->OnFileSave());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("changed on disk"))) << asked[0].toStdString();
    EXPECT_EQ(ReadBytes(source), withOutside);
    EXPECT_TRUE(f->Document()->IsModified());
    // Make Bin File asks the same.
    m_frame->OnMakeBinFile();
    m_frame->WaitForBuild();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(ReadBytes(source), withOutside);
    // Reload: the file's text, unmodified.
    answer = ChangedFileAnswer::Reload;
    EXPECT_FALSE(m_frame->OnFileSave());
    EXPECT_TRUE(v->toPlainText().contains(QStringLiteral("' outside one")));
    EXPECT_FALSE(v->toPlainText().contains(QStringLiteral("' typed")));
    EXPECT_FALSE(f->Document()->IsModified());
    // Overwrite: the window's text.
    outside("' outside two\r\n");
    type(QStringLiteral("' typed again\n"));
    answer = ChangedFileAnswer::Overwrite;
    EXPECT_TRUE(m_frame->OnFileSave());
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_NE(ReadBytes(source).find("' typed again\r\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(source).find("' outside two"), std::string::npos);
    EXPECT_FALSE(f->Document()->IsModified());

    // Back to the window: an unmodified document takes the file's text, a
    // modified one is left for its save to ask.
    outside("' outside three\r\n");
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(m_frame.get(), &activate);
    EXPECT_TRUE(v->toPlainText().contains(QStringLiteral("' outside three")));
    EXPECT_FALSE(f->Document()->IsModified());
    type(QStringLiteral("' mine\n"));
    outside("' outside four\r\n");
    QApplication::sendEvent(m_frame.get(), &activate);
    EXPECT_TRUE(v->toPlainText().contains(QStringLiteral("' mine")));
    EXPECT_TRUE(f->Document()->IsModified());
    EXPECT_EQ(asked.size(), 4u);
    answer = ChangedFileAnswer::Overwrite;
    EXPECT_TRUE(m_frame->OnFileSave());
    EXPECT_EQ(asked.size(), 5u);
    // A touch that changes no byte is no change.
    fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(5));
    type(QStringLiteral("' last\n"));
    EXPECT_TRUE(m_frame->OnFileSave());
    EXPECT_EQ(asked.size(), 5u);
    SetChangedFileAnswerHook({});
}

// A modified document learns at once, when the window is active again,
// that its file changed or went (the real question, Keep its default):
// Keep holds the window's text and asks no more for that change, Reload
// reads the file as one Undo step, Save Again writes a deleted file anew,
// Close closes a window whose file was moved away.
TEST_F(WindowTest, AModifiedDocumentIsToldAtOnceOfItsFilesChangeOrGoing) {
    const fs::path source = m_dir / "prog.bas";
    CChildFrame* f = Open(source);
    ASSERT_NE(f, nullptr);
    COrvel2View* v = f->View();
    SetMessageHook({});
    QStringList asked;
    QString click, defaultButton;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        asked << box->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&') == click) {
                b->click();
                return;
            }
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start(10);
    QEvent activate(QEvent::WindowActivate);
    auto type = [&](const QString& text) { QTextCursor(v->document()).insertText(text); };
    auto outside = [&](const std::string& line) { port::WriteFileBytes(source, ReadBytes(source) + line); };

    type(QStringLiteral("' mine\n"));
    outside("' outside one\r\n");
    click.clear(); // Return: the default
    QApplication::sendEvent(m_frame.get(), &activate);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("changed on disk"))) << asked[0].toStdString();
    EXPECT_EQ(defaultButton.remove('&'), QStringLiteral("Keep"));
    EXPECT_TRUE(v->toPlainText().contains(QStringLiteral("' mine")));
    EXPECT_TRUE(f->Document()->IsModified());
    QApplication::sendEvent(m_frame.get(), &activate);
    EXPECT_EQ(asked.size(), 1); // told once of that change

    outside("' outside two\r\n");
    click = QStringLiteral("Reload");
    QApplication::sendEvent(m_frame.get(), &activate);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(v->toPlainText().contains(QStringLiteral("' outside two")));
    EXPECT_FALSE(v->toPlainText().contains(QStringLiteral("' mine")));
    EXPECT_FALSE(f->Document()->IsModified());
    v->undo();
    EXPECT_TRUE(v->toPlainText().contains(QStringLiteral("' mine")));

    fs::remove(source);
    click = QStringLiteral("Save Again");
    QApplication::sendEvent(m_frame.get(), &activate);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked[2].contains(QStringLiteral("is gone from disk"))) << asked[2].toStdString();
    EXPECT_NE(ReadBytes(source).find("' mine"), std::string::npos);
    EXPECT_FALSE(f->Document()->IsModified());

    type(QStringLiteral("' more\n"));
    fs::rename(source, m_dir / "moved.bas");
    click = QStringLiteral("Close");
    QApplication::sendEvent(m_frame.get(), &activate);
    QApplication::processEvents();
    ASSERT_EQ(asked.size(), 4);
    EXPECT_TRUE(m_frame->Frames().empty());
    EXPECT_FALSE(fs::exists(source));
    EXPECT_NE(ReadBytes(m_dir / "moved.bas").find("' mine"), std::string::npos);
    poll.stop();
    SetMessageHook([](const QString& text, MessageKind, bool) {
        g_boxes.push_back(text);
        return g_answer;
    });
}

// A killed save's temporary beside a source goes when the source is
// opened: said only when it was newer than the file.
TEST_F(WindowTest, OpeningASourceRemovesItsStaleTemporaries) {
    const fs::path source = m_dir / "prog.bas";
    for (const int age : {-60, 60}) {
        const fs::path temp = m_dir / ".prog.bas.Zq81Lw";
        ASSERT_TRUE(port::WriteFileBytes(temp, "half a save"));
        fs::last_write_time(temp, fs::last_write_time(source) + std::chrono::seconds(age));
        g_boxes.clear();
        CChildFrame* f = Open(source);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(fs::exists(temp)) << age;
        EXPECT_EQ(g_boxes.size(), age > 0 ? 1u : 0u) << age;
        if (!g_boxes.empty()) {
            EXPECT_TRUE(g_boxes[0].contains(QStringLiteral("unfinished copy")));
        }
        f->close();
        QApplication::processEvents();
    }
}

// Source windows that are not maximised open inside the area that shows,
// however many there are.
TEST_F(WindowTest, NewSourceWindowsOpenInsideTheVisibleArea) {
    const QRect visible = m_frame->findChild<QMdiArea*>()->viewport()->rect();
    for (int i = 0; i < 8; ++i) {
        const fs::path file = m_dir / ("w" + std::to_string(i) + ".bas");
        fs::copy_file(DataDir() / "prog.bas", file);
        CChildFrame* f = Open(file);
        ASSERT_NE(f, nullptr);
        f->showNormal();
        QApplication::processEvents();
        EXPECT_TRUE(visible.contains(f->geometry()))
            << i << " " << f->x() << "," << f->y() << " " << f->width() << "x" << f->height() << " in "
            << visible.width() << "x" << visible.height();
    }
}

// Another program empties the file of an unmodified document: the window
// may hold its last copy, so the real question comes first, No its default
// (the window's text stays, modified); Yes reads it anew as one Undo step,
// unmodified. The status text of a reload goes with the next key.
TEST_F(WindowTest, AnEmptiedFileIsReadAnewOnlyWhenTheUserSaysSo) {
    const fs::path source = m_dir / "prog.bas";
    CChildFrame* f = Open(source);
    ASSERT_NE(f, nullptr);
    COrvel2View* v = f->View();
    const QString held = v->toPlainText();
    ASSERT_FALSE(held.isEmpty());
    SetMessageHook({});
    QString asked, defaultButton;
    bool yes = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        asked = box->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    poll.start(10);
    QEvent activate(QEvent::WindowActivate);
    fs::resize_file(source, 0);
    QApplication::sendEvent(m_frame.get(), &activate);
    EXPECT_TRUE(asked.contains(QStringLiteral("emptied"))) << asked.toStdString();
    EXPECT_EQ(defaultButton,
              QMessageBox(QMessageBox::Question, "", "", QMessageBox::No).button(QMessageBox::No)->text());
    EXPECT_EQ(v->toPlainText(), held);
    EXPECT_TRUE(f->Document()->IsModified());
    // Asked once: the next activation leaves the window as it is.
    asked.clear();
    QApplication::sendEvent(m_frame.get(), &activate);
    EXPECT_TRUE(asked.isEmpty());

    f->Document()->SetModifiedFlag(false);
    port::WriteFileBytes(source, ReadBytes(DataDir() / "prog.bas"));
    QApplication::sendEvent(m_frame.get(), &activate);
    EXPECT_TRUE(asked.isEmpty()) << asked.toStdString(); // a whole file is read anew unasked
    EXPECT_TRUE(m_frame->statusBar()->currentMessage().contains(QStringLiteral("read anew")));
    QTest::keyClick(v, Qt::Key_Right);
    EXPECT_EQ(m_frame->statusBar()->currentMessage(), QStringLiteral("Ready"));
    const QString whole = v->toPlainText();
    yes = true;
    fs::resize_file(source, 0);
    QApplication::sendEvent(m_frame.get(), &activate);
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_TRUE(v->toPlainText().isEmpty());
    EXPECT_FALSE(f->Document()->IsModified());
    v->undo();
    EXPECT_EQ(v->toPlainText(), whole);
    poll.stop();
    SetMessageHook([](const QString& text, MessageKind, bool) {
        g_boxes.push_back(text);
        return g_answer;
    });
}

// With the German setting Qt's own buttons speak German too: the question
// before a modified source closes, as the user sees it.
TEST_F(WindowTest, TheGermanSaveQuestionHasGermanButtons) {
    CChildFrame* f = Open(m_dir / "prog.bas");
    ASSERT_NE(f, nullptr);
    QTextCursor(f->View()->document()).insertText(QStringLiteral("' typed\n"));
    SetMessageHook({});
    g_LanguageEnglish = 0;
    const bool translated = UseQtTranslations();
    QStringList seen;
    if (translated) {
        AnswerDialog([&](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            ASSERT_NE(box, nullptr);
            seen << box->text();
            for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                seen << (box->button(b) ? box->button(b)->text() : QString());
            box->button(QMessageBox::Cancel)->click();
        });
        EXPECT_FALSE(f->QuerySave());
    }
    g_LanguageEnglish = 1;
    UseQtTranslations();
    SetMessageHook([](const QString& text, MessageKind, bool) {
        g_boxes.push_back(text);
        return g_answer;
    });
    if (!translated) GTEST_SKIP() << "qtbase_de.qm is not installed (Debian package qt6-translations-l10n)";
    EXPECT_EQ(seen, QStringList({QStringLiteral("Änderungen an prog.bas speichern?"), QStringLiteral("&Ja"),
                                 QStringLiteral("&Nein"), QStringLiteral("Abbrechen")}));
}

// Every item of every menu has an access key, none twice in one menu, in
// both languages; Ctrl+F4 closes the active source window.
TEST_F(WindowTest, MenusHaveAccessKeysAndCtrlF4ClosesTheSource) {
    for (int english : {1, 0}) {
        g_LanguageEnglish = english;
        COrvelMainFrame frame;
        frame.NewDocument();
        frame.ApplyLanguage();
        for (QAction* menu : frame.menuBar()->actions())
            if (menu->menu()) emit menu->menu()->aboutToShow();
        const QStringList faults = MenuAccessKeyFaults(frame);
        EXPECT_TRUE(faults.isEmpty()) << english << ": " << faults.join(QStringLiteral("; ")).toStdString();
    }
    g_LanguageEnglish = 1;
    UseQtTranslations();
    CChildFrame* f = Open(m_dir / "prog.bas");
    ASSERT_NE(f, nullptr);
    const int before = m_frame->Frames().size();
    FocusOnceActive(*m_frame);
    f->View()->setFocus();
    QTest::keyClick(f->View(), Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(m_frame->Frames().size(), before - 1);
}

// The Replace dialog's fields and buttons have keys of their own in both languages.
TEST_F(WindowTest, TheReplaceDialogHasAnAccessKeyPerControl) {
    for (int english : {1, 0}) {
        g_LanguageEnglish = english;
        UseQtTranslations();
        CReplaceDialog dialog([] { return static_cast<COrvel2View*>(nullptr); });
        std::map<QChar, QString> keys;
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            const QString text = AccessKeyText(w);
            if (text.isEmpty()) continue;
            const QString plain = QString(text).replace(QStringLiteral("&&"), QString());
            const qsizetype at = plain.indexOf('&');
            ASSERT_TRUE(at >= 0 && at + 1 < plain.size()) << text.toStdString();
            const QChar key = plain[at + 1].toLower();
            EXPECT_FALSE(keys.count(key))
                << english << ": " << keys[key].toStdString() << " and " << text.toStdString();
            keys[key] = text;
        }
    }
    g_LanguageEnglish = 1;
    UseQtTranslations();
}

// Find, Replace and Find Next share one search: the Replace dialog opens with
// what Find looked for, and F3 goes on with the Replace dialog's last text and
// its options.
TEST_F(WindowTest, FindReplaceAndFindNextShareTheLastSearch) {
    port::WriteFileBytes(m_dir / "find.bas", "A = 1\r\nB = 2\r\nb = 3\r\nA = 4\r\nB = 5\r\n");
    CChildFrame* f = Open(m_dir / "find.bas");
    ASSERT_NE(f, nullptr);
    COrvel2View* view = f->View();
    const auto action = [this](const QString& text) {
        for (QAction* a : m_frame->findChildren<QAction*>())
            if (a->text() == text) return a;
        return static_cast<QAction*>(nullptr);
    };
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->setTextValue(QStringLiteral("A"));
        d->accept();
    });
    action(QStringLiteral("&Find..."))->trigger();
    EXPECT_EQ(view->textCursor().blockNumber(), 0);

    view->moveCursor(QTextCursor::Start);
    action(QStringLiteral("R&eplace..."))->trigger();
    CReplaceDialog* replace = m_frame->ReplaceDialog();
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->FindEdit()->text(), QStringLiteral("A"));
    replace->FindEdit()->setText(QStringLiteral("B"));
    replace->MatchCase()->setChecked(true);
    ASSERT_TRUE(replace->FindNext());
    EXPECT_EQ(view->textCursor().blockNumber(), 1);
    replace->hide();
    // The next "B" in its case, past the "b".
    action(QStringLiteral("F&ind Next"))->trigger();
    EXPECT_EQ(view->textCursor().blockNumber(), 4);
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("B"));
}

// Each colouring class is drawn in its own colour of the profile: a string,
// a comment and a keyword of one line.
TEST_F(WindowTest, EachColouringClassTakesItsProfileColour) {
    QTextDocument document;
    COrvelSyntaxHighlighter highlighter(&document);
    document.setPlainText(QStringLiteral("IF A = \"s\" THEN 'c"));
    highlighter.rehighlight();
    // The profile's classes 2, 4 and 1: dark red, dark blue, dark green.
    const struct {
        int at;
        QColor colour;
    } rows[] = {{0, QColor(0x80, 0, 0)}, {8, QColor(0, 0, 0x80)}, {17, QColor(0, 0x80, 0)}};
    const QVector<QTextLayout::FormatRange> formats = document.firstBlock().layout()->formats();
    for (const auto& row : rows) {
        QColor seen;
        for (const auto& f : formats)
            if (f.start <= row.at && row.at < f.start + f.length) seen = f.format.foreground().color();
        EXPECT_EQ(seen, row.colour) << "at " << row.at;
    }
}
