/*
 * Shows a recorded trace as coloured text and lets the user step through its events and loop
 * passes. Data runs one way: FetchTraceBuffer fills m_buffer, m_steps.Match splits it into events,
 * Annotate writes the selected values into m_display, and Render redraws the text from there.
 * Block numbers in the text equal indices into m_display.lines, and the mouse handling depends on
 * that. While a trace is incomplete, a timer fetches again and redraws when more has arrived.
 * Selections live in m_steps; a step or click changes them first and then calls Render.
 */
#include "trace_window.h"

#include "gui_texts.h"
#include "port.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kValueText(255, 0, 0), kValueBack(225, 225, 225), kBlockText(0, 0, 255),
    kHeadBack(255, 200, 200), kUntraced(200, 200, 200);

QPushButton* StepButton(QWidget* parent, const QString& text, const QString& tip, bool repeat = false) {
    auto* button = new QPushButton(text, parent);
    button->setToolTip(tip);
    button->setFixedSize(23, 22);
    // Held, the button steps once, then every 150 ms after two silent ticks.
    button->setAutoRepeat(repeat);
    button->setAutoRepeatDelay(450);
    button->setAutoRepeatInterval(150);
    return button;
}

} // namespace

// The device may be null: the window then opens with empty text. The constructor moves view into
// m_view, so the body reads m_view alone.
CTraceWindow::CTraceWindow(TraceViewData view, std::unique_ptr<TraceDevice> device, const QFont& font,
                           QWidget* parent)
    : QDialog(parent), m_view(std::move(view)), m_device(std::move(device)) {
    setWindowTitle("Orvel Trace Window");
    // Closing only hides the window; the object stays valid until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(630, 460);
    auto* top = new QHBoxLayout;
    QStyle* st = style();
    m_save = StepButton(this, {}, "Save");
    m_save->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    m_print = StepButton(this, {}, "Print");
    m_print->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_newValues = StepButton(this, {}, "New Values");
    m_newValues->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
    top->addWidget(m_save);
    top->addWidget(m_print);
    top->addSpacing(6);
    top->addWidget(m_newValues);
    // Builds one row of step controls and hands the widgets back through the reference parameters.
    // The member pointers are unset until this has run, so the connect calls must come after both
    // group calls.
    auto group = [&](const QString& label, QPushButton*& first, QPushButton*& previous, QLineEdit*& number,
                     QPushButton*& next, QPushButton*& last, const QString& kind) {
        auto* box = new QGroupBox(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(2, 2, 2, 2);
        auto* name = new QLineEdit(label, box);
        name->setReadOnly(true);
        name->setFixedWidth(40);
        first = StepButton(box, "|<", "First " + kind);
        // Only the single steps repeat while held; First and Last reach their target with one
        // click.
        previous = StepButton(box, "<", "Previous " + kind, true);
        number = new QLineEdit(box);
        number->setReadOnly(true);
        number->setFixedWidth(72);
        next = StepButton(box, ">", "Next " + kind, true);
        last = StepButton(box, ">|", "Last " + kind);
        for (QWidget* w : std::initializer_list<QWidget*>{name, first, previous, number, next, last})
            row->addWidget(w);
        top->addWidget(box);
    };
    group("Event", m_firstEvent, m_previousEvent, m_eventNumber, m_nextEvent, m_lastEvent, "Event");
    group("Loop", m_firstLoop, m_previousLoop, m_loopNumber, m_nextLoop, m_lastLoop, "Loop");
    top->addStretch();
    m_edit = new QTextEdit(this);
    m_edit->setReadOnly(true);
    // The right button expands calls; it opens no menu.
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
    m_edit->setLineWrapMode(QTextEdit::NoWrap);
    QFont shown = font;
    shown.setPixelSize(13);
    m_edit->setFont(shown);
    m_edit->setTabStopDistance(m_view.tabSize * (QFontMetrics(shown).averageCharWidth() + 1));
    // Mouse presses arrive at the viewport, not at the QTextEdit around it, so the filter has to
    // sit there.
    m_edit->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 1, 3, 3);
    layout->addLayout(top);
    layout->addWidget(m_edit);

    connect(m_save, &QPushButton::clicked, this, &CTraceWindow::OnSave);
    connect(m_print, &QPushButton::clicked, this, &CTraceWindow::OnPrint);
    connect(m_newValues, &QPushButton::clicked, this, &CTraceWindow::OnNewValues);
    // The step lambdas read the current position when clicked, not when connected, so they follow
    // changes made by polling or by a call being toggled.
    connect(m_firstEvent, &QPushButton::clicked, this, [this] { StepEvent(1); });
    connect(m_previousEvent, &QPushButton::clicked, this, [this] { StepEvent(m_steps.CurrentEvent() - 1); });
    connect(m_nextEvent, &QPushButton::clicked, this, [this] { StepEvent(m_steps.CurrentEvent() + 1); });
    connect(m_lastEvent, &QPushButton::clicked, this, [this] { StepEvent(m_steps.EventCount()); });
    connect(m_firstLoop, &QPushButton::clicked, this, [this] { StepLoop(1); });
    connect(m_previousLoop, &QPushButton::clicked, this, [this] { StepLoop(m_steps.CurrentLoop() - 1); });
    connect(m_nextLoop, &QPushButton::clicked, this, [this] { StepLoop(m_steps.CurrentLoop() + 1); });
    connect(m_lastLoop, &QPushButton::clicked, this, [this] { StepLoop(m_steps.LoopCount()); });
    m_poll = new QTimer(this);
    m_poll->setObjectName(QStringLiteral("poll"));
    m_poll->setInterval(200);
    connect(m_poll, &QTimer::timeout, this, &CTraceWindow::OnPoll);
    // Must stay last: it fills m_edit, sets the buttons and may start m_poll, which all have to
    // exist by then.
    BuildDisplay();
}

