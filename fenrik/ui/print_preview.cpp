/*
 * Paints a display window's page through one routine, PaintPage, for both the on-screen preview
 * and the printer, so the two share their proportions. Prepare fills the job and must run before a
 * page is shown or printed; BuildPage then renders that job into an image and keeps the resulting
 * layout. Leaving the title field with a changed text updates the job and renders again. PrintTo
 * paints the same job at the printer's own resolution and leaves the stored image and layout
 * untouched.
 */
#include "print_preview.h"

#include "configuration.h"
#include "form_support.h"
#include "main_window.h"
#include "port.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include <cmath>

namespace fenrik {

namespace {

// The text is a decimal number with red in the low byte, then green, then blue: "255" gives pure
// red, "16711680" pure blue. Empty, non-numeric or overflowing text makes stoi throw and ends as
// black.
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

// At 4 pixels a millimetre, 12 points come to 16.93 and so 17 pixels. The floor of 1 is needed
// because Qt refuses a pixel size of 0.
void SetFont(QPainter& p, int points, double pxPerMmY) {
    QFont f("Arial");
    // Points to pixels of this device: 1 pt = 0.3528 mm.
    f.setPixelSize(std::max(1, R(points * 0.3528 * pxPerMmY)));
    p.setFont(f);
}

} // namespace

// The page in units of its 10 mm margin: a title line and a footer line of
// half a margin each, the chart between them one margin in from both, and
// on its right the digital displays in columns three margins wide.
constexpr double kDisplayColumnMargins = 3;
constexpr double kDisplayInset = 0.2;    // of a margin, each side of a display
constexpr double kDisplayFirstRow = 2.2; // margins from the top to the first name
constexpr double kDisplayRowPitch = 1.2; // margins from one display to the next
constexpr double kValueBoxHeight = 0.6;  // margins
constexpr double kValueTextInset = 0.1;  // margins inside the value box

PageLayout PaintPage(QPainter& p, QRect page, double pxPerMmX, double pxPerMmY, const PrintJob& job) {
    PageLayout layout;
    const int marginX = R(10 * pxPerMmX), marginY = R(10 * pxPerMmY);
    const QRect area = page.adjusted(marginX, marginY, -marginX, -marginY);
    layout.area = area;
    // The cast turns a negative window number into a huge one, so it fails the same range test.
    // Without a window the title, footer and chart are still painted and only the displays are
    // left out.
    const DisplayWindow* window = size_t(job.windowNo) < GConfiguration.DisplayWindows.size()
                                      ? &GConfiguration.DisplayWindows[size_t(job.windowNo)]
                                      : nullptr;
    const int columns = window ? window->DigitalDisplayColumns : 0;
    const int columnWidth = R(kDisplayColumnMargins * marginX);
    QRect chart = area.adjusted(0, marginY, 0, -marginY);
    // With 2 columns on the preview page, 6.1 margins of 40 pixels move the chart's right edge
    // from 1147 to 903. The columns begin at 907, so the extra 0.1 is the gap between them.
    if (job.printDigital)
        chart.setRight(chart.right() - R((columns * kDisplayColumnMargins + 0.1) * marginX));
    layout.chart = chart;
    if (job.printChart && !job.chart.isNull()) {
        // The image is stretched to fill the rectangle, whatever its own proportions.
        p.drawImage(chart, job.chart);
        layout.chartDrawn = true;
    }
    p.setPen(Qt::black);
    SetFont(p, 12, pxPerMmY);
    layout.title = QRect(area.left(), area.top(), area.width(), marginY / 2);
    p.drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter, ToQ(job.title));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: with bottom 799 and a
    // height of 20 the footer covers rows 780 to 799.
    layout.footer = QRect(area.left(), area.bottom() - marginY / 2 + 1, area.width(), marginY / 2);
    p.drawText(layout.footer, Qt::AlignLeft | Qt::AlignVCenter, ToQ(job.footer));
    if (job.printDigital && window) {
        SetFont(p, 10, pxPerMmY);
        const int displaysLeft = area.right() - columnWidth * columns;
        const int inset = R(marginX * kDisplayInset);
        const int textInsetX = R(marginX * kValueTextInset), textInsetY = R(marginY * kValueTextInset);
        int column = 0, row = 0;
        size_t value = 0;
        for (const DigitalDisplay& display : window->DigitalDisplays) {
            // A skipped display uses up neither a cell nor a value, so job.values must hold one
            // entry per display shown, in this order. Source counts channels from 1.
            if (!display.Active || display.Source < 1 || display.Source > GConfiguration.ChannelCount)
                continue;
            const int left = displaysLeft + inset + column * columnWidth;
            const int right = area.right() - inset - (columns - column - 1) * columnWidth;
            // Row 0 lies one pitch above kDisplayFirstRow: on the preview page 40 + 88 - 48 = 80,
            // level with the chart's top. Row 1 follows at 128, below the first value box, which
            // ends at 123.
            const int top =
                area.top() + R(marginY * kDisplayFirstRow) + R((row - 1) * kDisplayRowPitch * marginY);
            const QColor color = ColorText(display.Color);
            const QRect name(left, top, right - left, marginY / 2);
            p.setPen(color);
            p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                       ToQ(display.Name.empty() ? GConfiguration.Channels[size_t(display.Source - 1)].Name
                                                : display.Name));
            const QRect box(left, name.bottom() + 1, right - left, R(marginY * kValueBoxHeight));
            p.setPen(QPen(Qt::black, 3));
            p.drawRect(box);
            p.setPen(color);
            // When there are fewer values than displays, the remaining boxes stay empty.
            p.drawText(box.adjusted(textInsetX, textInsetY, -textInsetX, -textInsetY),
                       Qt::AlignRight | Qt::AlignVCenter,
                       value < job.values.size() ? ToQ(job.values[value]) : QString());
            layout.valueBoxes.push_back(box);
            ++value;
            if (++column >= columns) column = 0, ++row;
        }
    }
    return layout;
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
    // Starting from a fresh job keeps values of an earlier call from surviving when printDigital
    // is off.
    job_ = PrintJob{};
    job_.windowNo = windowNo;
    job_.footer = footer;
    job_.printDigital = printDigital;
    job_.printChart = printChart;
    job_.chart = chart;
    if (printDigital) job_.values = values;
    Edit1->setText(ToQ("Fenrik " + FromQ(QDateTime::currentDateTime().toString("dd.MM.yyyy hh.mm.ss.zzz")) +
                       " " + GConfigFileName));
    // setText does not emit editingFinished, so the title is taken over here and the page built
    // explicitly. Reading it back from the field lets Edit1Exit find it unchanged.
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
    // editingFinished also comes when the field is left without an edit; the page is not rendered
    // again then.
    if (text == job_.title) return;
    job_.title = text;
    BuildPage();
}

