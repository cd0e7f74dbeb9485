#include "child_frame.h"

#include "gui_texts.h"
#include "ide_variant.h"
#include "orvel_doc.h"
#include "orvel_view.h"
#include "trace_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
bool g_skipSaveQuestion = false;

QString SourceFilter() {
    return QString::fromStdString(CurrentIdeVariant().saveFilter);
}
} // namespace

void CChildFrame::SetSkipSaveQuestion(bool skip) {
    g_skipSaveQuestion = skip;
}

CChildFrame::CChildFrame(std::unique_ptr<COrvel2Doc> document, QWidget* parent)
    : QMdiSubWindow(parent), m_document(std::move(document)) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new COrvel2View(m_document.get(), box);
    m_document->SetView(m_view);
    auto* status = new QStatusBar(box);
    status->setSizeGripEnabled(false);
    m_eventPane = new QLabel(status);
    m_delayPane = new QLabel(status);
    m_eventPane->setObjectName(QStringLiteral("EventSourcePane"));
    m_delayPane->setObjectName(QStringLiteral("DelayPane"));
    status->addPermanentWidget(m_eventPane);
    status->addPermanentWidget(m_delayPane);
    layout->addWidget(m_view, 1);
    layout->addWidget(status);
    setWidget(box);
    connect(m_view->document(), &QTextDocument::modificationChanged, this, [this] { UpdateCaption(); });
    // Ctrl+F4 is the frame's File > Close (it asks to save first); the
    // window menu's own copy of the key would make it ambiguous, and neither would close.
    if (QMenu* menu = systemMenu())
        for (QAction* a : menu->actions())
            if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4))) a->setShortcuts({});
    UpdateCaption();
    UpdateStatusPanes();
}

CChildFrame::~CChildFrame() {
    // The view lives in the widget tree; drop its back pointer first.
    if (m_document) m_document->SetView(nullptr);
}

void CChildFrame::UpdateCaption() {
    QString caption = FromPath(m_document->GetTitle());
    if (m_document->IsModified()) caption += QStringLiteral(" *");
    setWindowTitle(caption);
}

void CChildFrame::UpdateStatusPanes() {
    const ProcessSettings& s = m_view->Settings();
    m_eventPane->setText(s.eventSource == 0   ? QStringLiteral(" Timer ")
                         : s.eventSource == 1 ? QStringLiteral("External")
                                              : QStringLiteral(" None "));
    if (s.eventSource == 1 || s.eventSource == 2) {
        m_delayPane->setText(QStringLiteral(" "));
    } else {
        QString d = QString::number(s.delay);
        int width = m_delayPane->fontMetrics().horizontalAdvance(QStringLiteral("99999999"));
        while (m_delayPane->fontMetrics().horizontalAdvance(d) < width)
            d.prepend(QLatin1Char(' '));
        m_delayPane->setText(d);
    }
}

bool CChildFrame::QuerySave() {
    if (g_skipSaveQuestion || !m_document->IsModified()) return true;
    SaveAnswer answer = AskYesNoCancel(
        this, Tr("Save changes to %1?", "Änderungen an %1 speichern?").arg(FromPath(m_document->GetTitle())));
    if (answer == SaveAnswer::Cancel || (answer == SaveAnswer::Yes && !DoSave(this, *m_document, false)))
        return false;
    return true;
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    if (!QuerySave()) {
        event->ignore();
        return;
    }
    emit closingFrame(this);
    // The trace window shows this document: it goes with it.
    if (m_view->m_traceWindow) {
        m_view->m_traceWindow->ReleaseTraceData();
        m_view->m_traceWindow->Dismiss();
    }
    QMdiSubWindow::closeEvent(event);
}

bool DoSave(QWidget* parent, COrvel2Doc& document, bool saveAs) {
    std::string path = document.GetPathName();
    if (path.empty() || saveAs) {
        QString suggested = path.empty() ? FromPath(document.GetTitle()) : FromPath(path);
        QString chosen =
            QFileDialog::getSaveFileName(parent, Tr("Save As", "Speichern unter"), suggested, SourceFilter());
        if (chosen.isEmpty()) return false;
        if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".BAS");
        path = ToPath(chosen);
    }
    if (path == document.GetPathName() && !ConfirmOverwriteOfChangedFile(parent, document)) return false;
    // Opened by mistake, perhaps: the user decides, and only the edited bytes change.
    if (document.OpenedWithBinaryBytes() &&
        !AskYesNo(
            parent,
            Tr("%1 holds binary bytes: it is no source. Save it anyway? Only what you edited changes.",
               "%1 enthält Binärbytes: es ist keine Quelldatei. Trotzdem speichern? Nur Ihre Änderungen "
               "werden geschrieben.")
                .arg(FromPath(document.GetTitle())),
            false, true))
        return false;
    std::string error;
    if (!document.OnSaveDocument(path, error)) {
        ShowMessage(parent, FromPath(error), MessageKind::Error);
        return false;
    }
    return true;
}

bool ReloadDocument(QWidget* parent, COrvel2Doc& document) {
    std::string error;
    if (document.ReloadFromDisk(error)) return true;
    ShowMessage(parent, FromPath(error), MessageKind::Error);
    return false;
}

bool ConfirmOverwriteOfChangedFile(QWidget* parent, COrvel2Doc& document) {
    if (!document.ChangedOnDisk()) return true;
    const ChangedFileAnswer answer = AskOverwriteReloadCancel(
        parent, Tr("%1 has been changed on disk since it was read or saved here.\n"
                   "Overwrite it with the text of this window, reload it from disk (the changes made here "
                   "are lost), or cancel?",
                   "%1 wurde auf der Festplatte geändert, seit es hier gelesen oder gespeichert wurde.\n"
                   "Mit dem Text dieses Fensters überschreiben, neu von der Festplatte laden (die hier "
                   "gemachten Änderungen gehen verloren) oder abbrechen?")
                    .arg(FromPath(document.GetPathName())));
    if (answer == ChangedFileAnswer::Reload) ReloadDocument(parent, document);
    return answer == ChangedFileAnswer::Overwrite;
}
