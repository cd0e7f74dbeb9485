/*
 * Draws one display window's graphs, digital values and status texts from data that a worker
 * thread delivers. BuildChart creates the axes, graphs and labels from the settings. StartDisplay
 * starts a TDisplayThread, which queues updates under a mutex; a timer in the form takes them out
 * and passes them to ApplyUpdate, so the thread is never handed a widget. Zooming freezes the axis
 * ranges until Unzoom or a rebuild. Stopping takes RequestStop, then FinishStop. Window 0 has no
 * toolbar or status bar and reports its status through a callback.
 */
#include "data_form.h"

#include "buffers.h"
#include "common.h"
#include "form_support.h"
#include "number_format.h"
#include "print_preview.h"
#include "record.h"
#include "status.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace fenrik {

namespace {

// The number holds red in the low byte, then green, then blue: 255 is pure red and 65280 pure
// green. Text that is not a number gives the fallback.
QColor ColorOf(const std::string& text, QColor fallback) {
    int32_t c = 0;
    if (!TextToInt(text, c)) return fallback;
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

QColor ColorOf(int32_t c) {
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

// Decimal places a float-format pattern always or optionally shows (its first section).
int FormatDecimals(const std::string& format) {
    // Without a semicolon, end is npos and limits nothing. "0.00#;-0.0" gives 3, since counting
    // stops at the semicolon, and a point that occurs only in a later section gives 0.
    const size_t end = format.find(';');
    const size_t point = format.find('.');
    if (point == std::string::npos || point > end) return 0;
    int n = 0;
    for (size_t i = point + 1; i < format.size() && i < end && (format[i] == '0' || format[i] == '#'); ++i)
        ++n;
    return n;
}

// Room for the configured number of the widest digits plus sign and decimal separator, border and margin.
int DigitalValueWidth(const QFontMetrics& fm, int digits) {
    int widest = 0;
    // Digits may differ in width in a proportional font, so the widest one counts. Six digits of
    // 10 pixels and 15 pixels for the signs give 60 + 15 + 12 = 87.
    for (char ch = '0'; ch <= '9'; ++ch)
        widest = std::max(widest, fm.horizontalAdvance(QChar(ch)));
    return std::max(0, digits) * widest + fm.horizontalAdvance("-.,") + 12;
}

// The ticker BuildChart gave a band's axis.
FenrikTicker& TickerOf(QCPAxis* axis) {
    // The cast is unchecked, so pass only axes from yAxisObjects_, which all get a FenrikTicker in
    // BuildChart.
    return *static_cast<FenrikTicker*>(axis->ticker().data());
}

} // namespace

void FenrikPlot::processRectZoom(QRect rect, QMouseEvent* event) {
    // The rectangle zooms the axes of the band it starts in.
    QCPAxis* zoomed = nullptr;
    if (QCPAxisRect* band = axisRectAt(rect.topLeft()))
        for (QCPAxis* axis : band->rangeZoomAxes(Qt::Vertical))
            if (axis) zoomed = axis;
    QCustomPlot::processRectZoom(rect, event);
    // Called after the base class has set the new ranges, because ApplyZoom reads them from the
    // axes. The axis is null when the rectangle starts outside a band.
    if (OnRectZoom) OnRectZoom(zoomed);
}

void FenrikPlot::updateLayout() {
    // The labels are placed by the axis rects' sizes from before the
    // layout: when it changed them, the labels follow the new sizes.
    QCPAxisRect* rect = axisRectCount() > 0 ? axisRect() : nullptr;
    // At most one extra pass is made, so a layout that keeps changing cannot loop here.
    const QSize before = rect ? rect->size() : QSize();
    QCustomPlot::updateLayout();
    if (rect && rect->size() != before) QCustomPlot::updateLayout();
}

double FenrikTicker::getTickStep(const QCPRange& range) {
    // The configured tick count is used only while no axis rect is known; otherwise the number of
    // labels that fit replaces it.
    int room = tickCount();
    if (axis_ && axis_->axisRect()) {
        const QFontMetrics fm(axis_->tickLabelFont());
        const bool vertical = axis_->orientation() == Qt::Vertical;
        const int length = vertical ? axis_->axisRect()->height() : axis_->axisRect()->width();
        // A label as wide as those at the range's ends ("107400 ms"), and
        // the room of two digits between two of them.
        int label = fm.horizontalAdvance("00000000");
        if (!vertical)
            for (const double end : {range.lower, range.upper}) {
                QString text;
                if (Label && Label(end, text)) label = std::max(label, fm.horizontalAdvance(text));
            }
        // A vertical axis gets one label per two line heights: 300 pixels with a 15 pixel font
        // leave room for 10. A horizontal axis 600 wide with labels of 60 and a gap of 15 has room
        // for 8.
        room = length / std::max(1, vertical ? 2 * fm.height() : label + fm.horizontalAdvance("00"));
    }
    // A step that is not positive would be no use for placing ticks, so the base class then
    // chooses one.
    const double step = TickStep(range.size(), Increment, room);
    return step > 0 ? step : QCPAxisTicker::getTickStep(range);
}

// Four marks divide each step into five parts, whatever its size.
int FenrikTicker::getSubTickCount(double) {
    return 4;
}

// When the callback is unset or returns false, the base class writes the plain number.
QString FenrikTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) {
    QString text;
    if (Label && Label(tick, text)) return text;
    return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
}

// Started in the body, when the mutex and the queue already exist. The thread keeps the address of
// the form's controls, so the form must outlive it.
TDisplayThread::TDisplayThread(TDataForm* form) {
    thread_ = std::thread(&TDisplayThread::Execute, this, &form->Controls(), form->WindowNo());
}

// The thread has to be joined before the std::thread member goes, since destroying a joinable one
// ends the program.
TDisplayThread::~TDisplayThread() {
    Terminate();
    WaitFor();
}

// The joinable test allows a second call: FinishStop waits, and the destructor then waits again.
void TDisplayThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

// Swaps the whole queue for an empty one, so the lock is held only briefly and the updates are
// applied without it.
std::vector<DisplayUpdate> TDisplayThread::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(updates_, {});
}