CTraceWindow::~CTraceWindow() = default;

bool CTraceWindow::IsPolling() const {
    return m_poll->isActive();
}

// The timer stops first, so that no later tick fetches the trace back. Match then runs on the
// invalidated buffer, so that m_steps keeps no records of the old one. The text on screen is not
// redrawn.
void CTraceWindow::ReleaseTraceData() {
    m_poll->stop();
    m_buffer.Invalidate();
    m_steps.Match(m_buffer);
}

void CTraceWindow::closeEvent(QCloseEvent* event) {
    m_poll->stop();
    emit closed();
    QDialog::closeEvent(event);
}

// Starts from an empty display and buffer. The first fetch must succeed before any line is built;
// otherwise the text stays empty.
void CTraceWindow::BuildDisplay() {
    m_display = {};
    m_buffer = {};
    if (!m_device || !FetchTraceBuffer(*m_device, m_view, m_buffer)) {
        m_edit->clear();
        UpdateStepControls();
        return;
    }
    m_display = BuildTraceDisplay(m_view);
    m_steps.Build(m_view, m_display);
    Rematch();
}

// Brings steps, timer and text in line with a freshly fetched buffer. The timer is started only
// when idle, because start() on a running QTimer begins its 200 ms again.
void CTraceWindow::Rematch() {
    m_steps.Match(m_buffer);
    if (m_buffer.incomplete && !m_poll->isActive())
        m_poll->start();
    else if (!m_buffer.incomplete)
        m_poll->stop();
    Render();
}

// Needs no test for a null device: only Rematch starts the timer, and its callers get there after
// a successful fetch. A failed fetch ends polling and leaves the last text standing.
void CTraceWindow::OnPoll() {
    const int before = m_buffer.filledEnd;
    if (!FetchTraceBuffer(*m_device, m_view, m_buffer)) {
        m_poll->stop();
        return;
    }
    if (!m_buffer.incomplete) m_poll->stop();
    // Redraws only on progress: with filledEnd at 40 before and after the fetch nothing happens,
    // while a move to 56 matches and renders. The timer may have been stopped just above, yet the
    // final records are still drawn here.
    if (m_buffer.filledEnd != before) {
        m_steps.Match(m_buffer);
        Render();
    }
}

