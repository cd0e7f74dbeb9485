#include "zentrel_frame.h"

#include "frame_bars.h"
#include "frame_globals.h"
#include "gui_texts.h"
#include "ide_globals.h"
#include "main_frame_window.h"
#include "mibo_channel.h"
#include "orvel_view.h"
#include "parameter_pane.h"
#include "register_bar.h"
#include "zentrel_device.h"
#include "zentrel_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <algorithm>

namespace {

CZentrelFrame* g_zentrelFrame = nullptr;

QMenu* MenuNamed(QMainWindow& w, const QString& title) {
    for (QAction* a : w.menuBar()->actions())
        if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
}

} // namespace

CZentrelFrame* TheZentrelFrame() {
    return g_zentrelFrame;
}

CZentrelFrame::CZentrelFrame(COrvelMainFrame& frame) : m_frame(frame) {
    g_zentrelFrame = this;
    if (QMenu* view = MenuNamed(frame, QStringLiteral("&View"))) {
        m_showRegister = new QAction(QStringLiteral("Show Register &Window"), &m_frame);
        m_showRegister->setCheckable(true);
        connect(m_showRegister, &QAction::triggered, this, &CZentrelFrame::OnShowRegisterWindow);
        const QList<QAction*> items = view->actions();
        // Below "Show Processes Window".
        view->insertAction(items.size() > 1 ? items[1] : nullptr, m_showRegister);
        view->addAction(QStringLiteral("&Restore Default Layout"), this,
                        &CZentrelFrame::OnRestoreDefaultLayout);
    }
    QMenu* tools = new QMenu(QStringLiteral("&Tools"), frame.menuBar());
    QMenu* window = MenuNamed(frame, QStringLiteral("&Window"));
    frame.menuBar()->insertMenu(window ? window->menuAction() : nullptr, tools);
    tools->addAction(QStringLiteral("&Load Bootloader"), this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            &m_frame, {}, {}, QStringLiteral("Zentrel Bin Files (*.TTI *.tti);;All Files (*)"));
        if (!path.isEmpty()) LoadBootloader(path);
    });
    m_enableBootloader =
        tools->addAction(QStringLiteral("&Enable Bootloader"), this, &CZentrelFrame::OnEnableBootloader);
    connect(tools, &QMenu::aboutToShow, this, &CZentrelFrame::UpdateEnableBootloader);
    if (QMenu* help = MenuNamed(frame, QStringLiteral("&Help"))) {
        auto* topics = new QAction(QStringLiteral("&Help Topics"), &m_frame);
        topics->setShortcut(QKeySequence(Qt::Key_F1));
        connect(topics, &QAction::triggered, this, &CZentrelFrame::OnHelpTopics);
        help->insertAction(help->actions().value(0), topics);
    }
    // The parameter pane's poll tick feeds the register window while it is open.
    if (CZentrelParameterPane* pane = ZentrelParameterPane()) {
        pane->registerWindowOpen = [this] { return m_register != nullptr; };
        pane->showRegisters = [this](const int32_t* words) {
            if (!m_register) return;
            int32_t record[kMiboRegisterWords];
            std::copy(words, words + kMiboRegisterWords, record);
            m_register->ShowRegisters(record);
        };
        pane->enableRegisterFields = [this](bool enable) {
            if (m_register) m_register->EnableFields(enable);
        };
    }
}

CZentrelFrame::~CZentrelFrame() {
    if (g_zentrelFrame == this) g_zentrelFrame = nullptr;
    // The pane outlives this object while the frame takes its children down.
    if (CZentrelParameterPane* pane = ZentrelParameterPane()) {
        pane->registerWindowOpen = nullptr;
        pane->showRegisters = nullptr;
        pane->enableRegisterFields = nullptr;
    }
}

