/*
 * Shows the processes of the device and the panes at the left of the frame. In the two process
 * bars polled values come in through calls, while the user's input leaves as signals for others to
 * act on. An editing flag per delay field keeps a refresh from overwriting what is being typed.
 * The left dock stacks project list, process table, register window and parameter pane in this
 * order, in a fixed column or a splitter depending on the variant; its layout methods test which
 * of the two exists.
 */
#include "frame_bars.h"

#include "parameter_rows.h"

#include "dialogs.h"

#include "frame_globals.h"
#include "gui_texts.h"
#include "gui_variant.h"
#include "ide_variant.h"
#include "orvel_view.h"

#include "port.h"

#include <QEvent>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the bar, connects the delay field and ends with ShowProcessInfo(nullptr, 0), so the bar
// starts in the same empty state as without a source.
CMyDialogBar::CMyDialogBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("MainDialogBar"));
    setWindowTitle(QStringLiteral("Process"));
    m_processLabel = new QLabel(this);
    m_delay = new QLineEdit(this);
    m_delay->setObjectName(QStringLiteral("DelayEdit"));
    // Limits the delay to 1..2147483647, the positive range of a 32-bit int.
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
    // textEdited comes only from the user's typing, not from setText, so a refresh does not set
    // the flag by itself.
    connect(m_delay, &QLineEdit::textEdited, this, [this] { m_editing = true; });
    connect(m_delay, &QLineEdit::editingFinished, this, [this] {
        m_editing = false;
        bool ok = false;
        int value = m_delay->text().toInt(&ok);
        // m_process is 0 while no source is shown; nothing is emitted then.
        if (!ok || m_process <= 0) return;
        // Has to be compared before m_delayValue takes the new value. delayEdited is emitted
        // whether or not the value changed.
        m_delayChanged = value != m_delayValue;
        m_delayValue = value;
        emit delayEdited(m_process, value);
    });
    ShowProcessInfo(nullptr, 0);
}

// Fills the bar from the view's settings; a null view clears and locks it and sets m_process to 0,
// which the other methods take as "no process".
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
    m_delayValue = s.delay;
    m_processLabel->setText(QStringLiteral(" Process: %1 ").arg(s.processNumber));
    m_delay->setEnabled(g_CyclicUpdate != 0);
    // Text being typed is left alone, though m_delayValue already holds the delay from the
    // settings.
    if (!m_editing) m_delay->setText(QString::number(s.delay));
    m_unit->setText(QStringLiteral(" ticks "));
    // Priority 0 is shown as high without a level; any other value shows the level, so priority 1
    // with level 3 reads "low 3".
    m_priority->setText(s.priority == 0 ? Tr(" Priority: high ", " Priorität: hoch ")
                                        : Tr(" Priority: low %1 ", " Priorität: niedrig %1 ").arg(s.level));
}

// Without a process the field stays locked even when enabling is asked for.
void CMyDialogBar::EnableDelayEdit(bool enable) {
    m_delay->setEnabled(enable && m_process > 0);
}

// delays holds count entries, with process 1 at index 0; a process outside 1..count is ignored.
// Only the text changes: m_delayValue keeps the last value from the settings or the user.
void CMyDialogBar::ShowPolledDelay(const int* delays, int count) {
    if (m_editing || m_process < 1 || m_process > count) return;
    m_delay->setText(QString::number(delays[m_process - 1]));
}

