/*
 * Shows the co-processor's parameters in a column of paired line edits, sends what the user types
 * and runs the timer behind the cyclic update. Values read by the poll enter through the callbacks
 * of Targets(), land in m_logic.polled and reach the screen through RefreshValues. Typed values go
 * the other way: eventFilter watches focus and keys and calls SendParameter, which lets m_logic
 * judge the text. Two indexes must be kept apart: j is a field on the screen, while m_brush and
 * m_logic.hex are indexed by parameter number minus 1. m_logic.busy holds back field events while
 * a message box is open.
 */
#include "parameter_pane.h"

#include "child_frame.h"
#include "dialog_logic.h"
#include "frame_bars.h"
#include "frame_globals.h"
#include "gui_texts.h"
#include "ide_globals.h"
#include "main_frame_window.h"
#include "mibo_channel.h"
#include "orvel_doc.h"
#include "orvel_view.h"
#include "used_parameters.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <vector>

namespace {

// The highlight colours of a scan, and the brushes they select.
constexpr uint32_t kUsedHere = 1, kUsedElsewhere = 2, kUsedBoth = 3;
// Indexed by the scan values above, so the order is fixed: white for unused, green for here, blue
// for elsewhere, red for both. The fifth, yellow, is kEditingBrush.
const QColor kBrushes[] = {QColor(255, 255, 255), QColor(200, 255, 200), QColor(200, 200, 255),
                           QColor(255, 200, 200), QColor(255, 255, 0)};
constexpr int kEditingBrush = 4;

CZentrelParameterPane* g_pane = nullptr;

} // namespace

CZentrelParameterPane* ZentrelParameterPane() {
    return g_pane;
}

CZentrelParameterPane::CZentrelParameterPane(QWidget* parent)
    : QWidget(parent), calls(BindMiboChannelPollCalls()), sendParameter(SetMiboParameter),
      m_scroll(new QScrollBar(Qt::Vertical, this)), m_scan(new QToolButton(this)), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("ZentrelParameterPane"));
    g_pane = this;
    m_scroll->setObjectName(QStringLiteral("ParameterScroll"));
    m_scroll->setRange(1, m_logic.ScrollMax());
    m_scroll->setSingleStep(2);
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        if (value == m_logic.pos) return;
        // A field being typed into is sent as when it loses the focus.
        if (QWidget* f = focusWidget(); f && f != this) f->clearFocus();
        // The position may change only now: the focus loss above sends the field, and m_logic must
        // still map that field to its old parameter.
        m_logic.OnScroll(CParameterPaneLogic::Scroll::Thumb, value);
        ArrangeRows();
    });
    auto* header = new QLabel(QStringLiteral("Par"), this);
    header->setGeometry(22, 4, 24, 13);
    m_scan->setObjectName(QStringLiteral("ParameterScan"));
    m_scan->setText(QStringLiteral("Scan"));
    m_scan->setToolTip(QStringLiteral("Parameter Scan Ctrl+R"));
    m_scan->setGeometry(62, 1, 32, 16);
    connect(m_scan, &QToolButton::clicked, this, &CZentrelParameterPane::ScanParameters);
    auto* scanKey = new QAction(this);
    scanKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    scanKey->setShortcutContext(Qt::ApplicationShortcut);
    connect(scanKey, &QAction::triggered, this, &CZentrelParameterPane::ScanParameters);
    // A QAction's shortcut works only once the action belongs to a widget. The application context
    // then makes Ctrl+R work wherever the focus is in the program's windows.
    addAction(scanKey);
    QFont small = font();
    small.setPointSize(8);
    for (int j = 0; j < CParameterPaneLogic::kFields; ++j) {
        auto* label = m_labels[size_t(j)] = new QLineEdit(this);
        label->setReadOnly(true);
        label->setFrame(false);
        label->setFocusPolicy(Qt::NoFocus);
        label->setFont(small);
        // Right-aligned and without margins, so that "79:" is not scrolled to "9:".
        label->setTextMargins(0, 0, 0, 0);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setObjectName(QStringLiteral("ParLabel%1").arg(j));
        // The labels are watched for the context menu only; the fields below are watched for focus
        // and keys.
        label->installEventFilter(this);
        auto* field = m_fields[size_t(j)] = new QLineEdit(this);
        field->setFont(small);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setObjectName(QStringLiteral("ParField%1").arg(j));
        field->setEnabled(false);
        field->installEventFilter(this);
    }
    m_brush.fill(0);
    ArrangeRows();
    connect(m_timer, &QTimer::timeout, this, &CZentrelParameterPane::OnTimer);
    m_timer->start(200);
    EnableValueEdits(g_CyclicUpdate != 0);
}

