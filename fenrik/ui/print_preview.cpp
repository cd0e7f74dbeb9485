#include "print_preview.h"

#include "configuration.h"
#include "form_support.h"
#include "main_window.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include <cmath>

namespace fenrik {

namespace {

QColor ColorText(const std::string& text) {
    int32_t c = 0;
    try {
        c = std::stoi(text);
    } catch (...) {
        return Qt::black;
    }
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

int R(double v) {
    return int(std::lround(v));
}

void SetFont(QPainter& p, int points, double pxPerMmY) {
    QFont f("Arial");
    // Points to pixels of this device: 1 pt = 0.3528 mm.
    f.setPixelSize(std::max(1, R(points * 0.3528 * pxPerMmY)));
    p.setFont(f);
}

} // namespace

PageLayout PaintPage(QPainter& p, QRect page, double pxPerMmX, double pxPerMmY, const PrintJob& job) {
    PageLayout l;
    const int mx = R(10 * pxPerMmX), my = R(10 * pxPerMmY);
    const QRect a = page.adjusted(mx, my, -mx, -my);
    l.area = a;
    const DisplayWindow* d = size_t(job.windowNo) < GConfiguration.DisplayWindows.size()
                                 ? &GConfiguration.DisplayWindows[size_t(job.windowNo)]
                                 : nullptr;
    const int columns = d ? d->DigitalDisplayColumns : 0;
    QRect c = a.adjusted(0, my, 0, -my);
    if (job.printDigital) c.setRight(c.right() - R((columns * 3 + 0.1) * mx));
    l.chart = c;
    if (job.printChart && !job.chart.isNull()) {
        p.drawImage(c, job.chart);
        l.chartDrawn = true;
    }
    p.setPen(Qt::black);
    SetFont(p, 12, pxPerMmY);
    l.title = QRect(a.left(), a.top(), a.width(), my / 2);
    p.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter, ToQ(job.title));
    l.footer = QRect(a.left(), a.bottom() - my / 2 + 1, a.width(), my / 2);
    p.drawText(l.footer, Qt::AlignLeft | Qt::AlignVCenter, ToQ(job.footer));
    if (job.printDigital && d) {
        SetFont(p, 10, pxPerMmY);
        const int start = a.right() - mx * columns * 3;
        int col = 0, row = 0;
        size_t k = 0;
        for (const DigitalDisplay& dd : d->DigitalDisplays) {
            if (!dd.Active || dd.Source < 1 || dd.Source > GConfiguration.ChannelCount) continue;
            const int left = start + R(mx * 0.2) + col * 3 * mx;
            const int right = a.right() - R(mx * 0.2) - (columns - col - 1) * 3 * mx;
            const int top = a.top() + R(my * 2.2) + R((row - 1) * 1.2 * my);
            const QColor color = ColorText(dd.Color);
            const QRect name(left, top, right - left, my / 2);
            p.setPen(color);
            p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                       ToQ(dd.Name.empty() ? GConfiguration.Channels[size_t(dd.Source - 1)].Name : dd.Name));
            const QRect box(left, name.bottom() + 1, right - left, R(my * 0.6));
            p.setPen(QPen(Qt::black, 3));
            p.drawRect(box);
            p.setPen(color);
            p.drawText(box.adjusted(R(mx * 0.1), R(my * 0.1), -R(mx * 0.1), -R(my * 0.1)),
                       Qt::AlignRight | Qt::AlignVCenter,
                       k < job.values.size() ? ToQ(job.values[k]) : QString());
            l.valueBoxes.push_back(box);
            ++k;
            if (++col >= columns) col = 0, ++row;
        }
    }
    return l;
}

TPrintPreviewForm::TPrintPreviewForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Print preview");
    resize(690, 580);
    setMinimumSize(690, 580);
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Title", this));
    Edit1 = new QLineEdit(this);
    top->addWidget(Edit1, 1);
    v->addLayout(top);
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { Edit1Exit(); });
    preview_ = new QLabel(this);
    preview_->setAlignment(Qt::AlignCenter);
    v->addWidget(preview_, 1);
    auto* bottom = new QHBoxLayout;
    BPrint = new QPushButton("Print", this);
    BCancel = new QPushButton("Cancel", this);
    bottom->addStretch();
    bottom->addWidget(BPrint);
    bottom->addWidget(BCancel);
    v->addLayout(bottom);
    connect(BPrint, &QPushButton::clicked, this, [this] { BPrintClick(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TPrintPreviewForm::Prepare(int windowNo, const std::string& footer, bool printDigital, bool printChart,
                                const std::vector<std::string>& values, const QImage& chart) {
    job_ = PrintJob{};
    job_.windowNo = windowNo;
    job_.footer = footer;
    job_.printDigital = printDigital;
    job_.printChart = printChart;
    job_.chart = chart;
    if (printDigital) job_.values = values;
    Edit1->setText(ToQ("Fenrik " + FromQ(QDateTime::currentDateTime().toString("dd.MM.yyyy hh.mm.ss.zzz")) +
                       " " + GConfigFileName));
    job_.title = FromQ(Edit1->text());
    BuildPage();
}

void TPrintPreviewForm::BuildPage() {
    ++builds_;
    page_ = QImage(297 * 4, 210 * 4, QImage::Format_RGB32);
    page_.fill(Qt::white);
    QPainter p(&page_);
    layout_ = PaintPage(p, page_.rect(), 4, 4, job_);
    p.end();
    preview_->setPixmap(
        QPixmap::fromImage(page_).scaled(640, 460, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TPrintPreviewForm::Edit1Exit() {
    const std::string text = FromQ(Edit1->text());
    if (text == job_.title) return;
    job_.title = text;
    BuildPage();
}

void TPrintPreviewForm::BPrintClick() {
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter p(&printer);
    const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
    PaintPage(p, page, printer.resolution() / 25.4, printer.resolution() / 25.4, job_);
}

} // namespace fenrik
