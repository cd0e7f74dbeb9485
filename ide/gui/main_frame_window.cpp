#include "main_frame_window.h"
#include "gui_variant.h"

#include "build_bridge.h"
#include "build_runner.h"
#include "child_frame.h"
#include "device_commands.h"
#include "dialog_logic.h"
#include "dialogs.h"
#include "frame_bars.h"
#include "frame_extension.h"
#include "frame_globals.h"
#include "gui_texts.h"
#include "ide_globals.h"
#include "ide_variant.h"
#include "orvel_doc.h"
#include "orvel_view.h"
#include "output_pane.h"
#include "port.h"
#include "settings.h"
#include "source_document.h"
#include "trace_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {
COrvelMainFrame* g_mainFrame = nullptr;

// Swallows every focus-out while it is installed on the application.
class FocusOutSwallower : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::FocusOut; }
};

bool IsProjectFile(const QString& path) {
    return QFileInfo(path).suffix().compare("RUV", Qt::CaseInsensitive) == 0;
}

std::string CanonicalOrSelf(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
    return ec ? path : p.string();
}

// The name the compiler options show ("MIBO50" for the co-processor).
QString ProcessorName(int code) {
    const std::string name = ProcessorNameOf(code, 1);
    return name.empty() ? QString::number(code) : QString::fromStdString(name);
}
} // namespace

COrvelMainFrame* TheMainFrame() {
    return g_mainFrame;
}

struct COrvelMainFrame::Actions {
    QAction *fileNew, *fileOpen, *openIncludes, *fileClose, *fileSave, *fileSaveAs, *filePrint, *filePreview,
        *printSetup, *exit;
    QAction *projectNew, *projectOpen, *projectSave, *projectSaveAs, *projectSaveFiles, *projectClose,
        *projectAdd;
    QAction *compile, *makeBin, *makeLib;
    QAction *boot, *start, *stop;
    QAction *processes, *toolbar;
    QAction *debugMode, *noNops, *cyclicUpdate;
    QAction *compilerOptions, *processOptions, *settings, *connect, *clearData, *clearProcess, *traceSetup,
        *resources, *debugWindow, *showTrace, *traceOption;
};

COrvelMainFrame::COrvelMainFrame(QWidget* parent)
    : QMainWindow(parent), m_actions(std::make_unique<Actions>()),
      m_runner(std::make_unique<CBuildRunner>()) {
    g_mainFrame = this;
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QString::fromStdString(CurrentIdeVariant().title));
    setAcceptDrops(true);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &COrvelMainFrame::OnActiveFrameChanged);
    CreateActions();
    CreateBars();
    connect(m_runner.get(), &CBuildRunner::finished, this, &COrvelMainFrame::FinishBuild);
    // The processes window follows the device, as the online windows do.
    m_processPoll = new QTimer(this);
    m_processPoll->setInterval(500);
    connect(m_processPoll, &QTimer::timeout, this, &COrvelMainFrame::PollProcesses);
    m_processPoll->start();
    LoadRecentFileList();
    if (const auto& make = CurrentGuiVariant().makeExtension) m_extension = make(*this);
    UpdateCommandStates();
    resize(1000, 700);
    SetMainFrame(this);
}

void COrvelMainFrame::FitIntoScreen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The window manager's frame around it takes room too.
    const QRect room = screen->availableGeometry();
    const QSize decoration = frameGeometry().size() - geometry().size();
    const QSize fits = size().boundedTo(room.size() - decoration.expandedTo(QSize(8, 32)));
    if (fits != size()) resize(fits);
    // A window nobody placed stands in the middle (without a window manager
    // it would stand at the corner, a second one over the first); a placed
    // one is pushed back into the room.
    // Before the first show the frame is not known yet: room is kept for it.
    QRect frame(pos(), size() + decoration.expandedTo(QSize(8, 32)));
    if (!testAttribute(Qt::WA_Moved)) {
        frame.moveCenter(room.center());
    } else {
        frame.moveLeft(
            std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width() + 1)));
        frame.moveTop(
            std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - frame.height() + 1)));
    }
    if (frame.topLeft() != pos()) move(frame.topLeft());
}

COrvelMainFrame::~COrvelMainFrame() {
    // A field sends what it holds when it loses the focus. As the frame goes
    // it loses the focus without that: the handlers would meet a frame whose
    // parts are gone, and closing the window is no entry.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w != this) continue;
        FocusOutSwallower swallower;
        qApp->installEventFilter(&swallower);
        QApplication::focusWidget()->clearFocus();
        qApp->removeEventFilter(&swallower);
        break;
    }
    // Closing the child windows reports activations; nobody listens any more.
    disconnect(m_mdi, nullptr, this, nullptr);
    m_waitCancelled = true; // a build waiting for a stop gives up
    m_runner->Shutdown();   // joins a running build before the frame goes
    DestroyOnlineWindows();
    m_extension.reset();
    g_ProgressDialog = nullptr;
    delete m_progress;
    delete m_waitDialog;
    SetMainFrame(nullptr);
    if (g_mainFrame == this) g_mainFrame = nullptr;
}

