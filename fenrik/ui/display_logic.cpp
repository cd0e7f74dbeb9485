/*
 * Computes how a chart's axes are divided, scaled, stepped and labelled, from plain numbers and
 * configuration structs. Apart from AutoRange, whose two ends carry over from one update to the
 * next, nothing here keeps state, so the functions can be called in any order. SnapZoom and
 * AxisLabel both turn sample positions into microseconds through the sample rate, and both have a
 * fallback for a rate that is not positive.
 */
#include "display_logic.h"

#include "common.h"
#include "status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fenrik {

std::vector<YBand> YAxisBands(const TYAxisArray& axes) {
    // Starting at -8 cancels the gap counted after the last axis, so a side sums to its percents
    // plus 8 for each gap between axes. Two left axes of 50 give 108: bands 0 to 46.3 and 53.7 to
    // 100.
    double sum[2] = {-8, -8};
    int count[2] = {0, 0};
    for (const YAxis& y : axes) {
        const int s = y.Side == 0 ? 0 : 1;
        sum[s] += y.Percent + 8;
        ++count[s];
    }
    double gap[2], pos[2] = {0, 0};
    for (int s = 0; s < 2; ++s)
        gap[s] = count[s] <= 1 ? 8 : 8.0 * 100 / sum[s];
    std::vector<YBand> bands;
    for (const YAxis& y : axes) {
        const int s = y.Side == 0 ? 0 : 1;
        YBand b;
        b.left = s == 0;
        b.start = pos[s];
        // A lone axis of 0 percent makes the sum 0; skipping the division leaves it an empty band.
        if (sum[s] > 0) pos[s] += double(int64_t(y.Percent) * 100) / sum[s];
        b.end = pos[s];
        pos[s] += gap[s];
        bands.push_back(b);
    }
    return bands;
}

void AutoRange::Update(double lo, double hi) {
    // With max at 10, a hi of 12 is taken, 6 is ignored and 5 becomes the new max. NaN fails both
    // comparisons and changes nothing.
    if (lo < min || lo >= min * 0.5) min = lo;
    if (hi > max || hi <= max * 0.5) max = hi;
}

namespace {

const double kSteps[34] = {0.1,  0.2,   0.4,   0.5,   0.8,   1,     2,      4,      5,      8,     10,   20,
                           40,   50,    80,    100,   200,   400,   500,    800,    1000,   2000,  4000, 5000,
                           8000, 10000, 20000, 40000, 50000, 80000, 100000, 200000, 400000, 500000};

double SnapUp(double r) {
    // A width of 3 becomes 4 and one equal to a step stays, as do widths up to 0.1 or above
    // 500000. The loop stops at 32 because it reads entry i + 1.
    for (int i = 0; i <= 32; ++i)
        if (kSteps[i] < r && r <= kSteps[i + 1]) return kSteps[i + 1];
    return r;
}

double RoundTo(double a, double unit) {
    return std::round(a / unit) * unit;
}

} // namespace

std::pair<double, double> SnapZoom(double a, double b, int32_t xFormat, bool xChannel, int32_t sampleRate) {
    if (!xChannel && xFormat > 0 && sampleRate > 0) {
        const double toUs = 1000000.0 / sampleRate;
        // At 1000 samples/s, 12.34 to 15.1 becomes 12340 to 15100 us. The width 2760 snaps to
        // 4000, the start rounds to 12000, and samples 12 to 16 are returned.
        a *= toUs, b *= toUs;
        double r = SnapUp(b - a);
        for (double unit : {1000.0, 100.0, 10.0, 1.0, 0.1, 0.01, 0.001, 0.0001})
            if (r > unit) {
                a = RoundTo(a, unit);
                break;
            }
        if (r < 10) r = 10;
        b = a + r;
        return {a / toUs, b / toUs};
    }
    double r = SnapUp(b - a);
    // In plain samples the width is at least 10: 103.4 to 107 gives 103 to 113.
    if (!xChannel) {
        if (r > 1000)
            a = RoundTo(a, 1000);
        else if (r > 100)
            a = RoundTo(a, 100);
        else if (r > 10)
            a = RoundTo(a, 10);
        else
            a = std::round(a), r = 10;
        return {a, a + r};
    }
    for (double unit : {1000.0, 100.0, 10.0, 1.0, 0.1})
        if (r > unit) {
            a = RoundTo(a, unit);
            break;
        }
    if (r <= 0.5) r = 0.5;
    return {a, a + r};
}