CZentrelParameterPane::~CZentrelParameterPane() {
    // A focused field loses its focus while the pane goes: nothing is sent then.
    for (QLineEdit* f : m_fields)
        f->removeEventFilter(this);
    // The pointer belongs to the pane constructed last, so an older pane that goes later must not
    // clear it.
    if (g_pane == this) g_pane = nullptr;
}

void CZentrelParameterPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int cy = height();
    if (m_logic.Layout(cy)) ArrangeRows();
    m_scroll->setGeometry(197, 17, 15, std::max(cy - 34, 0));
    // setRange may clamp the value and emit valueChanged, whose handler would take the focus from
    // a field being typed into and so send it half finished. The range is set before the value,
    // because setValue clamps to the range in force.
    m_scroll->blockSignals(true);
    m_scroll->setRange(1, m_logic.ScrollMax());
    m_scroll->setPageStep(m_logic.visible);
    m_scroll->setValue(m_logic.pos);
    m_scroll->blockSignals(false);
    for (int r = 0; r < CParameterPaneLogic::kFields / 2; ++r) {
        // Row 3, for example, holds fields 6 and 7 at the same height, at x 22 and x 100, with
        // label 6 in front of them.
        const int y = CParameterPaneLogic::RowY(r, cy);
        m_labels[size_t(2 * r)]->setGeometry(0, y, 21, 13);
        m_labels[size_t(2 * r + 1)]->setGeometry(0, 1618, 21, 13); // one label per row
        m_fields[size_t(2 * r)]->setGeometry(22, y, 72, 17);
        m_fields[size_t(2 * r + 1)]->setGeometry(100, y, 72, 17);
    }
    RefreshValues();
}

void CZentrelParameterPane::ArrangeRows() {
    // Has to come first: the position, labels and values read below are those of the new
    // arrangement.
    m_logic.Arrange();
    m_scroll->blockSignals(true);
    m_scroll->setValue(m_logic.pos);
    m_scroll->blockSignals(false);
    for (int j = 0; j < CParameterPaneLogic::kFields; ++j)
        m_labels[size_t(j)]->setText(QString::fromStdString(m_logic.Label(j)));
    RefreshValues();
    update();
}

void CZentrelParameterPane::RefreshValues() {
    for (int j = 0; j < CParameterPaneLogic::kFields; ++j) {
        // The poll never overwrites a field being edited.
        if (!m_logic.editing[size_t(j)])
            m_fields[size_t(j)]->setText(QString::fromStdString(m_logic.ValueText(j)));
        ColourField(j);
    }
}

// The editing colour wins over a scan colour. Parameter 5 takes its colour from m_brush[4]; a
// number above kFields is clamped to the last parameter's entry. There is no lower clamp, so
// Parameter(j) has to be at least 1.
void CZentrelParameterPane::ColourField(int j) {
    const int k = std::min(m_logic.Parameter(j) - 1, CParameterPaneLogic::kFields - 1);
    const int brush = m_logic.editing[size_t(j)] ? kEditingBrush : m_brush[size_t(k)];
    QLineEdit* f = m_fields[size_t(j)];
    QPalette palette = f->palette();
    palette.setColor(QPalette::Base, kBrushes[brush]);
    palette.setColor(QPalette::Text, Qt::black);
    f->setPalette(palette);
}

void CZentrelParameterPane::EnableValueEdits(bool enable) {
    for (QLineEdit* f : m_fields)
        f->setEnabled(enable);
}

// The caller sets g_CyclicUpdate before this call. With the flag at 0 or no device number above 0,
// nothing changes and the fields stay as they are.
void CZentrelParameterPane::StartCyclicUpdate() {
    if (g_DeviceNumber <= 0 || !g_CyclicUpdate) return;
    m_poll.updating = true;
    EnableValueEdits(true);
}

void CZentrelParameterPane::StopPolling() {
    m_poll.updating = false;
    m_logic.polled.fill(0);
    EnableValueEdits(false);
    if (enableRegisterFields) enableRegisterFields(false);
    // OnCyclicUpdate is a toggle, so it is called only while the flag is set; from 0 it would
    // switch the update on again. Without a frame the flag is cleared directly.
    COrvelMainFrame* frame = TheMainFrame();
    // The toggle switches off the delay field and the processes window too.
    if (g_CyclicUpdate && frame)
        frame->OnCyclicUpdate();
    else
        g_CyclicUpdate = 0;
}