void COrvelMainFrame::CreateActions() {
    Actions& a = *m_actions;
    QStyle* st = style();
    auto make = [this](const QString& text, auto slot, const QKeySequence& key = {}, const QIcon& icon = {}) {
        auto* act = new QAction(icon, text, this);
        if (!key.isEmpty()) act->setShortcut(key);
        connect(act, &QAction::triggered, this, slot);
        return act;
    };
    a.fileNew =
        make("&New", &COrvelMainFrame::OnFileNew, QKeySequence::New, st->standardIcon(QStyle::SP_FileIcon));
    a.fileOpen = make("&Open...", &COrvelMainFrame::OnFileOpen, QKeySequence::Open,
                      st->standardIcon(QStyle::SP_DialogOpenButton));
    a.openIncludes = make("Open All Incl&udes", &COrvelMainFrame::OnOpenAllIncludes);
    a.fileClose = make(
        "&Close",
        [this] {
            if (auto* f = ActiveFrame()) f->close();
        },
        QKeySequence(Qt::CTRL | Qt::Key_F4));
    a.fileSave = make("&Save", &COrvelMainFrame::OnFileSave, QKeySequence::Save,
                      st->standardIcon(QStyle::SP_DialogSaveButton));
    a.fileSaveAs = make("Save &As...", &COrvelMainFrame::OnFileSaveAs);
    a.filePrint = make("&Print...", &COrvelMainFrame::OnFilePrint, QKeySequence::Print,
                       st->standardIcon(QStyle::SP_FileDialogDetailedView));
    a.filePreview = make("Prin&t Preview...", &COrvelMainFrame::OnFilePrintPreview);
    a.printSetup = make("Pr&int Setup...", &COrvelMainFrame::OnFilePrintSetup);
    a.exit = make("E&xit", [this] { close(); });
    a.projectNew = make("Ne&w Project", &COrvelMainFrame::NewProject);
    a.projectOpen = make("Open Pro&ject...", &COrvelMainFrame::OnOpenProject);
    a.projectSave = make("Sa&ve Project", [this] { SaveProjectAs(false); });
    a.projectSaveAs = make("Sav&e Project As...", [this] { SaveProjectAs(true); });
    a.projectSaveFiles = make("Save All &Files of Project", &COrvelMainFrame::SaveProjectFiles);
    a.projectClose = make("C&lose Project", &COrvelMainFrame::CloseProject);
    a.projectAdd = make("A&dd to Project", &COrvelMainFrame::AddActiveToProject);
    a.compile = make("&Compile", &COrvelMainFrame::OnCompile, QKeySequence(Qt::Key_F5),
                     st->standardIcon(QStyle::SP_ArrowDown));
    a.makeBin = make("Make &Bin File", &COrvelMainFrame::OnMakeBinFile);
    a.makeLib = make("&Make Lib File", &COrvelMainFrame::OnMakeLibFile);
    a.boot = make("&Boot", &COrvelMainFrame::OnBoot, QKeySequence(Qt::CTRL | Qt::Key_F5),
                  st->standardIcon(QStyle::SP_ComputerIcon));
    a.start = make("S&tart", &COrvelMainFrame::OnStart, QKeySequence(Qt::CTRL | Qt::Key_F8),
                   st->standardIcon(QStyle::SP_MediaPlay));
    a.stop = make("&Stop", &COrvelMainFrame::OnStop, QKeySequence(Qt::Key_F9),
                  st->standardIcon(QStyle::SP_MediaStop));
    // F9 also from the "Wait for stop" dialog, whose wait it ends.
    a.stop->setShortcutContext(Qt::ApplicationShortcut);
    a.processes = make("Show &Processes Window", &COrvelMainFrame::OnShowProcessesWindow);
    a.processes->setCheckable(true);
    for (QAction* act : {a.fileNew, a.fileOpen, a.fileSave, a.compile, a.start, a.stop, a.filePrint, a.boot})
        act->setObjectName(QStringLiteral("Action") + act->text().remove('&').remove("...").remove(' '));

    QMenu* file = menuBar()->addMenu("&File");
    file->addActions(
        {a.fileNew, a.fileOpen, a.openIncludes, a.fileClose, a.fileSave, a.fileSaveAs, a.projectAdd});
    file->addSeparator();
    file->addActions(
        {a.projectNew, a.projectOpen, a.projectClose, a.projectSave, a.projectSaveAs, a.projectSaveFiles});
    file->addSeparator();
    file->addActions({a.filePrint, a.filePreview, a.printSetup});
    file->addSeparator();
    m_recentMenu = file->addMenu("&Recent Files");
    m_recentProjectsMenu = file->addMenu("Recent Projects");
    file->addSeparator();
    file->addAction(a.exit);

    QMenu* edit = menuBar()->addMenu("&Edit");
    auto editAction = [this, edit](const QString& text, const QKeySequence& key,
                                   void (QPlainTextEdit::*fn)()) {
        QAction* act = edit->addAction(text);
        act->setShortcut(key);
        connect(act, &QAction::triggered, this, [this, fn] {
            if (auto* v = GetActiveSourceView()) (v->*fn)();
        });
    };
    editAction("&Undo", QKeySequence::Undo, &QPlainTextEdit::undo);
    editAction("&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), &QPlainTextEdit::redo);
    edit->addSeparator();
    editAction("Cu&t", QKeySequence::Cut, &QPlainTextEdit::cut);
    editAction("&Copy", QKeySequence::Copy, &QPlainTextEdit::copy);
    editAction("&Paste", QKeySequence::Paste, &QPlainTextEdit::paste);
    editAction("Select A&ll", QKeySequence::SelectAll, &QPlainTextEdit::selectAll);
    edit->addSeparator();
    QAction* findAction = edit->addAction("&Find...", this, [this] {
        COrvel2View* v = GetActiveSourceView();
        if (!v) return;
        bool ok = false;
        QString text = QInputDialog::getText(this, Tr("Find", "Suchen"), Tr("Find what:", "Suchen nach:"),
                                             QLineEdit::Normal, m_findText, &ok);
        if (!ok || text.isEmpty()) return;
        m_findText = text;
        m_findCase = m_findWord = false;
        if (!v->SearchText(text, false, false))
            ShowStatusText(Tr("Text not found: ", "Text nicht gefunden: ") + text);
    });
    findAction->setShortcut(QKeySequence::Find);
    QAction* findNext = edit->addAction("F&ind Next", this, [this] {
        COrvel2View* v = GetActiveSourceView();
        if (v && !m_findText.isEmpty() && !v->SearchText(m_findText, m_findCase, m_findWord))
            ShowStatusText(Tr("Text not found: ", "Text nicht gefunden: ") + m_findText);
    });
    findNext->setShortcut(QKeySequence(Qt::Key_F3));
    QAction* replace = edit->addAction("R&eplace...", this, &COrvelMainFrame::OnEditReplace);
    replace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));

    QMenu* view = m_viewMenu = menuBar()->addMenu("&View");
    view->addAction(a.processes);
    a.resources = view->addAction("S&how Resources", this, &COrvelMainFrame::OnShowResources);
    m_actions->toolbar = view->addAction("&Toolbar");

    QMenu* build = menuBar()->addMenu("&Build");
    build->addActions({a.compile, a.makeBin, a.makeLib});
    QMenu* options = menuBar()->addMenu("&Options");
    a.noNops = options->addAction("&No Nops", this, [this] {
        if (COrvel2View* v = GetActiveSourceView()) v->m_noNops = v->m_noNops ? 0 : 1;
        UpdateCommandStates();
    });
    a.noNops->setCheckable(true);
    // The item exists only when the hidden option asks for it.
    a.noNops->setVisible(settings::Profile().GetString("ETC", "NONOPS", "Normal") == "Enabled");
    a.compilerOptions = options->addAction("&Compiler...", this, &COrvelMainFrame::OnCompilerOptions);
    a.processOptions = options->addAction("&Process...", this, &COrvelMainFrame::OnProcessOptions);
    a.settings = options->addAction("&Settings...", this, &COrvelMainFrame::OnSettings);
    a.traceSetup = options->addAction("&Trace Setup...", this, &COrvelMainFrame::OnTraceSetup);
    QMenu* debug = menuBar()->addMenu("&Debug");
    a.debugMode = debug->addAction("Debug &Mode", this, &COrvelMainFrame::OnDebugMode);
    a.debugMode->setCheckable(true);
    a.cyclicUpdate = make("Cyclic Update", &COrvelMainFrame::OnCyclicUpdate, {},
                          st->standardIcon(QStyle::SP_BrowserReload));
    a.cyclicUpdate->setCheckable(true);
    a.debugWindow = debug->addAction("Show &Debug Window", this, &COrvelMainFrame::OnShowDebugWindow);
    a.showTrace = debug->addAction("Show &Trace", this, &COrvelMainFrame::OnShowTrace);
    a.traceOption = debug->addAction("Trace &Option", this, &COrvelMainFrame::OnTraceOption);
    a.traceOption->setCheckable(true);
    connect(this, &COrvelMainFrame::deviceNumberChanged, this, &COrvelMainFrame::CloseTraceWindows);
    connect(this, &COrvelMainFrame::processorFamilyChanged, this, &COrvelMainFrame::CloseTraceWindows);
    CreateOnlineCommands(view, debug);
    // Every menu has its own access key: Alt+D is Debug alone.
    QMenu* device = menuBar()->addMenu("Dev&ice");
    device->addActions({a.boot, a.start, a.stop});
    device->addSeparator();
    a.connect = device->addAction("C&onnect...", this, &COrvelMainFrame::OnConnect);
    a.clearData = device->addAction("Clear &Data...", this, &COrvelMainFrame::OnClearData);
    a.clearProcess = device->addAction("&Clear Process...", this, &COrvelMainFrame::OnClearProcess);

    m_windowMenu = menuBar()->addMenu("&Window");
    connect(m_windowMenu, &QMenu::aboutToShow, this, &COrvelMainFrame::RebuildWindowMenu);
    RebuildWindowMenu();
    QMenu* help = menuBar()->addMenu("&Help");
    // What the variant's window has not: its popups stay for the shortcuts and
    // the toolbar, hidden.
    const IdeVariant& variant = CurrentIdeVariant();
    if (!variant.debugCommands) {
        for (QAction* hidden : {debug->menuAction(), device->menuAction(), a.resources, a.traceSetup})
            hidden->setVisible(false);
    }
    help->addAction(QString::fromStdString("&About " + variant.title + "..."), this, [this] {
        ShowMessage(this, Tr("%1 - development program for Tarvo systems",
                             "%1 - Entwicklungsprogramm für Tarvo-Systeme")
                              .arg(QString::fromStdString(CurrentIdeVariant().title)));
    });
    // Menu items follow the program's state when they are shown, as the
    // processor code can change under them.
    for (QAction* menu : menuBar()->actions())
        connect(menu->menu(), &QMenu::aboutToShow, this, &COrvelMainFrame::UpdateCommandStates);
    RebuildRecentMenu();
}