void CZentrelFrame::OnShowRegisterWindow() {
    CMDILeftToolBar* pane = m_frame.LeftPane();
    if (m_register) {
        pane->SetRegisterWindow(nullptr, 0);
    } else {
        m_register = new CRegisterBar;
        // The close box deletes the window that sent the click: after it has returned.
        connect(m_register, &CRegisterBar::closeRequested, this, &CZentrelFrame::OnShowRegisterWindow,
                Qt::QueuedConnection);
        pane->SetRegisterWindow(m_register, CRegisterBar::GetPaneHeight());
    }
    if (m_showRegister) m_showRegister->setChecked(m_register != nullptr);
}

void CZentrelFrame::OnRestoreDefaultLayout() {
    CMDILeftToolBar* pane = m_frame.LeftPane();
    if (pane->ProcessesWindow()) m_frame.OnShowProcessesWindow();
    if (QDockWidget* output = m_frame.findChild<QDockWidget*>(QStringLiteral("OutputDock"));
        output && output->isVisible())
        output->close();
    if (m_register) OnShowRegisterWindow();
    pane->RestoreDefaultLayout();
}

bool CZentrelFrame::OnBoot() {
    m_frame.ShowStatusText(QStringLiteral("Mibo communication is loading"));
    const MiboBootOutcome r = BootMiboCommunication();
    for (const std::string& text : r.paneTexts)
        m_frame.ShowStatusText(FromMessage(text));
    if (!r.errorBox.empty()) {
        ShowMessage(&m_frame, FromMessage(r.errorBox), MessageKind::Error);
        return true;
    }
    m_frame.LeftPane()->ParameterPane()->ClearAllDebugMessages();
    return true;
}

bool CZentrelFrame::OnStartStop(int process, bool start) {
    if (g_DeviceNumber <= 0 || !IsMiboProcess(process)) return true;
    if (start) m_frame.LeftPane()->ParameterPane()->ClearDebugMessage(process);
    // A start the co-processor did not take (its communication not booted)
    // is reported as a stop is: silence would pass for a running process.
    const MiboProcessCalls& calls = ZentrelProcessCalls();
    if (!(start ? calls.start(process) : calls.stop(process))) {
        ShowMessage(&m_frame, Tr("The Tarvo-system does not respond,", "Das Tarvo-System meldet sich nicht"),
                    MessageKind::Error);
    }
    return true;
}

bool CZentrelFrame::OnDelayEdited(int process, int delay) {
    CMyDialogBar* bar = m_frame.DialogBar();
    if (bar->KeptDeviceNumber() <= 0 || !bar->DelayChanged() || !IsMiboProcess(process)) return true;
    if (!ZentrelProcessCalls().setDelay(process, delay)) {
        // A silent co-processor is not asked again with every keystroke's Enter.
        bar->ForgetDeviceNumber();
        m_frame.ShowStatusText(
            Tr("The Tarvo-system does not respond,", "Das Tarvo-System meldet sich nicht"));
    }
    return true;
}

void CZentrelFrame::LoadBootloader(const QString& path) {
    ShowMessage(&m_frame, FromMessage(LoadBootloaderFile(path.toLocal8Bit().toStdString())));
}

void CZentrelFrame::UpdateEnableBootloader() {
    std::string text;
    if (QueryBootloaderItem(text, m_bootloaderAction)) m_enableBootloader->setText(QString::fromLatin1(text));
}

void CZentrelFrame::OnEnableBootloader() {
    SetMiboBootloaderEnabled(m_bootloaderAction ? 1 : 0);
}

void CZentrelFrame::OnHelpTopics() {
    const QString name = QString::fromLatin1(g_LanguageEnglish ? "Zentrel_eng.chm" : "Zentrel_ger.chm");
    const QString path = QCoreApplication::applicationDirPath() + '/' + name;
    if (QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
    ShowMessage(&m_frame, Tr("The help file %1 is missing.", "Die Hilfedatei %1 fehlt.").arg(path),
                MessageKind::Warning);
}
