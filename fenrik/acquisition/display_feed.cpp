/*
 * Works out what two kinds of chart must draw, without touching the charts themselves. Setup fills
 * the table of channel rings and has to succeed before the first Pass. Pass then reads how many
 * scans are done, lets TimePass or XPass choose the scans to show, and decodes them through Value.
 * The feed keeps its own count of the points on the chart and computes later drops from it, so
 * each returned record has to be applied, and in order. ExtraFeed follows the same order of calls
 * with simpler rules and its own state.
 */
#include "display_feed.h"

#include "buffers.h"
#include "common.h"
#include "math_channels.h"
#include "status.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace fenrik {

// The auto-scale flag, the trigger state and the trigger count are not looked at: a record
// carrying nothing else counts as empty.
bool DisplayUpdate::Empty() const {
    if (clear || dropFront || setRange || positionText || widthText || digitalValuesSet) return false;
    for (const auto& p : points)
        if (!p.empty()) return false;
    return true;
}

DisplayFeed::DisplayFeed(int windowIndex, DisplayControls& controls)
    : window_(windowIndex), controls_(controls) {}

// Runs from Setup, and again from Pass on a request or a changed sample rate. The buffer table and
// the drawing position are left alone. A window index outside the configuration gets default
// settings.
void DisplayFeed::Configure() {
    const TConfiguration& c = GConfiguration;
    settings_ = window_ >= 0 && size_t(window_) < c.DisplayWindows.size() ? c.DisplayWindows[size_t(window_)]
                                                                          : DisplayWindow{};
    bufferSamples_ = c.Process.BufferSamples;
    rate_ = GSampleRate.load();
    xChannel_ = c.XChannel;
    maxPoints_ = c.MaxGraphPoints;
    const int32_t count =
        std::min<int32_t>(std::min<int32_t>(c.ChannelCount, int32_t(c.Channels.size())), kMaxChannels);
    // Entry 0 stays unused, so the table is indexed directly by channel numbers, which start at 1.
    valTypes_.assign(size_t(count) + 1, 0);
    for (int32_t ch = 1; ch <= count; ++ch)
        valTypes_[size_t(ch)] = c.Channels[size_t(ch) - 1].ValType;
    graphSources_.clear();
    graphOffsets_.clear();
    for (const Graph& g : settings_.Graphs)
        if (g.Active) graphSources_.push_back(g.Source), graphOffsets_.push_back(g.DrawOffset);
    digitalSources_.clear();
    for (const DigitalDisplay& d : settings_.DigitalDisplays)
        if (d.Active) digitalSources_.push_back(d.Source);
    const XAxis& x = settings_.XAxis;
    if (xChannel_ == 0) {
        WidthTP w;
        CalcXWidth(rate_, w, x.WidthTime);
        // The lower bounds of 1 keep width_ and step_ valid as divisors in TimePass. A width of
        // 1000 scans gives a step of 100.
        width_ = std::max(1, w.Points);
        widthText_ = w.Caption;
        step_ = std::max(1, width_ / 10);
        // Milliseconds become scans: 5 ms at 2000 scans per second is 10. The cap comes before the
        // cast, since converting a double beyond the int32_t range is undefined.
        pretrigger_ =
            x.PretriggerTime > 0
                ? int32_t(std::min<double>(std::nearbyint(x.PretriggerTime * rate_ / 1000), INT32_MAX))
                : 0;
    } else {
        xWidth_ = x.WidthTime;
        widthText_ = std::to_string(maxPoints_) + " points";
    }
}

bool DisplayFeed::Setup() {
    Configure();
    buffers_.assign(valTypes_.size(), nullptr);
    for (int32_t ch = 1; ch < int32_t(valTypes_.size()); ++ch) {
        buffers_[size_t(ch)] = GetChannelBuffer(ch);
        if (!buffers_[size_t(ch)]) {
            PostStatus(kStatusError, 6008, ch);
            return false;
        }
    }
    return true;
}

// Scan numbers grow without wrapping; the modulo finds the ring slot, so scan 10500 in a ring of
// 4096 is slot 2308. A bad channel or scan reads as 0, which draws such a graph as a flat line at
// its offset.
double DisplayFeed::Value(int32_t channel, int64_t scan) const {
    if (channel < 1 || channel >= int32_t(buffers_.size()) || !buffers_[size_t(channel)] ||
        bufferSamples_ < 1 || scan < 0)
        return 0;
    return DecodeSample(buffers_[size_t(channel)][scan % bufferSamples_], valTypes_[size_t(channel)]);
}