void CZentrelParameterPane::FocusField(int j) {
    if (j >= 0 && j < CParameterPaneLogic::kFields) m_fields[size_t(j)]->setFocus(Qt::OtherFocusReason);
}

// The field number counts from 1, so eventFilter passes j + 1. A refused text is replaced by the
// one the field had at focus before the message appears; every other result repaints the field and
// returns true.
bool CZentrelParameterPane::SendParameter(int field, bool enterKey) {
    const int j = field - 1;
    if (j < 0 || j >= CParameterPaneLogic::kFields) return false;
    QLineEdit* f = m_fields[size_t(j)];
    const auto result = m_logic.SendParameter(j, f->text().toStdString(), enterKey,
                                              [this](int n, int v) { return sendParameter(n, v); });
    if (result == CParameterPaneLogic::Send::Refused) {
        f->setText(QString::fromStdString(m_logic.textAtFocus));
        // While this is set, eventFilter passes field events on untouched, so the focus loss
        // caused by the box does not call SendParameter a second time. OnTimer hands the flag to
        // the poll tick as well.
        m_logic.busy = true; // the box takes the focus: nothing else is sent meanwhile
        const bool hex = m_logic.hex[size_t(m_logic.Parameter(j) - 1)];
        ShowMessage(this,
                    hex ? Tr("Please enter a hexadecimal number.", "Bitte eine Hexadezimalzahl eingeben.")
                        : QString::fromUtf8(kEnterIntegerText));
        m_logic.busy = false;
        return false;
    }
    ColourField(j);
    return true;
}