// Creates one row per process, numbered from 1 while m_rows counts from 0. The reported height,
// 330 for more than four processes and 170 otherwise, is the size the splitter gives this window.
CProcesseBar::CProcesseBar(int processCount, QWidget* parent)
    : QWidget(parent), m_reportedHeight(processCount > 4 ? 330 : 170) {
    setObjectName(QStringLiteral("ProcessesWindow"));
    setWindowTitle(QStringLiteral("Processe"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    QFont small = font();
    small.setPointSize(8);
    // A negative count is raised to 0 first, as it would turn into a huge size when cast.
    m_rows.resize(static_cast<size_t>(std::max(processCount, 0)));
    for (int p = 1; p <= processCount; ++p) {
        Row& row = m_rows[static_cast<size_t>(p - 1)];
        // The field width of 2 keeps the numbers aligned: 3 becomes " 3:" and 12 becomes "12:".
        row.number = new QLabel(QStringLiteral("%1:").arg(p, 2), this);
        row.state = new QLabel(this);
        row.start = new QToolButton(this);
        row.stop = new QToolButton(this);
        row.delay = new QLineEdit(this);
        row.number->setObjectName(QStringLiteral("ProcessNumber%1").arg(p));
        row.delay->setObjectName(QStringLiteral("ProcessDelay%1").arg(p));
        for (QWidget* w : {static_cast<QWidget*>(row.number), static_cast<QWidget*>(row.state),
                           static_cast<QWidget*>(row.delay)})
            w->setFont(small);
        row.start->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        row.stop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
        row.start->setToolTip(QStringLiteral("Start Process %1").arg(p));
        row.stop->setToolTip(QStringLiteral("Stop Process %1").arg(p));
        row.delay->setToolTip(QStringLiteral("Processdelay of Process %1").arg(p));
        row.delay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.delay->installEventFilter(this);
        // The handlers capture the process number and look the row up when called, so they hold no
        // pointer into m_rows.
        connect(row.delay, &QLineEdit::textEdited, this,
                [this, p] { m_rows[static_cast<size_t>(p - 1)].editing = true; });
        connect(row.start, &QToolButton::clicked, this, [this, p] { emit startRequested(p); });
        connect(row.stop, &QToolButton::clicked, this, [this, p] { emit stopRequested(p); });
        connect(row.delay, &QLineEdit::returnPressed, this, [this, p] {
            SetProcessDelay(p);
            emit sourceViewFocusRequested();
        });
        ShowNumberColour(row);
    }
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("ProcessesWindowClose"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, &CProcesseBar::closeRequested);
    EnableProcessControls(g_CyclicUpdate != 0);
    // 26 pixels per row, the same step resizeEvent uses, plus 12 for the offset at the top: four
    // processes need 116.
    setMinimumSize(200, 26 * processCount + 12);
}

CProcesseBar::~CProcesseBar() {
    // A focused field loses its focus while the window goes: nothing is sent then.
    for (Row& row : m_rows)
        row.delay->removeEventFilter(this);
}

// The rows have fixed positions instead of a layout. Process 3 has index 2, so y is 52 and its
// delay field starts at 60. Only the close button depends on the width.
void CProcesseBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int y = 26 * static_cast<int>(i);
        Row& row = m_rows[i];
        row.number->setGeometry(5, y + 12, 20, 13);
        row.state->setGeometry(27, y + 12, 32, 13);
        row.start->setGeometry(61, y + 8, 26, 23);
        row.stop->setGeometry(97, y + 8, 26, 23);
        row.delay->setGeometry(133, y + 8, 60, 23);
    }
    m_close->setGeometry(width() - 15, 1, 14, 14);
}

// Finds the row whose delay field got the event and only observes it; passing it on to the base
// class lets the field handle its focus as usual.
bool CProcesseBar::eventFilter(QObject* watched, QEvent* event) {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        if (watched != row.delay) continue;
        // Typing into a field stops its refresh; leaving it sends the value.
        if (event->type() == QEvent::FocusIn) row.editing = true;
        if (event->type() == QEvent::FocusOut) SetProcessDelay(static_cast<int>(i) + 1);
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Turns a process number from 1 into a row, or null when it is out of range. Methods that change a
// row use it as the range check and then index m_rows themselves.
const CProcesseBar::Row* CProcesseBar::RowOf(int process) const {
    if (process < 1 || process > static_cast<int>(m_rows.size())) return nullptr;
    return &m_rows[static_cast<size_t>(process - 1)];
}

// Black for a process that is not present, whatever its error; otherwise red for a nonzero error
// and blue for none.
void CProcesseBar::ShowNumberColour(Row& row) {
    QPalette palette = row.number->palette();
    const QColor colour = !row.present ? QColor(Qt::black)
                          : row.error  ? QColor(255, 0, 0)
                                       : QColor(0, 0, 255);
    palette.setColor(QPalette::WindowText, colour);
    // The disabled colour is set too, so the number keeps its meaning when the window is disabled.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colour);
    row.number->setPalette(palette);
    // On the button-face background a label would draw in the button text's colour.
    row.number->setForegroundRole(QPalette::WindowText);
}

// Takes one poll of all rows. No length is passed, so each array must hold at least as many
// entries as there are rows, with process 1 at index 0.
void CProcesseBar::UpdateProcesses(const int16_t* states, const int32_t* delays, const int32_t* errors) {
    bool repaint = false;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        const bool present = states[i] != 0;
        // Compared before the row takes the new values; afterwards a change could no longer be
        // seen.
        repaint = repaint || present != row.present || errors[i] != row.error;
        row.present = present;
        row.error = errors[i];
        // 0 is not present, 1 stopped and 2 running. Any other value counts as present but leaves
        // the previous text standing.
        if (states[i] == 0) row.state->setText(QStringLiteral(" --- "));
        if (states[i] == 1) row.state->setText(QStringLiteral("Stop"));
        if (states[i] == 2) row.state->setText(QStringLiteral(" Run "));
        // Stored even while the field is being edited, so ShowDelayAgain can bring back the latest
        // polled value.
        row.shownDelay = QString::number(delays[i]);
        if (!row.editing) row.delay->setText(row.shownDelay);
        ShowNumberColour(row);
    }
    if (repaint) update();
}

