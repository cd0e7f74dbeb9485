// The cursor window on a display window's chart.
#include "buffers.h"
#include "configuration.h"
#include "cursor_form.h"
#include "data_form.h"
#include "status.h"
#include "test_application.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace fenrik;

namespace {

// Each test gets a fresh window configuration with three active graphs on one Y axis, fed by
// channels 1, 9 and 2. Channel 9 is not defined, so positions in the configured graph list and
// positions in the chart differ. The tests build a TDataForm from that global configuration,
// attach a TCursorForm to it and read the texts and positions that result.
class Cursor : public ::testing::Test {
protected:
    void SetUp() override {
        DisplayWindow& d = FreshWindowConfiguration(2);
        d.Graphs = {DefaultGraph(0), DefaultGraph(1), DefaultGraph(2)};
        d.Graphs[0].Source = 1, d.Graphs[1].Source = 9, d.Graphs[2].Source = 2;
        for (Graph& g : d.Graphs)
            g.Active = true, g.YAxis = 0;
        d.GraphsSize = 3;
        GSampleRate = 1000;
    }
};

} // namespace

TEST_F(Cursor, RowsValuesAndTheButton) {
    TDataForm form(0);
    form.BuildChart();
    form.Graphs()[0]->addData({0, 1, 2}, {0.5, 1.5, 2.5});
    // The chart has no curve for the undefined channel, so its second curve belongs to the third
    // configured graph.
    form.Graphs()[1]->addData({0, 1, 2}, {7, 8, 9});
    QAction button("Cursor");
    TCursorForm cursor;
    cursor.ShowForChart(&form, &button);
    cursor.show();
    EXPECT_EQ(button.toolTip().toStdString(), "Hide Cursor");
    // The graph on the undefined channel 9 has no row; the rows keep their list numbers.
    ASSERT_EQ(cursor.Rows.size(), 2u);
    EXPECT_EQ(cursor.RowLabels[1]->text().toStdString(), "3");
    // The values are those of the sample at x = 1 and are not interpolated, which would give 1.7
    // and 8.2. The X text keeps the cursor's own position of 1.2.
    cursor.CursorChange(1.2);
    EXPECT_EQ(cursor.EDX->text().toStdString(), "1,200 ms");
    EXPECT_EQ(cursor.Rows[0]->text().toStdString(), "1.500000");
    EXPECT_EQ(cursor.Rows[1]->text().toStdString(), "8.000000");
    // A position before the start of the axis is ignored, and the last valid text stays.
    cursor.CursorChange(-0.5);
    EXPECT_EQ(cursor.EDX->text().toStdString(), "1,200 ms");
    QTest::keyClick(&cursor, Qt::Key_Escape);
    EXPECT_FALSE(cursor.isVisible());
    EXPECT_EQ(button.toolTip().toStdString(), "Show Cursor");
}

TEST_F(Cursor, RowNumbersContrastWithTheirGraphColour) {
    GConfiguration.DisplayWindows[0].Graphs[0].Color = "0";
    // Colours are stored as decimal numbers in text form: 0 is black and 16777215 is white. This
    // is the third graph, but it fills the second row because the one between has none.
    GConfiguration.DisplayWindows[0].Graphs[2].Color = "16777215";
    TDataForm form(0);
    form.BuildChart();
    QAction button("Cursor");
    TCursorForm cursor;
    cursor.ShowForChart(&form, &button);
    ASSERT_EQ(cursor.RowLabels.size(), 2u);
    EXPECT_NE(cursor.RowLabels[0]->styleSheet().indexOf("color: white"), -1);
    EXPECT_NE(cursor.RowLabels[1]->styleSheet().indexOf("color: black"), -1);
}

TEST_F(Cursor, ARealDateTakesTwoLines) {
    XAxis x = DefaultXAxis();
    x.Format = 3, x.SyncChannel = 0, x.RelativeXValues = false;
    x.RealDate = true;
    // 1500 samples at a rate of 1000 are 1.5 seconds, hence the ending "01.500.000". Of the date
    // and the hours and minutes only the length is checked, not the value.
    const auto [date, time] = CursorXTexts(1500, x, false, 1000, 0);
    EXPECT_EQ(date.size(), 10u) << date;
    ASSERT_EQ(time.size(), 16u) << time;
    EXPECT_EQ(time.substr(6), "01.500.000");
    x.RealDate = false;
    const auto [elapsed, none] = CursorXTexts(1500, x, false, 1000, 0);
    EXPECT_EQ(elapsed, "0d 00:00:01.500.000");
    EXPECT_TRUE(none.empty());
}