void COrvelMainFrame::CreateBars() {
    Actions& a = *m_actions;
    QToolBar* tools = addToolBar(QStringLiteral("Toolbar"));
    tools->setObjectName(QStringLiteral("Toolbar204"));
    tools->addActions({a.fileNew, a.fileOpen, a.fileSave});
    tools->addSeparator();
    tools->addActions({a.compile, a.start, a.stop});
    tools->addSeparator();
    tools->addAction(a.filePrint);
    tools->addSeparator();
    tools->addActions({a.boot, a.cyclicUpdate});
    a.toolbar->setCheckable(true);
    a.toolbar->setChecked(true);
    connect(a.toolbar, &QAction::toggled, tools, &QToolBar::setVisible);

    m_dialogBar = new CMyDialogBar(this);
    addToolBar(m_dialogBar);
    // The delay field drives the running process while cyclic update is on.
    connect(m_dialogBar, &CMyDialogBar::delayEdited, this, [this](int process, int delay) {
        if (!g_CyclicUpdate || IsBuildRunning()) return;
        if (m_extension && m_extension->OnDelayEdited(process, delay)) return;
        DeviceResult r = SetTarvoProcessDelay(process, delay);
        if (!r.ok && !r.skipped) ShowStatusText(FromMessage(r.text));
    });

    m_leftPane = new CMDILeftToolBar(this);
    addDockWidget(Qt::LeftDockWidgetArea, m_leftPane);
    // The workspace runs down to the status bar: its stacked windows keep
    // the Parameter pane's rows without the window growing.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    connect(m_leftPane->ProjectPane(), &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OpenDocumentFile(item->data(Qt::UserRole).toString()); });

    auto* outputDock = m_outputDock = new QDockWidget(Tr("Output", "Ausgabe"), this);
    outputDock->setObjectName(QStringLiteral("OutputDock"));
    m_output = new COutputPane(outputDock);
    outputDock->setWidget(m_output);
    addDockWidget(Qt::BottomDockWidgetArea, outputDock);
    resizeDocks({outputDock}, {150}, Qt::Vertical);
    connect(m_output, &COutputPane::messageActivated, this, &COrvelMainFrame::GoToMessage);
    // Every pane the user can close comes back through the View menu, after the toolbar.
    const QList<QAction*> viewItems = m_viewMenu->actions();
    const qsizetype toolbarAt = viewItems.indexOf(a.toolbar);
    QAction* before = toolbarAt >= 0 && toolbarAt + 1 < viewItems.size() ? viewItems[toolbarAt + 1] : nullptr;
    m_viewMenu->insertActions(before, {m_leftPane->toggleViewAction(), outputDock->toggleViewAction()});
    NameDockToggles();

    m_caretPane = new QLabel(this);
    m_caretPane->setObjectName(QStringLiteral("CaretPane"));
    m_processorPane = new QLabel(this);
    m_workloadPane = new QLabel(this);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("BuildProgress"));
    m_busy->setRange(0, 0); // busy: the build reports no position to the window
    m_busy->setMaximumWidth(120);
    m_busy->hide();
    statusBar()->addPermanentWidget(m_busy);
    statusBar()->addPermanentWidget(m_processorPane);
    statusBar()->addPermanentWidget(m_workloadPane);
    for (QLabel*& pane : m_memoryPanes) {
        pane = new QLabel(this);
        statusBar()->addPermanentWidget(pane);
    }
    statusBar()->addPermanentWidget(m_caretPane);
    SwitchStatusBarLayout();
    ShowStatusText(Tr("Ready", "Bereit"));
}

void COrvelMainFrame::SwitchStatusBarLayout() {
    int layout = IsTigerCode(g_ProcessorCode) ? 16 : 14;
    m_processorPane->setText(QStringLiteral(" %1 ").arg(ProcessorName(g_ProcessorCode)));
    if (layout == m_statusLayout) return;
    m_statusLayout = layout;
    RefreshDevicePanes();
}

void COrvelMainFrame::ShowStatusText(const QString& text) {
    m_statusText = text;
    statusBar()->showMessage(text);
}

void COrvelMainFrame::ShowPassingStatusText(const QString& text) {
    ShowStatusText(text);
    m_passingStatus = text;
    qApp->installEventFilter(this);
    QTimer::singleShot(5000, this, [this, text] {
        if (m_passingStatus != text) return;
        m_passingStatus.clear();
        if (m_statusText == text) ShowStatusText(Tr("Ready", "Bereit"));
    });
}

bool COrvelMainFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!m_passingStatus.isEmpty() &&
        (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::Shortcut)) {
        qApp->removeEventFilter(this);
        if (m_statusText == m_passingStatus) ShowStatusText(Tr("Ready", "Bereit"));
        m_passingStatus.clear();
    }
    return QMainWindow::eventFilter(watched, event);
}

void COrvelMainFrame::TellDiskNews(CChildFrame* f) {
    COrvel2Doc* d = f->Document();
    if (d->GetPathName().empty() || !d->UntoldDiskNews()) return;
    const bool gone = d->FileGone();
    const QString name = FromPath(d->GetPathName());
    const QString text =
        gone
            ? Tr("%1 is gone from disk: another program deleted, moved or renamed it.\nSave the window's "
                 "text "
                 "again under that name, close the window, or keep it open?",
                 "%1 ist nicht mehr auf der Festplatte: ein anderes Programm hat die Datei gelöscht, "
                 "verschoben "
                 "oder umbenannt.\nDen Text des Fensters wieder unter diesem Namen speichern, das Fenster "
                 "schließen oder es offen lassen?")
                  .arg(name)
            : Tr("%1 was changed on disk by another program, and this window holds changes of its own.\nKeep "
                 "the window's text (a save asks before it writes), reload the file (the changes made here "
                 "are lost; Undo brings them back), or close the window?",
                 "%1 wurde auf der Festplatte von einem anderen Programm geändert, und dieses Fenster hat "
                 "eigene Änderungen.\nDen Text des Fensters behalten (Speichern fragt vorher), die Datei neu "
                 "laden (die hier gemachten Änderungen gehen verloren; Rückgängig holt sie zurück) oder das "
                 "Fenster schließen?")
                  .arg(name);
    const DiskNewsAnswer answer = AskAboutDiskNews(this, text, gone);
    d->NoteToldDiskState();
    switch (answer) {
    case DiskNewsAnswer::Keep:
        // A window whose file is gone holds the only copy: closing it asks.
        if (gone) d->SetModifiedFlag(true);
        break;
    case DiskNewsAnswer::Reload:
        if (ReloadDocument(this, *d)) emit f->View()->processSettingsChanged();
        break;
    case DiskNewsAnswer::SaveAgain:
        DoSave(this, *d, false);
        break;
    case DiskNewsAnswer::Close:
        d->SetModifiedFlag(false);
        f->close();
        break;
    }
}

void COrvelMainFrame::ReloadChangedDocuments() {
    // A build writes its document's file meanwhile; it notes that when it ends.
    if (m_runner->IsRunning() || m_checkingDisk) return;
    m_checkingDisk = true; // a question's own window comes and goes meanwhile
    for (CChildFrame* f : Frames()) {
        COrvel2Doc* d = f->Document();
        if (d->IsModified() || d->FileGone()) {
            TellDiskNews(f);
            continue;
        }
        if (!d->ChangedOnDisk()) continue;
        // The window may hold the last copy of a file another program emptied or cut.
        std::error_code ec;
        const auto now = std::filesystem::file_size(d->GetPathName(), ec);
        const auto held = static_cast<std::uintmax_t>(f->View()->document()->characterCount() - 1);
        if (!ec && held > 0 && (now == 0 || now * 4 < held) &&
            !AskYesNo(this,
                      Tr("%1 was emptied or cut to a small part on disk by another program (%2 bytes, the "
                         "window holds %3 characters).\nRead it anew? Undo brings the window's text back; No "
                         "keeps the window's text, to save it again.",
                         "%1 wurde auf der Festplatte von einem anderen Programm geleert oder stark gekürzt "
                         "(%2 Bytes, das Fenster hält %3 Zeichen).\nNeu lesen? Rückgängig holt den Text des "
                         "Fensters zurück; Nein behält den Text des Fensters, um ihn wieder zu speichern.")
                          .arg(FromPath(d->GetPathName()))
                          .arg(now)
                          .arg(held),
                      false, true)) {
            d->NoteDiskState();
            d->SetModifiedFlag(true);
            continue;
        }
        if (!ReloadDocument(this, *d)) continue;
        emit f->View()->processSettingsChanged();
        ShowPassingStatusText(Tr("%1 changed on disk and was read anew.",
                                 "%1 wurde auf der Festplatte geändert und neu gelesen.")
                                  .arg(FromPath(d->GetPathName())));
    }
    m_checkingDisk = false;
}