// Rebuilds the whole document. m_busy makes the event filter ignore mouse presses meanwhile, since
// the blocks do not yet match the display lines.
void CTraceWindow::Render() {
    m_busy = true;
    const int scroll = m_edit->verticalScrollBar()->value();
    // Must precede the loop, as it rewrites the value column of the very lines drawn below.
    m_steps.Annotate(m_display);
    m_edit->clear();
    QTextCursor cursor(m_edit->document());
    QTextCharFormat value;
    value.setFontWeight(QFont::Bold);
    value.setForeground(kValueText);
    value.setBackground(kValueBack);
    const int eventHead = m_steps.EventHeadLine(), loopHead = m_steps.LoopHeadLine();
    for (size_t d = 0; d < m_display.lines.size(); ++d) {
        const std::string& line = m_display.lines[d];
        const int at = static_cast<int>(d);
        // A new document already has one block, so the first line adds none. This keeps block n
        // equal to display line n, which DisplayLineAt relies on.
        if (d > 0) cursor.insertBlock();
        QTextCharFormat text;
        // Routine lines of an expanded call and the block heads are blue.
        const bool block = m_display.owner[d] >= 0 || m_steps.IsBlockHead(at);
        // The block colour wins over the traced state: an untraced line inside an expanded call is
        // blue, not grey.
        text.setForeground(block ? kBlockText : m_display.traced[d] ? QColor(Qt::black) : kUntraced);
        if (at == eventHead || at == loopHead) text.setBackground(kHeadBack);
        // The value column is grey down to the last line, padding included.
        const size_t split = std::min<size_t>(kTraceValueColumn, line.size());
        // A line shorter than the value column goes in here whole. Since split never exceeds the
        // line's size, the second substr then gives an empty string instead of throwing.
        cursor.insertText(FromAnsi(line.substr(0, split)), value);
        cursor.insertText(FromAnsi(line.substr(split)), text);
    }
    cursor.setCharFormat(QTextCharFormat());
    // Moving the cursor scrolls to the top, so the saved position is restored after it. The scroll
    // bar clamps the value if the text has become shorter.
    m_edit->moveCursor(QTextCursor::Start);
    m_edit->verticalScrollBar()->setValue(scroll);
    m_busy = false;
    UpdateStepControls();
}

// With three events and the second selected, all four event buttons work; at the third, Next and
// Last go off. Without events, event < events is false, so these two are off as well.
void CTraceWindow::UpdateStepControls() {
    const int events = m_steps.EventCount(), event = m_steps.CurrentEvent();
    // Shows the number the process recorded, which can differ from the position used for stepping.
    m_eventNumber->setText(events > 0 ? QString::number(m_steps.EventValue()) : QString("0"));
    m_firstEvent->setEnabled(events > 0 && event > 1);
    m_previousEvent->setEnabled(events > 0 && event > 1);
    m_nextEvent->setEnabled(event < events);
    m_lastEvent->setEnabled(event < events);
    const int loops = m_steps.LoopCount(), loop = m_steps.CurrentLoop();
    m_loopNumber->setText(m_steps.HasLoop() && loops > 0 ? QString::number(loop) : QString("0"));
    m_firstLoop->setEnabled(m_steps.HasLoop() && loop > 1);
    m_previousLoop->setEnabled(m_steps.HasLoop() && loop > 1);
    m_nextLoop->setEnabled(loop < loops);
    m_lastLoop->setEnabled(loop < loops);
    m_newValues->setEnabled(TraceDataTableBase(m_view.processorCode) != 0);
}

// Render also refreshes the buttons, so a held Next is disabled once it reaches the last event.
void CTraceWindow::StepEvent(int n) {
    m_steps.SelectEvent(n);
    Render();
}

void CTraceWindow::StepLoop(int n) {
    m_steps.SelectLoop(n);
    Render();
}

// Rearms the recording, returns to the first event and fetches. If rearming fails, selection and
// text stay as they were. Rematch restarts the timer that a completed earlier trace had stopped.
void CTraceWindow::OnNewValues() {
    if (!m_device || !RearmTraceBuffer(*m_device, m_view, m_buffer)) return;
    m_steps.SelectEvent(1);
    if (FetchTraceBuffer(*m_device, m_view, m_buffer)) Rematch();
}

// The point is in viewport coordinates. Below the text, Qt gives the nearest position, so the
// result is the last line rather than -1.
int CTraceWindow::DisplayLineAt(const QPoint& point) const {
    return m_edit->cursorForPosition(point).blockNumber();
}