// Readers stay clear of the slots the calculation step may be rewriting:
// a margin of a tenth of a second (at least one scan) above the ring's tail.
int64_t DisplayFeed::OldestSafe(int64_t newest) const {
    // The margin is also capped at half the ring, so a high rate cannot use it all up. At 100000
    // scans per second and 8000 slots, 10000 becomes 4000, and with newest at 19999 the oldest
    // readable scan is 16000.
    const int64_t margin = std::clamp<int64_t>(rate_ / 10, 1, std::max<int64_t>(1, bufferSamples_ / 2));
    return std::max<int64_t>(0, newest + 1 - bufferSamples_ + margin);
}

// Also discards points and drops gathered earlier in the same pass, because they refer to the
// picture being deleted.
void DisplayFeed::Clear(DisplayUpdate& u) {
    u.clear = true;
    u.dropFront = 0;
    for (auto& p : u.points)
        p.clear();
    points_ = 0;
    xs_.clear();
}

// Must come before the pass appends, as it counts points already on the chart. In time mode xs_ is
// empty and the loop ends at once.
void DisplayFeed::Drop(DisplayUpdate& u, int32_t n) {
    n = std::min(n, points_);
    if (n <= 0) return;
    u.dropFront += n;
    points_ -= n;
    for (int32_t k = 0; k < n && !xs_.empty(); ++k)
        xs_.pop_front();
}

void DisplayFeed::Append(DisplayUpdate& u, int64_t from, int64_t to, double x) {
    for (int64_t s = from; s <= to; ++s, x += 1) {
        for (size_t g = 0; g < graphSources_.size(); ++g)
            u.points[g].emplace_back(x, Value(graphSources_[g], s) + graphOffsets_[g]);
        // Counted once per scan, not per graph: all series have the same length.
        ++points_;
        lastDrawnScan_ = s;
    }
    // drawn_ is the next scan to draw, one past the last one plotted.
    drawn_ = to + 1;
}

void DisplayFeed::AppendAt(DisplayUpdate& u, int64_t scan, double x) {
    for (size_t g = 0; g < graphSources_.size(); ++g)
        u.points[g].emplace_back(x, Value(graphSources_[g], scan) + graphOffsets_[g]);
    ++points_;
    // XPass needs the X values later to count how many points have left the range.
    xs_.push_back(x);
    lastDrawnScan_ = scan;
}

std::string DisplayFeed::PositionText(double ms, int64_t scan) const {
    char text[96];
    const int32_t format = settings_.XAxis.Format;
    // An X channel's value may be anything: NaN names no position, and the
    // clock's texts end some 30,000 years out.
    constexpr double kLastMs = 1e15;
    if (format >= 1 && format <= 3) {
        if (std::isnan(ms)) return std::string();
        ms = std::clamp(ms, -kLastMs, kLastMs);
    }
    const double whole = std::trunc(ms);
    // The fraction of a millisecond in microseconds: 12.3456 ms gives 12 and 346.
    const int32_t micro = int32_t(std::nearbyint((ms - whole) * 1000));
    int32_t d, h, m, s, z;
    if (format == 1) {
        std::snprintf(text, sizeof text, "%lld,%.3d ms", (long long)whole, micro);
    } else if (format == 2) {
        MillisToTimeVars(int64_t(whole), h, m, s, z);
        std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d.%.3d.%.3d", h, m, s, z, micro);
    } else if (format == 3 && settings_.XAxis.RealDate) {
        const CivilTime t = ToCivil(GTransferStartTime.load() + int64_t(whole));
        std::snprintf(text, sizeof text, "%.2d.%.2d.%.4d %.2d:%.2d:%.2d.%.3d.%.3d", t.Day, t.Month, t.Year,
                      t.Hour, t.Minute, t.Second, t.Millisecond, micro);
    } else if (format == 3) {
        MillisToDateVars(int64_t(whole), d, h, m, s, z);
        std::snprintf(text, sizeof text, "%dd %.2d:%.2d:%.2d.%.3d.%.3d", d, h, m, s, z, micro);
    } else {
        std::snprintf(text, sizeof text, "%lld", (long long)scan);
    }
    return text;
}