bool COrvelMainFrame::event(QEvent* event) {
    // Back from another program: an unchanged document follows its file.
    if (event->type() == QEvent::WindowActivate) ReloadChangedDocuments();
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusBar()->showMessage(tip.isEmpty() ? m_statusText : tip);
        return true;
    }
    return QMainWindow::event(event);
}

// --- documents -------------------------------------------------------------

CChildFrame* COrvelMainFrame::AddFrame(CChildFrame* frame) {
    m_mdi->addSubWindow(frame);
    const QSize area = m_mdi->viewport()->size();
    frame->resize(area.width() > 200 && area.height() > 150 ? area * 0.8 : QSize(640, 420));
    COrvel2View* view = frame->View();
    connect(view, &COrvel2View::caretMoved, this, [this](int line, int column) {
        m_caretPane->setText(QStringLiteral(" Ln %1, Col %2 ").arg(line).arg(column));
    });
    connect(view, &COrvel2View::processSettingsChanged, this, [this, frame, view] {
        frame->UpdateStatusPanes();
        if (GetActiveSourceView() == view)
            m_dialogBar->ShowProcessInfo(view, IsBuildRunning() ? 0 : g_DeviceNumber);
    });
    // The Resource window has a page per source while it is open.
    connect(frame, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, [this] { RefreshResourcePages(); }); });
    connect(frame, &CChildFrame::closingFrame, this, [this](CChildFrame* f) {
        if (m_buildFrame == f) m_buildFrame = nullptr;
        QMetaObject::invokeMethod(
            this, [this] { UpdateCommandStates(); }, Qt::QueuedConnection);
    });
    frame->show();
    // Placed where the area's cascade put it, but never mostly outside what shows.
    if (!frame->isMaximized()) {
        const QSize area = m_mdi->viewport()->size();
        const int x = std::clamp(frame->x(), 0, std::max(0, area.width() - frame->width()));
        const int y = std::clamp(frame->y(), 0, std::max(0, area.height() - frame->height()));
        frame->move(x, y);
    }
    m_mdi->setActiveSubWindow(frame);
    view->setFocus();
    return frame;
}

CChildFrame* COrvelMainFrame::NewDocument() {
    auto doc = std::make_unique<COrvel2Doc>();
    doc->SetTitle(CurrentIdeVariant().title + std::to_string(++m_untitledCount));
    CChildFrame* f = AddFrame(new CChildFrame(std::move(doc)));
    UpdateCommandStates();
    return f;
}

CChildFrame* COrvelMainFrame::FindFrame(const std::string& path) const {
    if (path.empty()) return nullptr;
    const std::string want = CanonicalOrSelf(path);
    for (CChildFrame* f : Frames()) {
        const std::string& p = f->Document()->GetPathName();
        if (!p.empty() && CanonicalOrSelf(p) == want) return f;
    }
    return nullptr;
}

CChildFrame* COrvelMainFrame::OpenDocumentFile(const QString& path) {
    if (path.isEmpty()) return nullptr;
    if (IsProjectFile(path)) return OpenProject(path) ? ActiveFrame() : nullptr;
    // Documents keep full paths, so that one file is one window.
    std::string p = ToPath(QFileInfo(path).absoluteFilePath());
    if (CChildFrame* open = FindFrame(p)) {
        m_mdi->setActiveSubWindow(open);
        return open;
    }
    // The text goes in before the window is shown: a large file lays out once.
    auto frame = std::make_unique<CChildFrame>(std::make_unique<COrvel2Doc>());
    std::string error;
    if (!frame->Document()->OnOpenDocument(p, error)) {
        RemoveRecent(p);
        ShowMessage(this, FromPath(error), MessageKind::Error);
        return nullptr;
    }
    frame->UpdateCaption();
    frame->UpdateStatusPanes();
    CChildFrame* shown = AddFrame(frame.release());
    UpdateRecent(shown->Document()->GetPathName());
    if (const auto& loaded = CurrentGuiVariant().documentLoaded) loaded(*this);
    OnActiveFrameChanged(shown);
    return shown;
}

QList<CChildFrame*> COrvelMainFrame::Frames() const {
    QList<CChildFrame*> list;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (auto* f = qobject_cast<CChildFrame*>(w)) list.push_back(f);
    return list;
}

CChildFrame* COrvelMainFrame::ActiveFrame() const {
    QMdiSubWindow* w = m_mdi->activeSubWindow();
    if (!w) {
        // Without focus (offscreen, another window active) the last one counts.
        QList<QMdiSubWindow*> list = m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
        w = list.isEmpty() ? nullptr : list.back();
    }
    return qobject_cast<CChildFrame*>(w);
}

COrvel2View* COrvelMainFrame::GetActiveSourceView() const {
    CChildFrame* f = ActiveFrame();
    return f ? f->View() : nullptr;
}

void COrvelMainFrame::MaximizeActiveChild() {
    if (CChildFrame* f = ActiveFrame()) f->showMaximized();
}

void COrvelMainFrame::OnFileOpen() {
    QStringList files = QFileDialog::getOpenFileNames(this, Tr("Open", "Öffnen"), {},
                                                      QString::fromStdString(CurrentIdeVariant().openFilter));
    for (const QString& f : files)
        OpenDocumentFile(f);
}

bool COrvelMainFrame::SaveActive(bool saveAs) {
    CChildFrame* f = ActiveFrame();
    if (!f) return false;
    bool ok = DoSave(this, *f->Document(), saveAs);
    if (ok) {
        f->UpdateCaption();
        UpdateRecent(f->Document()->GetPathName());
    }
    return ok;
}