// Returning true swallows the event, as for Enter, Escape and the arrow keys. Focus events are
// handled here and still passed on, because the line edit needs them for its cursor and selection.
// A label's context menu is served before the busy test.
bool CZentrelParameterPane::eventFilter(QObject* watched, QEvent* event) {
    const auto field = std::find(m_fields.begin(), m_fields.end(), watched);
    const auto label = std::find(m_labels.begin(), m_labels.end(), watched);
    if (label != m_labels.end() && event->type() == QEvent::ContextMenu) {
        ShowContextMenu(int(label - m_labels.begin()), static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (field == m_fields.end() || m_logic.busy) return QWidget::eventFilter(watched, event);
    const int j = int(field - m_fields.begin());
    switch (event->type()) {
    case QEvent::FocusIn:
        m_logic.FocusIn(j, (*field)->text().toStdString());
        ColourField(j);
        break;
    case QEvent::FocusOut:
        SendParameter(j + 1, false);
        // SendParameter returns before its own repaint when it refuses the text, so the colour is
        // renewed here for both results.
        ColourField(j);
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SendParameter(j + 1, true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            // Takes back one undo step for each key press, not the whole edit.
            if ((*field)->isUndoAvailable()) (*field)->undo();
            return true;
        }
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int pos = m_logic.pos;
            // The key is tried on a copy, so that m_logic keeps the old position until the field
            // has been sent. If neither the position nor the field stays put, FocusField alone is
            // not enough: a scroll would change the parameter under the field, and setting the
            // focus on the field that already has it raises no focus events. Those two cases clear
            // the focus explicitly.
            CParameterPaneLogic moved = m_logic;
            const int next = key == Qt::Key_Down ? moved.KeyDown(j) : moved.KeyUp(j);
            if (moved.pos != pos || next == j) {
                (*field)->clearFocus(); // sends the field
                // The new position is taken over after the send, and the rows are refilled before
                // FocusField, so that FocusIn records the text of the parameter now shown.
                m_logic.pos = moved.pos;
                ArrangeRows();
            }
            FocusField(next);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The hexadecimal flag belongs to the parameter, not to the field, so it stays with Par k + 1 when
// the pane scrolls.
void CZentrelParameterPane::ShowContextMenu(int j, const QPoint& at) {
    const int k = m_logic.Parameter(j) - 1;
    if (k < 0 || k >= CParameterPaneLogic::kFields) return;
    QMenu menu(this);
    QAction* hex = menu.addAction(QStringLiteral("Hexadezimal"));
    hex->setCheckable(true);
    hex->setChecked(m_logic.hex[size_t(k)]);
    connect(hex, &QAction::triggered, this, [this, k] {
        m_logic.hex[size_t(k)] = !m_logic.hex[size_t(k)];
        RefreshValues();
    });
    menu.exec(at);
}

void CZentrelParameterPane::ClearParameterColours() {
    m_brush.fill(0);
    RefreshValues();
}

// Does nothing without an active source view. Colours change only at the end, when all the files
// have been scanned.
void CZentrelParameterPane::ScanParameters() {
    COrvelMainFrame* frame = TheMainFrame();
    COrvel2View* view = frame ? frame->GetActiveSourceView() : nullptr;
    if (!view) return;
    // The scan is given file paths, not open documents, so every window is first asked about
    // saving. One refusal ends the scan and leaves the old colours.
    for (CChildFrame* f : frame->Frames())
        if (!f->QuerySave()) return;
    const std::string path = view->GetDocument()->GetPathName();
    const ProcessSettings& s = view->Settings();
    // The process's optimisation level counts only with the optimise option on and debug mode off;
    // otherwise the scan gets level 0.
    const int level = g_OptimizeOption && !g_DebugMode ? s.optLevel : 0;
    // One more than the number of fields, which is also the size of m_brush, so the copy at the
    // end fills it exactly.
    constexpr int kCount = CParameterPaneLogic::kFields + 1;
    std::array<uint32_t, kCount> colours{};
    std::vector<std::string> files;
    if (const COrvel2Projekt* project = frame->Project()) files = project->GetFileList();
    // A source that is not in the project's list is scanned alone, and the project's files do not
    // count.
    if (std::find(files.begin(), files.end(), path) != files.end()) {
        for (const std::string& other : files)
            if (other != path) ScanUsedParameters(other, colours, {}, kUsedElsewhere, kCount, level);
        // The active file gets its own array so that both marks can be compared. A parameter
        // marked 2 by another file and 1 here becomes 3; one marked only here becomes 1; one not
        // used here keeps its 2 or 0.
        std::array<uint32_t, kCount> here{};
        ScanUsedParameters(path, here, {}, kUsedHere, kCount, level);
        for (size_t k = 0; k < here.size(); ++k)
            if (here[k] == kUsedHere) colours[k] = colours[k] == kUsedElsewhere ? kUsedBoth : kUsedHere;
    } else {
        ScanUsedParameters(path, colours, {}, kUsedHere, kCount, level);
    }
    for (size_t k = 0; k < colours.size(); ++k)
        m_brush[k] = int(colours[k]);
    RefreshValues();
}

// Built anew for each tick, so the frame pointer and the register window's callbacks are the
// current ones. Without a frame the delay and process callbacks are left unassigned.
MiboPollTargets CZentrelParameterPane::Targets() {
    MiboPollTargets to;
    COrvelMainFrame* frame = TheMainFrame();
    to.showParameters = [this](const int32_t* par) {
        std::copy(par, par + CParameterPaneLogic::kFields, m_logic.polled.begin());
        RefreshValues();
    };
    to.registerWindowOpen = registerWindowOpen;
    to.showRegisters = showRegisters;
    // A negative workload sets every memory value to -1 as well; any other, such as 37, sets them
    // to 0.
    to.showWorkload = [frame](int32_t workload) {
        g_DeviceWorkload = workload;
        for (int& m : g_DeviceMemoryValues)
            m = workload < 0 ? -1 : 0;
        if (frame) frame->RefreshDevicePanes();
    };
    if (frame) {
        to.showDelays = [frame](const int32_t* delays) { frame->DialogBar()->ShowPolledDelay(delays, 4); };
        to.processesWindowOpen = [frame] { return frame->LeftPane()->ProcessesWindow() != nullptr; };
        // The window is looked up again at the moment of the update, and nothing happens if it is
        // not there.
        to.updateProcesses = [frame](const int16_t* states, const int32_t* delays, const int32_t* errors) {
            if (CProcesseBar* bar = frame->LeftPane()->ProcessesWindow())
                bar->UpdateProcesses(states, delays, errors);
        };
    }
    to.stopPolling = [this] { StopPolling(); };
    return to;
}

void CZentrelParameterPane::OnTimer() {
    COrvelMainFrame* frame = TheMainFrame();
    // The inputs are filled by position, so their order must follow the struct. A missing frame
    // counts as no build running.
    const CZentrelPollTick::Inputs in{m_logic.busy, g_CyclicUpdate != 0, frame && frame->IsBuildRunning(),
                                      g_DeviceNumber};
    m_poll.Tick(in, calls, Targets());
}
