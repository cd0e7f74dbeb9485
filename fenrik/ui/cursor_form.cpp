/*
 * Shows the X and Y values under the mouse for one chart at a time. ShowForChart binds the window
 * to a chart form: it builds a row for each graph, adds a dashed line to the plot and listens to
 * its mouse moves. A move shifts the line and calls CursorChange, which fills the texts. Detach
 * undoes the binding, both on closing and before a new one. The chart form and the button are
 * borrowed pointers and must stay alive until then.
 */
#include "cursor_form.h"

#include "buffers.h"
#include "common.h"
#include "data_form.h"
#include "form_support.h"
#include "status.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace fenrik {

// Everything is computed in microseconds: an X channel's value counts as milliseconds, a sample
// index is divided by the rate, and a rate of 0 gives time 0. Sample 250 at 1000 per second
// becomes 250000 and reads "250 ms".
std::pair<std::string, std::string> CursorXTexts(double x, const XAxis& axis, bool xChannel,
                                                 int32_t sampleRate, int64_t transferStartMs) {
    double t = xChannel ? x * 1000 : sampleRate > 0 ? x * 1000000 / sampleRate : 0;
    // Rounded to steps of 10 microseconds. Sample 1 at 3000 per second is 333.3, becomes 330 and
    // reads "0,330 ms".
    const int64_t n = std::llround(std::round(t / 10) * 10);
    const int64_t ms = n / 1000;
    const int32_t us = int32_t(n % 1000);
    // A sync channel or relative X values force milliseconds even for the formats 2 and 3.
    // ShowForChart tests the same two settings for its caption, so both places must change
    // together.
    const bool msForm = axis.Format < 2 || axis.Format > 3 || axis.SyncChannel > 0 || axis.RelativeXValues;
    char a[64] = "", b[64] = "";
    if (msForm) {
        if (us < 1)
            std::snprintf(a, sizeof a, "%lld ms", static_cast<long long>(ms));
        else
            std::snprintf(a, sizeof a, "%lld,%.3d ms", static_cast<long long>(ms), us);
    } else if (axis.Format == 2) {
        int32_t h, m, s, z;
        MillisToTimeVars(ms, h, m, s, z);
        if (us < 1)
            std::snprintf(a, sizeof a, "%.2d:%.2d:%.2d.%.3d", h, m, s, z);
        else
            std::snprintf(a, sizeof a, "%.2d:%.2d:%.2d.%.3d.%.3d", h, m, s, z, us);
    } else if (axis.RealDate) {
        // The transfer start plus the elapsed milliseconds gives the calendar time. This is the
        // only branch that fills the second text.
        const CivilTime c = ToCivil(transferStartMs + ms);
        std::snprintf(a, sizeof a, "%.2d.%.2d.%.4d", c.Day, c.Month, c.Year);
        std::snprintf(b, sizeof b, "%.2d:%.2d:%.2d.%.3d.%.3d", c.Hour, c.Minute, c.Second, c.Millisecond, us);
    } else {
        int32_t d, h, m, s, z;
        MillisToDateVars(ms, d, h, m, s, z);
        std::snprintf(a, sizeof a, "%dd %.2d:%.2d:%.2d.%.3d.%.3d", d, h, m, s, z, us);
    }
    return {a, b};
}

TCursorForm::TCursorForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle("Cursor");
    setFixedWidth(180);
    GBX = new QGroupBox("X Value", this);
    // Layouts keep the contents below the group title and inside the frame whatever the style's title height.
    auto* xLayout = new QVBoxLayout(GBX);
    xLayout->setContentsMargins(6, 2, 6, 6);
    xLayout->setSpacing(2);
    LBLX = new QLabel(GBX);
    EDX = new QLineEdit(GBX);
    EDX->setReadOnly(true);
    EDX2 = new QLineEdit(GBX);
    EDX2->setReadOnly(true);
    xLayout->addWidget(LBLX), xLayout->addWidget(EDX), xLayout->addWidget(EDX2);
    GBY = new QGroupBox("Y Values", this);
    auto* yLayout = new QGridLayout(GBY);
    yLayout->setContentsMargins(6, 2, 6, 6);
    yLayout->setHorizontalSpacing(4), yLayout->setVerticalSpacing(3);
    yLayout->setColumnMinimumWidth(0, 60);
    BClose = new QPushButton("&Close", this);
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
}