void COrvelMainFrame::OnFilePrint() {
    COrvel2View* v = GetActiveSourceView();
    if (!v) return;
    QPrintDialog dialog(&Printer(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintActiveTo(Printer());
}

bool COrvelMainFrame::PrintActiveTo(QPrinter& printer) {
    COrvel2View* v = GetActiveSourceView();
    if (!v) return false;
    v->Highlighter()->HighlightAll();
    v->print(&printer);
    // The print says nothing of a failure itself: without these boxes a file
    // that was never written, or was cut short, passes for printed.
    const QString file = printer.outputFileName();
    if (printer.printerState() != QPrinter::Error) return file.isEmpty() || PrintedWhole(file);
    if (file.isEmpty()) {
        ShowMessage(this,
                    Tr("The printer %1 did not take the document: nothing was printed.",
                       "Der Drucker %1 hat das Dokument nicht angenommen: nichts wurde gedruckt.")
                        .arg(printer.printerName()),
                    MessageKind::Error);
    } else {
        const QFileInfo folder(QFileInfo(file).absolutePath());
        const QString why = !folder.isDir()
                                ? Tr("the folder %1 does not exist", "der Ordner %1 existiert nicht")
                                      .arg(QDir::toNativeSeparators(folder.filePath()))
                                : Tr("it cannot be written there", "sie kann dort nicht geschrieben werden");
        ShowMessage(this,
                    Tr("Nothing was printed to %1: %2.", "Nichts wurde nach %1 gedruckt: %2.")
                        .arg(QDir::toNativeSeparators(file), why),
                    MessageKind::Error);
    }
    return false;
}

bool COrvelMainFrame::PrintedWhole(const QString& file) {
    const port::PrintedFile written = port::CheckPrintedFile(file.toStdString());
    if (written == port::PrintedFile::Whole) return true;
    ShowMessage(
        this,
        Tr("Nothing was printed to %1: %2.", "Nichts wurde nach %1 gedruckt: %2.")
            .arg(QDir::toNativeSeparators(file),
                 written == port::PrintedFile::CutDiskFull
                     ? Tr("the disk is full", "der Datenträger ist voll")
                     : Tr("it could not be written whole", "sie konnte nicht ganz geschrieben werden")),
        MessageKind::Error);
    return false;
}

void COrvelMainFrame::OnFilePrintPreview() {
    COrvel2View* v = GetActiveSourceView();
    if (!v) return;
    v->Highlighter()->HighlightAll();
    QPrintPreviewDialog preview(&Printer(), this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, v, [this, v](QPrinter* p) {
        // The preview's pages go to no file; only its Print writes one.
        const std::string file = p->outputFileName().toStdString();
        std::error_code ec;
        const auto before = std::filesystem::last_write_time(file, ec);
        const bool existed = !ec;
        v->print(p);
        const auto after = std::filesystem::last_write_time(file, ec);
        if (!file.empty() && !ec && (!existed || after != before)) PrintedWhole(p->outputFileName());
    });
    preview.exec();
}

// --- recent files ----------------------------------------------------------

namespace {
void LoadList(CRecentFileList& list) {
    std::vector<std::string> stored;
    for (int i = 0; i < list.Size(); ++i)
        stored.push_back(settings::Profile().GetString(list.Section(), CRecentFileList::EntryName(i), ""));
    list.SetEntries(stored);
}

// False when the profile did not take every entry.
bool SaveList(const CRecentFileList& list) {
    settings::Settings& s = settings::Profile();
    bool written = true;
    for (int i = 0; i < list.Size(); ++i) {
        const std::string name = CRecentFileList::EntryName(i);
        if (static_cast<size_t>(i) < list.Entries().size())
            written &= s.WriteString(list.Section(), name, list.Entries()[static_cast<size_t>(i)]);
        else if (s.Has(list.Section(), name))
            written &= s.Remove(list.Section(), name);
    }
    return written;
}
} // namespace

void COrvelMainFrame::LoadRecentFileList() {
    LoadList(m_recent);
    LoadList(m_recentProjects);
    RebuildRecentMenu();
}

bool COrvelMainFrame::SaveRecentFileList() const {
    const bool files = SaveList(m_recent);
    return SaveList(m_recentProjects) && files;
}

void COrvelMainFrame::UpdateRecent(const std::string& path) {
    (IsProjectFile(FromPath(path)) ? m_recentProjects : m_recent).Add(path);
    RebuildRecentMenu();
    SaveRecentFileList();
}

void COrvelMainFrame::RemoveRecent(const std::string& path) {
    (IsProjectFile(FromPath(path)) ? m_recentProjects : m_recent).Remove(path);
    RebuildRecentMenu();
    SaveRecentFileList();
}

void COrvelMainFrame::RebuildRecentMenu() {
    for (auto [menu, list] :
         {std::pair{m_recentMenu, &m_recent}, {m_recentProjectsMenu, &m_recentProjects}}) {
        if (!menu) continue;
        menu->clear();
        const auto& entries = list->Entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            QString path = FromPath(entries[i]);
            // The tenth takes its 0: "&10" would share the key of the first.
            const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
            QAction* act = menu->addAction(number + ' ' + FromPath(list->DisplayName(i)));
            connect(act, &QAction::triggered, this, [this, path] { OpenDocumentFile(path); });
        }
        menu->setEnabled(!entries.empty());
    }
}

// --- projects --------------------------------------------------------------

bool COrvelMainFrame::OpenProject(const QString& path) {
    auto project = std::make_unique<COrvel2Projekt>();
    std::string error;
    const std::string absolute = ToPath(QFileInfo(path).absoluteFilePath());
    if (!project->Load(ToPath(path), error)) {
        RemoveRecent(absolute);
        ShowMessage(this, FromPath(error), MessageKind::Error);
        return false;
    }
    m_project = std::move(project);
    UpdateRecent(absolute);
    // A stored placement is that of a normal window: the frame and every
    // child leave a maximised state before they take it, or they come back
    // without their frames and over each other.
    for (const auto& [name, placement] : m_project->Windows()) {
        if (name == "Frame" && placement.width > 0 && placement.height > 0) {
            if (isMaximized() || isMinimized()) showNormal();
            setGeometry(placement.x, placement.y, placement.width, placement.height);
            if (placement.state == 2) showMaximized();
        }
    }
    for (CChildFrame* f : Frames())
        if (f->isMaximized()) f->showNormal();
    for (const ProjectEntry& e : m_project->Entries()) {
        if (!e.open) continue;
        // A project named in a project is not followed: one that names
        // itself, or two that name each other, would open without end.
        if (IsProjectFile(FromPath(e.path))) {
            AppendPaneText(
                Tr("%1: the project %2 in it is not opened.", "%1: das Projekt %2 darin wird nicht geöffnet.")
                    .arg(FromPath(absolute), FromPath(e.path)));
            continue;
        }
        if (CChildFrame* f = OpenDocumentFile(FromPath(e.path))) {
            if (f->isMaximized() || f->isMinimized()) f->showNormal();
            if (e.placement.width > 0 && e.placement.height > 0)
                f->setGeometry(e.placement.x, e.placement.y, e.placement.width, e.placement.height);
            if (e.placement.state == 1)
                f->showMinimized();
            else if (e.placement.state == 2)
                f->showMaximized();
        }
    }
    RefreshProjectPane();
    return true;
}

bool COrvelMainFrame::SaveProject(const QString& chosen) {
    // Open Project and the command line find projects by their extension.
    const QString path = QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".RUV") : chosen;
    if (!m_project) m_project = std::make_unique<COrvel2Projekt>();
    auto placementOf = [](QWidget* w) {
        WindowPlacement p;
        QRect r = w->geometry();
        p = {r.x(), r.y(), r.width(), r.height(), w->isMinimized() ? 1 : w->isMaximized() ? 2 : 0};
        return p;
    };
    m_project->Windows().clear();
    m_project->Windows().emplace_back("Frame", placementOf(this));
    for (ProjectEntry& e : m_project->Entries()) {
        CChildFrame* f = FindFrame(e.path);
        e.open = f != nullptr;
        if (f) {
            e.path = f->Document()->GetPathName();
            e.placement = placementOf(f);
        }
    }
    std::string error;
    if (!m_project->Save(ToPath(path), error)) {
        ShowMessage(this, FromPath(error), MessageKind::Error);
        return false;
    }
    UpdateRecent(ToPath(QFileInfo(path).absoluteFilePath()));
    RefreshProjectPane();
    return true;
}

void COrvelMainFrame::CloseProject() {
    m_project.reset();
    RefreshProjectPane();
}

void COrvelMainFrame::AddActiveToProject() {
    CChildFrame* f = ActiveFrame();
    if (!f) return;
    if (f->Document()->GetPathName().empty() && !OnFileSave()) return;
    if (!m_project) m_project = std::make_unique<COrvel2Projekt>();
    m_project->AddFile(f->Document()->GetPathName());
    RefreshProjectPane();
}

void COrvelMainFrame::RefreshProjectPane() {
    QListWidget* pane = m_leftPane->ProjectPane();
    pane->clear();
    if (!m_project) return;
    for (const std::string& p : m_project->GetFileList()) {
        auto* item = new QListWidgetItem(QFileInfo(FromPath(p)).fileName(), pane);
        item->setData(Qt::UserRole, FromPath(p));
        item->setToolTip(FromPath(p));
    }
}

// --- output pane -----------------------------------------------------------

void COrvelMainFrame::AppendPaneText(const QString& text) {
    m_runner->Post([this, text] { m_output->AppendOutput(text); });
}

void COrvelMainFrame::ClearOutputPane() {
    m_output->ClearOutput();
    if (auto* v = GetActiveSourceView()) {
        v->m_errorCount = 0;
        v->m_warningCount = 0;
    }
}

void COrvelMainFrame::OnAppend(std::string_view text) {
    AppendPaneText(FromMessage(text));
}