// Runs on the worker thread. If Setup fails, nothing is queued and only Ended is set.
void TDisplayThread::Execute(DisplayControls* controls, int window) {
    {
        // The inner block destroys the feed before Ended is set, so whoever sees Ended knows that
        // the feed is gone.
        DisplayFeed feed(window, *controls);
        if (feed.Setup()) {
            while (!terminated_) {
                if (auto u = feed.Pass(); u && !u->Empty()) {
                    std::lock_guard lock(mutex_);
                    updates_.push_back(std::move(*u));
                }
                // Tested after the pass, so what was read last before a transfer error is still
                // delivered.
                if (GTransferError.load() != 0) break;
                // The pause of about 50 ms is cut into pieces of 10 ms so that a stop request is
                // noticed quickly.
                for (int i = 0; i < 5 && !terminated_; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    Ended = true;
}

TDataForm::TDataForm(int windowNo, QWidget* parent) : QWidget(parent), windowNo_(windowNo) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (windowNo_ > 0) {
        setWindowTitle("Window");
        setWindowFlag(Qt::Window);
        setWindowFlag(Qt::WindowStaysOnTopHint);
        setMinimumSize(350, 250);
        resize(541, 268);
        auto* bar = new QToolBar(this);
        holdAction = bar->addAction("Hold", this, [this] { ToggleHold(); });
        holdAction->setToolTip("Display Hold");
        bar->addAction("Unzoom", this, [this] { Unzoom(); })->setToolTip("Unzoom");
        bar->addAction("Print", this, [this] { ActPrintExecute(); })->setToolTip("Print");
        cursorAction = bar->addAction("Cursor", this, [this] {
            if (OnCursor) OnCursor();
        });
        cursorAction->setToolTip("Show Cursor");
        bar->addAction("Data", this, [this] { ToggleDigital(); })->setToolTip("Show Digital Data");
        bar->addAction("Config", this, [this] {
            if (OnConfig) OnConfig();
        });
        outer->addWidget(bar);
    }
    cPanel_ = new QWidget(this);
    auto* cl = new QHBoxLayout(cPanel_);
    cl->setContentsMargins(2, 2, 2, 2);
    edComment_ = new QLineEdit(cPanel_);
    cl->addWidget(edComment_);
    cPanel_->setFixedHeight(26);
    cPanel_->hide();
    // Each change goes straight into the settings. When BuildChart fills the field from the
    // settings, the same text is stored again.
    connect(edComment_, &QLineEdit::textChanged, this,
            [this](const QString& text) { Settings().CommentText = FromQ(text); });
    outer->addWidget(cPanel_);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    chart_ = new FenrikPlot(this);
    chart_->setSelectionRectMode(QCP::srmZoom);
    chart_->OnRectZoom = [this](QCPAxis* zoomed) { ApplyZoom(zoomed); };
    ticker_.reset(new FenrikTicker(chart_->xAxis));
    // Returning false leaves the label to the ticker's default number.
    ticker_->Label = [this](double v, QString& text) {
        std::string t;
        if (!AxisLabel(v, Settings().XAxis, GConfiguration.XChannel != 0, GSampleRate.load(),
                       GTransferStartTime.load(), t))
            return false;
        text = QString::fromStdString(t);
        return true;
    };
    chart_->xAxis->setTicker(ticker_);
    row->addWidget(chart_, 1);
    dPanel_ = new QWidget(this);
    dPanel_->setAutoFillBackground(true);
    dPanel_->hide();
    row->addWidget(dPanel_);
    outer->addLayout(row, 1);
    connect(&drain_, &QTimer::timeout, this, [this] {
        if (!thread_) return;
        // Read before the queue is emptied: the thread sets Ended after its last push, so if it is
        // true here, Take returns everything that is left. Read afterwards, it could hide an
        // update pushed in between.
        const bool ended = thread_->Ended.load();
        for (const DisplayUpdate& u : thread_->Take())
            ApplyUpdate(u);
        if (ended) DisplayThreadTerminated();
    });
    if (windowNo_ > 0) {
        auto* bar = new QStatusBar(this);
        for (int w : {155, 110, 110}) {
            auto* l = new QLabel(bar);
            l->setFixedWidth(w);
            bar->addWidget(l);
            status_.push_back(l);
        }
        outer->addWidget(bar);
    }
}

// Joins the thread while controls_, which it still uses, exists.
TDataForm::~TDataForm() {
    RequestStop();
    thread_.reset();
}

// The list grows on demand: window 3 with two entries resizes it to four. Growing may move the
// entries, so do not keep the reference across a call for another window.
DisplayWindow& TDataForm::Settings() {
    if (size_t(windowNo_) >= GConfiguration.DisplayWindows.size())
        GConfiguration.DisplayWindows.resize(size_t(windowNo_) + 1);
    return GConfiguration.DisplayWindows[size_t(windowNo_)];
}

void TDataForm::SetStatus(int panel, const QString& text) {
    if (windowNo_ == 0) {
        if (OnStatusText) OnStatusText(panel, text);
    } else if (size_t(panel) < status_.size()) {
        // Panel 0 takes the position text and panel 1 the width text. A negative panel turns into
        // a huge size_t and is ignored like any other unknown number.
        status_[size_t(panel)]->setText(text);
    }
}

QString TDataForm::StatusText(int panel) const {
    return size_t(panel) < status_.size() ? status_[size_t(panel)]->text() : QString();
}

// Rebuilds everything from the settings and can be called repeatedly. The graphs are removed
// before the bands because their value axes belong to those bands.
void TDataForm::BuildChart() {
    DisplayWindow& d = Settings();
    if (windowNo_ > 0)
        setWindowTitle(ToQ("Window " + std::to_string(windowNo_) +
                           (d.TitleText.empty() ? "" : " (" + d.TitleText + ")")));
    WidthTP width;
    if (GConfiguration.XChannel != 0) {
        width.Points = int32_t(std::lround(d.XAxis.WidthTime));
        width.Caption = std::to_string(GConfiguration.MaxGraphPoints) + " points";
    } else {
        CalcXWidth(GSampleRate.load(), width, d.XAxis.WidthTime);
    }
    SetStatus(1, ToQ(width.Caption));

    chart_->clearGraphs();
    graphs_.clear();
    graphAxis_.clear();
    graphNumbers_.clear();
    // The chart's own axis rect serves as the frame: it carries the shared bottom axis, and each Y
    // axis gets a rect of its own in the inset layout.
    QCPAxisRect* frame = chart_->axisRect();
    for (QCPAxisRect* rect : bandRects_)
        frame->insetLayout()->remove(rect); // the legend stays in the same layout
    bandRects_.clear();
    yAxisObjects_.clear();
    auto_.clear();
    if (d.GraphsSize < 1 || d.Graphs.empty()) {
        chart_->hide();
        // Undoes the fixed width BuildDigital may have set, so that without a chart the panel can
        // fill the window.
        dPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
        d.DigitalDisplayState = true;
    } else {
        chart_->show();
        chart_->setBackground(QBrush(ColorOf(d.BackColor)));
        chart_->legend->setVisible(d.Legend);
        frame->axis(QCPAxis::atLeft)->setVisible(false);
        frame->axis(QCPAxis::atRight)->setVisible(false);
        frame->axis(QCPAxis::atTop)->setVisible(false);
        QCPAxis* bottom = frame->axis(QCPAxis::atBottom);
        bottom->setLabel(ToQ(d.XAxis.Title));
        XMin = 0, XMax = width.Points;
        SetBottomRange(XMin, XMax);
        const std::vector<YBand> bands = YAxisBands(d.YAxes);
        bool anyRight = false;
        for (const YBand& b : bands)
            anyRight |= !b.left;
        frame->setAutoMargins(QCP::msBottom);
        // The bands have no margins of their own, so their labels are drawn in the frame's side
        // margins. The right one is wide only if some axis stands there.
        frame->setMargins(QMargins(70, 5, anyRight ? 70 : 13, 0));
        bool mainLeft = false, mainRight = false;
        int32_t added = 0;
        for (size_t i = 0; i < d.YAxes.size(); ++i) {
            YAxis& y = d.YAxes[i];
            auto* rect = new QCPAxisRect(chart_, true);
            rect->setAutoMargins(QCP::msNone);
            rect->setMargins(QMargins(0, 0, 0, 0));
            rect->setMinimumSize(0, 0);
            rect->setRangeZoomAxes(bottom, nullptr);
            for (auto* a : rect->axes())
                a->setVisible(false);
            QCPAxis* axis = rect->axis(bands[i].left ? QCPAxis::atLeft : QCPAxis::atRight);
            axis->setVisible(true);
            axis->setLabel(ToQ(y.Title));
            QSharedPointer<FenrikTicker> ticker(new FenrikTicker(axis));
            ticker->Increment = y.Increment;
            axis->setTicker(std::move(ticker));
            // AutoScale 1 means the fixed range from the settings; for 0, UpdateAutoScale sets the
            // range from the data.
            if (y.AutoScale == 1) axis->setRange(y.Min, y.Max);
            // The separator is the band's top axis without ticks or labels, a bare line. The first
            // band needs none.
            if (d.YSeparators && i > 0 && bands[i].left) {
                QCPAxis* sep = rect->axis(QCPAxis::atTop);
                sep->setVisible(true);
                sep->setTicks(false);
                sep->setTickLabels(false);
            }
            // A rectangle drawn in this band zooms the shared bottom axis and this axis.
            // FenrikPlot::processRectZoom also finds the band's axis through this setting.
            rect->setRangeZoomAxes(bottom, axis);
            // Bands come in percent and the layout wants fractions: a band from 25 to 50 gets y
            // 0.25 and height 0.25 at full width.
            frame->insetLayout()->addElement(
                rect, QRectF(0, bands[i].start / 100, 1, (bands[i].end - bands[i].start) / 100));
            // The first axis of each side is the chart's own; the others
            // count among the added axes, a left one's separator with them.
            if (bands[i].left ? !mainLeft : !mainRight) {
                y.ChartAxisIndex = bands[i].left ? -1 : -2;
                (bands[i].left ? mainLeft : mainRight) = true;
            } else {
                // Three left axes with separators get -1, 0 and 2. ApplyZoom looks for -1 and -2
                // to find the main axis of a side.
                y.ChartAxisIndex = added++;
                if (d.YSeparators && bands[i].left) ++added;
            }
            bandRects_.push_back(rect);
            yAxisObjects_.push_back(axis);
            auto_.emplace_back();
        }
        // Skipped graphs leave no gap in graphs_, graphAxis_ and graphNumbers_, which share one
        // index. With only graphs 1 and 3 drawn, the numbers are 1 and 3. A Y axis out of range
        // falls back to the first.
        for (size_t j = 0; j < d.Graphs.size(); ++j) {
            const Graph& g = d.Graphs[j];
            if (!g.Active || g.Source > GConfiguration.ChannelCount || g.Source < 1 || yAxisObjects_.empty())
                continue;
            const int axis = g.YAxis >= 0 && size_t(g.YAxis) < yAxisObjects_.size() ? g.YAxis : 0;
            QCPGraph* graph = chart_->addGraph(bottom, yAxisObjects_[size_t(axis)]);
            graph->setPen(QPen(ColorOf(g.Color, Qt::red), std::max(1, g.Width)));
            const Channel& ch = GConfiguration.Channels[size_t(g.Source - 1)];
            graph->setName(ToQ(ch.Name + (ch.Unit.empty() ? "" : " [" + ch.Unit + "]")));
            graph->setAdaptiveSampling(true);
            graphs_.push_back(graph);
            graphAxis_.push_back(axis);
            graphNumbers_.push_back(int(j) + 1);
        }
        dPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (d.DigitalDisplaySize < 1)
        dPanel_->hide();
    else
        dPanel_->setVisible(d.DigitalDisplayState);
    BuildDigital();
    cPanel_->setVisible(d.Comment);
    edComment_->setText(ToQ(d.CommentText));
    // Ends any zoom, so the next update may set the ranges again.
    controls_.Zoomed = false;
    chart_->replot();
}

// Deletes the old labels and builds new ones from the settings. The labels, values and formats are
// filled together and share one index, by which ApplyUpdate also assigns the incoming values.
void TDataForm::BuildDigital() {
    for (QLabel* l : values_)
        delete l;
    for (QLabel* l : labels_)
        delete l;
    values_.clear(), labels_.clear(), formats_.clear();
    const DisplayWindow& d = Settings();
    if (d.DigitalDisplaySize < 1) return;
    const DigitalMetrics m = DigitalFont(d.DigitalDisplayFont);
    // The digit count is the integer part; the number formats add their decimals.
    int decimals = 0;
    for (const DigitalDisplay& dd : d.DigitalDisplays)
        if (dd.Active) decimals = std::max(decimals, FormatDecimals(dd.NumberFormat));
    QFont big = dPanel_->font();
    big.setBold(true);
    big.setPointSize(m.fontSize);
    // The table width fits the original font only; a wider font would cut off leading digits.
    const int valueWidth = std::max(d.DigitalDisplayWidth * m.charWidth + 48,
                                    DigitalValueWidth(QFontMetrics(big), d.DigitalDisplayWidth + decimals));
    const int valueHeight = std::max(m.height, QFontMetrics(big).height() + 4);
    const int columns = std::max(1, d.DigitalDisplayColumns);
    const int cell = valueWidth + 2;
    const int panelWidth = columns * cell + 8;
    // isHidden reports only an explicit hide, so the test also works before the window itself is
    // shown. Beside a chart the panel keeps an exact width; alone it may grow.
    if (chart_->isVisible() || !chart_->isHidden())
        dPanel_->setFixedWidth(panelWidth);
    else
        dPanel_->setMinimumWidth(panelWidth);
    // Cells fill from left to right, then downwards. With a value height of 30 the rows are 52
    // apart, so in the second row the name stands at 58 and the value at 74.
    int c = 0, r = 1;
    for (const DigitalDisplay& dd : d.DigitalDisplays) {
        if (!dd.Active || dd.Source < 1 || dd.Source > GConfiguration.ChannelCount) continue;
        const QColor color = ColorOf(dd.Color, Qt::black);
        auto* label = new QLabel(dPanel_);
        label->setGeometry(cell * c + 4, (valueHeight + 22) * (r - 1) + 6, d.DigitalDisplayWidth * 10 + 48,
                           13);
        label->setText(ToQ(dd.Name.empty() ? GConfiguration.Channels[size_t(dd.Source - 1)].Name : dd.Name));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setStyleSheet(QString("color: %1").arg(color.name()));
        auto* value = new QLabel(dPanel_);
        value->setGeometry(cell * c + 4, (valueHeight + 22) * (r - 1) + 22, valueWidth, valueHeight);
        value->setFont(big);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFrameShape(QFrame::Box);
        value->setStyleSheet(QString("color: %1; background: white").arg(color.name()));
        label->show(), value->show();
        labels_.push_back(label);
        values_.push_back(value);
        formats_.push_back(dd.NumberFormat);
        if (++c >= columns) c = 0, ++r;
    }
}

// Runs in the form's timer. Old points are removed before new ones are added, so dropFront counts
// only points that were already drawn.
void TDataForm::ApplyUpdate(const DisplayUpdate& u) {
    if (u.clear)
        for (QCPGraph* g : graphs_)
            g->data()->clear();
    if (u.dropFront > 0)
        for (QCPGraph* g : graphs_) {
            // dropFront is a number of points, but removeBefore wants a key, so the key of the
            // first point to keep is looked up. With keys 0 to 499, dropping 100 keeps those from
            // 100 on.
            auto data = g->data();
            if (u.dropFront >= data->size())
                data->clear();
            else
                data->removeBefore((data->constBegin() + u.dropFront)->key);
        }
    for (size_t i = 0; i < u.points.size() && i < graphs_.size(); ++i) {
        if (u.points[i].empty()) continue;
        QVector<double> keys, values;
        keys.reserve(qsizetype(u.points[i].size()));
        values.reserve(qsizetype(u.points[i].size()));
        for (const ChartPoint& p : u.points[i])
            keys.push_back(p.first), values.push_back(p.second);
        // The last argument promises that the keys are already in ascending order, which spares
        // the sorting.
        graphs_[i]->addData(keys, values, true);
    }
    if (u.setRange) {
        // The limits are noted even while zoomed, so Unzoom returns to the current range and not
        // to the one from before the zoom.
        XMin = u.xMin, XMax = u.xMax;
        if (!controls_.Zoomed) SetBottomRange(XMin, XMax);
    }
    if (u.updateAutoScale && !controls_.Zoomed) UpdateAutoScale();
    if (u.positionText) SetStatus(0, ToQ(*u.positionText));
    if (u.widthText) SetStatus(1, ToQ(*u.widthText));
    // A value without a number format is written as a general float, the others by their pattern.
    if (u.digitalValuesSet)
        for (size_t i = 0; i < values_.size() && i < u.digitalValues.size(); ++i)
            values_[i]->setText(
                ToQ(formats_[i].empty()
                        ? FloatToStr(u.digitalValues[i], GConfiguration.FormatSettings.DecimalSeparator)
                        : FormatFloatPattern(u.digitalValues[i], formats_[i],
                                             GConfiguration.FormatSettings.DecimalSeparator)));
    // Queued, so several updates taken in one timer tick cause a single redraw.
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

void TDataForm::UpdateAutoScale() {
    const DisplayWindow& d = Settings();
    for (size_t a = 0; a < yAxisObjects_.size() && a < d.YAxes.size(); ++a) {
        if (d.YAxes[a].AutoScale != 0) continue;
        // Start values beyond ordinary data, so the first range found replaces both. Graphs
        // without points are passed over, and an axis with none keeps its range.
        double lo = 1.7E308, hi = -1.7E308;
        bool any = false;
        for (size_t g = 0; g < graphs_.size(); ++g) {
            if (graphAxis_[g] != int(a)) continue;
            bool found = false;
            const QCPRange r = graphs_[g]->getValueRange(found);
            if (!found) continue;
            any = true;
            lo = std::min(lo, r.lower), hi = std::max(hi, r.upper);
        }
        if (!any) continue;
        auto_[a].Update(lo, hi);
        double lower = auto_[a].min, upper = auto_[a].max;
        // A constant signal would give an empty range, so 5 to 5 becomes 4 to 6.
        if (upper <= lower) lower -= 1, upper += 1;
        yAxisObjects_[a]->setRange(lower, upper);
    }
}

// Runs after the plot has zoomed: snaps the X range, brings the other Y axes of the same side in
// line and then blocks the automatic ranges. The flag keeps a nested call from starting over.
void TDataForm::ApplyZoom(QCPAxis* zoomed) {
    if (zooming_) return;
    zooming_ = true;
    const DisplayWindow& d = Settings();
    const QCPRange r = chart_->xAxis->range();
    const auto [a, b] =
        SnapZoom(r.lower, r.upper, d.XAxis.Format, GConfiguration.XChannel != 0, GSampleRate.load());
    SetBottomRange(a, b);
    // Each side's other axes follow its main axis, scaled by their configured
    // ends; a rectangle drawn in one of them moves the main axis to match.
    const size_t n = std::min(yAxisObjects_.size(), d.YAxes.size());
    // Gives the index of the main axis on the same side, or n if there is none.
    auto mainOf = [&](size_t k) {
        const int32_t index = yAxisObjects_[k]->axisType() == QCPAxis::atLeft ? -1 : -2;
        for (size_t m = 0; m < n; ++m)
            if (d.YAxes[m].ChartAxisIndex == index) return m;
        return n;
    };
    // A null axis, from a rectangle that started outside the bands, is not found and gives n, so
    // no main axis is moved.
    const size_t z = size_t(std::find(yAxisObjects_.begin(), yAxisObjects_.begin() + ptrdiff_t(n), zoomed) -
                            yAxisObjects_.begin());
    const size_t zoomedMain = z < n ? mainOf(z) : n;
    if (zoomedMain < n && zoomedMain != z) {
        // An axis range is the main range times the factors, so the way back divides. With both
        // factors 2, a zoom to 20 to 40 sets the main axis to 10 to 20.
        const auto [low, high] = MainAxisFactors(d.YAxes[z], d.YAxes[zoomedMain]);
        // Unequal factors may ask for a main range that runs backwards.
        const double lower = zoomed->range().lower / low, upper = zoomed->range().upper / high;
        if (low > 0 && high > 0 && lower < upper) yAxisObjects_[zoomedMain]->setRange(lower, upper);
    }
    for (size_t k = 0; k < n; ++k) {
        const size_t m = mainOf(k);
        // Only axes that follow the zoomed side's main axis are recomputed. The axis the user drew
        // in keeps its exact range.
        if (m != k && m == zoomedMain && yAxisObjects_[k] != zoomed) {
            const auto [low, high] = MainAxisFactors(d.YAxes[k], d.YAxes[m]);
            yAxisObjects_[k]->setRange(low * yAxisObjects_[m]->range().lower,
                                       high * yAxisObjects_[m]->range().upper);
        }
        // Every axis gets a tick increment to suit its present range; Unzoom puts the configured
        // one back.
        TickerOf(yAxisObjects_[k]).Increment = ValueIncrement(yAxisObjects_[k]->range().size());
    }
    controls_.Zoomed = true;
    chart_->replot(QCustomPlot::rpQueuedReplot);
    zooming_ = false;
}

// Accepts any axis, hence the checked cast; one with another ticker reports 0.
double TDataForm::TickIncrement(const QCPAxis* axis) const {
    const auto* ticker = dynamic_cast<const FenrikTicker*>(axis->ticker().data());
    return ticker ? ticker->Increment : 0;
}

void TDataForm::SetBottomRange(double lower, double upper) {
    chart_->xAxis->setRange(lower, upper);
    // Ten steps over the range: 0 to 500 asks for ticks every 50.
    ticker_->Increment = (upper - lower) / 10;
}

void TDataForm::Unzoom() {
    const DisplayWindow& d = Settings();
    SetBottomRange(XMin, XMax);
    // Fixed axes return to their configured ends, automatic ones to the limits gathered so far. If
    // those do not span a real range, the axis is left as it is.
    for (size_t a = 0; a < yAxisObjects_.size() && a < d.YAxes.size(); ++a) {
        if (d.YAxes[a].AutoScale == 1)
            yAxisObjects_[a]->setRange(d.YAxes[a].Min, d.YAxes[a].Max);
        else if (auto_[a].min < auto_[a].max && auto_[a].max < 1.7E308)
            yAxisObjects_[a]->setRange(auto_[a].min, auto_[a].max);
        TickerOf(yAxisObjects_[a]).Increment = d.YAxes[a].Increment;
    }
    controls_.Zoomed = false;
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

// Does nothing while a thread exists. The controls are set before the thread starts, so its first
// pass already sees them.
void TDataForm::StartDisplay() {
    if (thread_) return;
    controls_.Hold = false;
    // isVisibleTo asks whether the panel would show along with the form, so it also holds before
    // the form is on the screen.
    controls_.DigitalDisplaysOn = dPanel_->isVisibleTo(this) && !values_.empty();
    displayRunning_ = true;
    thread_ = std::make_unique<TDisplayThread>(this);
    drain_.start(20);
}

// The new graphs are in place before the feed is asked to reconfigure.
void TDataForm::Rebuild() {
    BuildChart();
    controls_.ReconfigureRequested = true;
}

// Only raises the flag and returns at once, so several windows can be told to stop before
// FinishStop waits for each.
void TDataForm::RequestStop() {
    if (thread_) thread_->Terminate();
}

// Blocks until the thread has ended. Updates still in the queue are discarded with the thread
// object.
void TDataForm::FinishStop() {
    if (!thread_) return;
    thread_->WaitFor();
    thread_.reset();
    drain_.stop();
    displayRunning_ = false;
}

// The chart is rendered on white for paper, then the configured background is put back.
QImage TDataForm::ChartImage() {
    chart_->setBackground(QBrush(Qt::white));
    QImage image = chart_->toPixmap().toImage();
    chart_->setBackground(QBrush(ColorOf(Settings().BackColor)));
    return image;
}

std::vector<std::string> TDataForm::DigitalTexts() const {
    std::vector<std::string> texts;
    for (const QLabel* l : values_)
        texts.push_back(FromQ(l->text()));
    return texts;
}

void TDataForm::ActPrintExecute() {
    TPrintPreviewForm preview(this);
    // A hidden chart is passed as an empty image, together with the flag that says it is hidden.
    preview.Prepare(windowNo_, FromQ(StatusText(0)), !dPanel_->isHidden(), !chart_->isHidden(),
                    DigitalTexts(), chart_->isHidden() ? QImage() : ChartImage());
    preview.exec();
}

void TDataForm::ToggleHold() {
    const bool hold = !controls_.Hold;
    controls_.Hold = hold;
    // The tool tip names what the next click will do, not the present state.
    if (holdAction) holdAction->setToolTip(hold ? "Display continue" : "Display hold");
}

// The panel opens only if it has values and closes only while the chart shows, so the window is
// not left empty. The outcome is stored in the settings, where the next BuildChart finds it.
bool TDataForm::ToggleDigital() {
    if (dPanel_->isHidden() && !values_.empty()) {
        dPanel_->show();
        controls_.DigitalDisplaysOn = true;
    } else if (!dPanel_->isHidden() && !chart_->isHidden()) {
        dPanel_->hide();
        controls_.DigitalDisplaysOn = false;
    }
    Settings().DigitalDisplayState = !dPanel_->isHidden();
    return !dPanel_->isHidden();
}

void TDataForm::keyPressEvent(QKeyEvent* event) {
    // Window 0 does not close on Escape; the key goes on to the base class.
    if (windowNo_ > 0 && event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TDataForm::closeEvent(QCloseEvent* event) {
    // With a window count of 4, the windows 1 to 3 keep their position and size for the next time.
    if (windowNo_ > 0 && windowNo_ < GConfiguration.DisplayWindowCount) {
        StoreGeometry(*this, Settings());
    }
    QWidget::closeEvent(event);
}

void StoreGeometry(const QWidget& w, DisplayWindow& d) {
    // This is the rectangle without the window frame, so it has to be restored with setGeometry
    // and not with move.
    const QRect r = w.geometry();
    d.WindowX = r.x(), d.WindowY = r.y(), d.WindowW = r.width(), d.WindowH = r.height();
}

} // namespace fenrik
