/*
 * Shows the timing statistics of ten processes as a grid of read-only fields and refreshes them by
 * timer. CreateWithToolTips opens the window and starts the timer if a device is set; each tick
 * reads the words through m_reader, passes them to m_record, or invalidates it on failure, and
 * UpdateData copies the texts into the fields. Close undoes the opening, and closing the window by
 * its frame or by reject ends there too. The window is hidden rather than destroyed, so it can be
 * opened again.
 */
#include "timing_window.h"

#include "ide_globals.h"
#include "port.h"
#include "tarvo32_client.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

CTimingInfo* g_TimingInfoDialog = nullptr;

namespace {

// Control ids per process, in TimingField order.
constexpr int kIds[kTimingProcesses][kTimingFieldCount] = {
    {1158, 1090, 1091, 1088, 1092, 1093, 1094, 1089}, {1032, 1097, 1098, 1095, 1099, 1100, 1101, 1096},
    {1033, 1104, 1105, 1102, 1106, 1107, 1108, 1103}, {1034, 1111, 1112, 1109, 1113, 1114, 1115, 1110},
    {1035, 1118, 1119, 1116, 1120, 1121, 1122, 1117}, {1036, 1125, 1126, 1123, 1127, 1128, 1129, 1124},
    {1037, 1132, 1133, 1130, 1134, 1135, 1136, 1131}, {1038, 1139, 1140, 1137, 1141, 1142, 1143, 1138},
    {1039, 1146, 1147, 1144, 1148, 1149, 1150, 1145}, {1040, 1153, 1154, 1151, 1155, 1156, 1157, 1152}};

// Rows top to bottom; the labels are Windows-1252 ("\xD8" is the diameter sign).
struct Row {
    TimingField field;
    const char* label;
};
// This is the display order, which differs from TimingField. The field value, not the row, indexes
// kIds and m_fields, so rows can be moved here without touching either.
constexpr Row kRows[] = {{kMinLength, "min. Length :"},
                         {kMaxLength, "max. Length :"},
                         {kAverageLength, "\xD8 Length :"},
                         {kMaxLatency, "max. Latency :"},
                         {kMaxLatencyPlusLength, "max (Latency + Length) :"},
                         {kOverDelay, "count (Length > Delay) :"},
                         {kCritical, "Critical timings :"},
                         {kMinLatency, "min. latency :"}};

// The call returns 0 on success, turned into true here as Reader expects. The array must hold all
// the elements asked for, counted from 1.
bool ReadTimingFromDevice(uint16_t device, std::array<uint32_t, kTimingRecordWords>& words) {
    return tarvo32::Ord24_GetData(words.data(), 2, kTimingDataNumber, 1, kTimingRecordWords, device) == 0;
}

} // namespace

// An empty reader selects the real device; a test can pass its own function instead. The timer is
// a child of the dialog and the widgets become children through the layout, so Qt deletes them and
// the destructor has nothing to do.
CTimingInfo::CTimingInfo(Reader reader)
    : QDialog(nullptr), m_reader(reader ? std::move(reader) : Reader(ReadTimingFromDevice)),
      m_timer(new QTimer(this)) {
    setWindowTitle(QStringLiteral("Timing Information"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Process No.:")), 0, 0);
    for (int p = 1; p <= kTimingProcesses; ++p) {
        auto* heading = new QLabel(QString::number(p));
        heading->setAlignment(Qt::AlignCenter);
        grid->addWidget(heading, 0, p);
    }
    // Row 0 holds the process numbers.
    int row = 1;
    for (const Row& r : kRows) {
        auto* label = new QLabel(QString::fromStdString(port::Cp1252ToUtf8(r.label)));
        grid->addWidget(label, row, 0);
        const bool hidden = r.field == kMinLatency;
        label->setVisible(!hidden);
        for (int p = 1; p <= kTimingProcesses; ++p) {
            auto* edit = new QLineEdit;
            // The field can be found by its object name, for example c1158 for the minimum length
            // of process 1.
            edit->setObjectName(QStringLiteral("c%1").arg(kIds[p - 1][r.field]));
            edit->setReadOnly(true);
            edit->setAlignment(Qt::AlignRight);
            edit->setMinimumWidth(64);
            // The hidden row gets its fields all the same, so UpdateData can write to every slot
            // without a null check.
            edit->setVisible(!hidden);
            grid->addWidget(edit, row, p);
            m_fields[size_t(p - 1)][r.field] = edit;
        }
        ++row;
    }
    // Sets the interval only; the timer starts when the window is opened.
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &CTimingInfo::OnTimer);
}

CTimingInfo::~CTimingInfo() = default;

// The dialog keeps ownership of the field. A process number outside 1 to 10 gives null.
QLineEdit* CTimingInfo::Field(int process, TimingField field) const {
    if (process < 1 || process > kTimingProcesses) return nullptr;
    return m_fields[size_t(process - 1)][field];
}

void CTimingInfo::CreateWithToolTips() {
    m_open = 1;
    // A device chosen later takes effect at the next opening.
    if (g_DeviceNumber != 0) {
        m_timer->start();
        m_timerRunning = 1;
    }
    // Only the column of process 1 gets the unit. The fields left out are the two counts and the
    // hidden latency.
    for (TimingField f : {kMinLength, kMaxLatency, kMaxLength, kAverageLength, kMaxLatencyPlusLength})
        m_fields[0][f]->setToolTip(QStringLiteral("in 25 ns"));
    show();
    // Brings the window to the front when it was already open behind others.
    raise();
}

void CTimingInfo::OnTimer() {
    // Without a device the fields keep their last texts; only a failed read blanks them.
    if (!isVisible() || g_DeviceNumber == 0) return;
    std::array<uint32_t, kTimingRecordWords> words{};
    if (m_reader(uint16_t(g_DeviceNumber), words))
        m_record.Apply(words);
    else
        m_record.Invalidate();
    UpdateData();
}

void CTimingInfo::UpdateData() {
    for (int p = 1; p <= kTimingProcesses; ++p) {
        const auto texts = m_record.Texts(p);
        for (int f = 0; f < kTimingFieldCount; ++f)
            m_fields[size_t(p - 1)][size_t(f)]->setText(QString::fromStdString(texts[size_t(f)]));
    }
}

// A second call changes nothing, since the timer is stopped only while its flag is set. The fields
// keep their texts, so a reopened window shows the old figures until its first tick.
void CTimingInfo::Close() {
    if (m_timerRunning) {
        m_timer->stop();
        m_timerRunning = 0;
    }
    m_open = 0;
    for (TimingField f : {kMinLength, kMaxLatency, kMaxLength, kAverageLength, kMaxLatencyPlusLength})
        m_fields[0][f]->setToolTip({});
    // hide() sends no close event, so this does not lead back into closeEvent.
    hide();
}

void CTimingInfo::closeEvent(QCloseEvent* event) {
    // The timer has to stop here as well, or it would go on firing behind a closed window.
    Close();
    event->accept();
}