void COrvelMainFrame::OnMessage(const BuildMessage& message) {
    BuildOutput::OnMessage(message); // keeps the text; info lines come back through OnAppend
    if (message.kind == BuildMessage::Info) return;
    // Messages of the file the build read (or without a file) name the
    // document and the line the editor shows: the compiler counts the
    // options header in front of the text. Line 0 is no source line (the
    // image or the load failed): it names the document alone.
    std::string line = "\r\n";
    if (message.fileName.empty() || message.fileName == m_buildFile) {
        BuildMessage shown = message;
        shown.fileName = m_buildDocName;
        if (shown.lineNumber == 0) shown.lineNumber = -1;
        if (shown.lineNumber > 0) shown.lineNumber = std::max(1, shown.lineNumber - kOptionsHeaderLines);
        line += FormatMessageLine(shown);
    } else {
        line += FormatMessageLine(message);
    }
    AppendPaneText(FromMessage(line));
}

bool COrvelMainFrame::GoToMessage(const QByteArray& file, int line) {
    const std::string name = file.toStdString();
    CChildFrame* frame = nullptr;
    // The built document's messages carry editor lines; it is found again by
    // its window, or by its path after it was closed.
    const bool builtDocument = name.empty() || name == m_buildDocName;
    if (builtDocument) {
        frame = m_buildFrame;
        if (!frame && !m_buildDocPath.empty()) {
            frame = FindFrame(m_buildDocPath);
            std::error_code ec;
            if (!frame && fs::is_regular_file(m_buildDocPath, ec))
                frame = OpenDocumentFile(FromPath(m_buildDocPath));
        }
    } else {
        frame = FindFrame(name);
        if (!frame) {
            // Include names are written in any letter case and with "\".
            std::error_code ec;
            fs::path base = fs::path(m_buildDocPath).parent_path();
            auto found = port::ResolvePathNoCase(name, base.empty() ? fs::current_path(ec) : base);
            // The scratch copy is the compiler's input, never a document.
            if (found && CanonicalOrSelf(found->string()) != CanonicalOrSelf(m_buildFile)) {
                frame = FindFrame(found->string());
                if (!frame && fs::is_regular_file(*found, ec))
                    frame = OpenDocumentFile(FromPath(found->string()));
            }
        }
    }
    if (!frame) return false;
    m_mdi->setActiveSubWindow(frame);
    if (line < 0) return true;
    // An include's lines count its options header, when it has one.
    int offset = !builtDocument && frame->Document()->HadHeader() ? kOptionsHeaderLines : 0;
    int editorLine = std::max(1, line - offset);
    bool ok = frame->View()->GoToLine(editorLine);
    frame->View()->setFocus();
    return ok;
}

// --- builds ----------------------------------------------------------------

bool COrvelMainFrame::IsBuildRunning() const {
    return m_runner->IsRunning();
}

void COrvelMainFrame::WaitForBuild() {
    while (m_runner->IsRunning())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
}

void COrvelMainFrame::OnCompile() {
    StartBuild(BuildKind::Compile);
}
void COrvelMainFrame::OnMakeBinFile() {
    StartBuild(BuildKind::MakeBinFile);
}
void COrvelMainFrame::OnMakeLibFile() {
    StartBuild(BuildKind::MakeLibFile);
}

void COrvelMainFrame::StartBuild(BuildKind kind) {
    CChildFrame* frame = ActiveFrame();
    if (!frame || m_runner->IsRunning()) return;
    COrvel2Doc* doc = frame->Document();
    COrvel2View* view = frame->View();
    if (kind != BuildKind::Compile) {
        // The build writes the document's own file: one that changed on disk
        // is read anew when nothing here changed, else the user decides.
        if (!doc->IsModified() && doc->ChangedOnDisk()) ReloadDocument(this, *doc);
        if (doc->IsModified() && !ConfirmOverwriteOfChangedFile(this, *doc)) {
            FocusSource(frame);
            return;
        }
        // The build command decides; the window asks its questions here, on
        // its own thread, before the build starts.
        BuildHooks ask;
        ask.confirmSave = [this] { return AskYesNo(this, Tr("Save changes?", "Änderungen speichern?")); };
        ask.messageBox = [this](const std::string& text) { ShowMessage(this, FromMessage(text)); };
        if (ConfirmBuild(kind, doc->ToSourceDocument(), ask) != BuildRefusal::None ||
            // Make Bin File and Make Lib File build the document's own file.
            (doc->GetPathName().empty() && !DoSave(this, *doc, false))) {
            FocusSource(frame);
            return;
        }
        frame->UpdateCaption();
    }
    // The bar needs the local symbols of the compile; no other command sets the option.
    if (kind == BuildKind::Compile) view->m_localVariables = LocalBarShown() ? 1 : 0;
    auto job = std::make_shared<GuiBuildJob>();
    job->kind = kind;
    job->doc = doc->ToSourceDocument();
    job->inputs = BuildInputs::FromSettings();
    m_buildSavedBytes = job->doc.Serialize();
    m_buildJob = job;
    if (kind == BuildKind::Compile) {
        // A compile renews what the local-variable bar and the trace read.
        view->m_localVariablesValid = false;
        view->m_symbolMap.clear();
        view->m_variableSymbols.clear();
        view->m_defineNames.clear();
        view->m_defineValues.clear();
        // The window closes for the compile and opens again where it was.
        m_traceReopen = {};
        if (view->m_traceWindow) {
            m_traceReopen = view->m_traceWindow->geometry();
            view->m_traceWindow->ReleaseTraceData();
            view->m_traceWindow->Dismiss();
        }
    }
    // A new build's messages replace the old ones: no window keeps the
    // marker of an old message, an include's included.
    for (CChildFrame* f : Frames())
        f->View()->ClearErrorHighlight();
    ClearOutputPane();
    BeginBuild();
    SetOnlinePolling(false);
    m_buildFrame = frame;
    m_buildDocPath = job->doc.path;
    m_buildDocName = job->doc.path.empty() ? job->doc.title : job->doc.path;
    // The file the compiler reads: messages without a file name belong to it.
    m_buildFile = kind == BuildKind::Compile ? CompileScratchFile() : job->doc.path;
    ShowStatusText(Tr("Building...", "Übersetze..."));
    m_busy->show();
    m_waitCancelled = false;
    // A compile clears the stored runtime messages of its process.
    m_leftPane->ParameterPane()->ClearDebugMessage(job->doc.process.processNumber);
    // The window holds the frame disabled for the build; the build thread
    // reaches it through the inbox only. Batch builds never get here.
    delete m_progress;
    m_progress = new CProgressDlgWindow(0, [this](std::function<void()> w) { m_runner->Post(std::move(w)); });
    m_progress->Create(this);
    g_ProgressDialog = m_progress;
    m_runner->Start([this, job] {
        RunGuiBuild(*job, *this);
        return job->result.ok;
    });
    UpdateCommandStates();
}

void COrvelMainFrame::FocusSource(CChildFrame* frame) {
    if (!frame) return;
    m_mdi->setActiveSubWindow(frame);
    frame->View()->setFocus(Qt::OtherFocusReason);
}

