#include "gui_texts.h"
#include "trace_fixture.h"
#include "trace_window.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The device plays the fixture's records; `shown` of them are written so far.
struct PlayerDevice : TraceDevice {
    std::vector<std::pair<int32_t, int32_t>> records = FixtureRecords();
    size_t shown = 21;
    int rearmed = 0;
    int32_t GetValue(int) override { return 1; }
    int ReadData(int, int count, int32_t* out) override {
        std::fill(out, out + count, 0);
        const size_t n = std::min(shown, records.size());
        for (size_t i = 0; i < n; ++i) {
            out[2 + 2 * i] = records[i].first;
            out[3 + 2 * i] = records[i].second;
        }
        out[0] = count - static_cast<int>(2 * n);
        return 0;
    }
    void WriteData(int, int first, int count, const int32_t* source) override {
        if (first == 1 && count == 1 && source[0] > 0) {
            ++rearmed;
            shown = 0;
        }
    }
    int32_t ReadMemory(int32_t) override { return 0x1000; }
};

struct App {
    App() {
        static int argc = 1;
        static char name[] = "trace_window_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
};

std::string Column(const CTraceWindow& w, int line) {
    return w.DisplayEdit()->document()->findBlockByNumber(line).text().left(13).toStdString();
}

QTextCharFormat CharAt(const CTraceWindow& w, int line, int column) {
    QTextCursor c(w.DisplayEdit()->document()->findBlockByNumber(line));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column + 1);
    return c.charFormat();
}

QColor TextColour(const CTraceWindow& w, int line) {
    return CharAt(w, line, 15).foreground().color();
}

// Page objects of a PDF the printer wrote.
int PdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = file.readAll();
    int pages = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
        if (pdf.mid(at + 11, 1) != "s") ++pages;
    return pages;
}

// How many of the file's content streams draw text: Qt writes each page's
// drawing as one deflated stream.
int PdfStreamsWithText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = file.readAll();
    int streams = 0;
    for (qsizetype at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at + 1)) {
        if (at > 0 && pdf[at - 1] == 'd') continue; // "endstream"
        const qsizetype begin = at + 7, end = pdf.indexOf("endstream", begin);
        if (end < 0) break;
        // qUncompress wants the size first; it grows a buffer that is too small.
        QByteArray packed("\x00\x01\x00\x00", 4);
        packed += pdf.mid(begin, end - begin);
        const QByteArray content = qUncompress(packed);
        if (content.contains("> Tj")) ++streams; // a glyph string shown
        at = end;
    }
    return streams;
}

QPoint LinePoint(const CTraceWindow& w, int line) {
    QTextCursor cursor(w.DisplayEdit()->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 16);
    return w.DisplayEdit()->cursorRect(cursor).center();
}

} // namespace

TEST(TraceWindow, FixtureStepsByEventAndLoop) {
    App app;
    auto device = std::make_unique<PlayerDevice>();
    CTraceWindow w(FixtureView(), std::move(device), QFont("Monospace"));
    w.show();
    QTextDocument* doc = w.DisplayEdit()->document();
    EXPECT_EQ(doc->blockCount(), 56);
    EXPECT_EQ(Column(w, 4), "          0.5");
    EXPECT_EQ(Column(w, 6), "            1");
    EXPECT_EQ(Column(w, 7), "            1");
    EXPECT_EQ(Column(w, 9), "        FALSE");
    EXPECT_EQ(Column(w, 10), " 1.23457E+006");
    EXPECT_EQ(w.m_eventNumber->text(), "1");
    EXPECT_FALSE(w.m_firstEvent->isEnabled());
    EXPECT_FALSE(w.m_previousEvent->isEnabled());
    EXPECT_TRUE(w.m_nextEvent->isEnabled());
    // Traced lines lose their mark and show black, the others grey; block
    // heads (the FOR line, the sections) are blue.
    EXPECT_EQ(doc->findBlockByNumber(6).text().mid(14).toStdString(), "  FOR I = 1 TO 2");
    EXPECT_EQ(TextColour(w, 7), QColor(Qt::black));
    EXPECT_EQ(TextColour(w, 2), QColor(200, 200, 200));
    EXPECT_EQ(TextColour(w, 6), QColor(0, 0, 255));
    EXPECT_EQ(TextColour(w, 5), QColor(0, 0, 255));
    // The value column is red on grey down to the padding and the last line.
    for (int line : {4, 30, 55}) {
        EXPECT_EQ(CharAt(w, line, 2).background().color(), QColor(225, 225, 225)) << line;
        EXPECT_EQ(CharAt(w, line, 2).foreground().color(), QColor(255, 0, 0)) << line;
    }

    QTest::mouseClick(w.DisplayEdit()->viewport(), Qt::LeftButton, {}, LinePoint(w, 6));
    EXPECT_EQ(w.m_loopNumber->text(), "1");
    ASSERT_TRUE(w.m_nextLoop->isEnabled());
    w.m_nextLoop->click();
    EXPECT_EQ(Column(w, 7), "            3");
    EXPECT_FALSE(w.m_nextLoop->isEnabled());
    w.m_nextEvent->click();
    EXPECT_EQ(w.m_eventNumber->text(), "2");
    EXPECT_EQ(Column(w, 7), "            5");
    EXPECT_FALSE(w.m_nextEvent->isEnabled());
    EXPECT_FALSE(w.m_lastEvent->isEnabled());
    EXPECT_TRUE(w.m_firstEvent->isEnabled());
}

