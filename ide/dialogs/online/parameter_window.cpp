/*
 * Lays out the dialog, binds it to one process and moves values between the fields and m_logic,
 * which does the device traffic. ShowForProcess starts a 200 ms timer, and a timeout whose Tick is
 * Done redraws the fields. Focus entering a field marks it in m_logic.edited, which keeps polls
 * from replacing its text and makes OnSend parse it. The ways of closing meet in OnCancel, which
 * hides the window and keeps the object for the next opening.
 */
#include "parameter_window.h"

#include "dialogs.h"
#include "gui_texts.h"
#include "ide_globals.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

int g_ParameterWindowOpen = 0;
CParameter* g_ParameterDialog = nullptr;

namespace {

// Index k - 1 holds the control number of Par k. The numbers are not consecutive: Par 11 is 1041
// and Par 12 is 1037, so they cannot be calculated from k.
constexpr int kParIds[kParCount] = {1008, 1010, 1011, 1012, 1013, 1014, 1015,
                                    1016, 1017, 1018, 1041, 1037, 1038, 1039};
constexpr int kFParIds[kFParCount] = {1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027};

// The object name is the key Field() searches by, so id 1035 becomes "c1035". The edit has no
// parent here; adding it to the dialog's grid gives it one.
QLineEdit* MakeEdit(int id, bool readOnly) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("c%1").arg(id));
    edit->setReadOnly(readOnly);
    edit->setMinimumWidth(80);
    return edit;
}

// Read-only figures: white on grey.
void PaintFigure(QLineEdit* edit) {
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, QColor(128, 128, 128));
    p.setColor(QPalette::Text, Qt::white);
    edit->setPalette(p);
}

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CParameter::CParameter(ParameterDevice* device)
    : QDialog(nullptr), m_logic(device), m_timer(new QTimer(this)) {
    setWindowTitle(QStringLiteral("Parameter"));
    auto* grid = new QGridLayout(this);
    for (int k = 1; k <= kParCount; ++k) {
        QLineEdit* edit = MakeEdit(kParIds[k - 1], false);
        m_par[size_t(k - 1)] = edit;
        // Par 1..8 fill rows 0..7 of the first column pair, Par 9..14 rows 0..5 of the second. For
        // k = 9 the label lands in row 0, column 2 and the edit in column 3.
        const int column = k <= 8 ? 0 : 2, row = k <= 8 ? k - 1 : k - 9;
        grid->addWidget(new QLabel(QStringLiteral("%1:").arg(k)), row, column);
        grid->addWidget(edit, row, column + 1);
    }
    for (int k = 1; k <= kFParCount; ++k) {
        QLineEdit* edit = MakeEdit(kFParIds[k - 1], false);
        m_fpar[size_t(k - 1)] = edit;
        grid->addWidget(new QLabel(QStringLiteral("%1:").arg(k)), k - 1, 4);
        grid->addWidget(edit, k - 1, 5);
    }
    m_delay = MakeEdit(1035, true);
    m_unit = new QLabel;
    m_unit->setObjectName(QStringLiteral("c1046"));
    // Par 14 ends in row 5, which leaves rows 6 and 7 of this column pair for the delay and its
    // unit.
    grid->addWidget(new QLabel(QStringLiteral("Delay")), 6, 2);
    grid->addWidget(m_delay, 6, 3);
    grid->addWidget(m_unit, 7, 3);
    m_busy = MakeEdit(1049, true);
    m_percent = new QLabel(QStringLiteral("%"));
    m_status = MakeEdit(1031, true);
    m_free = MakeEdit(1042, true);
    m_pm = MakeEdit(1043, true);
    m_dm = MakeEdit(1034, true);
    m_dx = MakeEdit(1040, true);
    m_freeLabel = new QLabel(QStringLiteral("Free Memory :"));
    m_pmLabel = new QLabel(QStringLiteral("PM:"));
    m_dmLabel = new QLabel(QStringLiteral("DM:"));
    m_dxLabel = new QLabel(QStringLiteral("DX:"));
    grid->addWidget(new QLabel(QStringLiteral("Busy :")), 9, 0);
    grid->addWidget(m_busy, 9, 1);
    grid->addWidget(m_percent, 9, 2);
    grid->addWidget(m_freeLabel, 10, 0);
    grid->addWidget(m_free, 10, 1);
    // Same cells as the free memory pair; ShowForProcess makes only one of the two pairs visible.
    grid->addWidget(m_pmLabel, 10, 0);
    grid->addWidget(m_pm, 10, 1);
    grid->addWidget(m_dmLabel, 10, 2);
    grid->addWidget(m_dm, 10, 3);
    grid->addWidget(m_dxLabel, 10, 4);
    grid->addWidget(m_dx, 10, 5);
    m_statusLabel = new QLabel(QStringLiteral("Status:"));
    m_statusLabel->setObjectName(QStringLiteral("StatusLabel"));
    grid->addWidget(m_statusLabel, 11, 0);
    grid->addWidget(m_status, 11, 1, 1, 5);
    m_send = new QPushButton(QStringLiteral("Send"));
    m_send->setObjectName(QStringLiteral("c1009"));
    m_send->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("c2"));
    // An auto-default button takes over the Enter key while it has the focus. With that off, Enter
    // stays with Send.
    close->setAutoDefault(false);
    grid->addWidget(m_send, 12, 3);
    grid->addWidget(close, 12, 5);
    for (QLineEdit* e : {m_busy, m_status, m_free, m_pm, m_dm, m_dx})
        PaintFigure(e);
    for (QLineEdit* e : m_par)
        e->installEventFilter(this);
    for (QLineEdit* e : m_fpar)
        e->installEventFilter(this);
    m_delay->installEventFilter(this);
    connect(m_send, &QPushButton::clicked, this, &CParameter::OnSend);
    connect(close, &QPushButton::clicked, this, &CParameter::OnCancel);
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &CParameter::OnTimer);
}