bool CTraceWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit->viewport() && event->type() == QEvent::MouseButtonPress && !m_busy) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int line = DisplayLineAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton) {
            // A loop head selects the loop; the EVENT: label the event section.
            if (m_steps.SelectLoopAtLine(line) || line == m_steps.EventHeadLine()) Render();
        } else if (mouse->button() == Qt::RightButton) {
            // The press is still passed on below, so the text edit handles it as usual.
            ToggleCall(line);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CTraceWindow::ToggleCall(int displayLine) {
    const TraceDisplay::CallPath loopHead =
        m_steps.HasLoop() ? m_display.PathOf(m_steps.LoopHeadLine()) : TraceDisplay::CallPath{};
    if (!ToggleCallExpansion(m_view, m_display, displayLine)) return;
    // Steps hold display line numbers, so they are rebuilt before Render uses them.
    m_steps.Rebuild(m_view, m_display, m_buffer, loopHead);
    Render();
}

// The report is made from the view and the buffer, so expanded calls and the selected event do not
// affect it. If sections stays false, a box appears, but the file is written and the result is
// true.
bool CTraceWindow::SaveReportTo(const QString& path) {
    bool sections = false;
    const std::string text = TraceReportText(m_view, m_buffer, &sections);
    // A report that cannot be written whole leaves the old one as it was.
    std::string why;
    if (!port::ReplaceFileBytes(QFile::encodeName(path).toStdString(), text, &why)) {
        ShowMessage(this, "Could not write " + path + ": " + QString::fromStdString(why), MessageKind::Error);
        return false;
    }
    if (!sections) ShowMessage(this, "Error", MessageKind::Error);
    return true;
}

void CTraceWindow::OnSave() {
    const QString path =
        QFileDialog::getSaveFileName(this, {}, "TarvoTrace.txt", "Text Files (*.txt);;All Files (*.*)");
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    SaveReportTo(ReportFileName(path));
}

// Only the last path component is searched: "runs.v2/trace" becomes "runs.v2/trace.txt", while
// "trace.dat" stays.
QString CTraceWindow::ReportFileName(const QString& chosen) {
    return QFileInfo(chosen).fileName().contains('.') ? chosen : chosen + ".txt";
}

// Prints the lines as last annotated, with the selected event and passes and any expanded calls.
bool CTraceWindow::PrintTo(QPrinter& printer) {
    printer.setDocName("Tracer Output");
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowMessage(this, "Printer wouldn't initalize", MessageKind::Error);
        return false;
    }
    // The display's 13 pixels are 9.75 points on paper, whatever the
    // printer's resolution.
    QFont font = m_edit->font();
    font.setPointSizeF(9.75);
    painter.setFont(font);
    // Measured for the printer, so line height and tab stops are in the same device pixels as the
    // page rectangle.
    const QFontMetrics metrics(painter.font(), &printer);
    const int lineHeight = std::max(1, metrics.lineSpacing());
    const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
    // A page ends at the start of the line before the last one that fits.
    const int perPage = std::max(1, page.height() / lineHeight - 1);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(m_view.tabSize * (metrics.averageCharWidth() + 1));
    // Everything up to the start of the last line.
    const int count = static_cast<int>(m_display.lines.size()) - 1;
    // With 60 lines a page and a count of 130, pages start at 0, 60 and 120. begin() has already
    // opened the first page, so newPage is called only from the second on.
    for (int first = 0; first < count; first += perPage) {
        if (first > 0 && !printer.newPage()) {
            ShowMessage(this, "Could not start page", MessageKind::Error);
            printer.abort();
            return false;
        }
        for (int i = first; i < std::min(count, first + perPage); ++i)
            painter.drawText(QRectF(0, (i - first) * lineHeight, page.width(), lineHeight),
                             FromAnsi(m_display.lines[static_cast<size_t>(i)]), option);
    }
    painter.end();
    return true;
}

// Goes straight to the default printer without a dialog. The result of PrintTo is not needed, as
// it has shown its own box on failure.
void CTraceWindow::OnPrint() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        // A button that does nothing looks broken.
        ShowMessage(this, "There is no default printer: the trace is not printed.", MessageKind::Error);
        return;
    }
    QPrinter printer(info);
    PrintTo(printer);
}