TEST(TraceWindow, RightClickExpandsTheCallAndLabelsSelectOnlyTheEvent) {
    App app;
    CTraceWindow w(FixtureView(), std::make_unique<PlayerDevice>(), QFont("Monospace"));
    w.show();
    QTextDocument* doc = w.DisplayEdit()->document();
    const QString before = doc->toPlainText();
    EXPECT_EQ(w.DisplayEdit()->contextMenuPolicy(), Qt::NoContextMenu);
    QTest::mouseClick(w.DisplayEdit()->viewport(), Qt::RightButton, {}, LinePoint(w, 11));
    ASSERT_EQ(doc->blockCount(), 56); // the padding makes room
    EXPECT_EQ(doc->findBlockByNumber(11).text().toStdString(), std::string(14, ' ') + "SUB BUMP");
    EXPECT_EQ(doc->findBlockByNumber(13).text().toStdString(), std::string(14, ' ') + "ENDSUB");
    EXPECT_EQ(doc->findBlockByNumber(14).text().toStdString(), std::string(14, ' ') + "  BUMP");
    for (int line : {11, 12, 13})
        EXPECT_EQ(TextColour(w, line), QColor(0, 0, 255)) << line;
    EXPECT_EQ(Column(w, 12), "            4");
    EXPECT_EQ(Column(w, 10), " 1.23457E+006");
    QTest::mouseClick(w.DisplayEdit()->viewport(), Qt::RightButton, {}, LinePoint(w, 14));
    EXPECT_EQ(doc->toPlainText(), before);
    // A right click on a line that calls nothing changes nothing.
    QTest::mouseClick(w.DisplayEdit()->viewport(), Qt::RightButton, {}, LinePoint(w, 10));
    EXPECT_EQ(doc->toPlainText(), before);

    // The EVENT: label selects the event section (its head stays marked);
    // the INIT: label selects nothing, and neither selects a loop.
    QTest::mouseClick(w.DisplayEdit()->viewport(), Qt::LeftButton, {}, LinePoint(w, 5));
    EXPECT_EQ(CharAt(w, 5, 15).background().color(), QColor(255, 200, 200));
    QTest::mouseClick(w.DisplayEdit()->viewport(), Qt::LeftButton, {}, LinePoint(w, 3));
    EXPECT_EQ(w.m_eventNumber->text(), "1");
    EXPECT_EQ(w.m_loopNumber->text(), "0");
    EXPECT_FALSE(w.m_nextLoop->isEnabled());
    EXPECT_NE(CharAt(w, 3, 15).background().color(), QColor(255, 200, 200));
}

