// The arithmetic of the display windows, without a window: the Y-axis
// bands, the automatic Y ranges, the zoom snapping and the X-axis labels.
#pragma once

#include "configuration.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fenrik {

// One Y axis's band in percent of the chart height from the top.
struct YBand {
    bool left = true;
    double start = 0, end = 100;
};
std::vector<YBand> YAxisBands(const TYAxisArray& axes);

// The running automatic range of one axis: it grows at once and shrinks
// only after the data has come back to half of it.
struct AutoRange {
    double min = -1.7E308, max = 1.7E308;
    void Update(double lo, double hi);
};

// The bottom axis after a zoom rectangle gave [a, b].
std::pair<double, double> SnapZoom(double a, double b, int32_t xFormat, bool xChannel, int32_t sampleRate);
// Desired increment of a value axis by its range.
double ValueIncrement(double range);
// The step between an axis's labels for a desired increment over `range`:
// the increment itself, or its first multiple by 2, 5, 10, 20, 50, ... that
// leaves at most `room` steps, as labels must not overlap. 0 without an
// increment or a range: the chart chooses.
double TickStep(double range, double increment, int room);
// A vertical axis follows the main axis of its side after a zoom: its ends
// are the main axis's times these factors, the ratios of the two axes'
// configured ends (1 where the main axis's is 0).
std::pair<double, double> MainAxisFactors(const YAxis& own, const YAxis& main);

// The bottom-axis label of value v (samples, or X units with an X channel);
// empty optional text means "keep the proposed label".
bool AxisLabel(double v, const XAxis& x, bool xChannel, int32_t sampleRate, int64_t transferStartMs,
               std::string& text);

// Geometry of the digital displays for a font choice.
struct DigitalMetrics {
    int fontSize, height, charWidth;
};
DigitalMetrics DigitalFont(int32_t font);

// " %d Samples/s" and " %3.2f kB/s" (4 bytes a value, computed in 64 bits).
std::string SampleRateText(int32_t rate);
std::string DataRateText(int32_t rate, int32_t channels, char separator);

} // namespace fenrik
