#include "frame_bars.h"

#include "parameter_rows.h"

#include "dialogs.h"

#include "frame_globals.h"
#include "gui_texts.h"
#include "orvel_view.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

CMyDialogBar::CMyDialogBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("MainDialogBar"));
    setWindowTitle(QStringLiteral("Process"));
    m_processLabel = new QLabel(this);
    m_delay = new QLineEdit(this);
    m_delay->setObjectName(QStringLiteral("DelayEdit"));
    m_delay->setValidator(new QIntValidator(1, 0x7FFFFFFF, m_delay));
    m_delay->setMaximumWidth(100);
    m_unit = new QLabel(this);
    m_priority = new QLabel(this);
    addWidget(m_processLabel);
    addSeparator();
    addWidget(new QLabel(QStringLiteral(" Delay: "), this));
    addWidget(m_delay);
    addWidget(m_unit);
    addSeparator();
    addWidget(m_priority);
    connect(m_delay, &QLineEdit::textEdited, this, [this] { m_editing = true; });
    connect(m_delay, &QLineEdit::editingFinished, this, [this] {
        m_editing = false;
        bool ok = false;
        int value = m_delay->text().toInt(&ok);
        if (ok && m_process > 0) emit delayEdited(m_process, value);
    });
    ShowProcessInfo(nullptr, 0);
}

void CMyDialogBar::ShowProcessInfo(const COrvel2View* view, int deviceNumber) {
    m_deviceNumber = deviceNumber;
    if (!view) {
        m_process = 0;
        m_processLabel->setText(QStringLiteral(" Process: - "));
        m_delay->clear();
        m_delay->setEnabled(false);
        m_unit->clear();
        m_priority->clear();
        return;
    }
    const ProcessSettings& s = view->Settings();
    m_process = s.processNumber;
    m_processLabel->setText(QStringLiteral(" Process: %1 ").arg(s.processNumber));
    m_delay->setEnabled(g_CyclicUpdate != 0);
    if (!m_editing) m_delay->setText(QString::number(s.delay));
    m_unit->setText(QStringLiteral(" ticks "));
    m_priority->setText(s.priority == 0 ? Tr(" Priority: high ", " Priorität: hoch ")
                                        : Tr(" Priority: low %1 ", " Priorität: niedrig %1 ").arg(s.level));
}

void CMyDialogBar::EnableDelayEdit(bool enable) {
    m_delay->setEnabled(enable && m_process > 0);
}

void CMyDialogBar::ShowPolledDelay(const int* delays, int count) {
    if (m_editing || m_process < 1 || m_process > count) return;
    m_delay->setText(QString::number(delays[m_process - 1]));
}

CProcesseBar::CProcesseBar(int processCount, QWidget* parent)
    : QWidget(parent), m_reportedHeight(processCount > 4 ? 330 : 170) {
    setObjectName(QStringLiteral("ProcessesWindow"));
    setWindowTitle(QStringLiteral("Processe"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    for (int p = 1; p <= processCount; ++p) {
        auto* number = new QLabel(QString::number(p), this);
        auto* start = new QPushButton(QStringLiteral(">"), this);
        auto* stop = new QPushButton(QStringLiteral("[]"), this);
        start->setToolTip(QStringLiteral("Start Process %1").arg(p));
        stop->setToolTip(QStringLiteral("Stop Process %1").arg(p));
        start->setMaximumWidth(28);
        stop->setMaximumWidth(28);
        auto* state = new QLabel(this);
        m_states.push_back(state);
        grid->addWidget(number, p - 1, 0);
        grid->addWidget(start, p - 1, 1);
        grid->addWidget(stop, p - 1, 2);
        grid->addWidget(state, p - 1, 3);
        connect(start, &QPushButton::clicked, this, [this, p] { emit startRequested(p); });
        connect(stop, &QPushButton::clicked, this, [this, p] { emit stopRequested(p); });
        SetProcessState(p, false);
    }
}

void CProcesseBar::SetProcessState(int process, bool running) {
    if (process < 1 || process > static_cast<int>(m_states.size())) return;
    m_states[static_cast<size_t>(process - 1)]->setText(running ? QStringLiteral("running")
                                                                : QStringLiteral("stopped"));
}

QString CProcesseBar::StateText(int process) const {
    if (process < 1 || process > static_cast<int>(m_states.size())) return {};
    return m_states[static_cast<size_t>(process - 1)]->text();
}

CParaDialogBar::CParaDialogBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ParameterPane"));
    setMinimumHeight(50);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new QLabel(QStringLiteral("Parameter"), this));
    m_rows = new CParameterRows(this);
    m_rows->report = [this](const std::string& message, int process) { ReportProcessMessage(message, process); };
    layout->addWidget(m_rows, 1);
}

CParaDialogBar::~CParaDialogBar() {
    delete m_debug;
}

CDebugMeldungen* CParaDialogBar::DebugMessages() {
    if (!m_debug) m_debug = new CDebugMeldungen;
    return m_debug;
}

void CParaDialogBar::ClearDebugMessage(int process) {
    if (m_debug) m_debug->ClearProcessMessage(process);
}

void CParaDialogBar::ClearAllDebugMessages() {
    if (m_debug) m_debug->ClearAllProcessMessages();
}

void CParaDialogBar::ReportProcessMessage(const std::string& message, int process) {
    CDebugMeldungen* d = DebugMessages();
    if (d->GetProcessMessage(process) == message) return;
    if (!d->IsOpen()) d->Open();
    d->AddProcessMessage(message, process);
}

CMDILeftToolBar::CMDILeftToolBar(QWidget* parent) : QDockWidget(parent) {
    setObjectName(QStringLiteral("LeftPane"));
    setWindowTitle(Tr("Workspace", "Arbeitsbereich"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_project = new QListWidget(m_splitter);
    m_project->setObjectName(QStringLiteral("ProjectPane"));
    m_parameter = new CParaDialogBar(m_splitter);
    g_ParameterBar = m_parameter;
    m_splitter->addWidget(m_project);
    m_splitter->addWidget(m_parameter);
    setWidget(m_splitter);
    setMinimumWidth(212);
    RestoreDefaultLayout();
}

CMDILeftToolBar::~CMDILeftToolBar() {
    if (g_ParameterBar == m_parameter) g_ParameterBar = nullptr;
}

void CMDILeftToolBar::ToggleProcessesWindow(int processCount) {
    if (m_processes) {
        delete m_processes;
        m_processes = nullptr;
    } else {
        m_processes = new CProcesseBar(processCount);
        m_splitter->insertWidget(1, m_processes);
    }
    RestoreDefaultLayout();
}

void CMDILeftToolBar::RestoreDefaultLayout() {
    QList<int> sizes;
    sizes << 100;
    if (m_processes) sizes << m_processes->GetReportedHeight();
    sizes << 400;
    m_splitter->setSizes(sizes);
}