QLineEdit* CParameter::Field(int id) const {
    return findChild<QLineEdit*>(QStringLiteral("c%1").arg(id));
}

// The delay pointer is kept for later writes, so it must stay valid until ReleaseView or the next
// binding. If the window is already open, only the binding, unit and title change; the early
// return leaves the edit marks and the timer as this method found them.
void CParameter::ShowForProcess(int process, int32_t* delay, int processorCode, int lowPriority,
                                std::function<void()> updateProcessBar) {
    m_delayPointer = delay;
    m_updateProcessBar = std::move(updateProcessBar);
    m_logic.Bind(process, processorCode, lowPriority, delay ? *delay : 0);
    m_unit->setText(Utf8(DelayUnitLabel(processorCode, lowPriority)));
    setWindowTitle(QStringLiteral("Parameter Pr.:%1").arg(process));
    if (m_created) return;
    m_created = 1;
    const bool sharc = IsSharcCode(processorCode);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pm, m_dm, m_dx, m_pmLabel, m_dmLabel, m_dxLabel})
        w->setVisible(sharc);
    for (QWidget* w : std::initializer_list<QWidget*>{m_free, m_freeLabel, m_percent})
        w->setVisible(!sharc);
    m_statusLabel->setText(sharc ? QStringLiteral("Sta:") : QStringLiteral("Status:"));
    m_logic.edited.fill(0);
    m_logic.tick = 0;
    // Without a device the timer stays off; the first successful Send starts it.
    if (g_DeviceNumber != 0) {
        m_timer->start();
        m_timerRunning = 1;
    }
    for (QLineEdit* e : m_fpar)
        e->setEnabled(processorCode != 200);
    ShowValues();
    show();
    raise();
    // Opening marks nothing: only fields the user enters are sent.
    m_send->setFocus();
}

void CParameter::ReleaseView() {
    m_delayPointer = nullptr;
    m_updateProcessBar = {};
}

// Gives the index into m_logic.edited: k for Par k, kFParMark + k for FPar k, kDelayMark for the
// delay. 0 means the object is none of these, so callers can test the result as a condition.
int CParameter::MarkOf(QObject* field) const {
    for (int k = 1; k <= kParCount; ++k)
        if (m_par[size_t(k - 1)] == field) return k;
    for (int k = 1; k <= kFParCount; ++k)
        if (m_fpar[size_t(k - 1)] == field) return kFParMark + k;
    return field == m_delay ? kDelayMark : 0;
}

// The mark is set when the focus arrives, not when the text changes, so merely tabbing through a
// field is enough to have it sent. The event is passed on so that the field still receives its
// focus.
bool CParameter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (const int mark = MarkOf(watched)) {
            m_logic.edited[size_t(mark)] = 1;
            Paint(static_cast<QLineEdit*>(watched), mark);
        }
    return QDialog::eventFilter(watched, event);
}

void CParameter::Paint(QLineEdit* field, int mark) {
    if (mark == kDelayMark) return;
    QPalette p = field->palette();
    p.setColor(QPalette::Base, m_logic.edited[size_t(mark)] ? QColor(255, 255, 0) : QColor(255, 255, 255));
    p.setColor(QPalette::Text, Qt::black);
    field->setPalette(p);
}