void COrvelMainFrame::FinishBuild(bool ok) {
    m_busy->hide();
    SetOnlinePolling(true);
    // The build thread has ended: the progress window goes, the frame comes back.
    g_ProgressDialog = nullptr;
    delete m_progress;
    m_progress = nullptr;
    // The disabled frame lost its focus: without this the next key would go to
    // the first field of the bars, the delay that is sent to the device.
    FocusSource(m_buildFrame);
    std::shared_ptr<GuiBuildJob> job = std::move(m_buildJob);
    if (m_buildFrame && job) {
        COrvel2View* v = m_buildFrame->View();
        COrvel2Doc* d = m_buildFrame->Document();
        v->m_errorCount = ErrorCount();
        v->m_warningCount = WarningCount();
        v->Trace() = job->doc.trace;
        if (job->kind == BuildKind::Compile && job->result.ok) {
            v->m_variableSymbols = job->result.compiled.traceVariables;
            v->m_defineNames = job->result.compiled.defineNames;
            v->m_defineValues = job->result.compiled.defineValues;
            if (job->doc.localVariables) {
                v->m_symbolMap = std::move(job->result.compiled.localSymbols);
                v->m_localAreaWords = job->result.compiled.workspaceSize;
                v->m_localVariablesValid = true;
            }
        }
        if (job->kind == BuildKind::Compile && m_traceReopen.isValid() && v->Trace().enabled) {
            OpenTraceWindow(v, m_traceReopen);
        }
        m_traceReopen = {};
        // An untitled document takes the path Make Bin File or Make Lib File
        // saved it under; Compile leaves it untitled.
        if (job->kind != BuildKind::Compile && d->GetPathName().empty() && !job->doc.path.empty()) {
            d->SetPathName(job->doc.path);
            m_buildFrame->UpdateCaption();
        }
        // The build saved the document's own file: unchanged text is saved
        // text. A save that failed leaves the document modified.
        if (job->result.saved && d->SerializeToBytes() == m_buildSavedBytes) {
            d->SetModifiedFlag(false);
            m_buildFrame->UpdateCaption();
        }
        if (job->result.saved) d->NoteDiskState();
        v->m_buildPath = d->GetPathName();
    }
    ShowStatusText(ok ? Tr("Ready", "Bereit") : Tr("Build failed", "Übersetzung fehlgeschlagen"));
    UpdateCommandStates();
    if (ErrorCount() + WarningCount() > 0) m_output->GoToFirstMessage();
    // The line an error box quotes is marked where the editor finds it.
    if (job && m_buildFrame && !job->result.markText.empty()) {
        const QString text = FromAnsi(job->result.markText);
        COrvel2View* v = m_buildFrame->View();
        if (!v->SearchText(text, true, false)) v->SearchText(text, false, false);
    }
    if (job)
        for (const std::string& box : job->boxes)
            ShowMessage(this, FromMessage(box), ok ? MessageKind::Information : MessageKind::Warning);
    emit buildFinished(ok);
}

// --- device ----------------------------------------------------------------

void COrvelMainFrame::OnBoot() {
    // A build owns the device settings while it runs (Make Bin File sets the device number to 0).
    if (m_runner->IsRunning()) return;
    if (m_extension && m_extension->OnBoot()) return;
    ShowStatusText(Tr("Booting...", "Booten..."));
    m_leftPane->ParameterPane()->ClearAllDebugMessages();
    DeviceResult r = BootTarvo();
    ShowStatusText(FromMessage(r.text));
    if (!r.ok && !r.skipped) ShowMessage(this, FromMessage(r.text), MessageKind::Error);
}

bool COrvelMainFrame::WaitForStopPoll(int poll) {
    if (poll == 0) {
        m_waiting = true;
        m_runner->Post([this] { ShowWaitDialog(true); });
    }
    // The window stays responsive meanwhile: it runs on its own thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return m_waitCancelled.load();
}

void COrvelMainFrame::EndWaitForStop() {
    m_waiting = false;
    m_runner->Post([this] { ShowWaitDialog(false); });
}

QDialog* COrvelMainFrame::WaitDialog() const {
    return m_waitDialog;
}

void COrvelMainFrame::ShowWaitDialog(bool show) {
    if (show && !m_waiting) return; // the wait ended before the dialog came up
    if (!m_waitDialog) {
        m_waitDialog = new CWaitforStop;
        // F9 from the dialog too: the frame is disabled while the build runs.
        m_waitDialog->addAction(m_actions->stop);
        // Closing the dialog in any way gives up waiting.
        connect(m_waitDialog, &QDialog::rejected, this, [this] { m_waitCancelled = true; });
    }
    if (show) {
        m_waitDialog->show();
        m_waitDialog->raise();
        ShowStatusText(Tr("Waiting for the process to stop...", "Warte auf das Prozessende..."));
    } else {
        m_waitDialog->hide();
    }
    UpdateCommandStates();
}

void COrvelMainFrame::PollProcesses() {
    if (!CurrentGuiVariant().frameProcessPoll) return;
    CProcesseBar* bar = m_leftPane->ProcessesWindow();
    // The toolbar's delay follows the device while cyclic update is on.
    if ((!bar && !g_CyclicUpdate) || g_DeviceNumber <= 0) return;
    constexpr int kProcesses = 10;
    int16_t states[kProcesses] = {};
    int32_t delays[kProcesses] = {};
    int32_t errors[kProcesses] = {};
    for (int p = 1; p <= kProcesses; ++p) {
        const int running = QueryProcessRunning(p);
        if (running < 0 || !QueryProcessDelay(p, delays[p - 1])) return; // the device is not there
        states[p - 1] = static_cast<int16_t>(running == 1 ? 2 : 1);
        // A process with a stored runtime message is in error.
        errors[p - 1] = HasDebugMessages() && !DebugMessages()->GetProcessMessage(p).empty() ? 1 : 0;
    }
    if (bar && bar->ProcessCount() <= kProcesses) bar->UpdateProcesses(states, delays, errors);
    m_dialogBar->ShowPolledDelay(delays, kProcesses);
}

void COrvelMainFrame::StartOrStop(int process, bool start) {
    // While a build runs only the Stop that ends its wait for a stop is possible.
    if (m_runner->IsRunning() && (start || !m_waiting)) return;
    if (m_extension && m_extension->OnStartStop(process, start)) return;
    if (start) m_leftPane->ParameterPane()->ClearDebugMessage(process);
    DeviceResult r = start ? StartTarvoProcess(process) : StopTarvoProcess(process);
    if (r.skipped) return;
    if (!r.ok) {
        ShowMessage(this, FromMessage(r.text), MessageKind::Error);
        return;
    }
    ShowStatusText((start ? Tr("Process %1 started", "Prozess %1 gestartet")
                          : Tr("Process %1 stopped", "Prozess %1 gestoppt"))
                       .arg(process));
    if (auto* bar = m_leftPane->ProcessesWindow()) bar->SetProcessState(process, start);
}

void COrvelMainFrame::OnStart() {
    if (COrvel2View* v = GetActiveSourceView()) StartOrStop(v->Settings().processNumber, true);
}

void COrvelMainFrame::OnStop() {
    if (COrvel2View* v = GetActiveSourceView()) StartOrStop(v->Settings().processNumber, false);
}

void COrvelMainFrame::OnShowProcessesWindow() {
    m_leftPane->ToggleProcessesWindow(CurrentIdeVariant().processCount);
    CProcesseBar* bar = m_leftPane->ProcessesWindow();
    m_actions->processes->setChecked(bar != nullptr);
    if (!bar) return;
    // The close box deletes the window that sent the click: after it has returned.
    connect(bar, &CProcesseBar::closeRequested, this, &COrvelMainFrame::OnShowProcessesWindow,
            Qt::QueuedConnection);
    connect(bar, &CProcesseBar::sourceViewFocusRequested, this, [this] {
        if (COrvel2View* v = GetActiveSourceView()) v->setFocus();
    });
    if (const auto& wire = CurrentGuiVariant().connectProcessesWindow) {
        wire(*this, *bar);
        return;
    }
    PollProcesses();
    connect(bar, &CProcesseBar::startRequested, this, [this](int p) { StartOrStop(p, true); });
    connect(bar, &CProcesseBar::stopRequested, this, [this](int p) { StartOrStop(p, false); });
    connect(bar, &CProcesseBar::delayEntered, this, [this](int process, int delay) {
        if (IsBuildRunning()) return; // the build sets the delay of what it loads
        DeviceResult r = SetTarvoProcessDelay(process, delay);
        if (!r.ok && !r.skipped) ShowStatusText(FromMessage(r.text));
    });
}

// --- frame -----------------------------------------------------------------