TEST_F(Cursor, AGraphBeyondTheLastAxisAndAWindowWithoutGraphs) {
    DisplayWindow& d = GConfiguration.DisplayWindows[0];
    // The window has a single axis, so number 5 is out of range and the graph has to land in the
    // first band.
    d.Graphs[0].YAxis = 5;
    TDataForm form(0);
    form.BuildChart();
    ASSERT_EQ(form.Bands().size(), 1u);
    EXPECT_EQ(form.Graphs()[0]->valueAxis()->axisRect(), form.Bands()[0]);

    d.GraphsSize = 0;
    d.Graphs.clear();
    d.DigitalDisplays = {DefaultDigitalDisplay(0)};
    d.DigitalDisplays[0].Source = 1, d.DigitalDisplays[0].Active = true;
    d.DigitalDisplaySize = 1;
    // The panel starts switched off. With no graphs left to show, BuildChart has to hide the chart
    // and switch the panel on, in the configuration as well.
    d.DigitalDisplayState = false;
    form.resize(500, 300);
    form.show();
    form.BuildChart();
    EXPECT_TRUE(form.Chart()->isHidden());
    EXPECT_FALSE(form.DigitalPanel()->isHidden());
    EXPECT_TRUE(d.DigitalDisplayState);
    // The panel is the whole window and stays.
    EXPECT_TRUE(form.ToggleDigital());
    // The new layout only takes effect once the pending events are processed; the width would be
    // read too early without this.
    QApplication::processEvents();
    EXPECT_GT(form.DigitalPanel()->width(), 400);
}

TEST_F(Cursor, GroupContentsStayBelowTheTitleAndInsideTheFrame) {
    // Format 3 with a real date uses the second text field below the first, so the X group has to
    // grow and push the value group and the button down.
    for (const int format : {1, 3}) {
        GConfiguration.DisplayWindows[0].XAxis.Format = format;
        GConfiguration.DisplayWindows[0].XAxis.RealDate = true;
        TDataForm form(0);
        form.BuildChart();
        TCursorForm cursor;
        cursor.ShowForChart(&form, nullptr);
        cursor.show();
        // Positions and sizes are only final after the layout has run.
        QApplication::processEvents();
        SCOPED_TRACE(format);
        const QWidget* last = format == 3 ? static_cast<QWidget*>(cursor.EDX2) : cursor.EDX;
        // The height of the title's font stands for the title line, and the 3 pixels taken off
        // further down leave room for the frame.
        EXPECT_GE(cursor.LBLX->y(), cursor.GBX->fontMetrics().height());
        EXPECT_LE(cursor.LBLX->geometry().bottom(), cursor.EDX->y());
        EXPECT_LE(last->geometry().bottom(), cursor.GBX->height() - 3);
        EXPECT_GT(cursor.GBY->y(), cursor.GBX->geometry().bottom());
        ASSERT_EQ(cursor.Rows.size(), 2u);
        EXPECT_GE(cursor.RowLabels[0]->y(), cursor.GBY->fontMetrics().height());
        EXPECT_LE(cursor.RowLabels[0]->geometry().bottom(), cursor.RowLabels[1]->y());
        EXPECT_LE(cursor.Rows[1]->geometry().bottom(), cursor.GBY->height() - 3);
        EXPECT_GT(cursor.BClose->y(), cursor.GBY->geometry().bottom());
        EXPECT_LE(cursor.BClose->geometry().bottom(), cursor.height());
    }
}

TEST_F(Cursor, DigitalValuesOfTheFullDigitCountAreNotClipped) {
    struct Case {
        int font, digits, columns;
        const char* format;
        int decimals;
    };
    // The number of decimals is given beside the format. In the last case the three zeros and two
    // optional places after the point make five, and the negative part after the semicolon does
    // not count.
    for (const Case k : {Case{0, 6, 2, "0.0000", 4}, Case{1, 6, 1, "0.0000", 4}, Case{2, 10, 2, "0.00", 2},
                         Case{0, 1, 1, "0", 0}, Case{0, 3, 1, "#,##0.000##;-0.0", 5}}) {
        SCOPED_TRACE(testing::Message() << k.font << " " << k.digits);
        DisplayWindow& d = GConfiguration.DisplayWindows[0];
        d.DigitalDisplays = {DefaultDigitalDisplay(0), DefaultDigitalDisplay(1)};
        for (DigitalDisplay& dd : d.DigitalDisplays)
            dd.Source = 1, dd.Active = true, dd.NumberFormat = k.format;
        d.DigitalDisplaySize = 2, d.DigitalDisplayState = true;
        d.DigitalDisplayFont = k.font, d.DigitalDisplayWidth = k.digits, d.DigitalDisplayColumns = k.columns;
        TDataForm form(0);
        form.BuildChart();
        ASSERT_EQ(form.ValuePanels().size(), 2u);
        const QLabel* value = form.ValuePanels()[0];
        const QFontMetrics fm(value->font());
        // Digits can differ in width in some fonts, so each one is tried. For 6 digits and 4
        // decimals the text is like "-888888.8888", the longest that the settings allow.
        for (char ch = '0'; ch <= '9'; ++ch)
            EXPECT_LE(fm.horizontalAdvance("-" + QString(k.digits, QChar(ch)) + "." +
                                           QString(k.decimals, QChar(ch))),
                      value->contentsRect().width())
                << ch;
        EXPECT_LE(fm.height(), value->contentsRect().height());
        // Neighbouring boxes and the panel edge do not cut into each other.
        const QRect a = value->geometry(), b = form.ValuePanels()[1]->geometry();
        EXPECT_FALSE(a.intersects(b));
        EXPECT_LE(std::max(a.right(), b.right()), form.DigitalPanel()->width());
    }
}