double ValueIncrement(double r) {
    return r >= 10 ? 1 : r >= 1 ? 0.1 : r >= 0.1 ? 0.01 : 0.001;
}

double TickStep(double range, double increment, int room) {
    // The negated comparisons also catch NaN, which would pass a plain "<= 0" test.
    if (!(increment > 0) || !(range > 0) || !std::isfinite(range / increment)) return 0;
    // The multiple wanted, a hair less so that an exact fit is not widened.
    const double ratio = range / std::max(room, 1) / increment * (1 - 1e-12);
    if (ratio <= 1) return increment;
    // For range 100, increment 1 and room 30 the ratio is 3.33 and the decade 1, so the step is 5;
    // with room 12 the ratio 8.33 exceeds 5 and the step is 10.
    const double decade = std::pow(10.0, std::floor(std::log10(ratio)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * decade >= ratio) return increment * m * decade;
    return increment * 10 * decade;
}

std::pair<double, double> MainAxisFactors(const YAxis& own, const YAxis& main) {
    return {main.Min == 0 ? 1 : own.Min / main.Min, main.Max == 0 ? 1 : own.Max / main.Max};
}

bool AxisLabel(double v, const XAxis& x, bool xChannel, int32_t sampleRate, int64_t transferStartMs,
               std::string& text) {
    if (x.Format <= 0) return false;
    // An X channel's value is taken as milliseconds. Both cases end in microseconds, so 1500
    // samples at 1000000 samples/s read "1,500 ms".
    const double t = xChannel ? v * 1000 : sampleRate > 0 ? v * 1000000 / sampleRate : 0;
    const int64_t n = std::llround(t);
    const int64_t ms = n / 1000;
    const int32_t us = int32_t(n % 1000);
    const bool msForm = x.Format == 1 || x.SyncChannel > 0 || x.RelativeXValues;
    char buf[96];
    if (!msForm && x.Format == 2) {
        int32_t h, m, s, z;
        MillisToTimeVars(ms, h, m, s, z);
        if (us <= 0)
            std::snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d.%.3d", h, m, s, z);
        else
            std::snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d.%.3d.%.3d", h, m, s, z, us);
    } else if (!msForm && x.Format == 3) {
        int32_t d, h, m, s, z;
        MillisToDateVars(ms, d, h, m, s, z);
        if (x.RealDate) {
            const CivilTime c = ToCivil(transferStartMs + ms);
            std::snprintf(buf, sizeof buf, "%.2d.%.2d.%.4d %.2d:%.2d:%.2d.%.3d.%.3d", c.Day, c.Month, c.Year,
                          c.Hour, c.Minute, c.Second, c.Millisecond, us);
        } else {
            std::snprintf(buf, sizeof buf, "%dd %.2d:%.2d:%.2d.%.3d.%.3d", d, h, m, s, z, us);
        }
    } else if (us <= 0) {
        std::snprintf(buf, sizeof buf, "%lld ms", static_cast<long long>(ms));
    } else {
        std::snprintf(buf, sizeof buf, "%lld,%.3d ms", static_cast<long long>(ms), us);
    }
    text = buf;
    return true;
}

DigitalMetrics DigitalFont(int32_t font) {
    if (font == 1) return {14, 28, 10};
    if (font == 2) return {10, 24, 8};
    return {18, 36, 14};
}

std::string SampleRateText(int32_t rate) {
    return " " + std::to_string(rate) + " Samples/s";
}

std::string DataRateText(int32_t rate, int32_t channels, char separator) {
    const int64_t bytes = int64_t(rate) * channels * 4;
    return " " + FormatFixed(double(bytes) / 1000, 2, separator) + " kB/s";
}

} // namespace fenrik