void COrvelMainFrame::UpdateCommandStates() {
    const bool hasView = ActiveFrame() != nullptr;
    const bool idle = !m_runner->IsRunning();
    Actions& a = *m_actions;
    for (QAction* act :
         {a.openIncludes, a.fileClose, a.fileSave, a.fileSaveAs, a.filePrint, a.filePreview, a.projectAdd})
        act->setEnabled(hasView);
    a.projectSaveFiles->setEnabled(m_project != nullptr);
    for (QAction* act : {a.compile, a.makeBin, a.makeLib, a.start})
        act->setEnabled(hasView && idle);
    if (!CurrentIdeVariant().libraryBuild) a.makeLib->setEnabled(false);
    a.stop->setEnabled(hasView && (idle || m_waiting));
    a.boot->setEnabled(idle);
    a.debugMode->setChecked(g_DebugMode != 0);
    a.debugMode->setEnabled(idle);
    COrvel2View* v = GetActiveSourceView();
    a.noNops->setEnabled(v != nullptr);
    a.noNops->setChecked(v && v->m_noNops);
    // Cyclic update needs a device.
    a.cyclicUpdate->setEnabled(g_DeviceNumber >= 1 && idle);
    for (QAction* act : {a.processOptions, a.traceSetup})
        act->setEnabled(v != nullptr && idle);
    for (QAction* act : {a.compilerOptions, a.settings, a.connect, a.clearData})
        act->setEnabled(idle);
    a.clearProcess->setEnabled(idle && (IsSharcCode(g_ProcessorCode) || IsTigerCode(g_ProcessorCode)));
    a.debugWindow->setEnabled(g_DebugMode != 0 && HasDebugMessages() && !DebugMessages()->IsOpen());
    a.showTrace->setEnabled(idle && v && v->Trace().enabled && !v->m_traceWindow);
    a.traceOption->setEnabled(idle && v && v->Trace().enabled);
    a.traceOption->setChecked(v && v->Trace().optionWord);
    a.cyclicUpdate->setChecked(g_DeviceNumber >= 1 && g_CyclicUpdate);
    UpdateOnlineCommands();
}

void COrvelMainFrame::OnActiveFrameChanged(QMdiSubWindow* window) {
    auto* frame = qobject_cast<CChildFrame*>(window);
    COrvel2View* view = frame ? frame->View() : nullptr;
    m_dialogBar->ShowProcessInfo(view, m_runner->IsRunning() ? 0 : g_DeviceNumber);
    if (view)
        m_caretPane->setText(
            QStringLiteral(" Ln %1, Col %2 ").arg(view->CurrentLine()).arg(view->CurrentColumn()));
    else
        m_caretPane->clear();
    if (view != m_parameterView) FollowParameterWindow(view);
    UpdateCommandStates();
}

void COrvelMainFrame::closeEvent(QCloseEvent* event) {
    if (m_runner->IsRunning()) {
        ShowMessage(this, Tr("A build is running.", "Eine Übersetzung läuft."));
        event->ignore();
        return;
    }
    // Every question first: a Cancel leaves all windows open.
    if (!QuerySaveAll()) {
        event->ignore();
        return;
    }
    CChildFrame::SetSkipSaveQuestion(true);
    m_mdi->closeAllSubWindows();
    CChildFrame::SetSkipSaveQuestion(false);
    if (!m_mdi->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // The last write of the profile: a full disk or a read-only folder is
    // said once, on stderr and in the Output pane, and the window closes.
    if (!SaveRecentFileList()) {
        const QString file = FromPath(settings::Profile().File().string());
        const QString text = Tr("Warning: the settings could not be written to %1.",
                                "Warnung: Die Einstellungen konnten nicht in %1 geschrieben werden.")
                                 .arg(file);
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        m_output->AppendOutput(text);
    }
    // Windows without a parent would keep the program running after its main window.
    DestroyOnlineWindows();
    if (HasDebugMessages()) DebugMessages()->Close();
    event->accept();
}

bool COrvelMainFrame::QuerySaveAll() {
    for (CChildFrame* f : Frames())
        if (!f->QuerySave()) return false;
    return true;
}

void COrvelMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void COrvelMainFrame::dropEvent(QDropEvent* event) {
    OpenDroppedFiles(event->mimeData()->urls());
    event->acceptProposedAction();
}

void COrvelMainFrame::OpenDroppedFiles(const QList<QUrl>& urls) {
    for (const QUrl& url : urls)
        if (url.isLocalFile()) OpenDocumentFile(url.toLocalFile());
}

void COrvelMainFrame::RefreshDevicePanes() {
    char buffer[16];
    m_workloadPane->setText(QString::fromLatin1(WorkloadPaneText(g_DeviceWorkload, buffer)));
    m_workloadPane->setEnabled(g_DeviceWorkload >= 0);
    for (int i = 0; i < 3; ++i) {
        m_memoryPanes[i]->setText(QString::fromLatin1(MemoryPaneText(g_DeviceMemoryValues[i], buffer)));
        m_memoryPanes[i]->setEnabled(g_DeviceMemoryValues[i] >= 0);
    }
}

void COrvelMainFrame::OnDebugMode() {
    if (IsBuildRunning()) return; // the build reads it
    g_DebugMode = g_DebugMode ? 0 : 1;
    settings::Profile().WriteInt("Option", "Save_Compil", g_DebugMode);
    UpdateCommandStates();
}

void COrvelMainFrame::OnCyclicUpdate() {
    g_CyclicUpdate = g_CyclicUpdate ? 0 : 1;
    m_dialogBar->EnableDelayEdit(g_CyclicUpdate != 0);
    if (CProcesseBar* bar = m_leftPane->ProcessesWindow()) bar->EnableProcessControls(g_CyclicUpdate != 0);
    if (const auto& changed = CurrentGuiVariant().cyclicUpdateChanged) changed(*this, g_CyclicUpdate != 0);
    UpdateCommandStates();
}

void COrvelMainFrame::ApplyLanguage() {
    TellDeviceLanguage();
    UseQtTranslations();
    m_leftPane->setWindowTitle(Tr("Workspace", "Arbeitsbereich"));
    m_outputDock->setWindowTitle(Tr("Output", "Ausgabe"));
    NameDockToggles();
    const bool building = IsBuildRunning();
    m_dialogBar->ShowProcessInfo(GetActiveSourceView(), building ? 0 : g_DeviceNumber);
    ShowStatusText(building ? Tr("Building...", "Übersetze...") : Tr("Ready", "Bereit"));
}

void COrvelMainFrame::NameDockToggles() {
    // The panes' titles name their items in the View menu; the items add their access keys.
    m_leftPane->toggleViewAction()->setText(Tr("Work&space", "Arbeit&sbereich"));
    m_outputDock->toggleViewAction()->setText(Tr("O&utput", "A&usgabe"));
}

void COrvelMainFrame::RebuildWindowMenu() {
    m_windowMenu->clear();
    m_windowMenu->addAction("&Cascade", m_mdi, &QMdiArea::cascadeSubWindows);
    m_windowMenu->addAction("&Tile", m_mdi, &QMdiArea::tileSubWindows);
    m_windowMenu->addAction("&Arrange Icons", this, &COrvelMainFrame::ArrangeIcons);
    const QList<CChildFrame*> frames = Frames();
    if (frames.isEmpty()) return;
    m_windowMenu->addSeparator();
    CChildFrame* active = ActiveFrame();
    int n = 0;
    for (CChildFrame* f : frames) {
        ++n;
        // A "&" in a file name is no access key.
        const QString title =
            f->windowTitle().remove(QStringLiteral("[*]")).replace('&', QStringLiteral("&&"));
        QAction* act = m_windowMenu->addAction(n <= 9 ? QStringLiteral("&%1 %2").arg(n).arg(title)
                                                      : QStringLiteral("%1 %2").arg(n).arg(title));
        act->setCheckable(true);
        act->setChecked(f == active);
        QPointer<CChildFrame> target(f);
        connect(act, &QAction::triggered, this, [this, target] {
            if (!target) return;
            if (target->isMinimized()) target->showNormal();
            m_mdi->setActiveSubWindow(target);
        });
    }
}

void COrvelMainFrame::ArrangeIcons() {
    const int bottom = m_mdi->viewport()->height();
    int x = 0, y = bottom;
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        if (!w->isMinimized()) continue;
        const QSize size = w->size();
        if (x > 0 && x + size.width() > m_mdi->viewport()->width()) {
            x = 0;
            y -= size.height();
        }
        w->move(x, y - size.height());
        x += size.width();
    }
}
