/*
 * Runs a live chart fed by a worker thread and a viewer for recorded tables. The worker never
 * touches a widget: it queues updates under a mutex, and a timer of the form takes them over every
 * 20 ms and draws them in the GUI thread. Stopping takes two steps, RequestStop to raise the flag
 * and FinishStop to join. The table side is separate: ReadTable parses a whole file into
 * TableData, which TableModel then owns and formats cell by cell through GConfiguration.
 */
#include "extra_forms.h"

#include "buffers.h"
#include "common.h"
#include "configuration.h"
#include "form_support.h"
#include "main_window.h"
#include "number_format.h"
#include "port.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <memory>

namespace fenrik {

TExtraThread::TExtraThread(TExtraForm*) {
    // Started in the body, when the mutex, the queue and the flags that Execute uses are already
    // constructed.
    thread_ = std::thread(&TExtraThread::Execute, this);
}

TExtraThread::~TExtraThread() {
    // The flag has to come before the join, or the join could wait on a loop that nobody ends.
    // Destroying a std::thread that is still joinable would end the program.
    Terminate();
    WaitFor();
}

void TExtraThread::WaitFor() {
    // The check allows repeated calls: FinishStop joins here first, and the destructor comes by
    // again.
    if (thread_.joinable()) thread_.join();
}

std::vector<ExtraUpdate> TExtraThread::Take() {
    std::lock_guard lock(mutex_);
    // Swapping the whole list out keeps the lock short and the updates in the order they were
    // queued.
    return std::exchange(updates_, {});
}

void TExtraThread::Execute() {
    ExtraFeed feed;
    std::string error;
    // A failed Setup skips the loop, and its message still reaches the form through Error. The
    // loop itself ends on Terminate or on a transfer error.
    if (feed.Setup(error)) {
        while (!terminated_ && GTransferError.load() == 0) {
            if (auto u = feed.Pass()) {
                std::lock_guard lock(mutex_);
                updates_.push_back(std::move(*u));
            }
            // The lock is already released here, so Take does not have to wait out the pause.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Error must be written before Ended is set: a reader that sees Ended as true may then read
    // the string without the mutex.
    Error = error;
    Ended = true;
}

TExtraForm::TExtraForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("ExtraForm");
    resize(870, 601);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QMenuBar(this);
    menu->addMenu("Window")->addAction("Close");
    v->setMenuBar(menu);
    v->addWidget(new QToolBar(this));
    auto* row = new QHBoxLayout;
    Chart1 = new QCustomPlot(this);
    Chart1->setBackground(QBrush(QColor(0xFE, 0xFF, 0xDF)));
    Chart1->yAxis->setRange(-10, 10);
    Chart1->addGraph();
    Chart1->addGraph()->setPen(QPen(Qt::blue));
    row->addWidget(Chart1, 1);
    auto* left = new QWidget(this);
    left->setFixedWidth(254);
    auto* lv = new QVBoxLayout(left);
    auto* buttons = new QGroupBox(left);
    auto* bl = new QVBoxLayout(buttons);
    for (int i = 0; i < 6; ++i)
        bl->addWidget(new QPushButton("Button1", buttons));
    lv->addWidget(buttons);
    for (QLineEdit*& e : Edits) {
        auto* g = new QGroupBox(left);
        auto* gl = new QVBoxLayout(g);
        e = new QLineEdit("Edit1", g);
        gl->addWidget(e);
        lv->addWidget(g);
    }
    row->addWidget(left);
    v->addLayout(row, 1);
    v->addWidget(new QStatusBar(this));
    connect(&drain_, &QTimer::timeout, this, [this] {
        if (!thread_) return;
        // Read before Take, so that a true value means the list taken below includes the worker's
        // last updates.
        const bool ended = thread_->Ended.load();
        for (const ExtraUpdate& u : thread_->Take())
            ApplyUpdate(u);
        if (ended) {
            if (!thread_->Error.empty()) GLastErrorText = thread_->Error;
            ExtraThreadTerminated();
        }
    });
}

TExtraForm::~TExtraForm() {
    RequestStop();
    thread_.reset();
}

void TExtraForm::ApplyUpdate(const ExtraUpdate& u) {
    QCPGraph* g = Chart1->graph(0);
    if (u.first) {
        points_.clear();
        g->data()->clear();
        Chart1->graph(1)->data()->clear();
        Chart1->xAxis->setRange(0, 720);
    }
    // The oldest points go, whatever their X: the chart keeps them in X order.
    points_.insert(points_.end(), u.points.begin(), u.points.end());
    points_.erase(points_.begin(),
                  points_.begin() + std::min<ptrdiff_t>(u.dropFront, ptrdiff_t(points_.size())));
    QVector<double> keys, values;
    keys.reserve(qsizetype(points_.size()));
    values.reserve(qsizetype(points_.size()));
    for (const ChartPoint& p : points_)
        keys.push_back(p.first), values.push_back(p.second);
    g->setData(keys, values);
    Edits[0]->setText(QString::number(u.passCount));
    Edits[1]->setText(QString::number(u.pointCount));
    Edits[2]->setText("0");
    Edits[3]->setText("0");
    // A queued replot merges the calls of several updates taken in one timer tick into a single
    // repaint.
    Chart1->replot(QCustomPlot::rpQueuedReplot);
}

void TExtraForm::StartExtra() {
    if (thread_ && running_) return;
    // A worker that ended by itself leaves its object behind; it is joined and removed before a
    // new one starts.
    thread_.reset();
    running_ = true;
    thread_ = std::make_unique<TExtraThread>(this);
    drain_.start(20);
}

void TExtraForm::RequestStop() {
    if (thread_) thread_->Terminate();
}

void TExtraForm::FinishStop() {
    if (!thread_) return;
    // Blocks the caller until the worker ends, so RequestStop belongs before it. Updates not yet
    // taken are discarded with the thread object.
    thread_->WaitFor();
    thread_.reset();
    drain_.stop();
    running_ = false;
}

TableData ReadTable(const std::string& path, char decimalSeparator) {
    TableData t;
    // A named pipe or a device is refused at once; a line is bounded.
    port::FileError why = port::FileError::None;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(port::OpenRegularFile(path, &why), std::fclose);
    if (!in) {
        t.error =
            "Cannot open file " + path + (why == port::FileError::NotRegular ? ": not a regular file." : ".");
        return t;
    }
    constexpr int64_t kBlockValues = 200000 / 4;
    int64_t values = 0, capacity = kBlockValues;
    std::string line;
    int64_t lineNo = 0;
    for (port::LineRead got; (got = port::ReadLine(in.get(), line)) != port::LineRead::End;) {
        ++lineNo;
        if (got != port::LineRead::Line) {
            t.error = "Line " + std::to_string(lineNo) +
                      (got == port::LineRead::TooLong
                           ? " is longer than " + std::to_string(port::kMaxTextLineBytes) + " bytes."
                           : " cannot be read.");
            return t;
        }
        std::array<float, 4> row{};
        int fields = 0;
        size_t start = 0;
        while (true) {
            // A trailing ';' yields one more, empty field, which has to pass TextToFloat like the
            // others.
            const size_t end = line.find(';', start);
            std::string field =
                line.substr(start, end == std::string::npos ? std::string::npos : end - start);
            for (char& c : field)
                if (c == decimalSeparator) c = '.';
            double v = 0;
            if (!TextToFloat(field, v)) {
                // The message quotes the field as it stands in the file, before the separator was
                // replaced. For the last field end - start is still huge, and substr cuts it at
                // the end of the line.
                t.error = "Line " + std::to_string(lineNo) + ": '" + line.substr(start, end - start) +
                          "' is not a valid floating point value.";
                return t;
            }
            // Fields after the fourth are still checked and counted as values, but not stored.
            if (fields < 4) row[size_t(fields)] = float(v);
            ++fields;
            // Only a tally, as the vectors grow by themselves: value 50001 makes growths 1 and
            // raises the capacity to 100000.
            if (++values > capacity) capacity += kBlockValues, ++t.growths;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // Reached only when the whole line parsed, so a faulty line leaves no partial row. A line
        // "1;2" gives {1, 2, 0, 0} with a count of 2.
        t.rows.push_back(row);
        t.fieldCounts.push_back(std::min(fields, 4));
    }
    return t;
}

void TableModel::SetData(TableData data) {
    beginResetModel();
    data_ = std::move(data);
    endResetModel();
}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(data_.rows.size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
    // The columns follow the configured channels, not the file, so a column can exist without any
    // data behind it.
    return parent.isValid() ? 0 : 1 + std::max(0, GConfiguration.ChannelCount);
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    // The cast turns the row -1 of an invalid index into a huge number, which this test rejects
    // too.
    if (role != Qt::DisplayRole || size_t(index.row()) >= data_.rows.size()) return {};
    if (index.column() == 0) return index.row();
    const int k = index.column();
    // The count tells a missing field, shown blank, from a stored 0.
    if (k > 3 || k >= data_.fieldCounts[size_t(index.row())]) return {};
    return ToQ(FormatFloatPattern(data_.rows[size_t(index.row())][size_t(k)],
                                  GConfiguration.Storage.ASCIIFormat,
                                  GConfiguration.FormatSettings.DecimalSeparator));
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (section == 0) return "X";
    // Checked against the vector itself, since columnCount goes by ChannelCount instead.
    if (section - 1 < int(GConfiguration.Channels.size()))
        return ToQ(GConfiguration.Channels[size_t(section - 1)].Name);
    return {};
}

TTableForm::TTableForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Table");
    resize(600, 500);
    auto* v = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->addAction("Load...", this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, "Load", QString(), "All files (*)");
        if (!name.isEmpty()) Load(name);
    });
    bar->addAction("Close", this, [this] { close(); });
    v->addWidget(bar);
    ListView1 = new QTableView(this);
    ListView1->setModel(&Model);
    ListView1->verticalHeader()->hide();
    v->addWidget(ListView1, 1);
    auto* status = new QStatusBar(this);
    for (QLabel*& p : Panels) {
        p = new QLabel(status);
        p->setMinimumWidth(150);
        status->addWidget(p);
    }
    v->addWidget(status);
}

void TTableForm::showEvent(QShowEvent* event) {
    FormShow();
    QWidget::showEvent(event);
}

void TTableForm::FormShow() {
    // Showing the window empties the table, so Load has to come after it.
    Model.SetData({});
}

void TTableForm::Load(const QString& path) {
    TableData t = ReadTable(FromQ(path), GConfiguration.FormatSettings.DecimalSeparator);
    Panels[0]->setText(QString::number(t.rows.size()));
    Panels[1]->setText(QString::number(t.growths));
    // Copied first, because the move below takes the string along with the rows. The model is
    // filled before the message, so the rows ahead of a fault are kept.
    const std::string error = t.error;
    Model.SetData(std::move(t));
    if (!error.empty()) ShowError(error);
}

} // namespace fenrik