void TPrintPreviewForm::BPrintClick() {
    QPrinter printer;
    // Set before the dialog opens, so that landscape is its starting choice.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintTo(printer);
}

bool TPrintPreviewForm::PrintTo(QPrinter& printer) {
    QPainter p;
    if (p.begin(&printer)) {
        // The resolution is in dots per inch, so dividing by 25.4 gives pixels per millimetre: 600
        // dpi makes the 10 mm margin 236 pixels.
        const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
        PaintPage(p, page, printer.resolution() / 25.4, printer.resolution() / 25.4, job_);
        p.end();
    }
    // A page that went nowhere, or was cut short, would otherwise pass for printed.
    const QString file = printer.outputFileName();
    // Asked only after the painter has ended, since the output file is completed there. If begin
    // failed, nothing was painted and these checks alone decide the answer.
    if (printer.printerState() != QPrinter::Error) {
        // Without an output file name the job went to a printer, and its state is all there is to
        // check.
        if (file.isEmpty()) return true;
        const port::PrintedFile written = port::CheckPrintedFile(FromQ(file));
        if (written == port::PrintedFile::Whole) return true;
        ShowError("Nothing was printed to " + FromQ(file) + ": " +
                  (written == port::PrintedFile::CutDiskFull ? "the disk is full"
                                                             : "it could not be written whole") +
                  ".");
        return false;
    }
    if (file.isEmpty()) {
        ShowError("The printer " + FromQ(printer.printerName()) +
                  " did not take the page: nothing was printed.");
    } else {
        const QFileInfo folder(QFileInfo(file).absolutePath());
        ShowError("Nothing was printed to " + FromQ(file) + ": " +
                  (folder.isDir() ? std::string("it cannot be written there")
                                  : "the folder " + FromQ(folder.filePath()) + " does not exist") +
                  ".");
    }
    return false;
}

} // namespace fenrik
