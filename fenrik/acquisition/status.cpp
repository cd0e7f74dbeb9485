/*
 * Routes status events and every time query through two replaceable global pointers, one to a sink
 * and one to a clock. Neither pointer is ever null: passing null to a setter puts back the
 * built-in object that drops events or reads the system clock. The setters store only the address,
 * so an installed object must outlive its use by every thread. The calendar helpers work in local
 * time.
 */
#include "status.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <utility>

namespace fenrik {

void StatusQueue::Post(const StatusEvent& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
}

std::vector<StatusEvent> StatusQueue::Take() {
    std::lock_guard lock(mutex_);
    // Empties the queue and returns its contents in one step under the lock, so an event posted
    // meanwhile lands in the next batch.
    return std::exchange(events_, {});
}

std::vector<StatusEvent> StatusQueue::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<int32_t> StatusQueue::Codes() const {
    std::lock_guard lock(mutex_);
    std::vector<int32_t> codes;
    for (const StatusEvent& e : events_)
        codes.push_back(e.Code);
    return codes;
}

namespace {

class NullSink : public StatusSink {
public:
    void Post(const StatusEvent&) override {}
};

class SystemClock : public EngineClock {
public:
    int64_t NowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

NullSink gNullSink;
std::atomic<StatusSink*> gSink{&gNullSink};
SystemClock gSystemClock;
std::atomic<EngineClock*> gClock{&gSystemClock};

} // namespace

StatusSink& Status() {
    return *gSink.load();
}
void SetStatusSink(StatusSink* sink) {
    gSink = sink ? sink : &gNullSink;
}
void PostStatus(int32_t message, int32_t code, int32_t param, std::string text) {
    Status().Post(StatusEvent{message, code, param, std::move(text)});
}

EngineClock& Clock() {
    return *gClock.load();
}
void SetClock(EngineClock* clock) {
    gClock = clock ? clock : &gSystemClock;
}

CivilTime ToCivil(int64_t ms) {
    // Rounds down for negative times too, so the milliseconds stay within 0 to 999: -1 gives
    // second -1 and millisecond 999.
    const std::time_t seconds = std::time_t(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    CivilTime t;
    t.Year = tm.tm_year + 1900;
    t.Month = tm.tm_mon + 1;
    t.Day = tm.tm_mday;
    t.Hour = tm.tm_hour;
    t.Minute = tm.tm_min;
    t.Second = tm.tm_sec;
    t.Millisecond = int32_t(ms - int64_t(seconds) * 1000);
    return t;
}

int64_t LocalDay(int64_t ms) {
    const CivilTime t = ToCivil(ms);
    // Days from civil (proleptic Gregorian).
    const int y = t.Year - (t.Month <= 2);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // The year starts in March here, which puts the leap day last. For 1 January 1970, y is 1969
    // and doy 306; doe becomes 135080, and 4 * 146097 + 135080 - 719468 gives day 0.
    const unsigned doy = unsigned((153 * (t.Month + (t.Month > 2 ? -3 : 9)) + 2) / 5 + t.Day - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return int64_t(era) * 146097 + int64_t(doe) - 719468;
}

} // namespace fenrik
