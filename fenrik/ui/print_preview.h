// The print page of a display window: title, chart image, digital display
// boxes and footer, painted on any device (preview image, printer, PDF).
#pragma once

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <string>
#include <vector>

class QPrinter;

namespace fenrik {

struct PrintJob {
    int windowNo = 0;
    std::string footer, title;
    bool printDigital = false, printChart = true;
    std::vector<std::string> values;
    QImage chart; // the chart on white; no clipboard in between
};

// Where the page's parts went, in device pixels.
struct PageLayout {
    QRect area, chart, title, footer;
    std::vector<QRect> valueBoxes;
    bool chartDrawn = false;
};

// pxPerMm: the device's resolution in x and y.
PageLayout PaintPage(QPainter& painter, QRect page, double pxPerMmX, double pxPerMmY, const PrintJob& job);

class TPrintPreviewForm : public QDialog {
public:
    explicit TPrintPreviewForm(QWidget* parent = nullptr);
    void Prepare(int windowNo, const std::string& footer, bool printDigital, bool printChart,
                 const std::vector<std::string>& values, const QImage& chart);
    void BuildPage();
    void Edit1Exit();
    void BPrintClick();
    // The page on `printer`; false, said in a box, when nothing was printed.
    bool PrintTo(QPrinter& printer);
    // A4 landscape at 4 pixels a millimetre.
    const QImage& Page() const { return page_; }
    const PageLayout& Layout() const { return layout_; }
    int Builds() const { return builds_; }
    const PrintJob& Job() const { return job_; }
    QLineEdit* Edit1;
    QPushButton *BPrint, *BCancel;

private:
    PrintJob job_;
    QImage page_;
    PageLayout layout_;
    QLabel* preview_;
    int builds_ = 0;
};

} // namespace fenrik