void DisplayFeed::TimePass(DisplayUpdate& u, int64_t newest) {
    const int32_t sync = settings_.XAxis.SyncChannel;
    // More than a ring's length has arrived since the last pass, so the picture cannot be
    // continued without a gap.
    const bool restart = newest - lastNewest_ > int64_t(bufferSamples_) - 1;
    lastNewest_ = newest;
    bool trigger = false;
    if (sync > 0 && newest > width_) {
        const int64_t low = std::max(oldestUnsearched_, OldestSafe(newest));
        // The search runs backwards from one width before the newest scan, so the latest crossing
        // wins and a full width of scans already follows it. Values of -0.2 and then 0.3 are a
        // crossing, placed at the earlier scan.
        for (int64_t j = newest - width_; j - 1 > low - 1 && j - 1 >= low; --j) {
            const double later = Value(sync, j), earlier = Value(sync, j - 1);
            if (later > 0 && later > earlier && !(earlier > 0)) {
                drawn_ = std::max<int64_t>(0, (j - 1) - pretrigger_);
                // Counts consecutive passes with a trigger; Pass relies on the 1 that starts each
                // run.
                triggerCount_ = foundLast_ ? triggerCount_ + 1 : 1;
                trigger = true;
                break;
            }
        }
    }
    // The next search may go back two widths, so a recent crossing can be found again and its
    // picture stays. With a width of 1000 and newest at 50000, the limit is 48000.
    oldestUnsearched_ = std::max<int64_t>(0, newest - 2 * int64_t(width_));
    foundLast_ = trigger;
    triggered_ = trigger;
    double x = double(drawn_);
    if (trigger) {
        Clear(u);
        x = 0;
        rangeMin_ = 0, rangeMax_ = width_;
    } else {
        // Past the first width the picture advances in whole steps: with a step of 100, 12345
        // becomes 12300. lastNewest_ already holds the unrounded value, so the gap test is not
        // affected.
        if (newest > width_) newest -= newest % step_;
        if (restart) {
            Clear(u);
            drawn_ = std::max<int64_t>(0, newest - width_);
            x = double(drawn_);
            rangeMin_ = double(drawn_), rangeMax_ = double(drawn_ + width_);
        } else if (settings_.XAxis.ShowOnlyTriggered && sync > 0) {
            return;
        } else if (newest - drawn_ <= width_) {
            const int64_t fresh = newest - drawn_ + 1;
            // Rounding can put newest before drawn_: with 12301 to draw next and newest rounded to
            // 12300, nothing is due yet.
            if (fresh <= 0) return;
            if (points_ + fresh > width_) {
                // Leaves room for width_ + 1 points, both ends included. With a width of 1000,
                // 1001 points and 100 fresh ones, 100 are dropped.
                Drop(u, int32_t(points_ + fresh - width_ - 1));
                rangeMin_ = double(newest - width_), rangeMax_ = double(newest);
            }
            x = double(drawn_);
        } else {
            // More than a width behind, the picture restarts on a multiple of the width: 12300
            // with a width of 1000 shows 11000 to 12000.
            newest -= newest % width_;
            Clear(u);
            drawn_ = std::max<int64_t>(0, newest - width_);
            x = double(drawn_);
            rangeMin_ = double(drawn_), rangeMax_ = double(drawn_ + width_);
        }
        // X counts from the left edge here, so every point moves when the picture advances and all
        // of it is drawn again.
        if (settings_.XAxis.RelativeXValues) {
            Clear(u);
            drawn_ = std::max<int64_t>(0, newest - width_);
            x = 0;
            rangeMin_ = 0, rangeMax_ = width_;
        }
    }
    if (settings_.XAxis.RelativeXValues)
        u.positionText = PositionText(rate_ > 0 ? double(drawn_) * 1000.0 / rate_ : 0, drawn_);
    // Scans too old to read are skipped, and X moves on by the same number, so the remaining
    // points keep their places.
    const int64_t from = std::max(drawn_, OldestSafe(newest));
    const int64_t to = std::min(newest, from + width_);
    if (from <= to) Append(u, from, to, x + double(from - drawn_));
}

