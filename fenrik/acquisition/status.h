// Reports of the engine's threads to the main window, and the one clock
// that every wall time, pass time and wait goes through.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace fenrik {

constexpr int32_t kStatusError = 0x8001, kStatusText = 0x8002;

struct StatusEvent {
    int32_t Message = 0; // 0x8001 or 0x8002
    int32_t Code = 0;
    int32_t Param = 0;
    std::string Text; // the status text of the code, copied when sent
};

// Never blocks the sender: the window drains it from its own thread.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void Post(const StatusEvent& event) = 0;
};

// Keeps every event; Take hands them over.
class StatusQueue : public StatusSink {
public:
    void Post(const StatusEvent& event) override;
    std::vector<StatusEvent> Take();
    std::vector<StatusEvent> Events() const;
    // Codes of the events so far, in order.
    std::vector<int32_t> Codes() const;

private:
    mutable std::mutex mutex_;
    std::vector<StatusEvent> events_;
};

StatusSink& Status();
void SetStatusSink(StatusSink* sink); // null: events are dropped
void PostStatus(int32_t message, int32_t code, int32_t param = 0, std::string text = {});

// Wall time in milliseconds since 1970 (UTC), and the waits.
class EngineClock {
public:
    virtual ~EngineClock() = default;
    virtual int64_t NowMs() = 0;
    virtual void SleepMs(int ms) = 0;
};

EngineClock& Clock();
void SetClock(EngineClock* clock); // null: the system clock

// A date in local calendar terms.
struct CivilTime {
    int32_t Year = 1970, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
CivilTime ToCivil(int64_t ms);
// Days since 1970 of the local date of ms.
int64_t LocalDay(int64_t ms);

} // namespace fenrik