// Shows a new state without waiting for the next poll. The error is left as last polled, so the
// number can still turn red here.
void CProcesseBar::SetProcessState(int process, bool running) {
    if (!RowOf(process)) return;
    Row& row = m_rows[static_cast<size_t>(process - 1)];
    row.state->setText(running ? QStringLiteral(" Run ") : QStringLiteral("Stop"));
    row.present = true;
    ShowNumberColour(row);
}

// The number label is not in the list, so it still shows presence and error while the controls are
// locked.
void CProcesseBar::EnableProcessControls(bool enable) {
    for (Row& row : m_rows)
        for (QWidget* w : {static_cast<QWidget*>(row.state), static_cast<QWidget*>(row.start),
                           static_cast<QWidget*>(row.stop), static_cast<QWidget*>(row.delay)})
            w->setEnabled(enable);
}

// Called on Enter and when the field loses the focus. It ends the editing, so the next poll may
// write to the field again, and emits the value: "250" gives 250, "12ab" gives 12, an empty field
// 0.
void CProcesseBar::SetProcessDelay(int process) {
    if (!RowOf(process)) return;
    Row& row = m_rows[static_cast<size_t>(process - 1)];
    row.editing = false;
    // As atol: leading blanks, a sign and the digits that follow; no digits is 0.
    const std::string text = row.delay->text().toStdString();
    emit delayEntered(process, port::Atoi32(text));
}

// Puts the last polled delay back in place of the entered text; before the first poll that is an
// empty text.
void CProcesseBar::ShowDelayAgain(int process) {
    if (!RowOf(process)) return;
    const Row& row = m_rows[static_cast<size_t>(process - 1)];
    row.delay->setText(row.shownDelay);
}

QString CProcesseBar::StateText(int process) const {
    const Row* row = RowOf(process);
    return row ? row->state->text() : QString();
}

QLineEdit* CProcesseBar::DelayEdit(int process) const {
    const Row* row = RowOf(process);
    return row ? row->delay : nullptr;
}

// An unknown process gives an invalid QColor, which a caller can tell from black by isValid.
QColor CProcesseBar::NumberColour(int process) const {
    const Row* row = RowOf(process);
    return row ? row->number->palette().color(QPalette::WindowText) : QColor();
}

CParaDialogBar::CParaDialogBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ParameterPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* title = new QLabel(QStringLiteral("Parameter"), this);
    layout->addWidget(title);
    // The processes and register windows above never leave it without rows.
    const int rowHeight = QLineEdit().sizeHint().height();
    // The 4 is the sum of the top and bottom margins of 2 set above.
    setMinimumHeight(4 + title->sizeHint().height() + layout->spacing() + kMinimumParameterRows * rowHeight);
    // A variant can supply its own content; no CParameterRows is made then and the report callback
    // below is not set up.
    if (const auto& make = CurrentGuiVariant().makeParameterContent) {
        m_content = make(this);
        layout->addWidget(m_content, 1);
        return;
    }
    m_rows = new CParameterRows(this);
    m_content = m_rows;
    // The rows hand their messages to the pane through this callback, so they need not know the
    // debug window.
    m_rows->report = [this](const std::string& message, int process) {
        ReportProcessMessage(message, process);
    };
    layout->addWidget(m_rows, 1);
}

// The debug window is created without a parent, so Qt does not delete it with the pane. Deleting
// null is allowed if it was never needed.
CParaDialogBar::~CParaDialogBar() {
    delete m_debug;
}

CDebugMeldungen* CParaDialogBar::DebugMessages() {
    if (!m_debug) m_debug = new CDebugMeldungen;
    return m_debug;
}