// With a trigger channel: an upward crossing of 0 before the visible part
// starts a standing picture at its X value. True when one was drawn.
bool DisplayFeed::XTrigger(DisplayUpdate& u, int64_t newest) {
    const int32_t sync = settings_.XAxis.SyncChannel;
    const double newestX = Value(xChannel_, newest);
    const double start = newestX - xWidth_;
    const int64_t oldest = std::max(oldestUnsearched_, OldestSafe(newest));
    // Written as a negation so that NaN also ends here, without a trigger.
    if (!(start > 0)) {
        oldestUnsearched_ = std::max<int64_t>(0, newest - TruncateMillis(std::nearbyint(2 * xWidth_)));
        return false;
    }
    int64_t visible = newest;
    // Walks back to a scan at least one width of X before the newest, so that a picture starting
    // there can be filled.
    while (visible > oldest && Value(xChannel_, visible) > start)
        --visible;
    for (int64_t j = visible; j - 1 >= oldest; --j) {
        const double later = Value(sync, j), earlier = Value(sync, j - 1);
        if (!(later > 0 && later > earlier && !(earlier > 0))) continue;
        const int64_t trigger = j - 1;
        const double origin = Value(xChannel_, trigger);
        Clear(u);
        rangeMin_ = 0, rangeMax_ = xWidth_;
        double last = -INFINITY;
        for (int64_t s = trigger; s <= newest && points_ <= maxPoints_; ++s) {
            const double x = Value(xChannel_, s) - origin;
            if (x > xWidth_) break;
            // A point whose X runs backwards is left out; equal values are kept.
            if (x < last) continue;
            AppendAt(u, s, x);
            last = x;
        }
        // Back to the channel's own X, since the plotted values are relative to the trigger.
        lastX_ = Value(xChannel_, lastDrawnScan_);
        oldestUnsearched_ = visible;
        triggerCount_ = foundLast_ ? triggerCount_ + 1 : 1;
        return true;
    }
    oldestUnsearched_ = visible;
    return false;
}

void DisplayFeed::XPass(DisplayUpdate& u, int64_t newest) {
    const bool trigger = settings_.XAxis.SyncChannel > 0 && XTrigger(u, newest);
    // Set after XTrigger has run, because it reads foundLast_ as the previous pass left it.
    foundLast_ = triggered_ = trigger;
    if (trigger) return;
    const double newestX = Value(xChannel_, newest);
    const double start = newestX - xWidth_;
    // Compares with the old right edge, so it has to precede the new range. With a width of 50, an
    // old range of 0 to 50 and newest X 120, the new start of 70 forces a restart.
    const bool restart = start > rangeMax_;
    rangeMin_ = newestX < xWidth_ ? 0 : start;
    rangeMax_ = newestX < xWidth_ ? xWidth_ : newestX;
    if (restart) {
        Clear(u);
        lastX_ = rangeMin_;
    } else {
        // All points left of the range but the last one before it.
        int32_t below = 0;
        // With points at 10, 20 and 30 and a range from 25, one is dropped and 20 stays, so the
        // line still enters from the left edge.
        while (size_t(below + 1) < xs_.size() && xs_[size_t(below) + 1] < rangeMin_)
            ++below;
        Drop(u, below);
    }
    // The scans after the last plotted X value.
    const int64_t oldest = OldestSafe(newest);
    int64_t first = newest;
    while (first > oldest && Value(xChannel_, first - 1) > lastX_ &&
           newest - first < int64_t(bufferSamples_) - 1)
        --first;
    // This is the case where X has not risen since the last plotted point; without the step that
    // point would be added again.
    if (!xs_.empty() && Value(xChannel_, first) == lastX_) ++first;
    bool limited = false;
    for (int64_t s = first; s <= newest; ++s) {
        const double x = Value(xChannel_, s);
        if (x == 0 && s != first) break;
        if (x < lastX_ || x > rangeMax_) continue;
        if (points_ > maxPoints_) {
            limited = true;
            break;
        }
        AppendAt(u, s, x);
        lastX_ = x;
    }
    if (limited != limited_) {
        limited_ = limited;
        widthText_ = std::to_string(maxPoints_) + (limited ? " pt limited" : " points");
        u.widthText = widthText_;
    }
    if (settings_.XAxis.RelativeXValues) {
        char text[64];
        if (settings_.XAxis.Format == 1)
            std::snprintf(text, sizeof text, "%.3f ms", rangeMin_);
        else if (settings_.XAxis.Format == 2 || settings_.XAxis.Format == 3)
            u.positionText = PositionText(rangeMin_, TruncateMillis(std::nearbyint(rangeMin_)));
        if (settings_.XAxis.Format == 1) u.positionText = std::string(text);
        if (settings_.XAxis.Format < 1 || settings_.XAxis.Format > 3)
            u.positionText = std::to_string(TruncateMillis(std::nearbyint(rangeMin_)));
    }
}