// Detaching first removes the rows, line and connection of an earlier chart, so the window can be
// moved to another chart while it is open.
void TCursorForm::ShowForChart(TDataForm* form, QAction* button) {
    Detach();
    form_ = form;
    windowNo_ = form->WindowNo();
    button_ = button;
    if (button_) button_->setToolTip("Hide Cursor");
    const DisplayWindow& d = form->Settings();
    const XAxis& x = d.XAxis;
    const bool msCondition = x.SyncChannel > 0 || x.RelativeXValues;
    bool twoLines = false;
    switch (x.Format) {
    case 1:
        LBLX->setText("ms");
        break;
    case 2:
        LBLX->setText(msCondition ? "ms" : "Time");
        break;
    case 3:
        LBLX->setText(msCondition ? "ms" : "Date/Time");
        twoLines = !msCondition;
        break;
    default:
        LBLX->setText("Sample");
        break;
    }
    const std::vector<int>& numbers = form->GraphNumbers();
    // Row i belongs to entry i of the form's graph list, while its label shows the configured
    // graph number, which may be higher when graphs are left out.
    for (size_t i = 0; i < numbers.size(); ++i) {
        auto* label = new QLabel(QString::number(numbers[i]), GBY);
        label->setAutoFillBackground(true);
        // The number stays readable on dark graph colours as on light ones.
        const QColor back = form->Graphs()[i]->pen().color();
        const char* text = back.lightnessF() < 0.5 ? "white" : "black";
        label->setStyleSheet(QString("background: %1; color: %2").arg(back.name(), text));
        auto* edit = new QLineEdit(GBY);
        edit->setReadOnly(true);
        auto* grid = static_cast<QGridLayout*>(GBY->layout());
        grid->addWidget(label, int(i), 0), grid->addWidget(edit, int(i), 1);
        // Children added to a window that is already visible stay hidden until they are shown
        // explicitly.
        label->show(), edit->show();
        RowLabels.push_back(label);
        Rows.push_back(edit);
    }
    EDX2->setVisible(twoLines);
    // Activating the layouts makes the size hints include the rows just added. With group heights
    // of 70 and 100, the Y group starts at 81, the button at 185, and the window is 214 high.
    GBX->layout()->activate(), GBY->layout()->activate();
    const int gbxHeight = GBX->sizeHint().height();
    GBX->setGeometry(8, 4, 164, gbxHeight);
    const int gbyTop = gbxHeight + 11;
    const int gbyHeight = GBY->sizeHint().height();
    GBY->setGeometry(8, gbyTop, 164, gbyHeight);
    const int closeTop = gbyTop + gbyHeight + 4;
    BClose->setGeometry(50, closeTop, 80, 25);
    setFixedHeight(closeTop + 29);
    QCustomPlot* chart = form->Chart();
    // The plot owns this item, so Detach removes it through the chart. Two points with the same x
    // make the line vertical over the whole height, whatever the Y range is.
    line_ = new QCPItemStraightLine(chart);
    line_->setPen(QPen(Qt::black, 1, Qt::DashLine));
    line_->point1->setCoords(0, 0);
    line_->point2->setCoords(0, 1);
    moveConnection_ = connect(chart, &QCustomPlot::mouseMove, this, [this, chart](QMouseEvent* event) {
        const double x = chart->xAxis->pixelToCoord(event->position().x());
        line_->point1->setCoords(x, 0);
        line_->point2->setCoords(x, 1);
        CursorChange(x);
        chart->replot(QCustomPlot::rpQueuedReplot);
    });
}

void TCursorForm::CursorChange(double x) {
    if (!form_ || x < 0) return;
    const auto [a, b] = CursorXTexts(x, form_->Settings().XAxis, GConfiguration.XChannel != 0,
                                     GSampleRate.load(), GTransferStartTime.load());
    EDX->setText(ToQ(a));
    EDX2->setText(ToQ(b));
    const auto& graphs = form_->Graphs();
    for (size_t i = 0; i < Rows.size() && i < graphs.size(); ++i) {
        auto data = graphs[i]->data();
        if (data->isEmpty()) continue;
        // Finds the first point at or after x, or the last point when x lies beyond the data, then
        // compares it with the one before. With keys 10 and 20, x = 14 shows the point at 10, and
        // a tie at 15 shows the one at 20.
        auto it = data->findBegin(x, false);
        if (it == data->constEnd()) --it;
        if (it != data->constBegin()) {
            auto before = it - 1;
            if (std::abs(before->key - x) < std::abs(it->key - x)) it = before;
        }
        Rows[i]->setText(ToQ(FormatFixed(it->value, 6, GConfiguration.FormatSettings.DecimalSeparator)));
    }
}

// Also runs when nothing is bound, hence the tests. The line goes before form_ is cleared, because
// the chart is reached through form_.
void TCursorForm::Detach() {
    for (QLabel* l : RowLabels)
        delete l;
    for (QLineEdit* e : Rows)
        delete e;
    RowLabels.clear(), Rows.clear();
    if (moveConnection_) disconnect(moveConnection_);
    if (line_ && form_) form_->Chart()->removeItem(line_);
    line_ = nullptr;
    if (button_) button_->setToolTip("Show Cursor");
    button_ = nullptr;
    form_ = nullptr;
}

void TCursorForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

// The button and Escape also end up here, so each way of closing the window releases the chart.
void TCursorForm::closeEvent(QCloseEvent* event) {
    Detach();
    QWidget::closeEvent(event);
}

} // namespace fenrik
