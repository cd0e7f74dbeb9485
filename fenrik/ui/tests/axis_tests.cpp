// A display window's axes: their numbers, label increments, zoom and unzoom.
#include "buffers.h"
#include "common.h"
#include "configuration.h"
#include "data_form.h"
#include "display_logic.h"
#include "status.h"
#include "test_application.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace fenrik;

namespace {

YAxis Axis(int32_t side, double min, double max, double increment) {
    YAxis y = DefaultYAxis();
    y.Side = side, y.Min = min, y.Max = max, y.Increment = increment;
    y.AutoScale = 1, y.Percent = 100;
    return y;
}

// A left main axis, a second left axis that follows it (ends -20 and 20
// against -10 and 10: factors 2) and a right axis, each with a line.
class Axes : public ::testing::Test {
protected:
    void SetUp() override {
        DisplayWindow& d = FreshWindowConfiguration(3);
        d.YAxes = {Axis(0, -10, 10, 2), Axis(0, -20, 20, 5), Axis(1, 0, 100, 25)};
        d.YAxisNewSize = 3;
        d.YSeparators = true;
        d.Graphs = {DefaultGraph(0), DefaultGraph(1), DefaultGraph(2)};
        for (int k = 0; k < 3; ++k)
            d.Graphs[size_t(k)].Source = k + 1, d.Graphs[size_t(k)].YAxis = k,
            d.Graphs[size_t(k)].Active = true;
        d.GraphsSize = 3;
        GSampleRate = 1000;
    }
    const TYAxisArray& Records() const { return GConfiguration.DisplayWindows[0].YAxes; }
    static QCPAxis* YOf(TDataForm& form, size_t k) { return form.Graphs()[k]->valueAxis(); }
    static void ExpectRange(QCPAxis* axis, double lower, double upper) {
        EXPECT_NEAR(axis->range().lower, lower, 1e-9);
        EXPECT_NEAR(axis->range().upper, upper, 1e-9);
    }
};

} // namespace

TEST_F(Axes, MainAxesAreNumberedByTheirSideAndTheOthersAmongTheAddedOnes) {
    TDataForm form(0);
    form.BuildChart();
    // The second left axis is added first, then its separator.
    EXPECT_EQ(Records()[0].ChartAxisIndex, -1);
    EXPECT_EQ(Records()[1].ChartAxisIndex, 0);
    EXPECT_EQ(Records()[2].ChartAxisIndex, -2);
    EXPECT_EQ(GetYAxisFromCustomIndex(0, 0), &GConfiguration.DisplayWindows[0].YAxes[1]);
    GConfiguration.DisplayWindows[0].YAxes = {Axis(1, 0, 1, 1), Axis(0, 0, 1, 1), Axis(1, 0, 1, 1)};
    form.BuildChart();
    EXPECT_EQ(Records()[0].ChartAxisIndex, -2);
    EXPECT_EQ(Records()[1].ChartAxisIndex, -1);
    EXPECT_EQ(Records()[2].ChartAxisIndex, 0);
}

TEST_F(Axes, IncrementsFromTheConfigurationTheZoomAndBackOnUnzoom) {
    TDataForm form(0);
    form.BuildChart();
    const double width = form.XMax - form.XMin;
    ASSERT_GT(width, 0);
    EXPECT_DOUBLE_EQ(form.TickIncrement(form.Chart()->xAxis), width / 10);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(form.TickIncrement(YOf(form, k)), Records()[k].Increment) << k;

    // A rectangle in the main band: the second left axis follows by its
    // factors, the right side keeps its range; increments by the new ranges.
    form.Chart()->xAxis->setRange(10, 52);
    YOf(form, 0)->setRange(-2, 2);
    form.ApplyZoom(YOf(form, 0));
    ExpectRange(YOf(form, 1), -4, 4);
    ExpectRange(YOf(form, 2), 0, 100);
    EXPECT_DOUBLE_EQ(form.TickIncrement(YOf(form, 0)), 0.1);
    EXPECT_DOUBLE_EQ(form.TickIncrement(YOf(form, 1)), 0.1);
    EXPECT_DOUBLE_EQ(form.TickIncrement(YOf(form, 2)), 1);
    const QCPRange bottom = form.Chart()->xAxis->range();
    EXPECT_DOUBLE_EQ(form.TickIncrement(form.Chart()->xAxis), bottom.size() / 10);

    form.Unzoom();
    ExpectRange(form.Chart()->xAxis, form.XMin, form.XMax);
    for (size_t k = 0; k < 3; ++k) {
        ExpectRange(YOf(form, k), Records()[k].Min, Records()[k].Max);
        EXPECT_EQ(form.TickIncrement(YOf(form, k)), Records()[k].Increment) << k;
    }
    EXPECT_DOUBLE_EQ(form.TickIncrement(form.Chart()->xAxis), width / 10);

    // A rectangle in the following band keeps what it shows there and moves
    // the main axis to match.
    YOf(form, 1)->setRange(0, 10);
    form.ApplyZoom(YOf(form, 1));
    ExpectRange(YOf(form, 1), 0, 10);
    ExpectRange(YOf(form, 0), 0, 5);
}