// Tests the pointer instead of calling DebugMessages, as clearing should not create a window.
void CParaDialogBar::ClearDebugMessage(int process) {
    if (m_debug) m_debug->ClearProcessMessage(process);
}

void CParaDialogBar::ClearAllDebugMessages() {
    if (m_debug) m_debug->ClearAllProcessMessages();
}

// A message equal to the one stored for the process returns before Open. A message repeated on
// every poll thus does not keep reopening a window the user has closed; a different text opens it
// again.
void CParaDialogBar::ReportProcessMessage(const std::string& message, int process) {
    CDebugMeldungen* d = DebugMessages();
    if (d->GetProcessMessage(process) == message) return;
    if (!d->IsOpen()) d->Open();
    d->AddProcessMessage(message, process);
}

// Creates the panes and chooses the container: a variant with a processes pane height above 0 gets
// the column with fixed heights, the others a splitter the user can move. Only one of m_column and
// m_splitter is created.
CMDILeftToolBar::CMDILeftToolBar(QWidget* parent) : QDockWidget(parent) {
    setObjectName(QStringLiteral("LeftPane"));
    setWindowTitle(Tr("Workspace", "Arbeitsbereich"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    m_project = new QListWidget;
    m_project->setObjectName(QStringLiteral("ProjectPane"));
    m_parameter = new CParaDialogBar;
    g_ParameterBar = m_parameter;
    if (CurrentIdeVariant().processesPaneHeight > 0) {
        auto* column = new QWidget(this);
        column->setObjectName(QStringLiteral("LeftPaneColumn"));
        m_column = new QVBoxLayout(column);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
        m_column->addWidget(m_project);
        // The stretch of 1 gives the parameter pane the height left over by the others.
        m_column->addWidget(m_parameter, 1);
        setWidget(column);
    } else {
        m_splitter = new QSplitter(Qt::Vertical, this);
        m_splitter->addWidget(m_project);
        m_splitter->addWidget(m_parameter);
        setWidget(m_splitter);
    }
    setMinimumWidth(212);
    RestoreDefaultLayout();
}

CMDILeftToolBar::~CMDILeftToolBar() {
    // Cleared only if it still points to this pane's bar, so an entry set by another pane
    // survives.
    if (g_ParameterBar == m_parameter) g_ParameterBar = nullptr;
}

// Removes the process table if it is there, otherwise creates it; processCount matters only then.
// Index 1 puts it right below the project list and above a register window.
void CMDILeftToolBar::ToggleProcessesWindow(int processCount) {
    if (m_processes) {
        delete m_processes;
        m_processes = nullptr;
    } else {
        m_processes = new CProcesseBar(processCount);
        if (m_column)
            m_column->insertWidget(1, m_processes);
        else
            m_splitter->insertWidget(1, m_processes);
    }
    LayoutPanes();
}

// Takes over the window and replaces the previous one; null just removes it. The old window is
// deleted first, so the one passed must not be the one already shown.
void CMDILeftToolBar::SetRegisterWindow(QWidget* window, int height) {
    delete m_register;
    m_register = window;
    if (window) {
        window->setFixedHeight(height);
        // The project list is at 0 and the process table, if shown, at 1, so the register window
        // goes to 2 or 1, always above the parameter pane.
        const int at = m_processes ? 2 : 1;
        if (m_column)
            m_column->insertWidget(at, window);
        else
            m_splitter->insertWidget(at, window);
    }
    LayoutPanes();
}

// Each of the two layout methods hands over to the other when the container is not its own. The
// tests on m_column are opposite, so the calls cannot go round in a circle.
void CMDILeftToolBar::LayoutPanes() {
    if (!m_column) {
        RestoreDefaultLayout();
        return;
    }
    m_project->setFixedHeight(kProjectPaneHeight);
    if (m_processes) m_processes->setFixedHeight(CurrentIdeVariant().processesPaneHeight);
    // Applies the new heights at once instead of when the event loop next handles the layout.
    m_column->activate();
}

void CMDILeftToolBar::RestoreDefaultLayout() {
    if (m_column) {
        LayoutPanes();
        return;
    }
    // The sizes must follow the order of the widgets in the splitter. With a process table of up
    // to four processes and no register window the list is kProjectPaneHeight, 170, 400; QSplitter
    // scales these to the height it has.
    QList<int> sizes;
    sizes << kProjectPaneHeight;
    if (m_processes) sizes << m_processes->GetReportedHeight();
    if (m_register) sizes << m_register->height();
    sizes << 400;
    m_splitter->setSizes(sizes);
}