std::optional<DisplayUpdate> DisplayFeed::Pass() {
    // The acquire load keeps the ring reads below from being moved ahead of it.
    const int64_t done = GScansDone.load(std::memory_order_acquire);
    DisplayUpdate u;
    u.points.resize(graphSources_.size());
    if (!started_) {
        if (done < 2) return std::nullopt;
        started_ = true;
        u.clear = true;
        u.widthText = widthText_;
        const int64_t newest = done - 1;
        // Drawing begins at the newest scan; earlier ones are not shown. This first record carries
        // the range and the width text but no points.
        drawn_ = lastNewest_ = oldestUnsearched_ = lastDrawnScan_ = newest;
        rangeMin_ = xChannel_ ? 0 : double(newest);
        rangeMax_ = xChannel_ ? xWidth_ : double(newest + width_);
        lastX_ = 0;
        u.setRange = true, u.xMin = rangeMin_, u.xMax = rangeMax_;
        return u;
    }
    // The exchange comes first in the condition, so a request is consumed even when the rate has
    // changed too.
    if (controls_.ReconfigureRequested.exchange(false) || GSampleRate.load() != rate_) {
        Configure();
        u.clear = true;
        points_ = 0;
        xs_.clear();
        u.widthText = widthText_;
        u.positionText = std::string();
    }
    const int64_t newest = done - 1;
    // While held or hidden, the drawing position stands still, and the next active pass catches up
    // or restarts.
    if (!controls_.Hold && controls_.Visible) {
        if (xChannel_ == 0)
            TimePass(u, newest);
        else
            XPass(u, newest);
        // During a run of triggers the range is sent just once, so later passes leave the chart's
        // range as it is.
        if (!triggered_ || triggerCount_ == 1) u.setRange = true, u.xMin = rangeMin_, u.xMax = rangeMax_;
        u.updateAutoScale = !controls_.Zoomed;
        u.triggered = triggered_;
        u.triggerCount = triggerCount_;
    }
    if (controls_.DigitalDisplaysOn) {
        u.digitalValuesSet = true;
        // Taken at the last drawn scan, not the newest, and also while the graph is held.
        for (int32_t source : digitalSources_)
            u.digitalValues.push_back(Value(source, lastDrawnScan_));
    }
    return u;
}

bool ExtraFeed::Setup(std::string& errorText) {
    bufferSamples_ = GConfiguration.Process.BufferSamples;
    // A missing buffer of any channel fails the setup, not just one of the two plotted.
    for (int32_t ch = 1; ch <= std::min(GConfiguration.ChannelCount, kMaxChannels); ++ch) {
        buffers_[size_t(ch)] = GetChannelBuffer(ch);
        if (!buffers_[size_t(ch)]) {
            PostStatus(kStatusError, 6008, ch);
            errorText = "Error: Terminated";
            return false;
        }
    }
    if (GConfiguration.ChannelCount < 4 || !buffers_[3] || !buffers_[4]) {
        errorText = "Error: the extra window plots channel 3 against channel 4; the configuration has " +
                    std::to_string(GConfiguration.ChannelCount) + " channels";
        return false;
    }
    return true;
}

std::optional<ExtraUpdate> ExtraFeed::Pass() {
    const int64_t done = GScansDone.load(std::memory_order_acquire);
    if (!started_) {
        if (done < 2) return std::nullopt;
        started_ = true;
        drawn_ = done - 1;
    }
    ExtraUpdate u;
    u.first = passes_ == 0;
    u.passCount = ++passes_;
    u.pointCount = points_;
    const int64_t newest = done - 1;
    // Limits the backlog to two blocks per pass; older scans are skipped.
    if (newest - drawn_ > 2000) drawn_ = newest - 2000;
    const uint32_t* y = buffers_[3];
    const uint32_t* x = buffers_[4];
    // A block needs a scan beyond its end: with drawn_ at 5000, scans 5000 to 5999 are added once
    // newest reaches 6000.
    while (newest - 1000 >= drawn_ && x && y && bufferSamples_ > 0) {
        for (int64_t s = drawn_; s < drawn_ + 1000; ++s) {
            const int64_t p = s % bufferSamples_;
            u.points.emplace_back(DecodeSample(x[p], 0) / 10, DecodeSample(y[p], 0));
        }
        points_ += 1000;
        if (points_ > 1000) {
            // Adds up over the blocks of a pass: 1000 old points and two new blocks give a drop of
            // 2000, leaving the last block.
            u.dropFront += points_ - 1000;
            points_ = 1000;
        }
        drawn_ += 1000;
    }
    return u;
}

} // namespace fenrik