TEST_F(Axes, UnequalFactorsFollowButDoNotLeadTheMainAxis) {
    GConfiguration.DisplayWindows[0].YAxes[1] = Axis(0, -5, 40, 5); // factors 0.5 and 4
    TDataForm form(0);
    form.BuildChart();
    YOf(form, 0)->setRange(-2, 2);
    form.ApplyZoom(YOf(form, 0));
    ExpectRange(YOf(form, 1), -1, 8);
    // [17, 28] there would need a main axis from 34 down to 7: it stays.
    YOf(form, 1)->setRange(17, 28);
    form.ApplyZoom(YOf(form, 1));
    ExpectRange(YOf(form, 1), 17, 28);
    ExpectRange(YOf(form, 0), -2, 2);
}

TEST_F(Axes, ARectangleDrawnInABandZoomsThatBand) {
    TDataForm form(0);
    form.resize(600, 400);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.BuildChart();
    form.Chart()->replot();
    QCPAxisRect* band = form.Bands()[1];
    const QRect r = band->rect();
    const QPoint from = r.topLeft() + QPoint(r.width() / 4, r.height() / 4);
    const QPoint to = r.topLeft() + QPoint(r.width() / 2, r.height() / 2);
    QTest::mousePress(form.Chart(), Qt::LeftButton, {}, from);
    QTest::mouseMove(form.Chart(), to);
    QTest::mouseRelease(form.Chart(), Qt::LeftButton, {}, to);
    // The band's own range shrank, and the main axis moved with it.
    EXPECT_LT(YOf(form, 1)->range().size(), 45);
    const auto [low, high] = MainAxisFactors(Records()[1], Records()[0]);
    EXPECT_NEAR(YOf(form, 0)->range().lower, YOf(form, 1)->range().lower / low, 1e-9);
    EXPECT_NEAR(YOf(form, 0)->range().upper, YOf(form, 1)->range().upper / high, 1e-9);
    ExpectRange(YOf(form, 2), 0, 100);
}

// The bottom axis's labels never overlap, at any width of the plot: also
// right after the digital display panel has taken part of the window, with
// labels as wide as "107400 ms", in the first replot at the new width.
TEST_F(Axes, BottomLabelsKeepApartWhenThePlotNarrows) {
    GConfiguration.DisplayWindows[0].XAxis.Format = 1;
    TDataForm form(0);
    form.resize(900, 400);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.BuildChart();
    QCPAxis* x = form.Chart()->xAxis;
    auto expectApart = [&](const char* when) {
        const QFontMetrics fm(x->tickLabelFont());
        const QVector<double> ticks = x->tickVector();
        const QVector<QString> labels = x->tickVectorLabels();
        if (x->axisRect()->width() < 200) return; // the panel leaves the plot no room
        ASSERT_GT(ticks.size(), 1) << when;
        for (int k = 1; k < ticks.size(); ++k) {
            const double apart = x->coordToPixel(ticks[k]) - x->coordToPixel(ticks[k - 1]);
            // Half of each label on either side of its tick, and a blank between.
            const int half = (fm.horizontalAdvance(labels[k - 1]) + fm.horizontalAdvance(labels[k])) / 2 +
                             fm.horizontalAdvance(' ');
            EXPECT_GT(apart, half) << when << ": " << labels[k - 1].toStdString() << " and "
                                   << labels[k].toStdString() << " " << apart << " px apart";
        }
    };
    for (const auto& [from, to] : {std::pair{107400.0, 108400.0}, {0.0, 100.0}, {1234500.0, 1234600.0}}) {
        for (int width = 260; width <= 900; width += 20) {
            form.resize(width, 400);
            QApplication::processEvents();
            form.Unzoom();
            x->setRange(from, to);
            form.ApplyZoom(nullptr);
            form.Chart()->replot();
            expectApart(("width " + std::to_string(width)).c_str());
            form.ToggleDigital();
            QApplication::processEvents();
            form.Chart()->replot();
            expectApart(("width " + std::to_string(width) + " with the digital panel").c_str());
            form.ToggleDigital();
            QApplication::processEvents();
        }
    }
}
