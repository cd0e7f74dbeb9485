// The computing half of the display and extra windows: each pass turns the
// newest scans of the channel buffers into one update record (points to
// add and drop, X range, trigger state, texts, digital values). The window
// applies it to its chart in the GUI thread and sets the control flags.
#pragma once

#include "configuration.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fenrik {

using ChartPoint = std::pair<double, double>; // X, Y

struct DisplayUpdate {
    bool clear = false;                          // delete all points first
    int32_t dropFront = 0;                       // then delete this many of the oldest points of every series
    std::vector<std::vector<ChartPoint>> points; // per active graph, in the graphs' order
    bool setRange = false;
    double xMin = 0, xMax = 0;
    bool updateAutoScale = false;
    bool triggered = false;
    int32_t triggerCount = 0;
    std::optional<std::string> positionText, widthText; // status panels 0 and 1
    bool digitalValuesSet = false;
    std::vector<double> digitalValues; // per active digital display
    bool Empty() const;
};

// The window's controls, written by the GUI thread and read once per pass.
struct DisplayControls {
    std::atomic<bool> Hold{false}, Visible{true}, Zoomed{false};
    std::atomic<bool> DigitalDisplaysOn{false}, ReconfigureRequested{false};
};

class DisplayFeed {
public:
    // The window's settings are copied now and again on a reconfiguration.
    DisplayFeed(int windowIndex, DisplayControls& controls);
    // Channel buffers and widths; false (with 6008 sent) when a buffer is missing.
    bool Setup();
    // Nothing until two scans are converted; then the first pass's update.
    std::optional<DisplayUpdate> Pass();
    int32_t PointCount() const { return points_; }
    int32_t Width() const { return width_; }

private:
    void Configure();
    double Value(int32_t channel, int64_t scan) const;
    int64_t OldestSafe(int64_t newest) const;
    void TimePass(DisplayUpdate& u, int64_t newest);
    void XPass(DisplayUpdate& u, int64_t newest);
    bool XTrigger(DisplayUpdate& u, int64_t newest);
    void Append(DisplayUpdate& u, int64_t from, int64_t to, double x);
    void AppendAt(DisplayUpdate& u, int64_t scan, double x); // one point of X-channel mode
    void Drop(DisplayUpdate& u, int32_t n);
    void Clear(DisplayUpdate& u);
    std::string PositionText(double ms, int64_t scan) const;

    int window_;
    DisplayControls& controls_;
    DisplayWindow settings_;
    int32_t bufferSamples_ = 0, rate_ = 0, xChannel_ = 0, maxPoints_ = 0;
    std::vector<int32_t> valTypes_;
    std::vector<const uint32_t*> buffers_; // the feed's own table, by channel number
    std::vector<int32_t> graphSources_;
    std::vector<double> graphOffsets_;
    std::vector<int32_t> digitalSources_;
    bool started_ = false;
    int32_t width_ = 10, step_ = 1, pretrigger_ = 0;
    double xWidth_ = 0;
    std::string widthText_;
    int64_t drawn_ = 0, lastNewest_ = 0, oldestUnsearched_ = 0, lastDrawnScan_ = 0;
    int32_t triggerCount_ = 0;
    bool foundLast_ = false, triggered_ = false, limited_ = false;
    int32_t points_ = 0;
    std::deque<double> xs_; // X of each point (X-channel mode)
    double rangeMin_ = 0, rangeMax_ = 0, lastX_ = 0;
};

// The extra window: channel 3 against channel 4 in blocks of 1000 scans.
struct ExtraUpdate {
    bool first = false;             // the first pass: the chart starts empty
    std::vector<ChartPoint> points; // appended to the first series
    int32_t dropFront = 0;          // then its oldest deleted
    int64_t passCount = 0;
    int32_t pointCount = 0; // of the first series before this pass
};

class ExtraFeed {
public:
    // False with an error text ("Error: ...") when channel 3 or 4 has no buffer.
    bool Setup(std::string& errorText);
    std::optional<ExtraUpdate> Pass();
    int64_t Drawn() const { return drawn_; }

private:
    bool started_ = false;
    std::array<const uint32_t*, 257> buffers_{};
    int64_t drawn_ = 0, passes_ = 0;
    int32_t points_ = 0, bufferSamples_ = 0;
};

} // namespace fenrik