TEST(TraceWindow, PollsWhileFillingAndNewValuesRearms) {
    App app;
    auto owned = std::make_unique<PlayerDevice>();
    PlayerDevice* device = owned.get();
    device->shown = 3;
    CTraceWindow w(FixtureView(), std::move(owned), QFont("Monospace"));
    // The test fires the window's poll timer itself: how long the machine
    // takes to get to a timer must not decide what the window has seen.
    auto* poll = w.findChild<QTimer*>(QStringLiteral("poll"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(poll, nullptr);
    EXPECT_EQ(poll->interval(), 200);
    const auto tick = [&] { ASSERT_TRUE(QMetaObject::invokeMethod(poll, "timeout")); };
    EXPECT_TRUE(w.IsPolling());
    EXPECT_EQ(w.Steps().EventCount(), 0);
    device->shown = 21;
    tick();
    EXPECT_EQ(w.Steps().EventCount(), 2);
    EXPECT_TRUE(w.IsPolling());
    device->records.resize(49, {1, 21}); // fills all 100 words
    device->shown = 49;
    tick();
    EXPECT_FALSE(w.IsPolling());
    w.m_newValues->click();
    EXPECT_EQ(device->rearmed, 1);
    EXPECT_TRUE(w.IsPolling());
    EXPECT_EQ(w.Steps().EventCount(), 0);
}

// Save adds ".txt" to a file name without an extension, wherever it lies.
TEST(TraceWindow, SaveAddsTheExtensionToABareName) {
    const std::pair<QString, QString> cases[] = {
        {"/data/report", "/data/report.txt"},
        {"/data/v1.2/report", "/data/v1.2/report.txt"},
        {"/home/u/.cache/trace", "/home/u/.cache/trace.txt"},
        {"/data/report.log", "/data/report.log"},
        {"/data/TarvoTrace.TXT", "/data/TarvoTrace.TXT"},
    };
    for (const auto& [chosen, written] : cases)
        EXPECT_EQ(CTraceWindow::ReportFileName(chosen), written) << chosen.toStdString();
}

TEST(TraceWindow, SaveAndPrint) {
    App app;
    std::vector<QString> boxes;
    SetMessageHook([&](const QString& text, MessageKind, bool) {
        boxes.push_back(text);
        return true;
    });
    CTraceWindow w(FixtureView(), std::make_unique<PlayerDevice>(), QFont("Monospace"));
    QTemporaryDir dir;
    const QString path = dir.filePath("TarvoTrace.txt");
    ASSERT_TRUE(w.SaveReportTo(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray report = file.readAll();
    EXPECT_TRUE(report.startsWith("/data/fixture.bas\r\nOrvel Version 4.20.10\r\n"));
    EXPECT_TRUE(report.endsWith("    9              0 ?  IF (K > 3) THEN K = 0\r\n"));
    EXPECT_FALSE(w.SaveReportTo(dir.filePath("missing/TarvoTrace.txt")));
    ASSERT_EQ(boxes.size(), 1u);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("trace.pdf"));
    EXPECT_TRUE(w.PrintTo(printer));
    EXPECT_EQ(PdfPages(dir.filePath("trace.pdf")), 1);
    // A long program goes on as many pages as its lines need, at a size
    // that does not shrink with the printer's resolution.
    TraceViewData longView = FixtureView();
    longView.editorLines.insert(longView.editorLines.begin() + 5, 300, "  K = K");
    longView.trace.eventLine += 300;
    longView.trace.finishLine += 300;
    CTraceWindow tall(longView, std::make_unique<PlayerDevice>(), QFont("Monospace"));
    QPrinter paper(QPrinter::HighResolution);
    paper.setOutputFormat(QPrinter::PdfFormat);
    paper.setPageSize(QPageSize(QPageSize::A4));
    paper.setOutputFileName(dir.filePath("long.pdf"));
    EXPECT_TRUE(tall.PrintTo(paper));
    const int pages = PdfPages(dir.filePath("long.pdf"));
    EXPECT_GE(pages, 4);
    EXPECT_LE(pages, 8);
    // Every page carries lines, the last one too.
    EXPECT_EQ(PdfStreamsWithText(dir.filePath("long.pdf")), pages);
    EXPECT_EQ(PdfStreamsWithText(dir.filePath("trace.pdf")), 1);
    // Without a default printer Print says so.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        w.m_print->click();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes.back(), "There is no default printer: the trace is not printed.");
    }
    SetMessageHook(nullptr);
}
