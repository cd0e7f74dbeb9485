// The print page of a display window, on an image and in a PDF.
#include "configuration.h"
#include "main_window.h"
#include "message_service.h"
#include "print_preview.h"
#include "test_application.h"

#include <QApplication>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

using namespace fenrik;

namespace {

// Sets up window 0 with three channels and two active digital displays, both on channel 1, so each
// has a defined channel and gets a box unless a test changes its source.
class PrintPage : public ::testing::Test {
protected:
    void SetUp() override {
        DisplayWindow& d = FreshWindowConfiguration(3);
        d.DigitalDisplayColumns = 3;
        d.DigitalDisplays = {DefaultDigitalDisplay(0), DefaultDigitalDisplay(1)};
        for (DigitalDisplay& dd : d.DigitalDisplays)
            dd.Active = true, dd.Source = 1;
        d.DigitalDisplaySize = 2;
        // This name appears at the end of the page title, where the first test looks for it.
        GConfigFileName = "/tmp/demo.ads";
    }
};

} // namespace

TEST_F(PrintPage, TitleChartAndDigitalColumns) {
    TPrintPreviewForm form;
    QImage chart(200, 100, QImage::Format_RGB32);
    // A plain colour that the page itself would not show, so one pixel in the middle proves that
    // the chart was drawn.
    chart.fill(Qt::red);
    form.Prepare(0, "00:00:01", true, true, {"1.0", "2.0"}, chart);
    // The title holds the current date and time down to the millisecond, so only its form can be
    // checked. The anchors rule out any text before or after it.
    EXPECT_TRUE(QRegularExpression(R"(^Fenrik \d\d\.\d\d\.\d{4} \d\d\.\d\d\.\d\d\.\d{3} /tmp/demo\.ads$)")
                    .match(form.Edit1->text())
                    .hasMatch())
        << form.Edit1->text().toStdString();
    const PageLayout& l = form.Layout();
    // Three columns reserve 9.1 x 10 mm (4 pixels a millimetre) at the right.
    EXPECT_EQ(l.area.right() - l.chart.right(), 364);
    EXPECT_TRUE(l.chartDrawn);
    EXPECT_EQ(l.valueBoxes.size(), 2u);
    EXPECT_EQ(form.Page().pixelColor(l.chart.center()), QColor(Qt::red));

    // An unchanged title is not rebuilt; a changed one is.
    const int builds = form.Builds();
    form.Edit1Exit();
    EXPECT_EQ(form.Builds(), builds);
    form.Edit1->setText("Run 7");
    form.Edit1Exit();
    EXPECT_EQ(form.Builds(), builds + 1);
}

// A display whose channel is not defined (none, or beyond the list) gets no box.
TEST_F(PrintPage, DisplaysOfUndefinedChannelsAreLeftOut) {
    std::vector<DigitalDisplay>& displays = GConfiguration.DisplayWindows[0].DigitalDisplays;
    // The sources are now 0, 1 and 4 with three channels defined, so only the middle display keeps
    // its box.
    displays.push_back(displays[1]);
    displays[0].Source = 0;
    displays[2].Source = 4;
    // With a name on each display, a missing box can only come from its source.
    for (DigitalDisplay& d : displays)
        d.Name = "Named";
    TPrintPreviewForm form;
    form.Prepare(0, "", true, false, {"1.0", "2.0", "3.0"}, QImage());
    EXPECT_EQ(form.Layout().valueBoxes.size(), 1u);
}

TEST_F(PrintPage, AHiddenChartDrawsNoBitmapAndAPdfGetsThePage) {
    TPrintPreviewForm form;
    form.Prepare(0, "", false, false, {}, QImage());
    EXPECT_FALSE(form.Layout().chartDrawn);
    // With the digital displays switched off no columns are reserved, and the chart area reaches
    // the right edge.
    EXPECT_EQ(form.Layout().chart.right(), form.Layout().area.right());

    const auto pdf =
        std::filesystem::temp_directory_path() / ("fenrik-print-" + std::to_string(getpid()) + ".pdf");
    {
        QPdfWriter writer(QString::fromStdString(pdf.string()));
        // Set before the painter starts, so that the first page already has this orientation.
        writer.setPageOrientation(QPageLayout::Landscape);
        // Declared after the writer, so it ends first. Both are gone at the end of the block, and
        // the file is complete when its size is read.
        QPainter p(&writer);
        QImage chart(50, 50, QImage::Format_RGB32);
        chart.fill(Qt::blue);
        PrintJob job = form.Job();
        job.printChart = true;
        job.chart = chart;
        // Resolution is in dots per inch, so 254 would give 10 dots a millimetre. The same page
        // code then draws at the writer's scale instead of the preview's 4 pixels.
        const double perMm = writer.resolution() / 25.4;
        EXPECT_TRUE(PaintPage(p, QRect(0, 0, writer.width(), writer.height()), perMm, perMm, job).chartDrawn);
    }
    EXPECT_GT(std::filesystem::file_size(pdf), 500u);
    std::filesystem::remove(pdf);
}

// Print that put the page nowhere, or cut it short (a full disk, here a
// file size limit), says where it went and why; a page written says nothing.
TEST_F(PrintPage, APrintThatWroteNothingIsSaid) {
    MessageRecorder boxes;
    ScopedMessageService scope{&boxes};
    const auto dir = std::filesystem::temp_directory_path() / ("fenrik-print-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        std::filesystem::path file;
        std::string box;  // empty: none
        rlim_t limit = 0; // the largest file this process may write; 0: none
    };
    // One page that is written, one whose folder is missing, and one cut off after 1000 bytes.
    const Case cases[] = {
        {dir / "page.pdf", ""},
        {dir / "none/page.pdf", "Nothing was printed to " + (dir / "none/page.pdf").string() +
                                    ": the folder " + (dir / "none").string() + " does not exist."},
        {dir / "cut.pdf",
         "Nothing was printed to " + (dir / "cut.pdf").string() + ": it could not be written whole.", 1000},
    };
    TPrintPreviewForm form;
    form.Prepare(0, "", true, false, {"1.0", "2.0"}, QImage());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        boxes.boxes.clear();
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(c.file.string()));
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that PrintTo can report.
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        if (c.limit) {
            rlimit limit = before;
            // Only the soft limit is lowered. The hard one stays, so the old value can be set
            // again without special rights.
            limit.rlim_cur = c.limit;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        const bool printed = form.PrintTo(printer);
        // The limit holds for the whole process, so it is lifted right after printing, before
        // anything else writes a file.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(printed, c.box.empty());
        EXPECT_EQ(boxes.Texts(),
                  c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        // A page that was cut short must not stay behind as a broken file.
        EXPECT_EQ(std::filesystem::exists(c.file), c.box.empty());
    }
    std::filesystem::remove_all(dir);
}