// Copies the held values into the fields without reading the device. Marked fields are repainted
// too, which turns them white again once their mark is gone.
void CParameter::ShowValues() {
    // A field being typed into keeps its text; the read-only delay always
    // shows the device's value, so a Send writes back what is shown.
    for (int k = 1; k <= kParCount; ++k) {
        if (!m_logic.edited[size_t(k)]) m_par[size_t(k - 1)]->setText(Utf8(m_logic.ParText(k)));
        Paint(m_par[size_t(k - 1)], k);
    }
    for (int k = 1; k <= kFParCount; ++k) {
        if (!m_logic.edited[size_t(kFParMark + k)]) m_fpar[size_t(k - 1)]->setText(Utf8(m_logic.FParText(k)));
        Paint(m_fpar[size_t(k - 1)], kFParMark + k);
    }
    m_delay->setText(QString::number(m_logic.delay));
    m_busy->setText(QString::number(m_logic.busy));
    m_status->setText(Utf8(m_logic.status));
    m_free->setText(QString::number(m_logic.freeMemory));
    m_pm->setText(QString::number(m_logic.pm));
    m_dm->setText(QString::number(m_logic.dm));
    m_dx->setText(QString::number(m_logic.dx));
}

void CParameter::OnTimer() {
    // A poll while Send's warning is up would put the device's values over
    // the ones just taken from the fields.
    if (!m_created || m_askingUser) return;
    switch (m_logic.Tick(g_DeviceNumber)) {
    case CParameterLogic::Result::Done:
        ShowValues();
        break;
    case CParameterLogic::Result::Failed:
        Failure();
        break;
    case CParameterLogic::Result::Skipped:
        break;
    }
}

void CParameter::OnSend() {
    // A text that does not parse is reported; Send goes on with the value held.
    m_askingUser = true;
    // Unmarked fields are not parsed. The marked texts are all taken into m_logic before Send
    // runs, and each bad one brings its own warning.
    for (int k = 1; k <= kParCount; ++k)
        if (m_logic.edited[size_t(k)] && !m_logic.TakeParText(k, m_par[size_t(k - 1)]->text().toStdString()))
            ShowMessage(this, Tr("Please enter a number.", "Bitte eine Zahl eingeben."),
                        MessageKind::Warning);
    for (int k = 1; k <= kFParCount; ++k)
        if (m_logic.edited[size_t(kFParMark + k)] &&
            !m_logic.TakeFParText(k, m_fpar[size_t(k - 1)]->text().toStdString()))
            ShowMessage(this, Tr("Please enter a number.", "Bitte eine Zahl eingeben."),
                        MessageKind::Warning);
    m_askingUser = false;
    // The callback hands the delay back to the view, but only for processors that are not SHARC
    // and while a view is bound.
    const auto result = m_logic.Send(g_DeviceNumber, [this] {
        m_send->setFocus();
        if (!IsSharcCode(m_logic.processorCode) && m_delayPointer) {
            *m_delayPointer = m_logic.delay;
            if (m_updateProcessBar) m_updateProcessBar();
        }
        m_send->setFocus();
    });
    // After a skipped Send the fields keep their text and colour.
    if (result == CParameterLogic::Result::Skipped) return;
    ShowValues();
    if (result == CParameterLogic::Result::Failed) {
        Failure();
        return;
    }
    if (!m_timerRunning) {
        m_timer->start();
        m_timerRunning = 1;
    }
}

// The timer is stopped before the message appears. The box runs an event loop, in which further
// timeouts could fail as well and stack up more boxes.
void CParameter::Failure() {
    if (m_timerRunning) {
        m_timer->stop();
        m_timerRunning = 0;
    }
    ShowMessage(this, Tr("The Tarvo-system does not respond,", "Das Tarvo-System meldet sich nicht"),
                MessageKind::Error);
    OnCancel();
}

// Shared by the Close button, reject(), closeEvent, Dismiss and Failure. Clearing m_created makes
// the next ShowForProcess go through the full opening again, with fresh marks and tick count.
void CParameter::OnCancel() {
    if (!IsSharcCode(m_logic.processorCode) && m_delayPointer) {
        *m_delayPointer = m_logic.delay;
        if (m_updateProcessBar) m_updateProcessBar();
    }
    g_ParameterWindowOpen = 0;
    m_created = 0;
    m_timer->stop();
    m_timerRunning = 0;
    hide();
}

void CParameter::closeEvent(QCloseEvent* event) {
    OnCancel();
    event->accept();
}

void CParameter::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) return QDialog::mouseReleaseEvent(event);
    CParaOptions options(this);
    // hex counts from 0, unlike edited: hex[1] belongs to Par 2, whose mark is edited[2]. The
    // flags are copied out and come back only if the options are accepted.
    std::array<int32_t, kParCount> flags{};
    for (int k = 0; k < kParCount; ++k)
        flags[size_t(k)] = m_logic.hex[size_t(k)];
    options.SetHexFlags(flags.data());
    if (options.DoModal() == QDialog::Accepted) {
        for (int k = 0; k < kParCount; ++k)
            m_logic.hex[size_t(k)] = options.m_hex[size_t(k)];
        ShowValues();
    }
}
